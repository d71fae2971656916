// Builds a printer sequence in a caller's buffer: fixed bytes and decimal numbers.
#pragma once
#include <cstdio>

#include "engine/text.h"

namespace kerv {

constexpr char kCSI = '\x9B';
constexpr char kESC = '\x1B';

class Codes {
 public:
  // Starts the buffer afresh, as formatting into it does.
  explicit Codes(TextRef out) : out_(out) { out_.clear(); }
  Codes& s(const char* text) {
    out_.append(text);
    return *this;
  }
  Codes& c(char ch) {
    out_.push(ch);
    return *this;
  }
  Codes& n(long value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", value);
    out_.append(digits);
    return *this;
  }
  Codes& csi() { return c(kCSI); }
  Codes& esc() { return c(kESC); }

 private:
  TextRef out_;
};

}  // namespace kerv
