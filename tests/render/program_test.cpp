// orba-render as a user runs it: PDF and PNG files, the reports on standard error, --strict,
// --list from standard input, and the command lines it refuses.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Written in the notation that seq turns into bytes, so it belongs inside a seq call; the blank at
// the end keeps the last sequence apart from whatever is appended.
const std::string kSel4 = "ESC &l0O ESC (0U ESC (s0p11.54h9.12v0s0b100T ";

// The tests read letter sheets, whatever the machine's paper, unless they set it.
RunResult render(const TempDir& d, const std::vector<std::string>& args,
                 const std::string& stdin_data = "",
                 const orba_test::Env& env = {{"PAPERSIZE", "letter"}}) {
  return run_program(bin("orba-render"), args, d.path(), env, stdin_data);
}

TEST(RenderProgram, PdfOfAllPagesWithTheirSizesAndTextAsText) {
  TempDir d;
  // ESC &l3A comes after the first FF, so it changes the size of the second page only: 792 points
  // are 11 inches, 1008 are 14.
  d.write("IN.PRN", seq(kSel4 + "ESC *p100X ESC *p100Y Hello FF ESC &l3A ESC *p100Y World FF"));
  const RunResult r = render(d, {"-p", "hp2", "-o", "out.pdf", "IN.PRN"});
  ASSERT_EQ(0, r.exit_code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("2 pages, 2 text runs, 0 rectangles, 0 unknown sequences"))
      << r.err;
  // The tools are given by full path because run_program starts them with posix_spawn, which does
  // not search PATH.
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
  // At 100 dpi three dots make one pixel: the corner 375,450 falls on 125,150 and the 300-dot side
  // becomes 100 pixels. The output name is only a pattern, as each page gets its number before the
  // extension.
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
    // These points lie three pixels outside each edge (122 against 125, 253 against 250), so the
    // exact treatment of edge pixels does not decide the result. The first pair is spelt out to
    // give the braced list its element type.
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
  // The offset in the report counts bytes, not characters of the notation: a and b are bytes 0 and
  // 1, so the ESC is byte 2.
  d.write("IN.PRN", seq("ab ESC &a5R cd FF"));
  RunResult r = render(d, {"-p", "hp2", "-o", "out.pdf", "IN.PRN"});
  EXPECT_EQ(0, r.exit_code);
  EXPECT_NE(std::string::npos, r.err.find("byte 2: unknown sequence ESC &a5R")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("1 unknown sequence")) << r.err;
  EXPECT_TRUE(d.exists("out.pdf"));

  // A second output name is used because out.pdf already exists from the run above and would hide
  // whether the strict run wrote anything.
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
  EXPECT_EQ("paper letter the system's paper (PAPERSIZE)\npage 1 letter 2550 3300\n"
            "text 1 175 350 p4 \"ok\"\n",
            r.out);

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
  // An input that prints no sheet ends with 1 however it is read.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"-o", "out.pdf", "EMPTY.PRN"},
                                                {"--list", "EMPTY.PRN"}, {"EMPTY.PRN"}}) {
    r = render(d, words);
    EXPECT_EQ(1, r.exit_code) << words[0];
    EXPECT_NE(std::string::npos, r.err.find("the input prints no page")) << r.err;
    EXPECT_EQ("", r.out);
  }
  EXPECT_FALSE(d.exists("out.pdf"));
  // Its neighbour, a sheet with nothing on it that a form feed ends, is printed.
  d.write("BLANK.PRN", "\f");
  EXPECT_EQ(0, render(d, {"BLANK.PRN"}).exit_code);
}

