// The output line: measuring, alignment at the flush, placement commands, buffer limits.
#include <gtest/gtest.h>

#include "engine/layout/output_line.h"
#include "tests/support/commands.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::command;
using orba_test::EngineFixture;
using orba_test::line_after;
using orba_test::seq;

// Flushes a line of the given width in the given mode; returns the alignment code stored.
std::string align_code(EngineFixture& f, std::uint8_t mode, std::uint16_t width) {
  // The buffer is emptied and the width set by hand, so what the flush stores is the alignment
  // code alone, without text or codes left from the start.
  kerv::Engine& e = f.e();
  e.line.align_mode = mode;
  e.LineBuffer().clear();
  e.line.line_width = width;
  std::size_t before = f.stored().size();
  f.run([&] { kerv::flush_line(e); });
  return f.stored(before);
}

// The start of the text follows from the mode and the width: centred 1200 - 301 / 2 = 1050, right
// 2390 - 500 = 1890, left the margin 250. The position after the flush is the start plus the
// width, as in 1050 + 301 = 1351.
TEST(Flush, AlignmentByMode) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  e.line.center_pos = 1200;
  EXPECT_BYTES(seq("CSI 1050 0x60"), align_code(f, kerv::kAlignCentre, 301));
  EXPECT_EQ(e.line.hpos, 1351);

  // A right-aligned line behind a left-aligned one records where its text starts and leaves a
  // leader pending. The mode before is set by hand, as the flush just made was a centred one.
  e.line.prev_align_mode = kerv::kAlignLeft;
  EXPECT_BYTES(seq("CSI 1890 0x60"), align_code(f, kerv::kAlignRight, 500));
  EXPECT_EQ(e.line.right_text_start, 1890);
  EXPECT_TRUE(e.line.leader_pending);

  // Both are cleared first, so that the values found after the flush show that a centred line
  // before it starts no leader.
  e.line.leader_pending = false;
  e.line.right_text_start = 0;
  e.line.prev_align_mode = kerv::kAlignCentre;
  align_code(f, kerv::kAlignRight, 500);
  EXPECT_EQ(e.line.right_text_start, 0);
  EXPECT_FALSE(e.line.leader_pending);

  EXPECT_BYTES(seq("CSI 250 0x60"), align_code(f, kerv::kAlignLeft, 100));
  EXPECT_EQ(e.line.left_text_end, 350);
  EXPECT_EQ(e.line.hpos, 350);
}

// Codes take no width, so there is nothing to align and the flush leaves hpos alone. The codes in
// front of CSI 30 j were already waiting in the line; .HREL(-30) adds only that last one.
TEST(Flush, ALineOfCodesOnlyHasNoAlignmentAndKeepsThePosition) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  std::size_t before = f.stored().size();
  command(f, ".HREL(-30)");
  const auto hpos = e.line.hpos;
  f.run([&] { kerv::flush_line(e); });
  EXPECT_BYTES(seq("CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G CSI 48; SP G "
                   "CSI ;24 SP G CSI 30 j"),
               f.stored(before));
  EXPECT_EQ(e.line.hpos, hpos);
}

// The right margin must lie beyond the left one, 250 at the start, and not beyond 2390. A value
// outside this range becomes 2390 and not the nearest bound: 250 gives 2390, 251 is kept. Moving
// the left margin checks it again, so a right margin of 1000 gives way when the left becomes 1200.
TEST(Margins, RightMarginIsClamped) {
  struct Case {
    const char* commands;
    int right;
  } cases[] = {{".RIGHT_MARGIN(3000)", 2390}, {".RIGHT_MARGIN(100)", 2390},
               {".RIGHT_MARGIN(-1)", 2390},   {".RIGHT_MARGIN(2000)", 2000},
               {".RIGHT_MARGIN(250)", 2390},  {".RIGHT_MARGIN(251)", 251},
               {".LEFT_FROM(2500)", 2390},    {".RIGHT_MARGIN(1000)\n.LEFT_FROM(1200)", 2390},
               {".RIGHT_TO(1500)", 1500}};
  for (const auto& c : cases) {
    EngineFixture f(kerv::profile_8ii());
    f.start();
    command(f, c.commands);
    EXPECT_EQ(f.e().line.right_margin, c.right) << c.commands;
  }
}

TEST(Placement, GridAndSavedPositions) {
  struct Case {
    const char* commands;
    const char* bytes;
    int hpos, vpos, width;
  } cases[] = {
      {".COL(10)", "CSI 240 0x60", 240, 0, 0},
      {".COL(10)\n.COL_REL(2)", "CSI 240 0x60 CSI 48 a", 288, 0, 48},
      {".COL(10)\n.COL_REL(-2)", "CSI 240 0x60 CSI 48 j", 192, 0, 0},
      {".ROW(3)", "CSI 144 d", 250, 144, 0},
      {".ROW_REL(-2)", "CSI 96 k", 250, -96, 0},
      {".ROWCOL(2,3)", "CSI 96 d CSI 72 0x60", 72, 96, 0},
      {".ABS(500,700)", "CSI 700 0x60 CSI 500 d", 700, 500, 0},
      {".JUMP(4)", "CSI 0 0x60 CSI 0 d", 0, 0, 0},
      {".ABS(5,6)\n.SAVE(9)\n.ABS(0,0)\n.JUMPV(9)\n.JUMPH(9)",
       "CSI 6 0x60 CSI 5 d CSI 0 0x60 CSI 0 d CSI 5 d CSI 6 0x60", 6, 5, 0},
      {".SAVE(10)\n.JUMP(10)\n.JUMP(-1)", "", 250, 0, 0},
  };
  for (const auto& c : cases) {
    EngineFixture f(kerv::profile_8ii());
    f.start();
    kerv::Engine& e = f.e();
    // The relative moves need a known start: .ROW_REL(-2) goes from 0 to -96, while its code
    // carries the bare distance 96.
    e.line.vpos = 0;
    EXPECT_BYTES(seq(c.bytes), line_after(f, c.commands)) << c.commands;
    EXPECT_EQ(e.line.hpos, c.hpos) << c.commands;
    EXPECT_EQ(e.line.vpos, c.vpos) << c.commands;
    EXPECT_EQ(e.line.line_width, c.width) << c.commands;
    // The entry behind the last slot is a guard, and .SAVE(10) would overwrite it if the index
    // weren't checked.
    EXPECT_TRUE(e.line.saved[10].vpos == kerv::kGuardByte && e.line.saved[10].hpos == kerv::kGuardByte);
  }
}

