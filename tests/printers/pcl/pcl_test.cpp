// The printer command interface in the HP2 build: PCL sequences, spacing in PCL's units,
// option letter 3, fonts and the leader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "engine/layout/output_line.h"
#include "engine/print/printer.h"
#include "tests/printers/pcl/pcl_syntax.h"
#include "tests/support/commands.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::command;
using orba_test::EngineFixture;
using orba_test::line_after;
using orba_test::seq;

const std::string kSel0 = "ESC &l0O ESC (0U ESC (s1p33.33h7.98v0s0b242T ";
const std::string kSel3 = "ESC &l0O ESC (0U ESC (s1p20.00h13.98v0s3b242T ";
const std::string kSel4 = "ESC &l0O ESC (0U ESC (s0p11.54h9.12v0s0b100T ";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PclStartUp, PrinterDefaults) {
  EngineFixture f(kerv::profile_hp2());
  f.start();
  EXPECT_BYTES(seq(kSel4 + "ESC &k10.00H ESC &l7.68C ESC &k9.60H"), f.line());
  EXPECT_EQ(f.e().printer.physical_font, 4);
  EXPECT_EQ(f.e().printer.hmi, 24);
  EXPECT_EQ(f.e().printer.vmi, 48);
}

TEST(PclSequences, EachCommand) {
  struct Case {
    const char* command;
    std::string bytes;
  } cases[] = {
      {".HABS(300)", "ESC *p300X"},
      {".VABS(600)", "ESC *p600Y"},
      {".ABS(600,300)", "ESC *p300X ESC *p600Y"},
      {".HREL(-30)", "ESC *p-30X"},
      {".HREL(30)", "ESC *p+30X"},
      {".HREL(0)", "ESC *p+0X"},
      {".COL_REL(-2)", "ESC *p-48X"},
      {".VREL(-12)", "ESC *p-12Y"},
      {".VREL(12)", "ESC *p+12Y"},
      {".VREL(0)", "ESC *p+0Y"},
      {".HMI(24)", "ESC &k9.60H"},
      {".HMI(25)", "ESC &k10.00H"},
      {".HMI(7)", "ESC &k2.80H"},
      {".HMI(1)", "ESC &k0.40H"},
      {".HMI(819)", "ESC &k327.60H"},
      {".HMI(-5)", "ESC &k-2.00H"},
      {".HMI(820)", "ESC &k-327.36H"},  // 32800 is -32736 in 16 bits
      {".VMI(48)", "ESC &l7.68C"},
      {".VMI(50)", "ESC &l8.00C"},
      {".VMI(13)", "ESC &l2.08C"},
      {".VMI(19)", "ESC &l3.04C"},
      {".VMI(2047)", "ESC &l327.52C"},
      {".VMI(-3)", "ESC &l-0.48C"},
      {".LETTER", "ESC &l8.00C ESC &l2A ESC &l7.68C"},
      {".LEGAL", "ESC &l8.00C ESC &l3A ESC &l7.68C"},
      {".VMI(50)\n.LETTER", "ESC &l8.00C ESC &l8.00C ESC &l2A ESC &l8.00C"},
      {".TRAY(0)", ""},
      {".TRAY(1)", ""},
      {".TRAY(3)", ""},
      {".TRAY(-1)", ""},
      {".DNL_FONT(7)", "ESC (7X"},
      {".FONT(4)", ""},
      {".DNL_FONT(7)\n.FONT(4)", "ESC (7X " + kSel4 + "ESC &k10.00H"},
      {".FONT(13)", kSel3 + "ESC &k6.00H"},
      {".HMI(30)\n.FONT(0)", "ESC &k12.00H " + kSel0 + "ESC &k4.40H"},
      {".FONT(19)", ""},
      {".FONT(-1)", ""},
  };
  for (const auto& c : cases) {
    EngineFixture f(kerv::profile_hp2());
    f.start();
    EXPECT_BYTES(seq(c.bytes), line_after(f, c.command)) << c.command;
  }
}

TEST(PclSequences, EveryValueOfTheMovesAndSpacings) {
  // Spacing in PCL's units (hmi 40 and vmi 16 to the dot, in 16 bits) with two decimals.
  const auto hundredths = [](std::int16_t t) {
    const int m = t < 0 ? -t : t;
    char text[16];
    std::snprintf(text, sizeof text, "%s%d.%02d", t < 0 ? "-" : "", m / 100, m % 100);
    return std::string(text);
  };
  const auto rule = [&](orba_test::Move m, std::int16_t v) {
    using orba_test::Move;
    const std::string n = std::to_string(v), rel = v < 0 ? "\x1B*p" : "\x1B*p+";
    switch (m) {
      case Move::HAbs: return "\x1B*p" + n + "X";
      case Move::VAbs: return "\x1B*p" + n + "Y";
      case Move::HRel: return rel + n + "X";
      case Move::VRel: return rel + n + "Y";
      case Move::Hmi: return "\x1B&k" + hundredths(static_cast<std::int16_t>(40 * v)) + "H";
      case Move::Vmi: return "\x1B&l" + hundredths(static_cast<std::int16_t>(16 * v)) + "C";
    }
    return std::string();
  };
  EngineFixture f(kerv::profile_hp2());
  f.start();
  EXPECT_EQ(orba_test::first_wrong_move(f, rule), "");
}

