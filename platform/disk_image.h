// Diskette images (FAT12 and FAT16), read through Debian's FAT tools and never written:
// fsck.fat checks the image in its mode that changes nothing, mcopy copies its files and
// directories out with their dates, mattrib lists their attributes and mdir their DOS names.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orba {

// What reading an image gave.
struct ImageContents {
  std::string fault;  // empty when the image was read; else what is wrong with it
  // The attribute bits (read-only, hidden, system, archive) of every file and directory, by
  // its path in the image: names as they were copied out, '/' between them.
  std::map<std::string, std::uint8_t> attributes;
  bool ok() const { return fault.empty(); }
};

// Whether a drive setting names an image: an existing regular file (a directory is a drive).
bool is_image_file(const std::string& host_path);

// Copies the image's files and directories into `into`, an empty directory of the program's
// own, under their DOS names (not the long names some images give them besides), with their
// modification times as the image holds them (two-second resolution, local
// time). A read-only file is left without write permission. Nothing of the image is read
// before the check has found it sound; each tool is given a bounded time.
ImageContents unpack_image(const std::string& image, const std::string& into);

// Reads mattrib's listing of a whole image ("  A  SHR  ::/PATH" a line). Lines that are not
// of that form are passed over.
std::map<std::string, std::uint8_t> parse_attribute_listing(std::string_view listing);

// An entry of a directory listing that has a long name besides its DOS name.
struct LongName {
  std::string dir;         // its directory's path in the image, long names, '/' between them
  std::string long_name;   // the name it was copied out under
  std::string short_name;  // its DOS name, NAME.EXT
};
// Reads mdir's listing of a whole image: the entries that have a long name. Lines that are
// not of the listing's form are passed over.
std::vector<LongName> parse_long_names(std::string_view listing);

// What a failed check says is wrong: its first line that names a fault (with the file it
// speaks of), without the tool's banner and without what it would repair; empty when it
// reports only what does not keep DOS from reading the diskette (a second FAT that differs
// from the first, a dirty bit).
std::string check_fault(std::string_view output);

}  // namespace orba
