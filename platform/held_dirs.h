// Operations inside a directory held open by its descriptor. A directory swapped for a link
// after it was opened changes nothing: every create, open, rename, remove and stat goes
// relative to the descriptor of the directory that was checked, and no directory on the way
// is ever entered through a symbolic link.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orba {

// A directory descriptor of our own, closed with the object.
class HeldDir {
 public:
  HeldDir() = default;
  explicit HeldDir(int fd) : fd_(fd) {}
  ~HeldDir();
  HeldDir(HeldDir&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  HeldDir& operator=(HeldDir&& o) noexcept;
  HeldDir(const HeldDir&) = delete;
  HeldDir& operator=(const HeldDir&) = delete;
  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens a directory: path relative to dirfd (AT_FDCWD for a host path); never through a
// symbolic link at its last name (ELOOP). -1 with errno.
int open_dir_at(int dirfd, const char* name);
// The same, making the directory first where nothing stands at the name.
int open_or_make_dir_at(int dirfd, const char* name, mode_t mode = 0777);

// The letters a to z in upper case, every other byte as it is.
constexpr char dos_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// Whether two names are the same without regard to the case of the letters a to z.
bool same_dos_name(const std::string& a, const std::string& b);
// The names in a held directory, "." and ".." left out, in byte order.
std::vector<std::string> names_at(int dirfd);
// The entry named `name` without regard to case: the exact name wins, else the first match
// in byte order; empty when there is none. With the directory's names known, they are looked
// in instead.
std::string find_name_at(int dirfd, const std::string& name,
                         const std::vector<std::string>* names = nullptr);

// Opens a regular file inside the directory for reading, never through a link and without
// waiting on a FIFO or a device; st receives what was opened. -1 with errno (ELOOP for a link,
// EISDIR for a directory, EINVAL for another kind).
int open_regular_at(int dirfd, const char* name, struct stat& st);

// Where a DOS path leads: the directory that holds its last name, held open, and that name.
struct Place {
  std::shared_ptr<HeldDir> dir;  // the directory that holds the entry
  std::string dir_path;          // its host path, ending in '/': for messages and signals
  std::string name;              // the entry found, or the upper-case name a new one gets
  bool exists = false;           // something stands at the name
  struct stat st {};             // what stands there, not followed through a link
  dev_t drive_device = 0;        // the drive's root: its device and inode
  ino_t drive_inode = 0;
  int error = 0;                 // a DOS error code, 0 when found
  int reason = 0;                // an errno saying more (ELOOP: a link on the way), or 0
  bool ok() const { return error == 0; }
  int fd() const { return dir ? dir->fd() : -1; }
  std::string host_path() const { return dir_path + name; }
};

// Removes the temporary files in the directory that a process of ours left when it ended
// without removing them: names of the form PREFIX PID - NUMBER SUFFIX, regular files, whose
// process no longer exists. Returns how many went.
int sweep_stale_temp_files(int dirfd, std::string_view prefix, std::string_view suffix);

// Whether a program file and every directory above it up to its drive's root are owned by
// root or by the user running us and writable by no one else. why: what is wrong when not.
bool trusted_program(const Place& program, std::string& why);

}  // namespace orba
