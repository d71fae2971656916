// Which build wrote the bytes, and how the printer prints each physical font, as its selection
// string asks for it.
#include <gtest/gtest.h>

#include <string>

#include "render/builds.h"
#include "tests/render/selection.h"
#include "tests/support/sequence.h"

namespace {

using orba_render::RenderBuild;
using orba_test::sel;
using orba_test::seq;

// With ESC moves the guess is hp2. CSI bytes leave cn2 and 8ii, which the font selections tell
// apart: two cn2 selections against one of 8ii give cn2. CSI without a selection falls to 8ii, and
// text without any sequence to hp2.
TEST(BuildGuess, FromLanguageAndFontSelections) {
  const RenderBuild& hp2 = orba_render::build_hp2();
  const RenderBuild& cn2 = orba_render::build_cn2();
  const RenderBuild& e8 = orba_render::build_8ii();
  struct Guess {
    std::string bytes;
    const RenderBuild* build;
  } guesses[] = {
      {sel(hp2, 4) + seq("ESC *p250X text"), &hp2},
      {sel(cn2, 4) + seq("CSI 250` text") + sel(cn2, 0), &cn2},
      {sel(e8, 8) + seq("CSI 250` text"), &e8},
      // The selections of one build outnumber a stray one of another.
      {sel(cn2, 1) + sel(cn2, 2) + sel(e8, 8), &cn2},
      {seq("CSI 250` CSI 400d text"), &e8},
      {seq("ESC *p250X ESC *p400Y text"), &hp2},
      {"plain text", &hp2},
  };
  // Builds are compared by name, not by address, so a failure prints which build was guessed.
  for (const Guess& g : guesses)
    EXPECT_EQ(g.build->name, orba_render::guess_build(g.bytes).build->name)
        << orba_test::notation(g.bytes);
}

TEST(BuildFonts, AsTheSelectionStringsAskThePrinter) {
  // Expected values are written out by hand, so a changed selection string or font table has to be
  // matched here. For example, hp2 physical 3 is selected with s1p and 3b, hence proportional and
  // bold.
  struct Font {
    const RenderBuild& build;
    int physical;
    bool proportional, bold;
    double x_scale;
    // 0 in the hp2 and cn2 rows; in the 8ii rows -1 goes with a proportional font and 1 with a
    // fixed-pitch one.
    int fixed_mode;
  } fonts[] = {
      {orba_render::build_hp2(), 0, true, false, 1, 0},
      {orba_render::build_hp2(), 3, true, true, 1, 0},
      {orba_render::build_hp2(), 4, false, false, 1, 0},
      {orba_render::build_hp2(), 7, false, true, 1, 0},
      // KERV measures physical 9 as fixed pitch; its selection asks for a proportional font.
      {orba_render::build_hp2(), 9, true, true, 1, 0},
      {orba_render::build_cn2(), 2, true, true, 1, 0},
      {orba_render::build_cn2(), 4, false, false, 1, 0},
      {orba_render::build_cn2(), 9, true, true, 1, 0},
      {orba_render::build_8ii(), 0, true, false, 1, -1},
      {orba_render::build_8ii(), 1, true, false, 2, -1},
      {orba_render::build_8ii(), 8, false, false, 1, 1},
      {orba_render::build_8ii(), 10, false, true, 1, 1},
  };
  for (const Font& f : fonts) {
    // The physical number is the index into the build's table; at() throws for one past its end
    // instead of reading beyond it.
    const orba_render::PrinterFont& p = f.build.fonts.at(static_cast<std::size_t>(f.physical));
    SCOPED_TRACE(std::string(f.build.name) + " physical " + std::to_string(f.physical));
    EXPECT_EQ(f.proportional, p.proportional);
    EXPECT_EQ(f.bold, p.bold);
    // Italic has no column above because no listed font may have it.
    EXPECT_FALSE(p.italic);
    EXPECT_EQ(f.x_scale, p.x_scale);
    EXPECT_EQ(f.fixed_mode, p.canon_fixed_mode);
  }
}

TEST(BuildFonts, EachSelectionStringFoundWhereItStartsAndNowhereElse) {
  for (const RenderBuild* b :
       {&orba_render::build_8ii(), &orba_render::build_cn2(), &orba_render::build_hp2()}) {
    // A move before and after, as KERV writes them around a selection.
    const std::string move = b->language == orba_render::Language::pcl ? seq("ESC *p250X")
                                                                         : seq("CSI 250`");
    for (std::size_t p = 0; p < b->fonts.size(); ++p) {
      const std::string s = sel(*b, static_cast<int>(p));
      SCOPED_TRACE(std::string(b->name) + " physical " + std::to_string(p) + ": " +
                   orba_test::notation(s));
      const std::string bytes = move + s + move;
      std::size_t len = 99;
      const int found = orba_render::selection_at(*b, bytes, move.size(), len);
      ASSERT_GE(found, 0);
      // Fonts whose selections are alike select the first of them.
      EXPECT_EQ(sel(*b, found), s);
      EXPECT_LE(found, static_cast<int>(p));
      EXPECT_EQ(len, s.size());
      EXPECT_EQ(-1, orba_render::selection_at(*b, bytes, 0, len));
      EXPECT_EQ(0u, len);
      // Cut short by the end of the input or by a byte of another sequence: no font.
      const std::string cut = move + s.substr(0, s.size() - 1);
      EXPECT_EQ(-1, orba_render::selection_at(*b, cut, move.size(), len));
      EXPECT_EQ(-1, orba_render::selection_at(*b, cut + "\x1b", move.size(), len));
    }
  }
}

}  // namespace

