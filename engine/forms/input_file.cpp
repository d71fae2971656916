#include "engine/forms/input_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace kerv {

bool InputFile::open(const std::string& host_path) {
  close();
  off_t size = 0;
  int fd = orba::open_regular_file(host_path, found_, &size);
  if (fd < 0) return false;
  fd_ = fd;
  size_ = size;
  pos_ = 0;
  error_ = 0;
  have_ = next_ = plain_end_ = 0;
  eof_mark_end_ = 0;
  line_end_ = 13;
  return true;
}

void InputFile::choose_line_end() {
  line_end_ = 13;
  if (fd_ < 0 || pos_ != 0) return;
  // The first block is read ahead as the next read would; the rest is searched in place.
  if (next_ >= have_ && !fill()) return;
  if (std::memchr(buf_, '\r', have_)) return;
  std::unique_ptr<std::uint8_t[]> more;
  for (std::int64_t at = static_cast<std::int64_t>(have_); at < size_;) {
    if (!more) more.reset(new std::uint8_t[kBlock]);
    const ssize_t n = ::pread(fd_, more.get(), kBlock, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reading proper reports what went wrong
    if (std::memchr(more.get(), '\r', static_cast<std::size_t>(n))) return;
    at += n;
  }
  line_end_ = 10;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  have_ = next_ = plain_end_ = 0;
}

bool InputFile::fill() {
  if (fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buf_, kBlock);
    if (n > 0) {
      have_ = static_cast<std::size_t>(n);
      next_ = 0;
      std::memset(buf_ + have_, 0, 8);  // what a word read past the bytes finds
      const std::int64_t left = size_ - pos_;
      plain_end_ = left < 0 ? 0 : std::min<std::size_t>(have_, static_cast<std::uint64_t>(left));
      const void* mark = memrchr(buf_, 26, have_);
      eof_mark_end_ = mark ? static_cast<const std::uint8_t*>(mark) - buf_ + 1 : 0;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    // A file that ends before its noted length was cut short while being read.
    if (n == 0 && pos_ < size_) error_ = EIO;
    return false;
  }
}

std::size_t InputFile::read(void* dst, std::size_t n) {
  auto* out = static_cast<unsigned char*>(dst);
  std::size_t done = 0;
  while (done < n) {
    if (next_ >= have_ && !fill()) break;
    std::size_t take = have_ - next_;
    if (take > n - done) take = n - done;
    std::memcpy(out + done, buf_ + next_, take);
    next_ += take;
    done += take;
    pos_ += static_cast<std::int64_t>(take);
  }
  return done;
}

}  // namespace kerv
