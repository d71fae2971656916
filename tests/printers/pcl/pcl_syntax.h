// A check that printer bytes are well-formed PCL: parameterised escape sequences (ESC, a
// character from ! to /, an optional group character from ` to ~, then one or more values,
// each a number with an optional sign and decimals followed by a parameter character, lower
// case to go on and upper case to end), with only text, CR, LF and FF between them.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace orba_test {

// The first fault in the bytes, with its offset; the empty text when they are well formed.
inline std::string pcl_fault(std::string_view b) {
  auto fault = [&](const char* what, std::size_t at) {
    char text[96];
    std::snprintf(text, sizeof text, "%s at byte %zu", what, at);
    return std::string(text);
  };
  auto digits = [&](std::size_t& i) {
    const std::size_t from = i;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9') ++i;
    return i > from;
  };
  std::size_t i = 0;
  while (i < b.size()) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c != 0x1B) {
      if (c != '\r' && c != '\n' && c != '\f' && (c < 0x20 || c > 0x7E))
        return fault("byte outside text and sequences", i);
      ++i;
      continue;
    }
    const std::size_t start = i++;
    if (i >= b.size() || b[i] < '!' || b[i] > '/')
      return fault("no parameterised character", start);
    ++i;
    if (i < b.size() && b[i] >= '`' && b[i] <= '~') ++i;
    for (;;) {
      if (i < b.size() && (b[i] == '+' || b[i] == '-')) ++i;
      if (!digits(i)) return fault("no value", start);
      if (i < b.size() && b[i] == '.') {
        ++i;
        if (!digits(i)) return fault("no decimals", start);
      }
      if (i >= b.size()) return fault("sequence cut short", start);
      const char p = b[i++];
      if (p >= 'A' && p <= 'Z') break;
      if (p < 'a' || p > 'z') return fault("no parameter character", start);
    }
  }
  return "";
}

}  // namespace orba_test
