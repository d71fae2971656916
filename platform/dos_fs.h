// DOS names and drives on a Linux file system.
// Paths use '\' or '/', an optional drive X: (mapped by ORBA_DRIVE_X), case-insensitive lookup
// per component, a trailing period for "no extension", and never leave their drive's root.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/held_dirs.h"

namespace orba {

// DOS error codes used by the programs.
namespace doserr {
constexpr int kNone = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpen = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidDrive = 15;
}  // namespace doserr

struct HostPath {
  std::string path;  // the host path, valid when error == 0
  int error = doserr::kNone;
  int reason = 0;  // an errno saying more than the DOS code (a refused name: EINVAL), or 0
  bool ok() const { return error == doserr::kNone; }
};

// An existing file or directory named by a DOS path.
// Errors: 2 no such last component, 3 a directory on the way is missing, the drive has no
// mapping (as DOS answers a file call on an invalid drive), or '..' or a symbolic link would
// leave the drive's root. A device name (CON, NUL, LPT1...) is no file: 2.
HostPath resolve_existing(std::string_view dos_path);
// Where to create (or overwrite) the file named by a DOS path: the directories must exist;
// an existing entry is matched without regard to case, a new one gets the upper-case name.
// Errors as above; an existing directory or a device name gives 5, a path without a name 3,
// and so does a name with a character DOS refuses (a control character, | < > ").
// The caller opens the path without following a link at its end (files.h).
HostPath resolve_for_create(std::string_view dos_path);
// Where a DOS path leads, resolved one component at a time from its drive's root: the
// directory that holds the last name, held open (held_dirs.h), never entered through a
// symbolic link (error 3 with the reason ELOOP), and the name in it: the entry found without
// regard to case, or for a path to create the upper-case name a new entry gets. Whatever
// stands at the name is described, not followed; the caller creates, opens, renames or
// removes relative to the directory. A path with no name at its end is the directory itself
// (the name "."; refused with 3 for a path to create). Errors as above; a name with a
// character DOS refuses gives 3 with the reason EINVAL, a device name 5 (create) or 2.
Place find_place(std::string_view dos_path, bool create);
// A directory in which many names are placed, each as find_place of the directory's path and
// the name places it: the directory is resolved and held once and its entries read once (the
// names of entries made in it are added). For the files copied into one directory.
class HeldDirectory {
 public:
  // The DOS path of the directory, ending with a separator.
  explicit HeldDirectory(std::string_view dos_dir);
  const std::string& dos_path() const { return dos_path_; }
  const Place& dir() const { return dir_; }
  Place place(std::string_view name) const;
  // An entry of this name now stands in the directory (made through it).
  void added(const std::string& name);

 private:
  std::string dos_path_;
  Place dir_;  // the directory itself, held, with the name "."
  std::vector<std::string> names_;
};

// The DOS error code for an errno value.
int dos_error(int err);
// An errno value for a DOS error code, for the system's text of a reason (strerror).
int host_error(int code);
// The same for a failed resolution: its reason when it has one.
int host_error(const HostPath& failed);

// The host directory of drive X (any case), from ORBA_DRIVE_X; error 15 when the drive has
// no mapping or its directory does not exist.
HostPath drive_root(char drive);
// Makes every drive setting that names a relative directory name it from the current
// directory, so that it keeps naming the same directory when the program changes its current
// directory (and in the programs it starts). Call at start.
void anchor_drive_settings();
// The current drive: the upper-case letter whose mapping holds the current directory (the
// deepest mapping when several do), or 0 when none does.
char current_drive();

}  // namespace orba
