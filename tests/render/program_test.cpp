// orba-render as a user runs it: PDF and PNG files, the reports on standard error, --strict,
// --list from standard input, and the command lines it refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/render/page_image.h"
#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::RunResult;
using orba_test::seq;
using orba_test::TempDir;

const std::string kSel4 = "ESC &l0O ESC (0U ESC (s0p11.54h9.12v0s0b100T ";

RunResult render(const TempDir& d, const std::vector<std::string>& args,
                 const std::string& stdin_data = "") {
  return run_program(bin("orba-render"), args, d.path(), {}, stdin_data);
}

TEST(RenderProgram, PdfOfAllPagesWithTheirSizesAndTextAsText) {
  TempDir d;
  d.write("IN.PRN", seq(kSel4 + "ESC *p100X ESC *p100Y Hello FF ESC &l3A ESC *p100Y World FF"));
  const RunResult r = render(d, {"-p", "hp2", "-o", "out.pdf", "IN.PRN"});
  ASSERT_EQ(0, r.exit_code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("2 pages, 2 text runs, 0 rectangles, 0 unknown sequences"))
      << r.err;
  const RunResult info = run_program("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", "out.pdf"}, d.path());
  ASSERT_EQ(0, info.exit_code) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("Pages:           2")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("Page    1 size:  612 x 792 pts")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("Page    2 size:  612 x 1008 pts")) << info.out;
  const RunResult text = run_program("/usr/bin/pdftotext", {"out.pdf", "-"}, d.path());
  EXPECT_NE(std::string::npos, text.out.find("Hello")) << text.out;
  EXPECT_NE(std::string::npos, text.out.find("World")) << text.out;
  // Nothing but the PDF is left behind.
  EXPECT_EQ((std::vector<std::string>{"IN.PRN", "out.pdf"}), d.list());
}

TEST(RenderProgram, OnePngPerPageOfTheSizeTheResolutionGivesWithInkInsideTheRectangle) {
  TempDir d;
  // A 300-dot square at 300,300 of the logical page: 375,450 on the sheet.
  d.write("IN.PRN", seq("ESC *p300X ESC *p300Y ESC *c300a300b0P FF ESC &l3A x FF"));
  const RunResult r = render(d, {"-r", "100", "-o", "page.png", "IN.PRN"});
  ASSERT_EQ(0, r.exit_code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("written: page-1.png to page-2.png")) << r.err;

  {
    const orba_test::PageImage s(d.file("page-1.png"));
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(850, s.width());
    EXPECT_EQ(1100, s.height());
    // Inside the square (125..225, 150..250 at 100 dpi) black, around it white.
    for (int y : {151, 200, 248})
      for (int x : {126, 175, 223}) EXPECT_EQ(0, s.gray(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{122, 200}, {228, 200}, {175, 147}, {175, 253}, {10, 10}})
      EXPECT_EQ(255, s.gray(x, y)) << x << "," << y;
  }
  const orba_test::PageImage s(d.file("page-2.png"));
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(850, s.width());
  EXPECT_EQ(1400, s.height());
}

TEST(RenderProgram, UnknownSequencesReportedWithOffsetsAndStrictRefusesThem) {
  TempDir d;
  d.write("IN.PRN", seq("ab ESC &a5R cd FF"));
  RunResult r = render(d, {"-p", "hp2", "-o", "out.pdf", "IN.PRN"});
  EXPECT_EQ(0, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find("byte 2: unknown sequence ESC &a5R")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("1 unknown sequence")) << r.err;
  EXPECT_TRUE(d.exists("out.pdf"));

  r = render(d, {"--strict", "-p", "hp2", "-o", "strict.pdf", "IN.PRN"});
  EXPECT_EQ(1, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find("byte 2: unknown sequence ESC &a5R")) << r.err;
  EXPECT_FALSE(d.exists("strict.pdf"));
}

