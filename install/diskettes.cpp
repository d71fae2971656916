#include "install/diskettes.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "install/installer.h"
#include "install/prompts.h"
#include "platform/disk_image.h"
#include "platform/private_dirs.h"

namespace install {

namespace {

std::string setting_name(char drive) {
  return std::string("ORBA_DRIVE_") + drive;
}

std::optional<std::string> current_setting(char drive) {
  const char* v = std::getenv(setting_name(drive).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void set_setting(DriveState& d, std::optional<std::string> value) {
  const std::string var = setting_name(d.drive);
  if (value)
    setenv(var.c_str(), value->c_str(), 1);
  else
    unsetenv(var.c_str());
  d.setting = std::move(value);
}

void remove_unpacked(DriveState& d) {
  d.attributes.clear();
  if (d.unpacked.empty()) return;
  std::error_code ec;
  // Read-only files are removed with their directory: only directories need write access.
  std::filesystem::remove_all(d.unpacked, ec);
  d.unpacked.clear();
}

constexpr std::string_view kUnpackPrefix = "orba-install.";

// Images are read into directories of our own, in memory (/dev/shm) where it can be, so that
// flushing the destination's file system never writes them to a disk too; those a run ended
// by a signal left behind are removed by the next.
void remove_stale_unpacked() { orba::remove_stale_private_directories(kUnpackPrefix); }

// A private directory for the image's files, the program and its process id in its name.
std::string make_unpack_directory() { return orba::make_private_directory(kUnpackPrefix); }

// Puts the pile's diskette into the drive: a directory as it is; an image read into a
// directory of our own, or, when it cannot be read, nothing (the drive cannot be read, and
// standard error says why).
void insert(Installer& in, std::size_t which) {
  DriveState& d = in.drive;
  remove_unpacked(d);
  d.in_drive = which;
  if (which >= d.pile.size()) {
    set_setting(d, current_setting(d.drive));
    return;
  }
  const std::string& entry = d.pile[which];
  if (!orba::is_image_file(entry)) {
    set_setting(d, entry);
    return;
  }
  d.unpacked = make_unpack_directory();
  orba::ImageContents c;
  if (d.unpacked.empty())
    c.fault = "no room to read it into";
  else
    c = orba::unpack_image(entry, d.unpacked);
  if (!c.ok()) {
    error_line(in, "orba-install: diskette image " + entry + " cannot be read: " + c.fault);
    remove_unpacked(d);
    set_setting(d, std::nullopt);
    return;
  }
  for (const auto& [path, bits] : c.attributes) d.attributes[d.unpacked + "/" + path] = bits;
  set_setting(d, d.unpacked);
}

// The setting as the user gave it: its pile, the first of it in the drive.
void take_setting(Installer& in) {
  DriveState& d = in.drive;
  const std::optional<std::string> s = current_setting(d.drive);
  d.pile = s ? split_drive_setting(*s) : std::vector<std::string>{};
  insert(in, 0);
}

}  // namespace

DriveState::~DriveState() {
  remove_unpacked(*this);
}

std::vector<std::string> split_drive_setting(const std::string& setting) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= setting.size()) {
    std::size_t end = setting.find(':', at);
    if (end == std::string::npos) end = setting.size();
    if (end > at) out.push_back(setting.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

void insert_first_diskette(Installer& in) {
  remove_stale_unpacked();
  in.drive.drive = in.options.source_drive;
  take_setting(in);
}

void notice_setting(Installer& in) {
  DriveState& d = in.drive;
  if (d.drive != in.options.source_drive) return insert_first_diskette(in);
  if (current_setting(d.drive) != d.setting) take_setting(in);
}

void change_diskette(Installer& in) {
  DriveState& d = in.drive;
  if (d.drive != in.options.source_drive || current_setting(d.drive) != d.setting) {
    notice_setting(in);
    return;
  }
  if (d.pile.empty()) return;
  insert(in, (d.in_drive + 1) % d.pile.size());
}

std::vector<orba::DosEntry> find_source_entries(Installer& in, const std::string& dos_path,
                                                std::uint8_t search, int& error) {
  const DriveState& d = in.drive;
  if (d.attributes.empty()) return orba::find_entries(dos_path, search, error);
  constexpr std::uint8_t kSearched =
      orba::dosattr::kHidden | orba::dosattr::kSystem | orba::dosattr::kDirectory;
  std::vector<orba::DosEntry> all =
      orba::find_entries(dos_path, search | orba::dosattr::kHidden | orba::dosattr::kSystem, error);
  std::vector<orba::DosEntry> out;
  for (orba::DosEntry& e : all) {
    const auto it = d.attributes.find(e.host_path);
    if (it != d.attributes.end())
      e.attr = static_cast<std::uint8_t>((e.attr & orba::dosattr::kDirectory) | it->second);
    if ((e.attr & kSearched & ~search) == 0) out.push_back(std::move(e));
  }
  if (out.empty() && error == orba::doserr::kNone) error = 18;  // no more files
  return out;
}

}  // namespace install
