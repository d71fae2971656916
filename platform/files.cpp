#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orba {

int create_new_file(const std::string& host_path, mode_t mode) {
  return create_new_file_at(AT_FDCWD, host_path, mode);
}

int create_new_file_at(int dirfd, const std::string& name, mode_t mode) {
  return ::openat(dirfd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

namespace {

FileKind kind_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  return S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::Other;
}

}  // namespace

int open_regular_file(const std::string& host_path, FileKind& found, off_t* size) {
  found = FileKind::None;
  struct stat st;
  // O_NONBLOCK: opening a FIFO without a writer, or a device, does not wait; O_NOCTTY: a
  // terminal opened here never becomes the controlling one.
  int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (::stat(host_path.c_str(), &st) == 0) found = kind_of(st);
    errno = err;
    return -1;
  }
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  found = kind_of(st);
  if (found != FileKind::Regular) {
    ::close(fd);
    errno = found == FileKind::Directory ? EISDIR : EINVAL;
    return -1;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file, whose reads wait as reads do.
  if (size) *size = st.st_size;
  return fd;
}

bool is_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool same_file(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool names_file(const std::string& host_path, int fd) {
  return names_file_at(AT_FDCWD, host_path, fd);
}

bool names_file_at(int dirfd, const std::string& name, int fd) {
  struct stat named, open;
  return fstatat(dirfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool lock_file(int fd, bool wait) {
  int r;
  while ((r = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return r == 0;
}

unsigned reserve_standard_descriptors() {
  unsigned closed = 0;
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << fd;
    // The lowest free number is taken: this one, as the ones below are open.
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      ::close(null);
    }
  }
  return closed;
}

}  // namespace orba
