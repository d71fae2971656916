// The shape of a build's font tables: logical fonts, descriptors, selection strings, widths.
#pragma once
#include <cstdint>

namespace kerv {

struct LogicalFont {
  std::int16_t bold_off;  // logical font that BOLD_OFF selects
  std::int16_t bold_on;   // logical font that BOLD_ON selects
  std::int16_t reserved1;
  std::int16_t reserved2;
  std::int16_t physical;  // index into descriptors, selection strings and widths
};

struct FontDescriptor {
  std::int16_t default_hmi;
  std::int16_t reserved1;
  std::int16_t reserved2;
  std::int16_t proportional;  // 1: measured with the width table
  std::int16_t overstrike;    // 1: bold by striking the text several times
  std::int16_t overstrike_count;
  std::int16_t overstrike_offset;
  std::int16_t last;
};

constexpr int kLogicalFonts = 19;
constexpr int kWidthEntries = 95;  // character codes 0x20 to 0x7E

struct FontSet {
  const LogicalFont* logical;          // kLogicalFonts entries
  const FontDescriptor* descriptors;   // count entries
  const char* const* selection;        // count NUL-terminated strings of at most 44 bytes
  const std::int16_t (*widths)[kWidthEntries];  // count tables
  int count;                           // physical fonts
};

// The three builds' tables.
extern const FontSet kFonts8II;
extern const FontSet kFontsCN2;
extern const FontSet kFontsHP2;

}  // namespace kerv
