// A form or strings file opened for reading, byte by byte, with its position and last position.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace kerv {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // Opens a host path; false when it cannot be opened or is no regular file. A FIFO or a
  // device is never waited for.
  bool open(const std::string& host_path);
  void close();
  bool is_open() const { return fd_ >= 0; }
  // The last open found a FIFO, a device or a socket at the name.
  bool not_regular() const { return found_ == orba::FileKind::Other; }

  // Reads one byte; false at the end of the file. A read error is recorded (failed()).
  bool get(std::uint8_t& byte) {
    if (next_ >= have_ && !fill()) return false;
    byte = buf_[next_++];
    ++pos_;
    return true;
  }
  // The bytes read ahead and not yet taken (reading more when none are): at most n of them
  // may be taken with take(n). 0 at the end of the file or after a read error.
  std::size_t buffered() {
    if (next_ >= have_ && !fill()) return 0;
    return have_ - next_;
  }
  const std::uint8_t* peek() const { return buf_ + next_; }
  void take(std::size_t n) {
    next_ += n;
    pos_ += static_cast<std::int64_t>(n);
  }
  // Reads up to n bytes; returns how many.
  std::size_t read(void* dst, std::size_t n);

  // Chooses the line end of a text file, right after it is opened: LF for a file that holds
  // not one CR (written on Linux), CR for every other. The position does not move.
  void choose_line_end();
  std::uint8_t line_end() const { return line_end_; }

  std::int64_t pos() const { return pos_; }
  std::int64_t size() const { return size_; }
  // File length minus one: a line starts only while the position is below it.
  std::int64_t last_pos() const { return size_ - 1; }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

 private:
  bool fill();
  int fd_ = -1;
  orba::FileKind found_ = orba::FileKind::None;
  std::int64_t pos_ = 0;
  std::int64_t size_ = 0;
  int error_ = 0;
  std::uint8_t buf_[65536];
  std::size_t have_ = 0;
  std::size_t next_ = 0;
  std::uint8_t line_end_ = 13;
};

}  // namespace kerv