TEST(PclState, PaperKeepsTheLineSpacingAndTraysNeverSend) {
  EngineFixture f(kerv::profile_hp2());
  f.start();
  kerv::Engine& e = f.e();
  line_after(f, ".LETTER\n.LEGAL");
  EXPECT_EQ(e.printer.vmi, 48);
  e.run.extra_trays = true;
  EXPECT_EQ(line_after(f, ".TRAY(1)\n.TRAY(2)\n.TRAY(4)"), "");
  e.run.reverse_order = true;  // no option-letter rule in this build
  EXPECT_BYTES(seq(kSel3 + "ESC &k6.00H"), line_after(f, ".FONT(13)"));
  EXPECT_EQ(e.printer.physical_font, 3);
}

TEST(PclOptionLetter3, AbsoluteHorizontalMovesGo25DotsLeft) {
  struct Options {
    const char* word;
    int shift;
  } options[] = {{"3", 25}, {"3T", 25}, {"", 0}, {"I", 0}, {"i3", 0}, {"T3", 0}};
  for (const Options& o : options) {
    EXPECT_EQ(kerv::profile_hp2().backend.h_abs_shift(o.word), o.shift) << o.word;
    EXPECT_EQ(kerv::profile_8ii().backend.h_abs_shift(o.word), 0) << o.word;
  }

  EngineFixture f(kerv::profile_hp2());
  f.start();
  kerv::Engine& e = f.e();
  e.printer.h_abs_shift = e.backend.h_abs_shift("3");
  e.line.pending_width = 77;
  EXPECT_BYTES(seq("ESC *p275X"), line_after(f, ".HABS(300)"));
  EXPECT_EQ(e.line.hpos, 300);
  EXPECT_EQ(e.line.pending_width, 0);
  EXPECT_BYTES(seq("ESC *p+30X ESC *p-30X"), line_after(f, ".HREL(30)\n.HREL(-30)"));

  line_after(f, ".HABS(600)\n.VABS(900)");
  EXPECT_BYTES(
      seq("ESC *p575X ESC *p900Y ESC *p-0Y ESC *c1b300a0P ESC *p+300X ESC *p875X ESC *p900Y"),
      line_after(f, ".HLINE(300,1)"));
  EXPECT_EQ(e.line.hpos, 900);

  // The line's alignment move too.
  e.LineBuffer().clear();
  const std::size_t before = f.stored().size();
  command(f, ".AUTO_CRLF_OFF\nTotal\n.CRLF");
  EXPECT_BYTES(seq("ESC *p225X Total LF"), f.stored(before));
}

// FILLCHAR ".", pitch 20, fill font 0 (physical 0, where "." is 11 dots wide). "Total" ends at
// 370 (first 18), "12.50" starts at 880 (count 44 - 18). Each fill character is followed by the
// move of 20 - 11 dots. That move counts once in the line's width, so the line feed's flush
// stores the right-to alignment move 1000 - 9 ahead of the leader's codes.
TEST(PclLeader, EachFillCharacterIsFollowedByAMoveOntoTheGrid) {
  EngineFixture f(kerv::profile_hp2());
  f.start();
  const std::size_t before = f.stored().size();
  command(f,
          ".FILLCHAR(\".\",20,0,0,0)\n.AUTO_CRLF_OFF\n.LEFT_FROM(250)\nTotal\n"
          ".RIGHT_TO(1000)\n12.50\n.CRLF");
  EXPECT_BYTES(
      seq(kSel4 + "ESC &k10.00H ESC &l7.68C ESC &k9.60H ESC *p250X Total ESC *p880X 12.50 " +
          "ESC *p991X " + kSel0 + "ESC &k4.40H ESC &k8.00H ESC *p380X " +
          repeat(". ESC *p+9X ", 26) + kSel4 + "ESC &k10.00H ESC &k9.60H ESC &l7.68C LF"),
      f.stored(before));
  EXPECT_EQ(f.e().printer.logical_font, 4);
  EXPECT_EQ(f.e().printer.hmi, 24);
}

