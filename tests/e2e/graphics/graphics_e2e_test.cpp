// Through the programs: a form that uses every keyword gives well-formed PCL in the HP2 build,
// and the eleventh protect zone ends the run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/forms/interpreter.h"
#include "tests/printers/pcl/pcl_syntax.h"
#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::TempDir;

// Builds a whole KVF file: the seven header bytes, then the body with a CR put before each LF. An
// octal escape ends after three digits, so \032 and the version '1' can stand in one literal; the
// length is given because of the zero bytes.
std::string kvf(const std::string& body) {
  std::string out("KVF\0321\0\0", 7);
  for (char c : body) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Every keyword of the form language at least once, with rules, boxes and shading both cut
// and whole, a leader, a centred box, wrapped and justified text, and two pages.
constexpr const char* kEveryKeyword = R"(.REMARK(every keyword once)
.REM
.HABS(300)
.VABS(600)
.HMI(24)
.VMI(48)
.HREL(-30)
.VREL(12)
.VLINE(100,1)
.HLINE(-100,12)
.DRAW_BOX(100,200,3)
.BOX_CENTERED_TEXT(1200,2,10,10,20,20)
Boxed text
.END_BOX_CENTERED_TEXT
.LETTER
.LEGAL
.TRAY(2)
.ABS(700,300)
.ROWCOL(20,10)
.ROW(21)
.COL(12)
.ROW_REL(1)
.COL_REL(-1)
.AUTO_CRLF_OFF
Some text
.CRLF
.AUTO_CRLF_ON
.FORMFEED
.AUTO_FORMFEED_OFF
.AUTO_FORMFEED_ON
.GOTO("L1")
skipped
:L1
.IF_ZERO(1,"L2")
:L2
.IF_NOT_ZERO(1,"L3")
:L3
.IF_WHITE(2,"L4")
:L4
.IF_NOT_WHITE(2,"L5")
:L5
.IF_EXT("HP2","L6")
:L6
.IF_NOT_EXT("HP2","L7")
:L7
.IF_INA(0,"I3","L8")
:L8
.FONT(0)
.FIELD(1)
.COMMA(3,2)
.TXTNUM(3)
.CENTER_ON(1200)
Centred
.RIGHT_TO(2000)
Right
.LEFT_FROM(250)
.PAGENO
.BOLD_ON
Bold
.BOLD_OFF
.NORMAL
.TOGGLE_BOLD
Toggled
.TOGGLE_BOLD
.UPPERCASE
upper
.LOWERCASE
LOWER
.DEFAULTCASE
.FILLCHAR(".",20,0,0,0)
.AUTO_CRLF_OFF
Item
.RIGHT_TO(1000)
9.99
.CRLF
.LEFT_FROM(250)
.FILLCHAR("")
.AUTO_CRLF_ON
.STDPAGELEN(60)
.MAXPAGELEN(66)
.MIN_WIDOWS(2)
.MIN_ORPHANS(2)
.SAVE(1)
.JUMP(1)
.JUMPH(1)
.JUMPV(1)
.PAD_HEADERS(1)
.PERIOD
.COLON
.SEMICOLON
.DNL_FONT(7)
.FONT(4)
.SET_ROWNUM(5)
.INIT_PZONES
.PROTECT_ZONE(1000,700,1100,800)
.ABS(1050,600)
.HLINE(300,1)
.VLINE(-300,12)
.SHADE(100,200,75)
.SHADE(100,200,60)
.TRIM_FIELD(2)
.AUTO_NEW_PAGE_ON
.AUTO_NEW_PAGE_OFF
.EXE_PATH
.KERV_VERSION
.ID_PRINTER
.DATE
.SYSTIME
.IF_NOT_FORM("STR","L9")
:L9
.IF_FORM("STR","L10")
:L10
.RIGHT_MARGIN(2000)
.JUSTIFY_ON
.WRAP_ON
A paragraph of words to wrap and to justify across the width of the line, long enough
to need more than one line of the page in this font.
.WRAP_OFF
.JUSTIFY_OFF
.SAVE_FONT
.FONT(1)
.RESTORE_FONT
.PAGE
Last page
)";

