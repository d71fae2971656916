/*
 * Writes a file under a temporary name and renames it into place at the end. The order is open(),
 * write() as often as needed, then commit(); without a commit the destructor removes the temporary
 * file. The first write error is kept, stops later writes and makes commit() fail.
 */
#include "render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orba_render {

namespace {

std::string reason(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

bool OutputFile::open(std::string& error) {
  std::vector<char> name(path_.begin(), path_.end());
  const char suffix[] = ".partXXXXXX";
  // sizeof counts the terminating zero, which mkostemp needs.
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  // mkstemp creates the file with O_EXCL: a name that exists, a link included, is passed over.
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = reason(path_, errno);
    return false;
  }
  temp_ = name.data();
  // The mask can only be read by setting it. mkostemp creates the file with mode 0600; a mask of
  // 022 makes it 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  return true;
}

bool OutputFile::write(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0 && write_errno_ == 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns zero sets no errno, so EIO stands in.
      write_errno_ = w < 0 ? errno : EIO;
      break;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return write_errno_ == 0;
}

bool OutputFile::commit(std::string& error) {
  int err = write_errno_;
  if (::close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp_.c_str());
    error = reason(path_, err);
    return false;
  }
  return true;
}

}  // namespace orba_render