// The leader drawn straight after a flush, as CRLF draws it.
std::string leader(EngineFixture& f, int pitch, char fill, int font, int left_end,
                   int right_start) {
  kerv::Engine& e = f.e();
  e.text.fill_char = static_cast<std::uint8_t>(fill);
  e.text.fill_pitch = static_cast<std::int16_t>(pitch);
  e.text.fill_font = static_cast<std::int16_t>(font);
  e.line.left_text_end = static_cast<std::uint16_t>(left_end);
  e.line.right_text_start = static_cast<std::uint16_t>(right_start);
  e.LineBuffer().clear();
  e.line.line_width = 0;
  const std::size_t before = f.stored().size();
  f.run([&] {
    kerv::draw_leader(e);
    kerv::flush_line(e);
  });
  EXPECT_TRUE(e.LineBuffer().intact());
  EXPECT_TRUE(e.FuncBuffer().intact());
  return f.stored(before);
}

TEST(PclLeader, LimitsOfTheCount) {
  EngineFixture f(kerv::profile_hp2());
  f.start();
  // Count -1 (first 45, 880 / 20 = 44): fonts, spacing and the move, no fill, no mode codes.
  // The move of 20 - 19 dots still counts in the line's width: the flush aligns the line.
  EXPECT_BYTES(seq("ESC *p250X " + kSel3 + "ESC &k6.00H ESC &k8.00H ESC *p920X " + kSel4 +
                   "ESC &k10.00H ESC &k9.60H ESC &l7.68C"),
               leader(f, 20, '.', 3, 900, 880));
  // 375 characters (8 x 375 = 3000) are not drawn at all; 374 are. "-" is 25 dots wide in
  // physical font 4, so each is followed by a move of 4 - 25.
  EXPECT_EQ(leader(f, 4, '-', 4, 0, 1500), "");
  EXPECT_EQ(f.e().printer.hmi, 24);
  EXPECT_BYTES(
      seq("ESC &k1.60H ESC *p4X " + repeat("- ESC *p-21X ", 374) + "ESC &k9.60H ESC &l7.68C"),
      leader(f, 4, '-', 4, 0, 1496));
}

// 374 fill characters, each followed by ESC *p+19X, do not fit the output line, which has
// width from the first move on and so is cut at its end instead of being stored early: the
// fill is left out rather than cut in the middle of a sequence.
TEST(PclLeader, AFillThatDoesNotFitTheLineIsLeftOutWhole) {
  EngineFixture f(kerv::profile_hp2());
  f.start();
  const std::string out = leader(f, 30, '.', 0, 0, 30 * 374);
  EXPECT_EQ(orba_test::pcl_fault(out), "");
  EXPECT_BYTES(seq("ESC *p250X " + kSel0 + "ESC &k4.40H ESC &k12.00H ESC *p30X " + kSel4 +
                   "ESC &k10.00H ESC &k9.60H ESC &l7.68C"),
               out);
}

TEST(PclSyntax, TheCheckFindsMalformedSequences) {
  const char* good[] = {"",
                        "text\r\n\f",
                        "\x1B*p+30X\x1B&k9.60H",
                        "\x1B(7X",
                        "\x1B(s1p33.33h7.98v0s0b242T",
                        "\x1B*c12b311a0P"};
  for (const char* b : good) EXPECT_EQ(orba_test::pcl_fault(b), "") << orba_test::notation(b);
  const char* bad[] = {"\233600`", "\x1B*p+1",     "\x1B*p",    "\x1B*pX",
                       "\033a1X",  "\x1B&k0.-50H", "\x1B*p5;X", "a\tb"};
  for (const char* b : bad) EXPECT_NE(orba_test::pcl_fault(b), "") << orba_test::notation(b);
}

}  // namespace

namespace {

TEST(PclLeader, IsDrawnOncePerLine) {
  orba_test::EngineFixture f(kerv::profile_hp2());
  f.start();
  std::size_t before = f.stored().size();
  orba_test::command(f,
                     ".FILLCHAR(\"_\",30,0,0,-1)\n.AUTO_CRLF_OFF\n.LEFT_FROM(250)\nTotal\n"
                     ".RIGHT_TO(1000)\n12.50\n.CRLF\n.CRLF");
  // A fill 25 dots wide on a grid of 30 steps forward: the steps give the line a width.
  // The left text ends at 370 (first 12), the right one starts at 880 (29): 17 fills.
  const std::string out = f.stored(before);
  EXPECT_EQ(std::count(out.begin(), out.end(), '_'), 17) << orba_test::notation(out);
  EXPECT_FALSE(f.e().line.leader_pending);
}

}  // namespace
