#include "render/pcl_syntax.h"

namespace orba_render {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

PclEscape parse_pcl_escape(std::string_view s, std::size_t at) {
  PclEscape e;
  std::size_t i = at + 1;
  e.length = 1;
  if (i >= s.size()) return e;
  const char c = s[i];
  if (c >= 0x30 && c <= 0x7E) {  // two-byte escape
    e.group = c;
    e.length = 2;
    e.complete = true;
    return e;
  }
  if (c < 0x21 || c > 0x2F) return e;
  e.parameterized = c;
  ++i;
  if (i < s.size() && s[i] >= 0x60 && s[i] <= 0x7E) e.group = s[i++];
  for (;;) {
    PclParam p;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      p.is_signed = true;
      ++i;
    }
    const bool negative = p.is_signed && s[i - 1] == '-';
    double v = 0;
    while (i < s.size() && digit(s[i])) {
      if (v < 1e9) v = v * 10 + (s[i] - '0');
      p.has_value = true;
      ++i;
    }
    if (i < s.size() && s[i] == '.') {
      ++i;
      double scale = 0.1;
      while (i < s.size() && digit(s[i])) {
        v += (s[i] - '0') * scale;
        scale /= 10;
        p.has_value = true;
        ++i;
      }
    }
    p.value = negative ? -v : v;
    if (i >= s.size()) break;
    const char l = s[i];
    const bool goes_on = l >= 0x60 && l <= 0x7E;
    const bool ends = l >= 0x40 && l <= 0x5E;
    if (!goes_on && !ends) break;
    p.letter = goes_on ? static_cast<char>(l - 0x20) : l;
    ++i;
    e.params.push_back(p);
    // Binary data follows a W parameter (fonts, raster, patterns) and transparent print data
    // follows ESC &p#X: skip it as part of the sequence.
    const bool data = p.letter == 'W' || (e.parameterized == '&' && e.group == 'p' && p.letter == 'X');
    if (data && p.value > 0) {
      const std::size_t n = static_cast<std::size_t>(p.value);
      if (n > s.size() - i) {  // the data runs past the end of the input
        i = s.size();
        break;
      }
      i += n;
    }
    if (ends) {
      e.complete = true;
      break;
    }
  }
  e.length = i - at;
  return e;
}

}  // namespace orba_render
