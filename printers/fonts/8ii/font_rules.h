// Building blocks of the builds' font tables: width rows and compile-time checks of the tables.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "printers/fonts/font_types.h"

namespace kerv {

namespace widths {

// One physical font's widths for the codes 0x20 to 0x7E; text measurement never reads the
// space entry (a space is as wide as the current HMI).
using Row = std::array<std::int16_t, kWidthEntries>;

constexpr std::size_t index_of(unsigned char code) {
  return code - 0x20u;
}

// A fixed-pitch font: every entry is its default HMI.
constexpr Row fixed(std::int16_t hmi) {
  Row r{};
  for (auto& w : r) w = hmi;
  return r;
}

// A proportional font: the default HMI in the space entry, then the widths of 0x21 to 0x7E in
// six groups (0x21-0x2F, 0x30-0x3F, 0x40-0x4F, 0x50-0x5F, 0x60-0x6F, 0x70-0x7E). The group
// sizes are checked so that a dropped or doubled value cannot shift the rest of the table.
template <std::size_t A, std::size_t B, std::size_t C, std::size_t D, std::size_t E, std::size_t F>
constexpr Row proportional(std::int16_t hmi, const std::int16_t (&g21)[A],
                           const std::int16_t (&g30)[B], const std::int16_t (&g40)[C],
                           const std::int16_t (&g50)[D], const std::int16_t (&g60)[E],
                           const std::int16_t (&g70)[F]) {
  static_assert(A == 15 && B == 16 && C == 16 && D == 16 && E == 16 && F == 15,
                "width groups hold 15, 16, 16, 16, 16 and 15 values");
  Row r{};
  std::size_t i = 0;
  r[i++] = hmi;
  for (auto w : g21) r[i++] = w;
  for (auto w : g30) r[i++] = w;
  for (auto w : g40) r[i++] = w;
  for (auto w : g50) r[i++] = w;
  for (auto w : g60) r[i++] = w;
  for (auto w : g70) r[i++] = w;
  return r;
}

// A font printed at double width: twice every entry of its source.
constexpr Row doubled(const Row& src) {
  Row r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::int16_t>(2 * src[i]);
  return r;
}

// Another font's widths, entry for entry.
constexpr Row copy_of(const std::int16_t (&src)[kWidthEntries]) {
  Row r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = src[i];
  return r;
}

// The same row with the entry of one code replaced.
constexpr Row with_width(Row r, unsigned char code, std::int16_t width) {
  r[index_of(code)] = width;
  return r;
}

// A build's width tables in the layout that FontSet points into.
template <std::size_t N>
struct Tables {
  std::int16_t w[N][kWidthEntries];
};

template <class... Rows>
constexpr Tables<sizeof...(Rows)> tables(const Rows&... rows) {
  Tables<sizeof...(Rows)> t{};
  const Row* all[] = {&rows...};
  for (std::size_t f = 0; f < sizeof...(Rows); ++f)
    for (std::size_t i = 0; i < kWidthEntries; ++i) t.w[f][i] = (*all[f])[i];
  return t;
}

}  // namespace widths

namespace font_checks {

// Counterparts name logical fonts, the physical field names one of the count physical fonts,
// and both reserved fields hold the entry's own number.
constexpr bool logical_ok(const LogicalFont (&table)[kLogicalFonts], int count) {
  for (int i = 0; i < kLogicalFonts; ++i) {
    const LogicalFont& f = table[i];
    if (f.bold_off < 0 || f.bold_off >= kLogicalFonts) return false;
    if (f.bold_on < 0 || f.bold_on >= kLogicalFonts) return false;
    if (f.physical < 0 || f.physical >= count) return false;
    if (f.reserved1 != i || f.reserved2 != i) return false;
  }
  return true;
}

constexpr std::size_t kSelectionMax = 44;  // bytes; the slot adds a terminating zero

constexpr bool selection_ok(const char* const* strings, int count) {
  for (int i = 0; i < count; ++i) {
    if (strings[i] == nullptr) return false;
    std::size_t n = 0;
    while (strings[i][n] != 0) ++n;
    if (n == 0 || n > kSelectionMax) return false;
  }
  return true;
}

// The space entry of the first n rows holds the font's default HMI; fixed-pitch rows hold it
// in every entry; the last field of every descriptor is 0.
constexpr bool widths_ok(const std::int16_t (*rows)[kWidthEntries], const FontDescriptor* d,
                         int n) {
  for (int f = 0; f < n; ++f) {
    if (d[f].last != 0) return false;
    if (rows[f][0] != d[f].default_hmi) return false;
    if (d[f].proportional == 0)
      for (std::size_t i = 0; i < kWidthEntries; ++i)
        if (rows[f][i] != d[f].default_hmi) return false;
  }
  return true;
}

}  // namespace font_checks

}  // namespace kerv
