// Font tables that the CN2 build (Canon LBP-8 with the 1G cartridge) shares with the HP2 build:
// logical fonts, descriptors and widths. Only the selection strings differ between the two.
#pragma once
#include "printers/fonts/8ii/fonts_8ii.h"

namespace kerv {

namespace fonts_cn2 {

constexpr int kCount = 10;

// bold off, bold on, own number twice, physical font
inline constexpr LogicalFont kLogical[kLogicalFonts] = {
    {0, 0, 0, 0, 0},     {1, 2, 1, 1, 1},     {1, 2, 2, 2, 2},     {10, 3, 3, 3, 3},
    {4, 4, 4, 4, 4},     {5, 5, 5, 5, 5},     {6, 7, 6, 6, 6},     {6, 7, 7, 7, 7},
    {8, 8, 8, 8, 8},     {9, 9, 9, 9, 9},     {10, 3, 10, 10, 2},  {12, 11, 11, 11, 2},
    {12, 11, 12, 12, 1}, {13, 13, 13, 13, 3}, {14, 14, 14, 14, 2}, {16, 15, 15, 15, 2},
    {16, 15, 16, 16, 1}, {17, 17, 17, 17, 0}, {18, 18, 18, 18, 3},
};

// default HMI, two reserved, proportional, overstrike bold, count, offset, last
inline constexpr FontDescriptor kDescriptors[kCount] = {
    {11, 42, 32, 1, 1, 3, 1, 0},  // 0
    {13, 62, 47, 1, 0, 0, 0, 0},  // 1
    {12, 60, 47, 1, 0, 0, 0, 0},  // 2
    {15, 73, 55, 1, 0, 0, 0, 0},  // 3
    {25, 48, 33, 0, 1, 3, 1, 0},  // 4
    {25, 48, 39, 0, 1, 3, 1, 0},  // 5
    {30, 48, 39, 0, 0, 0, 0, 0},  // 6
    {30, 48, 39, 0, 0, 0, 0, 0},  // 7
    {20, 48, 39, 0, 1, 3, 1, 0},  // 8
    {20, 48, 39, 0, 1, 2, 1, 0},  // 9: measured as fixed pitch
};

namespace rows {

inline constexpr widths::Row k0 =
    widths::proportional(11, {11, 15, 17, 17, 30, 26, 11, 11, 11, 17, 17, 11, 17, 11, 11},
                         {17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 11, 11, 17, 17, 17, 15},
                         {22, 24, 21, 23, 25, 21, 20, 24, 25, 11, 13, 23, 21, 30, 25, 24},
                         {19, 24, 22, 18, 21, 25, 24, 31, 24, 24, 22, 11, 11, 11, 17, 17},
                         {11, 15, 17, 15, 17, 15, 13, 17, 17, 9, 9, 17, 9, 26, 17, 17},
                         {17, 17, 12, 13, 9, 17, 17, 24, 17, 17, 15, 17, 17, 17, 17});

inline constexpr widths::Row k1 =
    widths::proportional(13, {17, 23, 25, 25, 38, 39, 17, 17, 17, 25, 25, 17, 25, 17, 17},
                         {25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 17, 17, 25, 25, 25, 22},
                         {36, 32, 31, 34, 37, 30, 28, 36, 37, 17, 19, 35, 31, 45, 37, 35},
                         {29, 36, 33, 26, 31, 37, 29, 47, 36, 34, 32, 17, 17, 17, 25, 25},
                         {17, 22, 25, 22, 25, 22, 19, 25, 25, 14, 14, 25, 14, 38, 24, 25},
                         {25, 25, 18, 18, 16, 25, 25, 36, 25, 24, 22, 25, 25, 25, 25});

inline constexpr widths::Row k2 =
    widths::proportional(12, {16, 16, 25, 25, 39, 37, 12, 20, 20, 25, 25, 12, 25, 12, 25},
                         {25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 13, 13, 25, 25, 25, 24},
                         {39, 33, 33, 35, 37, 33, 30, 38, 39, 19, 25, 38, 32, 47, 37, 39},
                         {31, 39, 35, 29, 31, 37, 34, 48, 35, 35, 33, 21, 25, 21, 25, 25},
                         {12, 26, 27, 22, 28, 22, 18, 24, 28, 15, 17, 27, 15, 41, 26, 24},
                         {27, 28, 22, 21, 17, 28, 24, 36, 24, 24, 22, 25, 25, 25, 25});

inline constexpr widths::Row k3 =
    widths::proportional(15, {19, 30, 29, 29, 48, 42, 19, 19, 19, 29, 29, 19, 29, 19, 19},
                         {29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 19, 19, 29, 29, 29, 29},
                         {42, 38, 39, 38, 42, 39, 35, 43, 45, 23, 28, 45, 39, 55, 42, 43},
                         {35, 43, 42, 32, 39, 42, 41, 54, 42, 42, 39, 19, 19, 19, 29, 29},
                         {19, 29, 32, 26, 32, 26, 22, 29, 32, 16, 19, 32, 16, 48, 32, 29},
                         {32, 32, 26, 23, 20, 32, 29, 42, 29, 29, 26, 29, 29, 29, 29});

// Physical 9 carries the widths of the 8II build's physical 2, entry for entry; since the
// font is measured as fixed pitch, only the PCL leader reads them.
inline constexpr widths::Row k9 = widths::copy_of(fonts_8ii::kWidths.w[2]);

}  // namespace rows

inline constexpr widths::Tables<kCount> kWidths = widths::tables(
    rows::k0, rows::k1, rows::k2, rows::k3, widths::fixed(kDescriptors[4].default_hmi),
    widths::fixed(kDescriptors[5].default_hmi), widths::fixed(kDescriptors[6].default_hmi),
    widths::fixed(kDescriptors[7].default_hmi), widths::fixed(kDescriptors[8].default_hmi),
    rows::k9);

static_assert(font_checks::logical_ok(kLogical, kCount));
// Physical 9 is left out: its widths are another font's.
static_assert(font_checks::widths_ok(kWidths.w, kDescriptors, kCount - 1));

}  // namespace fonts_cn2

}  // namespace kerv
