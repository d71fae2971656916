// The programs' command line: banner, syntax message, pre-check of the forms, exit codes.
#include <gtest/gtest.h>

#include "tests/support/run.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::TempDir;

// Compared byte for byte with the banner, line breaks and spacing included.
const char* kFontList8II =
    "Cartridge Fonts (TVK 8II):\n   (prop)GSN 30(2),40,60,60,70,80(2),81,90    (fixed)Elite "
    "12cpi\nOn-Board  : (fixed) COURIER 10,10 BOLD, FOOTNOTE 15cpi\n";
// Shared by two builds, kerv-cn2 and kerv-hp2, which differ in the printer line only.
const char* kFontList1G =
    "Cartridge Fonts (TVK 1G):\n   (prop)TMS:8,12,12B,14, HLV:small    (fixed)Elite,Sans "
    "Serif\nOn-Board  : (fixed) COURIER 10,10 BOLD, LINE_PRINTER 15cpi\n";

TEST(Banner, EachBuildPrintsItsOwnAndExits255CreatingNothing) {
  struct Case {
    const char* program;
    const char* printer;
    const char* fonts;
  } cases[] = {
      {"kerv-8ii", "Canon LBP-8 A1,A2,II,IIT", kFontList8II},
      {"kerv-cn2", "Canon LBP-8 A1,A2,II,IIT", kFontList1G},
      {"kerv-hp2", "HP LaserJet series II and III", kFontList1G},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto r = run_program(bin(c.program), {}, dir.path());
    EXPECT_EQ(r.exit_code, 255) << c.program;
    // The font list already ends with a newline, so the one added here makes the banner end with
    // an empty line.
    EXPECT_EQ(r.out, std::string("KERV version : :ORBA:1.63.0I\nPrinter : ") + c.printer + "\n" +
                         c.fonts + "\n")
        << c.program;
    EXPECT_TRUE(dir.list().empty()) << c.program;
  }
}

TEST(Syntax, OneOrTwoArgumentsShowTheSyntaxMessage) {
  // The element type is written out because range-for cannot deduce one from nested braces.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"job.str"}, std::vector<std::string>{"job.str", "1"}}) {
    TempDir dir;
    auto r = run_program(bin("kerv-8ii"), args, dir.path());
    EXPECT_EQ(r.exit_code, 255);
    // The text is matched literally, &LTYPE& included. It goes to standard error, unlike the
    // banner shown without arguments, which goes to standard output.
    EXPECT_EQ(r.err, "Syntax: KERV&LTYPE& (stringsfile) (fg) (bg) <outdev>\n");
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(dir.list().empty());
  }
}

