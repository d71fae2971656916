// The printer command interface in the Canon builds: sequences and their effect on the state.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/layout/output_line.h"
#include "engine/print/printer.h"
#include "tests/support/commands.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::EngineFixture;
using orba_test::line_after;
using orba_test::seq;

// Only the part of a selection common to the tests below. A full selection of logical font 4 goes
// on with that font's own pitch, CSI ;25 SP G, so each expected string adds it separately.
const char* kSel8 = "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B";  // 8II physical 8

TEST(CanonStartUp, PrinterDefaultsOfBothBuilds) {
  EngineFixture a(kerv::profile_8ii());
  a.start();
  EXPECT_BYTES(seq(std::string(kSel8) + " CSI ;25 SP G CSI 48; SP G CSI ;24 SP G"), a.line());
  EngineFixture b(kerv::profile_cn2());
  b.start();
  EXPECT_BYTES(seq("ESC (B CSI ?1154 SP K CSI 2 SP I CSI 91 SP C CSI 7 SP I CSI 23m CSI 22m "
                   "CSI 0y CSI ;25 SP G CSI 48; SP G CSI ;24 SP G"),
               b.line());
  // The last spacing sent wins: the font brings pitch 25, then start-up sends 24, and hmi must
  // hold 24. The position starts at the left margin, 250, not at 0.
  kerv::Engine& e = a.e();
  EXPECT_EQ(e.line.align_mode, kerv::kAlignLeft);
  EXPECT_EQ(e.line.left_margin, 250);
  EXPECT_EQ(e.line.hpos, 250);
  EXPECT_EQ(e.line.right_margin, 2390);
  EXPECT_EQ(e.printer.logical_font, 4);
  EXPECT_EQ(e.printer.physical_font, 8);
  EXPECT_EQ(e.printer.hmi, 24);
  EXPECT_EQ(e.printer.vmi, 48);
  EXPECT_EQ(e.text.saved_font, 4);
  EXPECT_TRUE(e.pag.auto_crlf);
}

TEST(CanonSequences, EachCommand) {
  // An empty bytes string means the command must send nothing. .FONT(4) is silent because start-up
  // already selected font 4, yet after .DNL_FONT(2) the same command must send the whole selection
  // again.
  struct Case {
    const char* command;
    const char* bytes;
  } cases[] = {
      {".HREL(0)", "CSI 0 a"},
      {".HREL(-30)", "CSI 30 j"},
      {".HREL(30)", "CSI 30 a"},
      {".HABS(300)", "CSI 300 0x60"},
      {".VABS(600)", "CSI 600 d"},
      {".VREL(0)", "CSI 0 e"},
      {".VREL(-12)", "CSI 12 k"},
      {".HMI(30)", "CSI ;30 SP G"},
      {".VMI(50)", "CSI 50; SP G"},
      {".LETTER", "CSI 30 p"},
      {".LEGAL", "CSI 32 p"},
      {".TRAY(0)", "CSI 0 q"},
      {".TRAY(1)", "CSI 1 q"},
      {".TRAY(3)", ""},
      {".TRAY(-1)", ""},
      {".TRAY(5)", ""},
      {".DNL_FONT(2)", "CSI 12 m"},
      {".FONT(4)", ""},
      {".FONT(19)", ""},
      {".FONT(-1)", ""},
      {".FONT(13)", "CSI ?8l ESC (#0 CSI ?0 SP K CSI 100;100 SP B CSI ;15 SP G"},
      {".DNL_FONT(2)\n.FONT(4)", "CSI 12 m CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G"},
      {".HMI(-5)", "CSI ;-5 SP G"},
  };
  // A new engine for each case, since a font or spacing left by one command would change what the
  // next one sends.
  for (const auto& c : cases) {
    EngineFixture f(kerv::profile_8ii());
    f.start();
    EXPECT_BYTES(seq(c.bytes), line_after(f, c.command)) << c.command;
  }
}

