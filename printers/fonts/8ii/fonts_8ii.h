// Font tables of the 8II build (Canon LBP-8 with the 8II cartridge) but for the selection
// strings: logical fonts, descriptors and widths.
#pragma once
#include "printers/fonts/8ii/font_rules.h"

namespace kerv {

namespace fonts_8ii {

// Holds the compile-time data that turns a logical font number into one of twelve physical fonts
// and gives that font's metrics. The last field of a logical entry is the index used alike for the
// descriptors, the width rows and the selection strings, so these must stay in the same order.
// Logical 3, for example, leads to physical 1, whose default HMI is 30 and whose row is physical 0
// doubled. The count sizes the descriptor and width tables, and the assertions at the end stop the
// build when the tables disagree.
constexpr int kCount = 12;

// bold off, bold on, own number twice, physical font
inline constexpr LogicalFont kLogical[kLogicalFonts] = {
    {0, 0, 0, 0, 4},     {1, 2, 1, 1, 9},     {1, 2, 2, 2, 10},    {3, 3, 3, 3, 1},
    {4, 4, 4, 4, 8},     {5, 5, 5, 5, 8},     {6, 7, 6, 6, 9},     {6, 7, 7, 7, 10},
    {8, 8, 8, 8, 11},    {9, 9, 9, 9, 2},     {10, 10, 10, 10, 6}, {11, 11, 11, 11, 6},
    {12, 12, 12, 12, 6}, {13, 13, 13, 13, 0}, {14, 14, 14, 14, 7}, {15, 15, 15, 15, 4},
    {16, 16, 16, 16, 4}, {17, 17, 17, 17, 4}, {18, 18, 18, 18, 9},
};

// default HMI, two reserved, proportional, overstrike bold, count, offset, last
inline constexpr FontDescriptor kDescriptors[kCount] = {
    {15, 42, 32, 1, 1, 3, 1, 0},  // 0
    {30, 42, 32, 1, 1, 3, 1, 0},  // 1
    {7, 42, 32, 1, 1, 1, 1, 0},   // 2
    {11, 42, 32, 1, 1, 2, 1, 0},  // 3
    {10, 42, 32, 1, 1, 2, 1, 0},  // 4
    {9, 42, 32, 1, 1, 3, 1, 0},   // 5
    {18, 42, 32, 1, 1, 3, 1, 0},  // 6
    {20, 42, 32, 1, 1, 3, 1, 0},  // 7
    {25, 48, 33, 0, 1, 3, 1, 0},  // 8
    {30, 48, 39, 0, 0, 0, 0, 0},  // 9
    {30, 48, 39, 0, 0, 0, 0, 0},  // 10
    {20, 48, 39, 0, 1, 3, 1, 0},  // 11
};

namespace rows {

// The leading 15 must equal the default HMI of descriptor 0. Code 0x41 has index 33, the second
// value of the third group: 27. Lower-case letters are 2 narrower than their capitals, so 0x61 has
// 25. An edit here also changes k1, where 27 becomes 54.
inline constexpr widths::Row k0 =
    widths::proportional(15, {33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33},
                         {33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33},
                         {33, 27, 26, 29, 30, 26, 26, 29, 26, 9, 20, 26, 26, 27, 26, 30},
                         {26, 30, 26, 28, 27, 30, 27, 33, 26, 25, 26, 3, 3, 3, 3, 3},
                         {3, 25, 24, 27, 28, 24, 24, 27, 24, 7, 18, 24, 24, 25, 24, 28},
                         {24, 28, 24, 26, 25, 28, 25, 31, 24, 23, 24, 33, 33, 33, 33});

// The CN2 tables copy this row for their physical 9, so an edit here changes that font's widths as
// well.
inline constexpr widths::Row k2 =
    widths::proportional(7, {3, 8, 13, 7, 12, 10, 4, 5, 5, 11, 9, 4, 9, 3, 9},
                         {10, 5, 9, 9, 10, 10, 10, 11, 10, 10, 3, 4, 6, 9, 6, 9},
                         {13, 11, 11, 12, 13, 11, 11, 12, 11, 3, 9, 11, 11, 15, 11, 13},
                         {11, 13, 11, 11, 11, 13, 11, 15, 11, 11, 11, 7, 9, 7, 11, 11},
                         {4, 9, 9, 8, 9, 9, 7, 9, 9, 3, 7, 9, 3, 13, 9, 9},
                         {9, 9, 8, 7, 7, 9, 9, 11, 11, 9, 9, 9, 3, 9, 12});

// Digits have unequal widths here: 0x30 takes 15 and 0x31 only 6.
inline constexpr widths::Row k3 =
    widths::proportional(11, {4, 8, 21, 14, 15, 17, 4, 8, 8, 15, 12, 4, 9, 4, 13},
                         {15, 6, 13, 14, 12, 14, 14, 13, 14, 14, 4, 4, 8, 12, 8, 16},
                         {17, 15, 16, 16, 17, 13, 13, 16, 13, 4, 12, 14, 13, 17, 13, 17},
                         {14, 17, 14, 16, 14, 13, 15, 23, 12, 12, 13, 8, 13, 8, 13, 17},
                         {4, 13, 13, 12, 13, 13, 9, 13, 13, 4, 8, 13, 4, 18, 13, 13},
                         {13, 13, 12, 13, 10, 13, 13, 18, 13, 13, 13, 11, 4, 11, 14});

// Four logical fonts, 0, 15, 16 and 17, share this row through physical 4.
inline constexpr widths::Row k4 =
    widths::proportional(10, {5, 12, 23, 18, 21, 22, 6, 9, 9, 13, 15, 6, 9, 6, 14},
                         {17, 8, 16, 16, 16, 17, 16, 16, 16, 17, 6, 6, 10, 15, 10, 15},
                         {18, 17, 17, 19, 19, 18, 18, 19, 18, 5, 15, 19, 18, 21, 17, 20},
                         {17, 20, 17, 19, 17, 18, 18, 25, 17, 17, 19, 11, 14, 11, 17, 16},
                         {6, 15, 15, 14, 15, 15, 11, 15, 15, 5, 9, 15, 5, 19, 15, 15},
                         {15, 15, 11, 15, 11, 15, 15, 21, 17, 15, 14, 11, 5, 11, 21});

// Also the source of k6, so an edit here shows up there doubled, except at 0x30 and 0x7B.
inline constexpr widths::Row k5 =
    widths::proportional(9, {7, 14, 26, 20, 25, 21, 7, 11, 11, 16, 17, 7, 14, 7, 18},
                         {21, 10, 21, 21, 21, 20, 22, 20, 21, 22, 7, 7, 13, 17, 13, 21},
                         {23, 21, 19, 23, 24, 19, 19, 23, 19, 7, 17, 19, 19, 25, 19, 24},
                         {19, 24, 19, 23, 19, 21, 21, 27, 19, 19, 19, 16, 18, 16, 18, 20},
                         {7, 18, 18, 17, 18, 18, 13, 18, 18, 7, 13, 18, 7, 27, 18, 18},
                         {18, 18, 17, 16, 15, 18, 19, 27, 17, 19, 18, 16, 7, 16, 20});

// The last group stops at 0x7E, whose width is 21; 0x7F has no entry.
inline constexpr widths::Row k7 =
    widths::proportional(20, {8, 16, 28, 21, 26, 22, 8, 12, 12, 18, 17, 8, 15, 8, 19},
                         {22, 11, 22, 22, 22, 21, 23, 21, 22, 23, 8, 8, 14, 18, 14, 22},
                         {24, 22, 20, 24, 24, 20, 20, 24, 20, 8, 18, 20, 20, 26, 20, 25},
                         {20, 25, 20, 24, 20, 22, 22, 28, 20, 20, 20, 17, 19, 17, 20, 21},
                         {8, 19, 19, 18, 19, 19, 14, 19, 19, 8, 14, 19, 8, 28, 19, 19},
                         {19, 19, 18, 17, 16, 19, 20, 28, 18, 20, 19, 17, 7, 17, 21});

// Physical 1 and 6 are physical 0 and 5 printed at double width; two characters of the
// double-width font 6 keep widths of their own.
inline constexpr widths::Row k1 = widths::doubled(k0);
// The replacements come after the doubling, so 24 and 21 are final widths: doubling alone would
// give 42 for 0x30 and 32 for 0x7B.
inline constexpr widths::Row k6 =
    widths::with_width(widths::with_width(widths::doubled(k5), 0x30, 24), 0x7B, 21);

}  // namespace rows

// A row's place in this list is its physical font number. The fixed rows take their value from the
// descriptors, so a changed HMI carries over by itself. The eight proportional rows all have
// different space entries, so swapping two of them fails the width check.
inline constexpr widths::Tables<kCount> kWidths = widths::tables(
    rows::k0, rows::k1, rows::k2, rows::k3, rows::k4, rows::k5, rows::k6, rows::k7,
    widths::fixed(kDescriptors[8].default_hmi), widths::fixed(kDescriptors[9].default_hmi),
    widths::fixed(kDescriptors[10].default_hmi), widths::fixed(kDescriptors[11].default_hmi));

// Adding or dropping a physical font means checking the last column of the logical table against
// the new count.
static_assert(font_checks::logical_ok(kLogical, kCount));
// For proportional rows only the space entry is compared, so a mistyped character width still
// compiles.
static_assert(font_checks::widths_ok(kWidths.w, kDescriptors, kCount));

}  // namespace fonts_8ii

}  // namespace kerv
