/*
 * Turns a line-based description into the bytes of an addendum file. One pass over the lines
 * appends records and raw bytes to a single string, while the version is kept apart and put in
 * front at the very end. The parsing helpers that can refuse a word also take its whole line, so
 * that the message can quote it. A refusal leaves as std::invalid_argument, so a caller gets
 * either complete bytes or none.
 */
#include "tools/addendum.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace orba_tools {

namespace {

[[noreturn]] void bad(const std::string& line, const char* why) {
  throw std::invalid_argument(std::string("addendum description: ") + why + ": " + line);
}

// A whole decimal number from lo to hi; anything else is refused, never read as another value.
long number(const std::string& word, long lo, long hi, const std::string& line, const char* why) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "12x" leaves *end at 'x'. An empty word
  // leaves *end at NUL and needs its own test. A value too big for long comes back clamped, which
  // still lies outside lo to hi.
  if (word.empty() || *end || v < lo || v > hi) bad(line, why);
  return v;
}

std::int16_t mark(const std::string& word, const std::string& line) {
  if (word == "B" || word == "E") return -1;
  if (word == ".") return 0;
  return static_cast<std::int16_t>(
      number(word, -32768, 32767, line, "a mark is B, E, '.' or a number from -32768 to 32767"));
}

void word16(std::string& out, std::int16_t v) {
  // Low byte first: 300 is 0x012C and gives 2C 01, -1 gives FF FF.
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescape(std::string_view s, const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) bad(line, "'\\' at the end");
    switch (s[i]) {
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'f':
        out += '\f';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        // i stands on the 'x'. A digit missing at the end of the text counts as -1, like a wrong
        // one, so nothing is read past the end.
        int hi = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hex_digit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) bad(line, "\\x needs two hexadecimal digits");
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        bad(line, "unknown escape");
    }
  }
  return out;
}

}  // namespace

std::string addendum_bytes(std::string_view description) {
  std::string out;
  int version = 1;
  std::istringstream in{std::string(description)};
  for (std::string line; std::getline(in, line);) {
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Only the part before '|' is split into words; without a '|', find gives npos and the whole
    // line is taken.
    std::istringstream words(line.substr(0, line.find('|')));
    std::string word;
    words >> word;
    if (word == "version") {
      // A later version line replaces an earlier one, wherever it stands among the records.
      if (!(words >> version) || version < 0 || version > 255) bad(line, "version needs a byte");
    } else if (word == "raw") {
      for (std::string h; words >> h;) {
        if (h.size() != 2 || hex_digit(h[0]) < 0 || hex_digit(h[1]) < 0) bad(line, "raw byte");
        out += static_cast<char>(hex_digit(h[0]) * 16 + hex_digit(h[1]));
      }
    } else {
      std::size_t bar = line.find('|');
      if (bar == std::string::npos) bad(line, "a record needs '|' before its text");
      std::string end_word, flags_word;
      if (!(words >> end_word >> flags_word)) bad(line, "a record needs two marks and flags");
      if (std::string more; words >> more) bad(line, "a record has two marks and flags before '|'");
      const int flags =
          static_cast<int>(number(flags_word, 0, 255, line, "flags are a number from 0 to 255"));
      const std::string text = unescape(std::string_view(line).substr(bar + 1), line);
      // Checked after unescaping, since \x00 becomes a NUL only there and would end the text early
      // in the record.
      if (text.find('\0') != std::string::npos) bad(line, "a text holds no NUL");
      // "B . 2 |Hi" becomes 00 FF FF 00 00 48 69 00 02 00.
      out += '\0';
      word16(out, mark(word, line));
      word16(out, mark(end_word, line));
      out += text;
      out += '\0';
      out += static_cast<char>(flags);
      out += '\0';
    }
  }
  return static_cast<char>(version) + out;
}

}  // namespace orba_tools