TEST(CanonSequences, EveryValueOfTheMovesAndSpacings) {
  // A relative move below 0 is sent the other way by its magnitude (-32768 stays itself).
  const auto rule = [](orba_test::Move m, std::int16_t v) {
    using orba_test::Move;
    // CSI is the single byte 9B here. The expected bytes are put together by hand, without seq, so
    // that they can be compared for any value.
    const std::string csi = "\x9B";
    const std::string n = std::to_string(v);
    // The negation is done in int and cut back to 16 bits: -30 gives 30, but -32768 gives 32768,
    // which wraps to -32768, so that move goes out as CSI -32768 j.
    const std::string back = std::to_string(static_cast<std::int16_t>(-v));
    switch (m) {
      case Move::HAbs: return csi + n + "`";
      case Move::VAbs: return csi + n + "d";
      case Move::HRel: return v < 0 ? csi + back + "j" : csi + n + "a";
      case Move::VRel: return v < 0 ? csi + back + "k" : csi + n + "e";
      case Move::Hmi: return csi + ";" + n + " G";
      case Move::Vmi: return csi + n + "; G";
    }
    return std::string();
  };
  EngineFixture f(kerv::profile_8ii());
  f.start();
  EXPECT_EQ(orba_test::first_wrong_move(f, rule), "");
}

TEST(CanonState, MovesAndSpacing) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  const auto hpos = e.line.hpos;
  line_after(f, ".HREL(0)");
  EXPECT_EQ(e.line.hpos, hpos);
  EXPECT_EQ(e.line.line_width, 0);
  // A move to the left changes hpos but not line_width. The following .HREL(30) returns hpos to
  // where it was and still adds 30 to the width.
  line_after(f, ".HREL(-30)");
  EXPECT_EQ(e.line.hpos, hpos - 30);
  EXPECT_EQ(e.line.line_width, 0);
  line_after(f, ".HREL(30)");
  EXPECT_EQ(e.line.hpos, hpos);
  EXPECT_EQ(e.line.line_width, 30);
  // A value other than 0 is planted so that its clearing by the commands below can be seen.
  // Vertically, 600 followed by -12 gives 588.
  e.line.pending_width = 77;
  line_after(f, ".HABS(300)\n.VABS(600)\n.VREL(-12)\n.HMI(30)\n.VMI(50)");
  EXPECT_EQ(e.line.hpos, 300);
  EXPECT_EQ(e.line.pending_width, 0);
  EXPECT_EQ(e.line.vpos, 588);
  EXPECT_EQ(e.printer.hmi, 30);
  EXPECT_EQ(e.printer.vmi, 50);
  line_after(f, ".FONT(19)\n.FONT(-1)");
  EXPECT_EQ(e.printer.logical_font, 4);
}

TEST(CanonFonts, OptionLetterIMapsPhysicalThreeToTwoInCn2Only) {
  struct Case {
    const kerv::BuildProfile& profile;
    bool reverse;
    int physical;
  } cases[] = {{kerv::profile_cn2(), false, 3},
               {kerv::profile_cn2(), true, 2},
               {kerv::profile_8ii(), true, 0},
               {kerv::profile_hp2(), true, 3}};
  for (const auto& c : cases) {
    EngineFixture f(c.profile);
    f.start();
    // Set after start-up and before .FONT, so the option has to take effect when the font is
    // selected.
    f.e().run.reverse_order = c.reverse;
    line_after(f, ".FONT(13)");
    EXPECT_EQ(f.e().printer.physical_font, c.physical) << c.profile.ext_name << c.reverse;
    EXPECT_EQ(f.e().printer.logical_font, 13);
  }
}

TEST(CanonTrays, ExtraTraysWithOptionLetterT) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  // The option admits trays 3 and 4, which are otherwise ignored; tray 5 still sends nothing.
  f.e().run.extra_trays = true;
  EXPECT_BYTES(seq("CSI 3 q CSI 4 q"), line_after(f, ".TRAY(3)\n.TRAY(4)\n.TRAY(5)"));
}

