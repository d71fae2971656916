// Reading the diskette: the entries of one of its directories and the opening of one of its
// files, always relative to the directory that was found, never through a symbolic link, and
// only what lies on the diskette itself.
#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_entries.h"
#include "platform/dos_fs.h"

namespace install {

struct Installer;

// One entry a tree copy finds.
struct SourceEntry {
  orba::DosEntry entry;   // as DOS shows it
  std::string host_name;  // its name in the directory
};

// A directory of the diskette, held, with the entries a search for normal files and
// subdirectories finds, in the byte order of their names: hidden and system entries (with the
// attributes a diskette image gives its files), symbolic links and other kinds are left out.
// error: 0, 3 when the directory cannot be found, 18 when nothing is found in it.
struct SourceDirectory {
  orba::Place dir;  // the directory itself (the name ".")
  std::vector<SourceEntry> entries;
  int error = 0;
};
SourceDirectory list_source_directory(const Installer& in, std::string_view dos_dir);

// Opens a file to copy: the entry `name` of the directory held by `in` (a place found with
// find_place, or a listed directory), without following a link, and only a regular file on
// the drive's own device. st receives what was opened. -1 with errno (ELOOP for a link,
// EISDIR for a directory, EXDEV for a file of another device, EINVAL for another kind).
int open_source_file(const orba::Place& in, const std::string& name, struct stat& st);
// The same for a file named by a DOS path (INSTALL.CTL, VOLID): -1 when it cannot be opened.
int open_diskette_file(std::string_view dos_path);

}  // namespace install