TEST(RenderProgram, StartedWithItsStandardDescriptorsClosedItHoldsThemOnNull) {
  // No file it opens can take their numbers: while it waits for its input (a FIFO) they are
  // on /dev/null, and the PDF it then writes is whole.
  TempDir d;
  // Opening a FIFO for reading blocks until a writer appears, which holds the program at a known
  // point while its descriptors are looked at.
  ASSERT_EQ(0, mkfifo(d.file("IN.PRN").c_str(), 0600));
  const int pid = orba_test::start_closed_program(bin("orba-render"),
                                                  {"-p", "hp2", "-o", "out.pdf", "IN.PRN"}, d.path());
  bool held = false;
  // The program needs time to reach that point, so the link is polled up to 2000 times, 2 ms
  // apart, or about four seconds.
  for (int i = 0; i < 2000 && !held; ++i) {
    held = orba_test::descriptor_target(pid, 2) == "/dev/null";
    if (!held) usleep(2000);
  }
  EXPECT_TRUE(held) << "standard error is not held on /dev/null";
  for (int fd = 0; fd < 3; ++fd) EXPECT_EQ("/dev/null", orba_test::descriptor_target(pid, fd)) << fd;
  // Writing lets the program go on, and closing the FIFO ends its input. The checks above do not
  // abort the test, so the child is fed and waited for even when they fail.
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
  // lstat looks at the name itself; stat would follow a link and report a regular file in either
  // case.
  struct stat st;
  ASSERT_EQ(0, ::lstat(d.file("out.pdf").c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ("%PDF", d.read("out.pdf").substr(0, 4));
}

}  // namespace

namespace {

using orba_test::Env;

// The paper of a file that names none: --paper, else the system's (PAPERSIZE, then the paper
// size file), else letter; a page size in the file wins over all of them.
TEST(RenderProgram, PaperWhereTheFileNamesNone) {
  TempDir d;
  d.write("IN.PRN", "x\f");
  d.write("LEGAL.PRN", seq("ESC &l3A x FF"));
  d.write("papersize", "# the office's paper\na4\n");
  struct Case {
    Env env;
    std::vector<std::string> words;
    std::string first_lines;
  } cases[] = {
      {{{"PAPERSIZE", "a4"}}, {"--list", "IN.PRN"},
       "paper a4 the system's paper (PAPERSIZE)\npage 1 a4 2480 3507\n"},
      {{{"PAPERSIZE", "a4"}}, {"--paper", "letter", "--list", "IN.PRN"},
       "paper letter --paper\npage 1 letter 2550 3300\n"},
      {{{"PAPERSIZE", "letter"}}, {"--paper", "A4", "--list", "IN.PRN"},
       "paper a4 --paper\npage 1 a4 2480 3507\n"},
      {{{"PAPERSIZE", "a4"}}, {"--paper", "a4", "--list", "LEGAL.PRN"},
       "paper a4 --paper\npage 1 legal 2550 4200\n"},
      {{{"PAPERCONF", d.file("papersize")}}, {"--list", "IN.PRN"},
       "paper a4 the system's paper (" + d.file("papersize") + ")\npage 1 a4 2480 3507\n"},
      {{{"PAPERSIZE", "a5"}}, {"--list", "IN.PRN"},
       "paper letter letter: the system's paper (PAPERSIZE) is a5, which orba-render does not "
       "know\npage 1 letter 2550 3300\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = render(d, c.words, "", c.env);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ(c.first_lines, r.out.substr(0, c.first_lines.size())) << c.env[0].second;
    // Standard error says it first.
    EXPECT_EQ(0u, r.err.find("orba-render: paper ")) << r.err;
  }
  EXPECT_EQ(2, render(d, {"--paper", "a5", "IN.PRN"}).exit_code);
}

// At most ten unknown sequences are shown, then their number; with -p, a build that reads the
// bytes with a tenth of them or fewer is named.
TEST(RenderProgram, UnknownSequencesShownUpToTenAndAnotherBuildSuggested) {
  TempDir d;
  std::string pcl = seq("ESC *p100X ESC *p100Y");
  for (int i = 0; i < 25; ++i) pcl += seq("ESC *p+10X x ESC &a5R");
  d.write("IN.PRN", pcl + "\f");
  RunResult r = render(d, {"-p", "hp2", "IN.PRN"});
  EXPECT_EQ(0, r.exit_code) << r.err;
  std::size_t lines = 0;
  for (std::size_t at = r.err.find("unknown sequence ESC &a5R"); at != std::string::npos;
       at = r.err.find("unknown sequence ESC &a5R", at + 1))
    ++lines;
  EXPECT_EQ(10u, lines) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("orba-render: 15 further unknown sequences not shown"))
      << r.err;
  EXPECT_EQ(std::string::npos, r.err.find("this reads as")) << r.err;

  d.write("CLEAN.PRN", seq(kSel4 + "ESC *p100X ESC *p100Y ESC *c10a10b0P x FF"));
  r = render(d, {"-p", "cn2", "CLEAN.PRN"});
  EXPECT_NE(std::string::npos, r.err.find("this reads as hp2 output (0 unknown sequences): try -p hp2"))
      << r.err;
  // Without -p the build is guessed, and no other is suggested.
  r = render(d, {"CLEAN.PRN"});
  EXPECT_EQ(std::string::npos, r.err.find("this reads as")) << r.err;
}

// Hostile inputs end with a message and exit 1, or are printed, and never take more than
// 128 MiB at 100 dpi (more in the sanitizer build, whose allocator keeps freed memory).
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMaxPeakKiB = 512 * 1024;
#else
constexpr long kMaxPeakKiB = 128 * 1024;
#endif

TEST(RenderProgram, HostileInputsStayBounded) {
  TempDir d;
  {
    std::string unknown;
    while (unknown.size() < 10'000'000) unknown += seq("ESC &a5R");
    d.write("UNKNOWN.PRN", unknown + "x\f");
    d.write("FF.PRN", std::string(1'000'000, '\f'));
    std::string over;
    while (over.size() < 10'000'000) over += "a\r";
    d.write("OVER.PRN", over + "\f");
    d.write("THREE.PRN", "a\fb\fc\f");
  }
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    std::string message;
  } cases[] = {
      {{"-p", "hp2", "-o", "u.png", "UNKNOWN.PRN"}, 0, "2000000 unknown sequences"},
      {{"-o", "z.png", "/dev/zero"}, 1, "/dev/zero is larger than 32 MiB, the most orba-render reads"},
      {{"-o", "z.png"}, 1, "standard input is larger than 32 MiB"},
      {{"-o", "f.png", "FF.PRN"}, 1, "the input prints more than 10000 sheets (--max-sheets)"},
      {{"-o", "o.png", "OVER.PRN"}, 1, "sheet 1 holds more than 200000 marks"},
      {{"--max-sheets", "2", "-o", "t.png", "THREE.PRN"}, 1, "more than 2 sheets"},
      {{"--max-sheets", "3", "-o", "t.png", "THREE.PRN"}, 0, "written: t-1.png to t-3.png"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>err < /dev/zero", bin("orba-render")};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const int pid = orba_test::start_program("/bin/sh", args, d.path(), {{"PAPERSIZE", "letter"}});
    int status = 0;
    struct rusage ru {};
    ASSERT_EQ(pid, wait4(pid, &status, 0, &ru));
    const std::string what = c.words.back();
    ASSERT_TRUE(WIFEXITED(status)) << what << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(c.exit_code, WEXITSTATUS(status)) << what;
    EXPECT_LT(ru.ru_maxrss, kMaxPeakKiB) << what << ": peak memory in KiB";
    const std::string err = d.read("err");
    EXPECT_NE(std::string::npos, err.find(c.message)) << what << ": " << err;
  }
  // The refused inputs wrote nothing.
  for (const std::string& name : d.list())
    EXPECT_TRUE(name.ends_with(".PRN") || name == "err" || name.starts_with("u-") ||
                name.starts_with("t-"))
        << name;
}

// A signal that ends the program while it writes removes the file it was writing; a long
// output name still has room for the name it is written under.
TEST(RenderProgram, SignalsLeaveNoPartFileAndLongNamesFit) {
  TempDir d;
  std::string many;
  for (int i = 0; i < 5000; ++i) many += seq(kSel4 + "ESC *p100X ESC *p100Y A sheet of text. FF");
  d.write("MANY.PRN", many);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const int pid = orba_test::start_program(bin("orba-render"), {"-p", "hp2", "-o", "out.pdf", "MANY.PRN"},
                                             d.path(), {{"PAPERSIZE", "letter"}});
    bool writing = false;
    for (int i = 0; i < 5000 && !writing; ++i) {
      for (const std::string& name : d.list()) writing = writing || name.ends_with(".part");
      if (!writing) usleep(1000);
    }
    EXPECT_TRUE(writing) << "no part file seen";
    ::kill(pid, sig);
    EXPECT_EQ(128 + sig, orba_test::wait_program(pid));
    EXPECT_EQ(std::vector<std::string>{"MANY.PRN"}, d.list()) << "signal " << sig;
  }
  const std::string name = std::string(248, 'n') + ".pdf";  // 252 bytes
  d.write("IN.PRN", "x\f");
  const RunResult r = render(d, {"-o", name, "IN.PRN"});
  EXPECT_EQ(0, r.exit_code) << r.err;
  EXPECT_EQ("%PDF", d.read(name).substr(0, 4));
}

}  // namespace
