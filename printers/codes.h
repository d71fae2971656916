// Builds a printer sequence in a caller's buffer: fixed bytes and decimal numbers.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/text.h"

namespace kerv {

constexpr char kCSI = '\x9B';
constexpr char kESC = '\x1B';

class Codes {
 public:
  // Starts the buffer afresh, as formatting into it does; the text is ended when the
  // builder goes.
  explicit Codes(TextRef out) : out_(out) {}
  ~Codes() { out_.d[len_] = 0; }
  Codes(const Codes&) = delete;
  Codes& operator=(const Codes&) = delete;

  Codes& s(const char* text) { return put(text, std::strlen(text)); }
  Codes& c(char ch) {
    if (len_ + 1 < out_.cap) out_.d[len_++] = ch;
    return *this;
  }
  // The decimal digits of the number, a minus sign when negative.
  Codes& n(long value) {
    const unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
    // Codes carry 16-bit numbers: five digits at most take the short way.
    if (magnitude >= 100000 || len_ + 7 >= out_.cap) return cut_number(value);
    auto v = static_cast<std::uint32_t>(magnitude);
    const std::size_t count = v < 100 ? 1 + (v >= 10) : v < 10000 ? 3 + (v >= 1000) : 5;
    char* d = out_.d + len_;
    if (value < 0) *d++ = '-';
    char* p = d + count;
    while (v >= 100) {
      const std::uint32_t r = v % 100;
      v /= 100;
      p -= 2;
      p[0] = kPairs[2 * r];
      p[1] = kPairs[2 * r + 1];
    }
    if (v >= 10) {
      p[-2] = kPairs[2 * v];
      p[-1] = kPairs[2 * v + 1];
    } else {
      p[-1] = static_cast<char>('0' + v);
    }
    len_ += count + (value < 0);
    return *this;
  }
  Codes& csi() { return c(kCSI); }
  // The length of the text so far.
  std::size_t size() const { return len_; }
  Codes& esc() { return c(kESC); }

 private:
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243"
      "4445464748495051525354555657585960616263646566676869707172737475767778798081828384858687"
      "888990919293949596979899";

  // A long number, or one near the buffer's end (cut where the buffer ends).
  Codes& cut_number(long value) {
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    if (value < 0) *--p = '-';
    return put(p, static_cast<std::size_t>(end - p));
  }

  // Bytes that do not fit the buffer are cut.
  Codes& put(const char* bytes, std::size_t n) {
    const std::size_t room = out_.cap - 1 - len_;
    if (n > room) n = room;
    // Sequences are a few bytes: a plain copy beats a call.
    char* d = out_.d + len_;
    for (std::size_t i = 0; i < n; ++i) d[i] = bytes[i];
    len_ += n;
    return *this;
  }

  TextRef out_;
  std::size_t len_ = 0;
};

}  // namespace kerv
