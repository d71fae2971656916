#include "platform/held_dirs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace orba {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kMaxLevels = 256;  // directories walked up to a drive's root

// The decimal digits at the start of s, taken off; false when there are none.
bool take_number(std::string_view& s, unsigned long long& n) {
  std::size_t i = 0;
  n = 0;
  while (i < s.size() && i < 19 && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  s.remove_prefix(i);
  return i > 0;
}

// The process id in a temporary name of the form PREFIX PID - NUMBER SUFFIX, or 0.
pid_t temp_owner(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix)
    return 0;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  unsigned long long pid = 0, count = 0;
  if (!take_number(name, pid) || name.empty() || name[0] != '-') return 0;
  name.remove_prefix(1);
  if (!take_number(name, count) || !name.empty() || pid == 0 || pid > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(pid);
}

bool trusted_owner(const struct stat& st) {
  return (st.st_uid == 0 || st.st_uid == geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool same_dos_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (dos_upper(a[i]) != dos_upper(b[i])) return false;
  return true;
}

HeldDir::~HeldDir() {
  if (fd_ >= 0) ::close(fd_);
}

HeldDir& HeldDir::operator=(HeldDir&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

int open_dir_at(int dirfd, const char* name) {
  int fd = ::openat(dirfd, name, kDirFlags);
  // A directory that may be searched but not read still holds names to go through.
  if (fd < 0 && errno == EACCES) fd = ::openat(dirfd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOTDIR) {
    // O_PATH opens a link as itself and then calls it no directory: say it is a link.
    struct stat st;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
    else errno = ENOTDIR;
  }
  return fd;
}

int open_or_make_dir_at(int dirfd, const char* name, mode_t mode) {
  int fd = open_dir_at(dirfd, name);
  if (fd < 0 && errno == ENOENT) {
    if (::mkdirat(dirfd, name, mode) != 0 && errno != EEXIST) return -1;
    fd = open_dir_at(dirfd, name);
  }
  return fd;
}

std::vector<std::string> names_at(int dirfd) {
  std::vector<std::string> names;
  const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* d = fdopendir(fd);
  if (!d) {
    ::close(fd);
    return names;
  }
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// In a large directory a name with few letters is looked for under each of its spellings in
// upper and lower case (the only names that match it), which costs less than reading every
// name; false when that would cost more. `found` is the first spelling there in byte order.
bool probe_spellings(int dirfd, const std::string& name, std::string& found) {
  constexpr std::size_t kMostLetters = 6;  // 64 looks at the most
  constexpr off_t kLargeDirectory = 8192;  // bytes of entries: a few hundred names
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i)
    if ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z')) letters.push_back(i);
  if (letters.size() > kMostLetters) return false;
  struct stat dir;
  if (fstat(dirfd, &dir) != 0 || dir.st_size < kLargeDirectory) return false;
  found.clear();
  std::string spelling = name;
  for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
    for (std::size_t j = 0; j < letters.size(); ++j) {
      const char u = dos_upper(name[letters[j]]);
      spelling[letters[j]] = (mask >> j & 1) ? static_cast<char>(u - 'A' + 'a') : u;
    }
    struct stat st;
    if ((found.empty() || spelling < found) &&
        fstatat(dirfd, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      found = spelling;
  }
  return true;
}

}  // namespace

std::string find_name_at(int dirfd, const std::string& name, const std::vector<std::string>* names) {
  if (names) {
    if (std::binary_search(names->begin(), names->end(), name)) return name;
  } else {
    struct stat st;
    if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    std::string found;
    if (probe_spellings(dirfd, name, found)) return found;
  }
  const std::vector<std::string> read = names ? std::vector<std::string>() : names_at(dirfd);
  for (const std::string& n : names ? *names : read)
    if (same_dos_name(n, name)) return n;  // the names are in byte order: the first match
  return {};
}

int open_regular_at(int dirfd, const char* name, struct stat& st) {
  // O_NONBLOCK: a FIFO or a device is never waited on; O_NOCTTY: no terminal becomes ours.
  const int fd = ::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  const bool seen = fstat(fd, &st) == 0;
  if (!seen || !S_ISREG(st.st_mode)) {
    const int err = !seen ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

int sweep_stale_temp_files(int dirfd, std::string_view prefix, std::string_view suffix) {
  int removed = 0;
  for (const std::string& n : names_at(dirfd)) {
    const pid_t pid = temp_owner(n, prefix, suffix);
    if (pid == 0 || pid == getpid()) continue;
    // A process that exists (or one we may not signal) may still be writing it.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dirfd, n.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

bool trusted_program(const Place& program, std::string& why) {
  if (!program.ok() || !program.exists) {
    why = "it is not there";
    return false;
  }
  if (!S_ISREG(program.st.st_mode)) {
    why = S_ISLNK(program.st.st_mode) ? "it is a symbolic link" : "it is not a regular file";
    return false;
  }
  if (!trusted_owner(program.st)) {
    why = "it is owned by another user or writable by others";
    return false;
  }
  // The directories above it, walked up through ".." from the one held, to the drive's root.
  HeldDir dir(::dup(program.fd()));
  std::string path = program.dir_path;
  for (int level = 0; dir.ok() && level < kMaxLevels; ++level) {
    struct stat st;
    if (fstat(dir.fd(), &st) != 0) break;
    if (!trusted_owner(st)) {
      why = "the directory " + path + " is owned by another user or writable by others";
      return false;
    }
    if (st.st_dev == program.drive_device && st.st_ino == program.drive_inode) return true;
    dir = HeldDir(::openat(dir.fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    path = path.size() > 1 ? path.substr(0, path.find_last_of('/', path.size() - 2) + 1) : path;
  }
  why = "its directories cannot be checked up to the drive's root";
  return false;
}

}  // namespace orba
