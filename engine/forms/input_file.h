// A form or strings file opened for reading, byte by byte, with its position and last position.
#pragma once
#include <cstdint>
#include <string>

#include "engine/bytes.h"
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
  // The bytes read ahead; up to 8 bytes past them may be read (not used) a word at a time.
  const std::uint8_t* peek() const { return buf_ + next_; }
  // The bytes read ahead of the file's own (without reading more): at most its length.
  std::size_t ahead() const {
    const std::size_t have = have_ - next_;
    const std::int64_t left = size_ - pos_;
    return left < static_cast<std::int64_t>(have) ? static_cast<std::size_t>(left < 0 ? 0 : left)
                                                  : have;
  }
  // Whether the bytes read ahead hold a byte 26 (^Z) from here on: most files hold none, or
  // only in a KVF header.
  bool ahead_holds_eof_mark() const { return next_ < eof_mark_end_; }
  void take(std::size_t n) {
    next_ += n;
    pos_ += static_cast<std::int64_t>(n);
  }
  // Reads up to n bytes; returns how many.
  std::size_t read(void* dst, std::size_t n);

  // The next line when it stands whole in the read-ahead together with the byte after its CR
  // (dropped), far from the file's end and with no ^Z ahead, as it nearly always does: copied
  // into line, which has room for 255 bytes and 8 more, and taken. Its length, or -1 when the
  // line has to be read with every rule of the line reader.
  long take_plain_line(char* line) {
    std::size_t avail;
    const std::uint8_t* p = plain_start(avail);
    if (!p) return -1;
    const long n = plain_line_end(p, 0, avail);
    if (n < 0) return -1;
    const auto i = static_cast<std::size_t>(n);
    bytes::copy_words(line, p, i);
    line[i] = 0;
    take_line(i);
    return n;
  }
  // The read-ahead from here when a plain line may start here (no ^Z ahead, at least two
  // bytes within the file's length), with the number of those bytes; null otherwise. The
  // caller finds the line's end itself: see plain_line_end.
  const std::uint8_t* plain_start(std::size_t& avail) const {
    if (next_ < eof_mark_end_ || next_ + 2 > plain_end_) [[unlikely]]
      return nullptr;
    avail = plain_end_ - next_;
    return buf_ + next_;
  }
  // The length of the line at p (from plain_start, with avail bytes) when its line end is
  // at or after from (at most avail) and it stands whole in the read-ahead together with the
  // byte after its CR, and is at most 247 bytes long; -1 when not. Up to 7 bytes past the line
  // end may be read a word at a time.
  long plain_line_end(const std::uint8_t* p, std::size_t from, std::size_t avail) const {
    std::size_t i = from;
    if (p[i] != line_end_) {
      if (i >= avail) return -1;
      i += bytes::find(p + i, avail - i, line_end_);
    }
    if (i + (line_end_ == 13) >= avail || i + 8 > 255) [[unlikely]]
      return -1;
    return static_cast<long>(i);
  }
  // Takes a line that plain_line_end gave, with its line end (and the byte after a CR).
  void take_line(std::size_t length) { take(length + 1 + (line_end_ == 13)); }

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
  static constexpr std::size_t kBlock = 65536;
  std::uint8_t buf_[kBlock + 8];  // 8 bytes of room for reads a word at a time
  std::size_t have_ = 0;
  std::size_t next_ = 0;
  std::size_t eof_mark_end_ = 0;  // one past the last ^Z read ahead, 0 for none
  std::size_t plain_end_ = 0;     // the read-ahead as far as it lies within the file's length
  std::uint8_t line_end_ = 13;
};

}  // namespace kerv