// The first loop checks the form itself against the interpreter's keyword table, so a keyword
// added to the table fails here until the form uses it. The second loop runs the form and checks
// the syntax of what comes out.
TEST(PclOutput, AFormWithEveryKeywordGivesWellFormedPcl) {
  for (std::size_t k = 0; k < kerv::kKeywordCount; ++k) {
    const std::string name = std::string("\n.") + kerv::kKeywords[k].name;
    const std::string form = std::string("\n") + kEveryKeyword;
    // A keyword counts only at the start of a line and followed by a line end or a parenthesis.
    // Without the second condition .ROW_REL would pass for .ROW, and .JUMPH for .JUMP. The line
    // end put before the form lets its first line match too.
    const bool used =
        form.find(name + "\n") != std::string::npos || form.find(name + "(") != std::string::npos;
    EXPECT_TRUE(used) << kerv::kKeywords[k].name << " is missing from the form";
  }
  for (const char* options : {"", "3", "I"}) {
    TempDir dir;
    // The four lines give the field keywords different things to work on: a plain word, a word
    // with blanks around it, an empty line and a number with decimals.
    dir.write("DATA.STR", "first\r\n  Smith  \r\n\r\n1234.5\r\n");
    dir.write("FG1.KVF", kvf(kEveryKeyword));
    dir.write("BG2.KVF",
              kvf(".PROTECT_ZONE(50,50,60,60)\n.ABS(40,40)\n.DRAW_BOX(30,30,1)\nBack\n"));
    std::vector<std::string> args = {"DATA.STR", "1", "2", "OUT.PRN"};
    // The empty entry stands for a run without a fifth argument, not for one with an empty
    // argument.
    if (*options) args.push_back(options);
    const auto r = run_program(bin("kerv-hp2"), args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << options << r.err;
    const std::string out = dir.read("OUT.PRN");
    // Empty or nearly empty output could be well-formed as well, so the syntax check alone would
    // prove little.
    EXPECT_GT(out.size(), 1000u) << options;
    const std::string fault = orba_test::pcl_fault(out);
    // A fault text ends with a blank and the offset of the fault, from which the message shows up
    // to 60 bytes of output. GoogleTest evaluates the streamed part only on failure, so stoul
    // never sees the empty text of a good run.
    EXPECT_EQ(fault, "") << "options \"" << options << "\": "
                         << orba_test::notation(
                                out.substr(std::stoul(fault.substr(fault.rfind(' ') + 1)), 60));
    // The form asks for .SHADE(100,200,60) on purpose: a value outside the four allowed ones is
    // reported, but the run still ends with 0.
    EXPECT_NE(r.err.find("Bad Shade Value 60, Should be 25, 50, 75, or 100."), std::string::npos);
  }
}

TEST(ProtectZones, TheEleventhEndsTheRunUnlessInitPzonesCameBetween) {
  // Ten zones side by side that don't overlap: x from 0 to 5, from 10 to 15, and so on up to 90 to
  // 95.
  std::string ten;
  for (int i = 0; i < 10; ++i)
    ten += ".PROTECT_ZONE(" + std::to_string(10 * i) + ",0," + std::to_string(10 * i + 5) + ",9)\n";
  struct Case {
    std::string body;
    int exit_code;
  } cases[] = {
      {ten + ".HLINE(100,1)\n", 0},
      {ten + ".PROTECT_ZONE(500,500,600,600)\n.HLINE(100,1)\n", 255},
      {ten + ".INIT_PZONES\n" + ten + ".HLINE(100,1)\n", 0},
  };
  // The third case defines twenty zones in all and still passes, so what counts is the number
  // since the last .INIT_PZONES, not the total of the form.
  for (const Case& c : cases) {
    for (const char* build : {"kerv-8ii", "kerv-hp2"}) {
      TempDir dir;
      dir.write("FG1.KVF", kvf(c.body));
      const auto r = run_program(bin(build), {"nul", "1", "5", "OUT.PRN"}, dir.path());
      EXPECT_EQ(r.exit_code, c.exit_code) << build << r.err;
      const bool fatal = c.exit_code == 255;
      // Compares presence with expectation, so the message must also be absent from the runs that
      // succeed.
      EXPECT_EQ(r.err.find("Max of 20 Protect Zones exceeded.") != std::string::npos, fatal)
          << build << r.err;
      // A run ended by the zone limit leaves no output file, not even a partial one.
      EXPECT_EQ(dir.exists("OUT.PRN"), !fatal) << build;
    }
  }
}

}  // namespace
