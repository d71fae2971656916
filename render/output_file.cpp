#include "render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/replace.h"
#include "platform/signals.h"

namespace orba_render {

namespace {

std::string reason(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    remove_temp();
  }
}

void OutputFile::remove_temp() {
  ::unlink(temp_.c_str());
  orba::drop_cleanup_file(slot_);
  slot_ = -1;
}

bool OutputFile::open(std::string& error) {
  // A hidden name of its own beside the output, short whatever the output's name, made with
  // O_EXCL | O_NOFOLLOW (a name that exists, a link included, is passed over) and removed by
  // a signal that ends the program before it is in place.
  const std::string dir = path_.substr(0, path_.find_last_of('/') + 1);
  unsigned counter = 0;
  orba::TempFile t = orba::create_temp_file(AT_FDCWD, dir, ".orba-render-", ".part", counter);
  if (t.fd < 0) {
    error = reason(path_, errno);
    return false;
  }
  fd_ = t.fd;
  slot_ = t.slot;
  temp_ = dir + t.name;
  return true;
}

bool OutputFile::write(const void* data, std::size_t n) {
  if (write_errno_ != 0) return false;
  const char* p = static_cast<const char*>(data);
  if (buffer_.size() + n > kBufferBytes && !flush()) return false;
  if (n >= kBufferBytes) return put(p, n);
  if (buffer_.capacity() < kBufferBytes) buffer_.reserve(kBufferBytes);
  buffer_.insert(buffer_.end(), p, p + n);
  return true;
}

bool OutputFile::flush() {
  const bool ok = put(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool OutputFile::put(const char* p, std::size_t n) {
  while (n > 0 && write_errno_ == 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      write_errno_ = w < 0 ? errno : EIO;
      break;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return write_errno_ == 0;
}

bool OutputFile::commit(std::string& error) {
  flush();
  int err = write_errno_;
  if (::close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
  if (err != 0) {
    remove_temp();
    error = reason(path_, err);
    return false;
  }
  orba::drop_cleanup_file(slot_);
  slot_ = -1;
  return true;
}

}  // namespace orba_render
