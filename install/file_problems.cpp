/*
 * Words the reasons given in problem reports. Two kinds of number meet here: DOS error codes pick
 * a text from a fixed table, while errno values get theirs from strerror. The path diagnosis goes
 * from the outside in, drive, free space, then the file itself, and returns at the first finding,
 * so a later one is never mentioned beside it.
 */
#include "install/file_problems.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "install/words.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"

namespace install {

namespace {

// The position is the code, so the order must stay: 5 gives "Access denied", 18 "No more files".
constexpr std::array<std::string_view, 32> kDosErrorTexts = {
    "",
    "Invalid function number",
    "File not found",
    "Path not found",
    "Too many open handles",
    "Access denied",
    "Invalid handle",
    "Memory control blocks destroyed",
    "Insufficient memory",
    "Invalid memory block address",
    "Invalid environment",
    "Invalid format",
    "Invalid access code",
    "Invalid data",
    "Reserved 0Eh",
    "Invalid drive was specified",
    "Attempt to remove the current directory",
    "Not same device",
    "No more files",
    "Attempt to write on a write-protected disk",
    "Unknown unit",
    "Drive not ready",
    "Unknown command",
    "CRC error",
    "Bad request structure length",
    "Seek error",
    "Unkown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
};

// Sharing and locking errors, which the table above does not have.
constexpr int kSharingViolation = 32;
constexpr int kLockViolation = 33;

// The attribute names in the order the diagnosis lists them.
struct AttributeName {
  std::uint8_t bit;
  std::string_view name;
};
// Each name ends in a blank because the set ones are joined with nothing between them.
constexpr AttributeName kAttributeNames[] = {
    {orba::dosattr::kReadOnly, "\"READ ONLY\" "}, {orba::dosattr::kHidden, "\"HIDDEN\" "},
    {orba::dosattr::kSystem, "\"SYSTEM\" "},      {orba::dosattr::kDirectory, "\"SUBDIRECTORY\" "},
    {orba::dosattr::kVolume, "\"VOLUME ID\" "},   {orba::dosattr::kArchive, "\"ARCHIVE\" "},
};

}  // namespace

std::string dos_error_text(int code) {
  // The test for negative codes must precede the cast, which would turn -1 into a huge index.
  if (code >= 0 && code < static_cast<int>(kDosErrorTexts.size()))
    return std::string(kDosErrorTexts[static_cast<std::size_t>(code)]);
  if (code == kSharingViolation) return "Sharing violation";
  if (code == kLockViolation) return "Lock violation";
  return "DOS error " + std::to_string(code);
}

std::string errno_text(int err) {
  return "errno : " + std::to_string(err) + ", " + std::strerror(err);
}

std::string too_long_text() {
  return errno_text(ENAMETOOLONG);
}

std::string describe_file_problem(std::string path, int err) {
  path = upper_case(path);
  const char drive = path.empty() ? ' ' : path[0];
  const orba::HostPath root = orba::drive_root(drive);
  struct statvfs fs;
  if (!root.ok() || statvfs(root.path.c_str(), &fs) != 0)
    return std::string(1, drive) + ": is not a valid Drive";
  // f_bavail leaves out blocks reserved for privileged users, so a disk with only those left
  // counts as full.
  if (fs.f_bavail == 0) return "Out of disk space on drive " + std::string(1, drive) + ":";
  // Looked at as the copies go: one name at a time, never through a link.
  const orba::Place p = orba::find_place(path, false);
  if (!p.ok()) {
    const int reason = p.reason != 0 ? p.reason : orba::host_error(p.error);
    // The caller's errno replaces only ENOENT: with err EACCES and no file there, EACCES is
    // reported; with err 0, ENOENT stays.
    return errno_text(reason == ENOENT && err != 0 ? err : reason);
  }
  // The lookup stops at a link, so the mode is the link's own and its attributes would mislead.
  if (S_ISLNK(p.st.st_mode)) return errno_text(ELOOP);
  const std::uint8_t attr = orba::dos_attributes(p.name, p.st.st_mode);
  std::string text = " FILE attributes: ";
  for (const AttributeName& a : kAttributeNames)
    if (attr & a.bit) text += a.name;
  return text;
}

}  // namespace install
