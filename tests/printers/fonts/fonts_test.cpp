/*
 * Compares the constant font tables of three printer builds with literal values and with one
 * another. Tests either walk a local table of cases, each row naming a build and a font, or loop
 * over whole tables to check rules between entries. A logical font leads to a physical one, whose
 * number then indexes the descriptors, width tables and selection strings. Nothing is modified, so
 * the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "printers/fonts/font_types.h"
#include "tests/support/sequence.h"

namespace {

using kerv::FontSet;
using kerv::kFonts8II;
using kerv::kFontsCN2;
using kerv::kFontsHP2;
using kerv::kLogicalFonts;
using kerv::kWidthEntries;

// Pairs a table set with the label printed in failure traces. The set is held by reference, so
// copying a Build, as the loops over braced lists do, copies no tables.
struct Build {
  const char* name;
  const FontSet& fonts;
};

const Build k8II{"8II", kFonts8II};
const Build kCN2{"CN2", kFontsCN2};
const Build kHP2{"HP2", kFontsHP2};

// Width tables begin at the space character, so 'A' (0x41) is entry 33. There is no range check:
// code must be at least 0x20 and less than 0x20 + kWidthEntries.
int width(const FontSet& f, int physical, unsigned char code) {
  return f.widths[physical][code - 0x20];
}

TEST(FontTables, EachBuildHasItsNumberOfPhysicalFonts) {
  EXPECT_EQ(kFonts8II.count, 12);
  EXPECT_EQ(kFontsCN2.count, 10);
  EXPECT_EQ(kFontsHP2.count, 10);
}

TEST(FontTables, LogicalFontsMapToPhysicalFontsAndBoldCounterparts) {
  struct Case {
    const Build& build;
    // off and on are logical numbers, while physical indexes the font's tables. 8II logical 1 and
    // 2 form a pair: both give off 1 and on 2, and they lead to physical 9 and 10. A font with no
    // counterpart, such as 8II logical 13, names itself twice.
    int logical, off, on, physical;
  };
  const Case cases[] = {
      {k8II, 0, 0, 0, 4},    {k8II, 1, 1, 2, 9},    {k8II, 2, 1, 2, 10},   {k8II, 3, 3, 3, 1},
      {k8II, 4, 4, 4, 8},    {k8II, 7, 6, 7, 10},   {k8II, 9, 9, 9, 2},    {k8II, 12, 12, 12, 6},
      {k8II, 13, 13, 13, 0}, {k8II, 14, 14, 14, 7}, {k8II, 18, 18, 18, 9}, {kCN2, 0, 0, 0, 0},
      {kCN2, 2, 1, 2, 2},    {kCN2, 3, 10, 3, 3},   {kCN2, 9, 9, 9, 9},    {kCN2, 10, 10, 3, 2},
      {kCN2, 11, 12, 11, 2}, {kCN2, 12, 12, 11, 1}, {kCN2, 13, 13, 13, 3}, {kCN2, 15, 16, 15, 2},
      {kCN2, 16, 16, 15, 1}, {kCN2, 17, 17, 17, 0}, {kCN2, 18, 18, 18, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build.name) + " logical " + std::to_string(c.logical));
    const kerv::LogicalFont& f = c.build.fonts.logical[c.logical];
    EXPECT_EQ(f.bold_off, c.off);
    EXPECT_EQ(f.bold_on, c.on);
    EXPECT_EQ(f.physical, c.physical);
  }
}

TEST(FontTables, LogicalEntriesAreConsistent) {
  for (const Build& b : {k8II, kCN2, kHP2}) {
    for (int i = 0; i < kLogicalFonts; ++i) {
      SCOPED_TRACE(std::string(b.name) + " logical " + std::to_string(i));
      const kerv::LogicalFont& f = b.fonts.logical[i];
      EXPECT_EQ(f.reserved1, i);
      EXPECT_EQ(f.reserved2, i);
      EXPECT_GE(f.physical, 0);
      EXPECT_LT(f.physical, b.fonts.count);
      // A bold pair points at itself from both sides.
      EXPECT_EQ(b.fonts.logical[f.bold_on].bold_on, f.bold_on);
      // Following the same link twice must end where the first step did: 8II logical 2 has
      // bold_off 1, and logical 1 has bold_off 1 again. Fonts that name themselves pass at once.
      EXPECT_EQ(b.fonts.logical[f.bold_off].bold_off, f.bold_off);
    }
  }
  // No logical font of the 8II build reaches physical font 3.
  for (int i = 0; i < kLogicalFonts; ++i) EXPECT_NE(kFonts8II.logical[i].physical, 3) << i;
}

TEST(FontTables, Descriptors) {
  struct Case {
    const Build& build;
    // In these rows a font without overstrike has count and offset 0, and one with it has a count
    // of 1 to 3 and offset 1.
    int physical, hmi, r1, r2, proportional, overstrike, count, offset;
  };
  const Case cases[] = {
      {k8II, 0, 15, 42, 32, 1, 1, 3, 1},  {k8II, 2, 7, 42, 32, 1, 1, 1, 1},
      {k8II, 4, 10, 42, 32, 1, 1, 2, 1},  {k8II, 7, 20, 42, 32, 1, 1, 3, 1},
      {k8II, 8, 25, 48, 33, 0, 1, 3, 1},  {k8II, 9, 30, 48, 39, 0, 0, 0, 0},
      {k8II, 11, 20, 48, 39, 0, 1, 3, 1}, {kCN2, 0, 11, 42, 32, 1, 1, 3, 1},
      {kCN2, 1, 13, 62, 47, 1, 0, 0, 0},  {kCN2, 3, 15, 73, 55, 1, 0, 0, 0},
      {kCN2, 4, 25, 48, 33, 0, 1, 3, 1},  {kCN2, 7, 30, 48, 39, 0, 0, 0, 0},
      {kCN2, 9, 20, 48, 39, 0, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build.name) + " physical " + std::to_string(c.physical));
    const kerv::FontDescriptor& d = c.build.fonts.descriptors[c.physical];
    EXPECT_EQ(d.default_hmi, c.hmi);
    EXPECT_EQ(d.reserved1, c.r1);
    EXPECT_EQ(d.reserved2, c.r2);
    EXPECT_EQ(d.proportional, c.proportional);
    EXPECT_EQ(d.overstrike, c.overstrike);
    EXPECT_EQ(d.overstrike_count, c.count);
    EXPECT_EQ(d.overstrike_offset, c.offset);
    EXPECT_EQ(d.last, 0);
  }
}

TEST(FontTables, HP2SharesEverythingButSelectionWithCN2) {
  // Stops the test on a mismatch, since the loop below uses CN2's count to index HP2's tables as
  // well.
  ASSERT_EQ(kFontsHP2.count, kFontsCN2.count);
  for (int i = 0; i < kLogicalFonts; ++i) {
    EXPECT_EQ(std::memcmp(&kFontsHP2.logical[i], &kFontsCN2.logical[i], sizeof(kerv::LogicalFont)),
              0)
        << "logical " << i;
  }
  for (int p = 0; p < kFontsCN2.count; ++p) {
    EXPECT_EQ(std::memcmp(&kFontsHP2.descriptors[p], &kFontsCN2.descriptors[p],
                          sizeof(kerv::FontDescriptor)),
              0)
        << "descriptor " << p;
    // sizeof must see an array here: it then covers the whole row of widths, where a pointer would
    // limit the comparison to a few bytes.
    EXPECT_EQ(std::memcmp(kFontsHP2.widths[p], kFontsCN2.widths[p], sizeof kFontsCN2.widths[p]), 0)
        << "widths " << p;
    EXPECT_STRNE(kFontsHP2.selection[p], kFontsCN2.selection[p]) << p;
  }
}

TEST(FontTables, SelectionStrings) {
  struct Case {
    const Build& build;
    int physical;
    // Readable form that seq turns into bytes. 8II physical 9 and 10, the pair behind logical 1
    // and 2, differ only in CSI 22m against CSI 1m, normal and bold weight. Physical 6 ends in
    // 100;200 where the other 8II rows have 100;100, and its widths are doubled too.
    const char* notation;
  };
  const Case cases[] = {
      {k8II, 0, "CSI ?8l ESC (#0 CSI ?0 SP K CSI 100;100 SP B"},
      {k8II, 6, "CSI ?8l ESC ((0 CSI ?0 SP K CSI 100;200 SP B"},
      {k8II, 8, "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B"},
      {k8II, 9, "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 22m CSI 3y CSI 100;100 SP B"},
      {k8II, 10, "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y CSI 100;100 SP B"},
      {kCN2, 0, "ESC (B CSI ?0 SP K CSI 2 SP I CSI 80 SP C CSI 7 SP I CSI 23m CSI 22m CSI 242y"},
      {kCN2, 4, "ESC (B CSI ?1154 SP K CSI 2 SP I CSI 91 SP C CSI 7 SP I CSI 23m CSI 22m CSI 0y"},
      {kCN2, 7, "ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y"},
      {kCN2, 9,
       "CSI 0%r ESC (B CSI ?0 SP K CSI 2 SP I CSI 53 SP C CSI 7 SP I CSI 23m CSI 1m CSI 100y"},
      {kHP2, 0, "ESC &l0O ESC (0U ESC (s1p33.33h7.98v0s0b242T"},
      {kHP2, 4, "ESC &l0O ESC (0U ESC (s0p11.54h9.12v0s0b100T"},
      {kHP2, 8, "ESC &l0O ESC (0U ESC (s0p16.6h8.50v0s0b3T"},
      {kHP2, 9, "ESC &l0O ESC (0U ESC (s1p42.86h5.28v0s1b100T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build.name) + " physical " + std::to_string(c.physical));
    EXPECT_BYTES(orba_test::seq(c.notation), std::string(c.build.fonts.selection[c.physical]));
  }
}

TEST(FontTables, ProportionalWidthsAtTheEndsOfEachGroup) {
  // Widths of ! / 0 ? @ O P _ ` o p ~, the first and last code of each group.
  const char codes[] = "!/0?@OP_`op~";
  struct Case {
    const Build& build;
    int physical;
    // In the order of codes: the third number is for '0', entry 16. Each group spans 16 codes,
    // except that the first starts after the space and the last stops at 0x7E.
    int w[12];
  };
  const Case cases[] = {
      {k8II, 0, {33, 33, 33, 33, 33, 30, 26, 3, 3, 28, 24, 33}},
      {k8II, 2, {3, 9, 10, 9, 13, 13, 11, 11, 4, 9, 9, 12}},
      {k8II, 3, {4, 13, 15, 16, 17, 17, 14, 17, 4, 13, 13, 14}},
      {k8II, 4, {5, 14, 17, 15, 18, 20, 17, 16, 6, 15, 15, 21}},
      {k8II, 5, {7, 18, 21, 21, 23, 24, 19, 20, 7, 18, 18, 20}},
      {k8II, 7, {8, 19, 22, 22, 24, 25, 20, 21, 8, 19, 19, 21}},
      {kCN2, 0, {11, 11, 17, 15, 22, 24, 19, 17, 11, 17, 17, 17}},
      {kCN2, 1, {17, 17, 25, 22, 36, 35, 29, 25, 17, 25, 25, 25}},
      {kCN2, 2, {16, 25, 25, 24, 39, 39, 31, 25, 12, 24, 27, 25}},
      {kCN2, 3, {19, 19, 29, 29, 42, 43, 35, 29, 19, 29, 32, 29}},
  };
  for (const Case& c : cases) {
    // Leaves out the string's terminating zero, which width would turn into entry -32.
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(std::string(c.build.name) + " physical " + std::to_string(c.physical) +
                   " code " + codes[i]);
      EXPECT_EQ(width(c.build.fonts, c.physical, codes[i]), c.w[i]);
    }
  }
}

TEST(FontTables, ProportionalWidthsInTheMiddle) {
  struct Case {
    const Build& build;
    int physical;
    char code;
    int w;
  };
  const Case cases[] = {
      {k8II, 0, 'H', 26}, {k8II, 0, 'i', 7},  {k8II, 0, '[', 3},  {k8II, 2, 'W', 15},
      {k8II, 3, 'W', 23}, {k8II, 4, 'W', 25}, {k8II, 5, 'M', 25}, {k8II, 7, '|', 7},
      {kCN2, 0, 'W', 31}, {kCN2, 1, 'M', 45}, {kCN2, 2, 'W', 48}, {kCN2, 3, 'M', 55},
      {kCN2, 3, 'i', 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build.name) + " physical " + std::to_string(c.physical) + " code " +
                 c.code);
    EXPECT_EQ(width(c.build.fonts, c.physical, c.code), c.w);
  }
}

TEST(FontTables, DoubleWidthFontsOf8II) {
  for (int i = 0; i < kWidthEntries; ++i) {
    SCOPED_TRACE(i + 0x20);
    EXPECT_EQ(kFonts8II.widths[1][i], 2 * kFonts8II.widths[0][i]);
    // Two codes break the rule: '0' is 21 wide in physical 5 but 24, not 42, in physical 6, and
    // 0x7B is 21, an odd number that no doubling can give. Their exact values are checked after
    // the loop.
    if (i + 0x20 != 0x30 && i + 0x20 != 0x7B) {
      EXPECT_EQ(kFonts8II.widths[6][i], 2 * kFonts8II.widths[5][i]);
    }
  }
  EXPECT_EQ(width(kFonts8II, 6, 0x30), 24);
  EXPECT_EQ(width(kFonts8II, 6, 0x7B), 21);
  EXPECT_EQ(width(kFonts8II, 6, 'A'), 42);
  EXPECT_EQ(width(kFonts8II, 1, 'H'), 52);
}

TEST(FontTables, CN2Physical9HasThe8IIPhysical2Widths) {
  // Physical 9 is fixed pitch by its descriptor, with default_hmi 20, yet its table holds the
  // widths of a proportional font, so it has no row in the fixed-pitch test below.
  for (const Build& b : {kCN2, kHP2})
    for (int i = 0; i < kWidthEntries; ++i)
      EXPECT_EQ(b.fonts.widths[9][i], kFonts8II.widths[2][i]) << b.name << " entry " << i;
}

TEST(FontTables, FixedPitchTablesHoldTheDefaultHmi) {
  struct Case {
    const Build& build;
    int physical, hmi;
  };
  const Case cases[] = {
      {k8II, 8, 25}, {k8II, 9, 30}, {k8II, 10, 30}, {k8II, 11, 20}, {kCN2, 4, 25},
      {kCN2, 5, 25}, {kCN2, 6, 30}, {kCN2, 7, 30},  {kCN2, 8, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build.name) + " physical " + std::to_string(c.physical));
    EXPECT_EQ(c.build.fonts.descriptors[c.physical].proportional, 0);
    for (int i = 0; i < kWidthEntries; ++i) EXPECT_EQ(c.build.fonts.widths[c.physical][i], c.hmi);
  }
}

TEST(FontTables, SpaceEntryOfProportionalFontsIsTheDefaultHmi) {
  // Entry 0 is the space. The lists stop where the fixed-pitch fonts begin, at 8 for 8II and at 4
  // for CN2. HP2 needs no loop because its descriptors and widths equal CN2's byte for byte.
  for (int p : {0, 1, 2, 3, 4, 5, 6, 7})
    EXPECT_EQ(kFonts8II.widths[p][0], kFonts8II.descriptors[p].default_hmi) << "8II " << p;
  for (int p : {0, 1, 2, 3})
    EXPECT_EQ(kFontsCN2.widths[p][0], kFontsCN2.descriptors[p].default_hmi) << "CN2 " << p;
}

}  // namespace
