/*
 * Lists a diskette directory as a DOS search would show it, and opens files on the diskette. A
 * listing keeps its directory held in the result, and open_source_file opens a listed host name
 * relative to that directory, so both steps use the same one even if the path changes in between.
 * open_diskette_file finds the place itself, for single files.
 */
#include "install/source_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "install/installer.h"
#include "platform/held_dirs.h"

namespace install {

namespace {

constexpr int kNoMoreFiles = 18;

std::string upper_name(std::string s) {
  for (char& c : s) c = orba::dos_upper(c);
  return s;
}

}  // namespace

SourceDirectory list_source_directory(const Installer& in, std::string_view dos_dir) {
  const auto& image_attributes = in.drive.attributes;
  SourceDirectory d;
  d.dir = orba::find_place(dos_dir, false);
  if (!d.dir.ok() || d.dir.name != ".") {
    d.error = orba::doserr::kPathNotFound;
    return d;
  }
  for (const std::string& n : orba::names_at(d.dir.fd())) {
    struct stat st;
    if (fstatat(d.dir.fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    SourceEntry e;
    e.host_name = n;
    e.entry.name = upper_name(n);
    e.entry.host_path = d.dir.dir_path + n;
    e.entry.attr = orba::dos_attributes(n, st.st_mode);
    const auto given = image_attributes.find(e.entry.host_path);
    // Attributes given for the path replace those derived from the host file, except for the
    // directory bit: a file with derived 0x20 and given 0x01 ends with 0x01.
    if (given != image_attributes.end())
      e.entry.attr = static_cast<std::uint8_t>((e.entry.attr & orba::dosattr::kDirectory) | given->second);
    if (e.entry.attr & (orba::dosattr::kHidden | orba::dosattr::kSystem)) continue;
    orba::dos_date_time(static_cast<long long>(st.st_mtime), e.entry.date, e.entry.time);
    const auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
    // The DOS size has 32 bits: a file of 5 GB is listed as 0xFFFFFFFF instead of wrapping round
    // to 1 GB.
    e.entry.size = static_cast<std::uint32_t>(size > 0xFFFFFFFFull ? 0xFFFFFFFFull : size);
    d.entries.push_back(std::move(e));
  }
  if (d.entries.empty()) d.error = kNoMoreFiles;
  return d;
}

int open_source_file(const orba::Place& in, const std::string& name, struct stat& st) {
  const int fd = orba::open_regular_at(in.fd(), name.c_str(), st);
  if (fd < 0) return -1;
  if (st.st_dev != in.drive_device) {
    ::close(fd);
    // Set after the close, which may change errno itself.
    errno = EXDEV;
    return -1;
  }
  return fd;
}

int open_diskette_file(std::string_view dos_path) {
  const orba::Place p = orba::find_place(dos_path, false);
  struct stat st;
  return p.ok() && p.exists ? open_source_file(p, p.name, st) : -1;
}

}  // namespace install