TEST(CanonLeader, FillsTheGapBetweenLeftAndRightText) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  // The start-up codes are still in the line buffer at this point, so they appear in the bytes
  // stored after this mark.
  std::size_t before = f.stored().size();
  // At pitch 24, Total takes 5 * 24 = 120 and ends at 250 + 120 = 370; 12.50 starts at 1000 - 120
  // = 880. With fill pitch 20, 370 / 20 gives 18 and the fill starts one cell on, at 19 * 20 =
  // 380, with 44 - 18 = 26 dots.
  orba_test::command(f,
                     ".FILLCHAR(\".\",20,0,0,-1)\n.AUTO_CRLF_OFF\n.LEFT_FROM(250)\nTotal\n"
                     ".RIGHT_TO(1000)\n12.50\n.CRLF");
  // left text ends at 370 (first = 18), right text starts at 880 (count = 44 - 18)
  // LEFT_FROM flushes the start-up codes as a line of their own.
  EXPECT_BYTES(seq(std::string(kSel8) +
                   " CSI ;25 SP G CSI 48; SP G CSI ;24 SP G CSI 250 0x60 Total CSI 880 0x60 12.50 "
                   "CSI ;20 SP G CSI ?8h CSI 380 0x60 .......................... CSI ?8l "
                   "CSI ;24 SP G CSI 48; SP G LF"),
               f.stored(before));
  // The fill's pitch of 20 must not outlast the leader: the text pitch is back, and the leader is
  // no longer pending once its line is done.
  EXPECT_EQ(f.e().printer.hmi, 24);
  EXPECT_EQ(f.e().printer.logical_font, 4);
  EXPECT_FALSE(f.e().line.leader_pending);
}

TEST(CanonLeader, CountOfZeroOrLessSendsNoFillAndPitchZeroNothing) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  e.text.fill_char = '.';
  e.text.fill_pitch = 20;
  e.text.fill_font = 3;  // physical 1: selected for the fill, then 4 again
  // The left text ends beyond the start of the right: 900 / 20 = 45 and 880 / 20 = 44, so the
  // count is -1. The font change, the move to 46 * 20 = 920 and the restoring codes are still
  // sent, only without fill characters.
  e.line.left_text_end = 900;
  e.line.right_text_start = 880;
  EXPECT_BYTES(seq("CSI ?8l ESC (#0 CSI ?0 SP K CSI 100;200 SP B CSI ;30 SP G CSI ;20 SP G "
                   "CSI ?8h CSI 920 0x60 CSI ?8l "
                   "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G CSI ;24 SP G "
                   "CSI 48; SP G"),
               [&] {
                 // Emptied first, so that the line holds the leader's bytes alone.
                 e.LineBuffer().clear();
                 f.run([&] { kerv::draw_leader(e); });
                 return f.line();
               }());
  // Pitch 0 sends not even the font change, although fill_font still names a font other than the
  // current one.
  e.text.fill_pitch = 0;
  e.LineBuffer().clear();
  f.run([&] { kerv::draw_leader(e); });
  EXPECT_EQ(f.line(), "");
}

TEST(CanonLeader, ALongLeaderNeverOverrunsABuffer) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  kerv::Engine& e = f.e();
  e.text.fill_char = '-';
  e.text.fill_pitch = 1;
  e.text.fill_font = 4;
  e.line.left_text_end = 0;
  // Pitch 1 over a gap of 6000 asks for 6000 characters in one leader.
  e.line.right_text_start = 6000;
  std::size_t before = f.stored().size();
  f.run([&] {
    kerv::draw_leader(e);
    // What the leader left in the line buffer reaches the stored output only by this flush;
    // without it the count below could fall short.
    kerv::flush_line(e);
  });
  std::string out = f.stored(before);
  EXPECT_EQ(std::count(out.begin(), out.end(), '-'), 6000);
  EXPECT_TRUE(e.FuncBuffer().intact());
  EXPECT_TRUE(e.LineBuffer().intact());
}

}  // namespace