TEST(RenderProgram, GuessedBuildIsSaidAndListReadsStandardInput) {
  TempDir d;
  const std::string canon = "\x1B(B\x9B?1154 K\x9B" "2 I\x9B" "91 C\x9B" "7 I\x9B" "23m\x9B"
                            "22m\x9B" "0y";  // the CN2 build's physical font 4
  RunResult r = render(d, {"--list"}, canon + seq("CSI 100` CSI 200d ok FF"));
  ASSERT_EQ(0, r.exit_code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("printer cn2, recognised from the bytes")) << r.err;
  EXPECT_EQ("page 1 letter 2550 3300\ntext 1 175 350 p4 \"ok\"\n", r.out);

  r = render(d, {"--list", "-p", "8ii"}, canon + seq("CSI 100` CSI 200d ok FF"));
  EXPECT_EQ(std::string::npos, r.err.find("recognised")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("byte 0: unknown sequence ESC (B")) << r.err;
}

TEST(RenderProgram, RefusedCommandLinesAndInputs) {
  TempDir d;
  d.write("IN.PRN", "x\f");
  d.write("EMPTY.PRN", seq("ESC *p100X"));
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"-o", "out.txt", "IN.PRN"}, {"-r", "0", "-o", "x.png", "IN.PRN"},
        {"-p", "9ii", "IN.PRN"}, {"--list", "-o", "x.pdf", "IN.PRN"}, {"IN.PRN", "IN.PRN"},
        {"-o"}, {"--colour", "IN.PRN"}}) {
    const RunResult r = render(d, words);
    EXPECT_EQ(2, r.exit_code) << words[0];
    EXPECT_NE(std::string::npos, r.err.find("usage: orba-render")) << r.err;
  }
  RunResult r = render(d, {"-o", "out.pdf", "MISSING.PRN"});
  EXPECT_EQ(1, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find("cannot read MISSING.PRN")) << r.err;
  // A control character of a name reaches standard error as '?', never as an escape.
  r = render(d, {"-o", "out.pdf", "MIS\x1B[2J\aSING.PRN"});
  EXPECT_NE(std::string::npos, r.err.find("cannot read MIS?[2J?SING.PRN")) << r.err;
  EXPECT_EQ(std::string::npos, r.err.find_first_of("\x1B\a")) << r.err;
  r = render(d, {"-o", "out.pdf", "EMPTY.PRN"});
  EXPECT_EQ(1, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find("the input prints no page")) << r.err;
  EXPECT_FALSE(d.exists("out.pdf"));
}

TEST(RenderProgram, StartedWithItsStandardDescriptorsClosedItHoldsThemOnNull) {
  // No file it opens can take their numbers: while it waits for its input (a FIFO) they are
  // on /dev/null, and the PDF it then writes is whole.
  TempDir d;
  ASSERT_EQ(0, mkfifo(d.file("IN.PRN").c_str(), 0600));
  const int pid = orba_test::start_closed_program(bin("orba-render"),
                                                  {"-p", "hp2", "-o", "out.pdf", "IN.PRN"}, d.path());
  bool held = false;
  for (int i = 0; i < 2000 && !held; ++i) {
    held = orba_test::descriptor_target(pid, 2) == "/dev/null";
    if (!held) usleep(2000);
  }
  EXPECT_TRUE(held) << "standard error is not held on /dev/null";
  for (int fd = 0; fd < 3; ++fd) EXPECT_EQ("/dev/null", orba_test::descriptor_target(pid, fd)) << fd;
  orba_test::write_file(d.file("IN.PRN"), seq(kSel4 + "ESC *p100X ESC *p100Y Hello FF"));
  EXPECT_EQ(0, orba_test::wait_program(pid));
  const RunResult text = run_program("/usr/bin/pdftotext", {"out.pdf", "-"}, d.path());
  EXPECT_NE(std::string::npos, text.out.find("Hello")) << text.out << text.err;
}

TEST(RenderProgram, OutputReplacesALinkNotWhatItPointsTo) {
  TempDir d;
  d.write("IN.PRN", "x\f");
  d.write("target", "keep");
  ASSERT_EQ(0, ::symlink(d.file("target").c_str(), d.file("out.pdf").c_str()));
  const RunResult r = render(d, {"-o", "out.pdf", "IN.PRN"});
  ASSERT_EQ(0, r.exit_code) << r.err;
  EXPECT_EQ("keep", d.read("target"));
  struct stat st;
  ASSERT_EQ(0, ::lstat(d.file("out.pdf").c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ("%PDF", d.read("out.pdf").substr(0, 4));
}

}  // namespace
