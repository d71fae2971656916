// A form or strings file opened for reading, byte by byte, with its position and last position.
#pragma once
#include <cstdint>
#include <string>

namespace kerv {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // Opens a host path; false when it cannot be opened.
  bool open(const std::string& host_path);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // Reads one byte; false at the end of the file. A read error is recorded (failed()).
  bool get(std::uint8_t& byte);
  // Reads up to n bytes; returns how many.
  std::size_t read(void* dst, std::size_t n);

  std::int64_t pos() const { return pos_; }
  std::int64_t size() const { return size_; }
  // File length minus one: a line starts only while the position is below it.
  std::int64_t last_pos() const { return size_ - 1; }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

 private:
  bool fill();
  int fd_ = -1;
  std::int64_t pos_ = 0;
  std::int64_t size_ = 0;
  int error_ = 0;
  unsigned char buf_[65536];
  std::size_t have_ = 0;
  std::size_t next_ = 0;
};

}  // namespace kerv
