// Builds a printer sequence in a caller's buffer: fixed bytes and decimal numbers.
#pragma once

#include <cstring>

#include "engine/text.h"

namespace kerv {

constexpr char kCSI = '\x9B';
constexpr char kESC = '\x1B';

class Codes {
 public:
  // Starts the buffer afresh, as formatting into it does.
  explicit Codes(TextRef out) : out_(out) { out_.d[0] = 0; }
  Codes& s(const char* text) {
    const std::size_t n = std::strlen(text);
    if (len_ + n < out_.cap) {
      std::memcpy(out_.d + len_, text, n + 1);
      len_ += n;
    } else {
      while (*text) c(*text++);
    }
    return *this;
  }
  // Bytes that do not fit the buffer are cut.
  Codes& c(char ch) {
    if (len_ + 1 < out_.cap) {
      out_.d[len_++] = ch;
      out_.d[len_] = 0;
    }
    return *this;
  }
  // The decimal digits of the number, a minus sign when negative.
  Codes& n(long value) {
    char digits[24];
    char* p = digits + sizeof digits;
    unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    if (value < 0) *--p = '-';
    while (p < digits + sizeof digits) c(*p++);
    return *this;
  }
  Codes& csi() { return c(kCSI); }
  Codes& esc() { return c(kESC); }

 private:
  TextRef out_;
  std::size_t len_ = 0;
};

}  // namespace kerv
