// Builds a printer sequence in a caller's buffer: fixed bytes and decimal numbers.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/bytes.h"
#include "engine/text.h"
#include "printers/interface.h"

namespace kerv {

constexpr char kCSI = '\x9B';
constexpr char kESC = '\x1B';

constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243"
    "4445464748495051525354555657585960616263646566676869707172737475767778798081828384858687"
    "888990919293949596979899";

// The decimal digits of m (below 100000) at p; gives the end.
inline char* put_digits(char* p, std::uint32_t m) {
  const auto pair = [](char* at, std::uint32_t v) { std::memcpy(at, kDigitPairs + 2 * v, 2); };
  if (m < 10) {
    *p = static_cast<char>('0' + m);
    return p + 1;
  }
  if (m < 100) {
    pair(p, m);
    return p + 2;
  }
  if (m >= 10000) {
    *p++ = static_cast<char>('0' + m / 10000);
    m %= 10000;
    pair(p, m / 100);
    pair(p + 2, m % 100);
    return p + 4;
  }
  if (m >= 1000) {
    pair(p, m / 100);
    pair(p + 2, m % 100);
    return p + 4;
  }
  *p = static_cast<char>('0' + m / 100);
  pair(p + 1, m % 100);
  return p + 3;
}

// The room format_move needs at out: the longest code, and the word written past its end.
constexpr std::size_t kMoveRoom = 24;

// Formats a move or spacing at out, which has kMoveRoom bytes, and ends it with a NUL; gives
// its length.
inline std::size_t format_move(char* out, const MoveCode& c, std::int16_t value) {
  std::int16_t v = c.scale == 1 ? value : static_cast<std::int16_t>(static_cast<std::uint16_t>(c.scale * value));
  const int below = v < 0;
  if (c.magnitude && below) v = static_cast<std::int16_t>(static_cast<std::uint16_t>(-v));
  bytes::store8(out, c.lead[below].word);
  char* p = out + c.lead[below].len;
  std::int32_t m = v;
  if (m < 0) {
    *p++ = '-';
    m = -m;
  }
  const auto u = static_cast<std::uint32_t>(m);
  if (c.hundredths) {
    p = put_digits(p, u / 100);
    *p = '.';
    std::memcpy(p + 1, kDigitPairs + 2 * (u % 100), 2);
    p += 3;
  } else {
    p = put_digits(p, u);
  }
  bytes::store8(p, c.tail[below].word);  // the zero bytes behind the tail end the text
  return static_cast<std::size_t>(p - out) + c.tail[below].len;
}

// The same into a text buffer of any size: a code that does not fit is cut at its end.
inline std::size_t format_move(TextRef out, const MoveCode& c, std::int16_t value) {
  if (out.cap >= kMoveRoom) return format_move(out.d, c, value);
  char code[kMoveRoom];
  std::size_t n = format_move(code, c, value);
  if (n > out.cap - 1) n = out.cap - 1;
  std::memcpy(out.d, code, n);
  out.d[n] = 0;
  return n;
}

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
      p[0] = kDigitPairs[2 * r];
      p[1] = kDigitPairs[2 * r + 1];
    }
    if (v >= 10) {
      p[-2] = kDigitPairs[2 * v];
      p[-1] = kDigitPairs[2 * v + 1];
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
