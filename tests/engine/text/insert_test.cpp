// Inserted texts, case, overstrike bold and counterpart fonts, the leader settings and the
// box around centred text.
#include <gtest/gtest.h>

#include <regex>

#include "tests/engine/text/text_fixture.h"

namespace {

using orba_test::at;
using orba_test::line_after;
using orba_test::seq;
using orba_test::TextEngine;

TEST(Insert, FieldsAndFixedTexts) {
  struct Case {
    const char* commands;
    std::string stored;
  } cases[] = {
      {".FIELD(0)", at(250, "Main St. 5") + "\n"},
      {".FIELD(1)", at(250, " \t padded \t") + "\n"},
      {".TRIM_FIELD(1)", at(250, "padded") + "\n"},
      {".TRIM_FIELD(2)", "\n"},
      // a number beyond the last field is the empty text, which still ends its line
      {".FIELD(3)", "\n"},
      {".FIELD(-1)", "\n"},
      {".UPPERCASE\n.FIELD(0)", at(250, "MAIN ST. 5") + "\n"},
      {".LOWERCASE\n.FIELD(0)", at(250, "main st. 5") + "\n"},
      {".UPPERCASE\n.DEFAULTCASE\n.FIELD(0)", at(250, "Main St. 5") + "\n"},
      {".UPPERCASE\nx\xC4y\xE4z", at(250, "X\xC4Y\xE4Z") + "\n"},
      {".PERIOD\n.COLON\n.SEMICOLON",
       at(250, ".") + "\n" + at(250, ":") + "\n" + at(250, ";") + "\n"},
      {".KERV_VERSION", at(250, "1.63.0I") + "\n"},
      {".ID_PRINTER", at(250, "Canon LBP-8 A1,A2,II,IIT") + "\n"},
      {".LOWERCASE\n.ID_PRINTER", at(250, "canon lbp-8 a1,a2,ii,iit") + "\n"},
  };
  for (const auto& c : cases) {
    TextEngine t;
    t.fields({"Main St. 5", " \t padded \t", " \t "});
    const auto lines = t.e().pag.page_line_count;
    t.cmd(c.commands);
    EXPECT_BYTES(c.stored, t.stored()) << c.commands;
    EXPECT_GT(t.e().pag.page_line_count, lines) << c.commands;
  }
}

TEST(Insert, BuildNamesProgramPathDateAndTime) {
  TextEngine hp(kerv::profile_hp2());
  hp.cmd(".AUTO_CRLF_OFF");
  EXPECT_EQ(line_after(hp.f, ".ID_PRINTER"), "HP LaserJet series II and III");

  TextEngine t;
  t.e().run.argv0.set("C:\\ORBA\\KERV.EXE");
  t.cmd(".AUTO_CRLF_OFF");
  EXPECT_EQ(line_after(t.f, ".EXE_PATH"), "C:\\ORBA\\KERV.EXE");
  EXPECT_TRUE(std::regex_match(line_after(t.f, ".DATE"),
                               std::regex("(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])/[0-9]{2}")));
  EXPECT_TRUE(std::regex_match(line_after(t.f, ".SYSTIME"),
                               std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")));
}

TEST(Bold, OverstrikeOrCounterpartFontByBuild) {
  struct Case {
    const kerv::BuildProfile& profile;
    const char* font;      // run first; its codes are not part of what is compared
    const char* commands;  // then these, with the text 'Hi'
    std::string line;
    int width;    // line_width afterwards
    int logical;  // logical font afterwards
  } cases[] = {
      // 8II physical 0 ('H' 26, 'i' 7): count 3, offset 1
      {kerv::profile_8ii(), ".FONT(13)", ".BOLD_ON\nHi",
       "Hi" + seq("CSI 33 j CSI 1 a") + "Hi" + seq("CSI 33 j CSI 1 a") + "Hi", 33 + 2, 13},
      // the start-up font, physical 8 (fixed pitch, HMI 24): count 3, offset 1
      {kerv::profile_8ii(), ".FONT(4)", ".BOLD_ON\nHi",
       "Hi" + seq("CSI 48 j CSI 1 a") + "Hi" + seq("CSI 48 j CSI 1 a") + "Hi", 48 + 2, 4},
      // 8II physical 2 ('H' 11, 'i' 3): count 1 prints once
      {kerv::profile_8ii(), ".FONT(9)", ".BOLD_ON\nHi", "Hi", 14, 9},
      // 8II logical 1 has the bold counterpart 2 (physical 10, no overstrike)
      {kerv::profile_8ii(), ".FONT(1)", ".BOLD_ON\nHi",
       seq("CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y CSI 100;100 SP B CSI ;30 SP G") + "Hi",
       60, 2},
      // bold off again: bold-off counterpart of 2 is 1 (physical 9)
      {kerv::profile_8ii(), ".FONT(1)", ".BOLD_ON\n.BOLD_OFF\nHi",
       seq("CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y CSI 100;100 SP B CSI ;30 SP G "
           "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 22m CSI 3y CSI 100;100 SP B CSI ;30 SP G") +
           "Hi",
       60, 1},
      // BOLD_ON twice selects once; NORMAL is BOLD_OFF; TOGGLE_BOLD switches over
      {kerv::profile_8ii(), ".FONT(1)", ".BOLD_ON\n.BOLD_ON\n.NORMAL\n.NORMAL\n.TOGGLE_BOLD",
       seq("CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y CSI 100;100 SP B CSI ;30 SP G "
           "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 22m CSI 3y CSI 100;100 SP B CSI ;30 SP G "
           "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y CSI 100;100 SP B CSI ;30 SP G"),
       0, 2},
      // CN2 logical 1 (physical 1): BOLD_ON selects logical 2, physical 2, no overstrike
      {kerv::profile_cn2(), ".FONT(1)", ".BOLD_ON",
       seq("ESC (B CSI ?0 SP K CSI 2 SP I CSI 120 SP C CSI 7 SP I CSI 23m CSI 1m CSI 242y "
           "CSI ;12 SP G"),
       0, 2},
      // CN2 logical 0 (physical 0, 'H' 25, 'i' 9): its own counterpart, overstruck
      {kerv::profile_cn2(), ".FONT(0)", ".BOLD_ON\nHi",
       "Hi" + seq("CSI 34 j CSI 1 a") + "Hi" + seq("CSI 34 j CSI 1 a") + "Hi", 34 + 2, 0},
  };
  for (const auto& c : cases) {
    TextEngine t(c.profile);
    kerv::Engine& e = t.e();
    t.cmd(std::string(".AUTO_CRLF_OFF\n") + c.font);
    e.line.line_width = 0;
    EXPECT_BYTES(c.line, line_after(t.f, c.commands)) << c.font << " " << c.commands;
    EXPECT_EQ(e.line.line_width, c.width) << c.font << " " << c.commands;
    EXPECT_EQ(e.printer.logical_font, c.logical) << c.font << " " << c.commands;
  }
}

TEST(Bold, OverstrikeMovesFollowTheHorizontalPosition) {
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".AUTO_CRLF_OFF\n.FONT(13)\n.HABS(1000)\n.BOLD_ON\nHi");
  EXPECT_EQ(e.line.hpos, 1000 - 33 + 1 - 33 + 1);
  EXPECT_TRUE(e.text.bold_flag);
}

TEST(Fonts, SaveAndRestoreKeepTheLogicalFont) {
  TextEngine t;
  kerv::Engine& e = t.e();
  EXPECT_EQ(e.text.saved_font, 4) << "the start-up font";
  t.cmd(".FONT(13)\n.SAVE_FONT\n.FONT(1)");
  EXPECT_BYTES(seq("CSI ?8l ESC (#0 CSI ?0 SP K CSI 100;100 SP B CSI ;15 SP G"),
               line_after(t.f, ".RESTORE_FONT"));
  EXPECT_EQ(e.printer.logical_font, 13);
}

TEST(Leader, FillcharSettings) {
  struct Case {
    const char* commands;
    int ch, pitch, origin, adjust, font;
  } cases[] = {
      {".FILLCHAR(\"*\",30,5,-1,2)", '*', 30, 5, -1, 2},
      // an empty text only turns the leader off
      {".FILLCHAR(\"*\",30,5,-1,2)\n.FILLCHAR(\"\")", 0, 30, 5, -1, 2},
      {".FILLCHAR(\"*\",30,5,-1,2)\n.FILLCHAR", 0, 30, 5, -1, 2},
      // font -1 is the font in force
      {".FONT(13)\n.FILLCHAR(\"-.\",24,0,0,-1)", '-', 24, 0, 0, 13},
      {".FILLCHAR(\".\")", '.', 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TextEngine t;
    t.cmd(c.commands);
    const kerv::TextState& s = t.e().text;
    EXPECT_EQ(s.fill_char, c.ch) << c.commands;
    EXPECT_EQ(s.fill_pitch, c.pitch) << c.commands;
    EXPECT_EQ(s.fill_origin, c.origin) << c.commands;
    EXPECT_EQ(s.fill_adjust, c.adjust) << c.commands;
    EXPECT_EQ(s.fill_font, c.font) << c.commands;
  }
}

TEST(Box, FramesTheCentredLinesWithTheirPadding) {
  // Two centred lines of 400 and 600 dots (HMI 20) from vpos 500, ending at vpos 596.
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".VABS(500)\n.HMI(20)\n.BOX_CENTERED_TEXT(1200,0,10,10,20,20)");
  EXPECT_EQ(e.line.align_mode, kerv::kAlignCentre);
  EXPECT_TRUE(e.line.box_text_active);
  EXPECT_EQ(e.text.box_rule, 1) << "a rule of 0 is drawn 1 thick";
  t.mark = t.f.stored().size();
  t.cmd(std::string(20, 'a') + "\n" + std::string(30, 'b'));
  EXPECT_EQ(e.line.vpos, 596);
  EXPECT_EQ(e.line.box_text_width, 600);
  t.cmd(".END_BOX_CENTERED_TEXT");
  // The lines centred on 1200; then the move to (490, 880) and a box 116 high and 640 wide:
  // top and bottom edges from left to right, left and right edges from top to bottom, and the
  // move to the far corner. The flush puts the line of rules (1280 dots of forward moves)
  // behind a centring move of its own.
  EXPECT_BYTES(seq("CSI 1000 0x60") + std::string(20, 'a') + "\n" + seq("CSI 900 0x60") +
                   std::string(30, 'b') + "\n" +
                   seq("CSI 560 0x60 CSI 880 0x60 CSI 490 d "
                       "CSI 880 0x60 CSI 490 d CSI 1;0;9{ CSI 640 a CSI 9} "
                       "CSI 880 0x60 CSI 606 d CSI 1;0;9{ CSI 640 a CSI 9} "
                       "CSI 880 0x60 CSI 490 d CSI 1{ CSI 116 e CSI } "
                       "CSI 1520 0x60 CSI 490 d CSI 1{ CSI 116 e CSI } "
                       "CSI 1520 0x60 CSI 606 d"),
               t.stored());
  EXPECT_FALSE(e.line.box_text_active);
  EXPECT_EQ(e.line.align_mode, kerv::kAlignCentre) << "stays centred";
}

}  // namespace