TEST(Measure, ProportionalAndFixedFonts) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  command(f, ".FONT(13)");  // physical 0, proportional, HMI 15
  // text_width adds each result to pending_width, so the sum below, 33 + 64, needs a start at
  // zero.
  e.line.pending_width = 0;
  EXPECT_EQ(kerv::text_width(e, "Hi"), 26 + 7);
  // In a proportional font the blank is as wide as the HMI, here 15, and the letters have widths
  // of their own.
  EXPECT_EQ(kerv::text_width(e, "a b"), 25 + 15 + 24);
  EXPECT_EQ(e.line.pending_width, 33 + 64) << "every measure counts";
  command(f, ".FONT(4)");
  EXPECT_EQ(kerv::text_width(e, "Hi"), 50);
  command(f, ".HMI(24)");
  EXPECT_EQ(kerv::text_width(e, "Hi"), 48);
  // In a fixed font every character counts one HMI, also those without an entry in the table: 3 *
  // 24 = 72.
  EXPECT_EQ(kerv::text_width(e, "a\x01\xC4"), 72) << "codes outside the table";
}

TEST(HeaderCapture, ALineBeyond511CharactersDropsTheHeader) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  e.forms.form_kind = 1;
  e.pag.header_capture = true;
  // The width is set again before each flush because a line without width gets no alignment code.
  e.line.line_width = 10;
  e.LineBuffer().set(std::string(500, 'h').c_str());
  f.run([&] { kerv::flush_line(e); });
  // The code is five bytes: the CSI byte, the three digits of 250 and the final character.
  // Together with the line that makes 505, still within the limit.
  EXPECT_EQ(e.CurrentHeaderBuffer().len(), 5u + 500u) << "alignment code and the line";
  EXPECT_EQ(e.line.header_font, 8);
  e.line.line_width = 10;
  e.LineBuffer().set(std::string(20, 'x').c_str());
  f.run([&] { kerv::flush_line(e); });
  // Another 20 characters would pass 511, so the whole header is dropped, not just cut, and
  // header_overflow keeps later lines out as well.
  EXPECT_TRUE(e.CurrentHeaderBuffer().empty());
  EXPECT_TRUE(e.line.header_overflow);
  e.line.line_width = 10;
  e.LineBuffer().set("more");
  f.run([&] { kerv::flush_line(e); });
  EXPECT_TRUE(e.CurrentHeaderBuffer().empty()) << "nothing more is recorded";
}

TEST(Limits, CodesOnlyLinesAreStoredEarlyTextLinesAreCut) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  std::size_t before = f.stored().size();
  std::string commands, expected;
  for (int i = 0; i < 400; ++i) {
    commands += ".VABS(" + std::to_string(1000 + i) + ")\n";
    // Each code is six bytes, so the 400 come to 2400.
    expected += "\x9B" + std::to_string(1000 + i) + "d";
  }
  e.LineBuffer().clear();
  command(f, commands);
  f.run([&] { kerv::flush_line(e); });
  EXPECT_EQ(f.stored(before), expected) << "every code arrives, in order";

  // ABS puts its two codes in at once while the line has room for both, and near the limit
  // each as alone: the same bytes either way.
  commands.clear();
  expected.clear();
  for (int i = 0; i < 250; ++i) {
    commands += ".ABS(" + std::to_string(1000 + i) + "," + std::to_string(2000 + i) + ")\n";
    // A pair is twelve bytes and 250 of them make 3000, one more than the 2999 a line holds, so
    // part of them must be stored before the final flush.
    expected += "\x9B" + std::to_string(2000 + i) + "`\x9B" + std::to_string(1000 + i) + "d";
  }
  before = f.stored().size();
  e.LineBuffer().clear();
  command(f, commands);
  f.run([&] { kerv::flush_line(e); });
  EXPECT_BYTES(expected, f.stored(before));

  // Without the automatic line end the 20 pieces gather in one centred line. Its alignment code
  // goes in front of the text and depends on the full width, so the line can't be stored in parts:
  // of 4000 characters 2999 stay.
  command(f, ".AUTO_CRLF_OFF\n.CENTER_ON(1200)");
  for (int i = 0; i < 20; ++i) command(f, std::string(200, 'x'));
  EXPECT_EQ(e.LineBuffer().len(), 2999u);
  EXPECT_TRUE(e.LineBuffer().intact());
}

}  // namespace
