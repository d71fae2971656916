// The source drive's pile of diskettes: its setting (ORBA_DRIVE_X) names one directory or
// image, or several separated by ':', and the operator puts the next one into the drive
// whenever the installer asks for a diskette, the first again after the last. An image in
// the drive is read into a directory of the installer's own, which the drive then names, so
// that everything that reads the drive reads it as a directory.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_entries.h"

namespace install {

struct Installer;

struct DriveState {
  char drive = 0;                      // the source drive, once the first diskette is in
  std::vector<std::string> pile;       // the directories and images of the setting, in order
  std::size_t in_drive = 0;            // which of them is in the drive
  std::optional<std::string> setting;  // the drive's setting as this layer left it
  std::string unpacked;                // the directory an image in the drive was read into
  std::map<std::string, std::uint8_t> attributes;  // of its files, by host path

  DriveState() = default;
  DriveState(const DriveState&) = delete;
  DriveState& operator=(const DriveState&) = delete;
  ~DriveState();
};

// The entries of a setting: ':' separates them, empty ones are dropped.
std::vector<std::string> split_drive_setting(const std::string& setting);

// Puts the first diskette of the source drive's setting into the drive (at the start).
void insert_first_diskette(Installer& in);
// The operator has answered a prompt for a diskette: the next one of the pile goes in. When
// the drive's setting was changed meanwhile, the first of the new setting is in instead.
void change_diskette(Installer& in);
// Before the drive is read: a setting changed since the last diskette went in is taken up.
void notice_setting(Installer& in);

// The search of find_entries on the source drive, with the attributes an image gives its
// files: hidden and system entries are found only when their bits are searched for.
std::vector<orba::DosEntry> find_source_entries(Installer& in, const std::string& dos_path,
                                                std::uint8_t search, int& error);

}  // namespace install
