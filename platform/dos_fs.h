// DOS names and drives on a Linux file system.
// Paths use '\' or '/', an optional drive X: (mapped by ORBA_DRIVE_X), case-insensitive lookup
// per component, a trailing period for "no extension", and never leave their drive's root.
#pragma once
#include <string>
#include <string_view>
#include <vector>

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
// Where a file of the program's own goes, which the caller creates or appends to without
// following a link at its name (files.h): as resolve_for_create, but a link at the name is
// left to that open, wherever it leads. A directory at the name gives 5 with the reason EISDIR.
HostPath resolve_for_own_file(std::string_view dos_path);
// The same for a name whose entry the caller replaces with a rename and never opens: a
// symbolic link at the name may lead anywhere (the rename replaces the link itself); the
// directory it stands in must still lie inside the drive.
HostPath resolve_for_replace(std::string_view dos_path);
// A directory in which many names are found, each as resolve_for_replace of the directory's
// path and the name finds it: the directory is resolved once and its entries read once (the
// names of entries made through it are added). For the files copied into one directory.
class DosDirectory {
 public:
  // The DOS path of the directory, ending with a separator.
  explicit DosDirectory(std::string_view dos_dir);
  const std::string& dos_path() const { return dos_path_; }
  HostPath for_replace(std::string_view name) const;
  // An entry now stands at the host path (made in this directory).
  void added(const std::string& host_path);

 private:
  std::string dos_path_;
  HostPath dir_;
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