TEST(PreCheck, NoCandidateFileEndsWithZeroAndCreatesNothing) {
  TempDir dir;
  dir.write("JOB.STR", "x\r\n");
  // Numbered forms: every candidate is missing.
  // Standard error names what was tried, the background's names first.
  auto r = run_program(bin("kerv-8ii"), {"JOB.STR", "0", "12", "out.prn"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err,
            "No form to print: tried CBG12.8II, CBG12.KVF, BG12.8II, BG12.KVF, CFG0.8II, "
            "CFG0.KVF, FG0.8II, FG0.KVF.\n");
  // Neither out.prn nor a spill file JOB.ST$ may have appeared.
  EXPECT_EQ(dir.list(), std::vector<std::string>{"JOB.STR"});
  // A name without a period and no file for it ends at once too; the background, which the
  // pre-check looked for first, is named as well.
  r = run_program(bin("kerv-cn2"), {"JOB.STR", "invoice", "0", "out.prn"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err,
            "No form to print: tried CBG0.CN2, CBG0.KVF, BG0.CN2, BG0.KVF, INVOICE.CN2, "
            "INVOICE.KVF, INVOICE.TXT.\n");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"JOB.STR"});
  // Such a background ends the run before the foreground is looked for.
  r = run_program(bin("kerv-cn2"), {"JOB.STR", "invoice", "letter", "out.prn"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  // INVOICE is absent from the message, whereas a numbered background without a file still lets
  // the foreground be tried.
  EXPECT_EQ(r.err, "No form to print: tried LETTER.CN2, LETTER.KVF, LETTER.TXT.\n");
}

TEST(PreCheck, AForegroundNameWithoutPeriodAndNoFileEndsWithZeroAfterStartUp) {
  // The background exists, so start-up goes on; the foreground then finds no file.
  TempDir dir;
  dir.write("BG1.KVF", std::string("\x1A" "1\0\0", 4) + "back\r\n");
  auto r = run_program(bin("kerv-8ii"), {"nul", "invoice", "1", "out.prn"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  // Only the foreground's names are listed, because the background was found.
  EXPECT_EQ(r.err, "No form to print: tried INVOICE.8II, INVOICE.KVF, INVOICE.TXT.\n");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"BG1.KVF"});  // no output, no spill file left
}

// Outdev is the optional fourth argument, so three are a complete command line.
TEST(Outdev, ThreeArgumentsWriteToStandardOutput) {
  TempDir dir;
  dir.write("FG1.8II", "READY-BYTES");
  auto r = run_program(bin("kerv-8ii"), {"nul", "1", "0"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  // Searched for rather than compared whole, so the test does not depend on what else the run
  // sends around the form's bytes.
  EXPECT_NE(r.out.find("READY-BYTES"), std::string::npos);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"FG1.8II"});
}

TEST(StopKey, PThenConfirmEndsWith112AndRemovesTheSpillFile) {
  // P brings up the stop question in either case. Y, Enter and F3 confirm it, N declines, and
  // other keys leave it open: in "+P x q n" only the n answers. "+a +b" holds no stop key, so the
  // run prints to its end.
  struct Case {
    const char* keys;
    int code;
  } cases[] = {{"+P Y", 112}, {"+p Enter", 112}, {"+P F3", 112}, {"+P y", 112},
               {"+P N", 0},   {"+P x q n", 0},   {"+a +b", 0}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("JOB.STR", "v\r\n");
    dir.write("FG1.KVF", std::string("\x1A" "1\0\0", 4) + "line one\r\nline two\r\n");
    auto r = run_program(bin("kerv-8ii"), {"JOB.STR", "1", "0", "OUT.PRN"}, dir.path(),
                         {{"ORBA_KEYS", c.keys}});
    EXPECT_EQ(r.exit_code, c.code) << c.keys;
    // Holds for both outcomes, as a stopped run has to clean up just like a finished one.
    EXPECT_FALSE(dir.exists("JOB.ST$")) << c.keys;
    if (c.code == 112) {
      EXPECT_NE(r.err.find("STOP PRINTING KEY HIT"), std::string::npos) << c.keys;
      EXPECT_FALSE(dir.exists("OUT.PRN")) << "stopped before any output: " << c.keys;
    } else {
      // The form's last line shows that a declined stop loses nothing of the rest of the page.
      EXPECT_NE(dir.read("OUT.PRN").find("line two"), std::string::npos) << c.keys;
    }
  }
}

}  // namespace

// A strings file that cannot be read leaves the fields empty and the run goes on, as ever;
// one line on standard error names the file and the reason. NUL is no file: no line.
TEST(StringsFile, OneThatCannotBeReadIsNamedAndTheRunGoesOn) {
  struct Case {
    const char* strings;
    std::string err;
  } cases[] = {
      {"MISSING.STR",
       "Strings file \"MISSING.STR\" cannot be read: No such file or directory; its fields are "
       "empty.\n"},
      {"nul", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("FG1.KVF", std::string("\x1A" "1\0\0", 4) + ".FIELD(0)\r\ntext\r\n");
    auto r = run_program(bin("kerv-8ii"), {c.strings, "1", "0", "OUT.PRN"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << c.strings;
    EXPECT_EQ(r.err, c.err) << c.strings;
    EXPECT_NE(dir.read("OUT.PRN").find("text"), std::string::npos) << c.strings;
  }
}
