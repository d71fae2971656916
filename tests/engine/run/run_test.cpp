// A whole run in-process: spill file names, guards, the end of a run.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/run/startup.h"
#include "tests/support/engine_fixture.h"

namespace {

using orba_test::EngineFixture;
using orba_test::SpyConsole;
using orba_test::TempDir;

// The literal is split because a hex escape would swallow the digit after it. The length is given
// since the head contains zero bytes, at which a plain conversion would stop.
const std::string kKvfHead("\x1A" "1\0\0", 4);

// Runs the 8II build in dir and returns the exit code; the console sees every wait.
int run_in(TempDir& dir, SpyConsole& console, std::vector<std::string> args) {
  // The run uses file names relative to the current directory, so the process moves into dir for
  // the call and back afterwards.
  char cwd[4096];
  std::string old = getcwd(cwd, sizeof cwd) ? cwd : ".";
  EXPECT_EQ(chdir(dir.path().c_str()), 0);
  // The program name takes the first place, as in argv.
  args.insert(args.begin(), "kerv");
  int code = kerv::run_kerv(kerv::profile_8ii(), args, console);
  EXPECT_EQ(chdir(old.c_str()), 0);
  return code;
}

TEST(SpillFile, NamedAfterTheStringsFileAndRemovedAtEveryEnd) {
  // The last character of the strings file's name is replaced by a dollar sign. For nul, in any
  // case, and for a name that already ends in a dollar, KERV.TMP is used; otherwise the spill file
  // would be the strings file itself.
  struct Case {
    const char* strings;
    const char* spill;
  } cases[] = {{"JOB.STR", "JOB.ST$"}, {"DATA", "DAT$"}, {"nul", "KERV.TMP"},
               {"NuL", "KERV.TMP"},    {"JOB.ST$", "KERV.TMP"}};
  for (const Case& c : cases) {
    TempDir dir;
    // nul stands for no strings at all, so no file is made for it.
    if (std::string(c.strings) != "nul" && std::string(c.strings) != "NuL")
      dir.write(c.strings, "v\r\n");
    // The version 50 form is a fatal error: its message waits for a key, and the spill
    // file is looked for then.
    dir.write("FG1.KVF", std::string("\x1A" "2\0\0", 4) + "x\r\n");
    SpyConsole console;
    std::vector<std::string> seen;
    console.on_wait = [&] { seen = dir.list(); };
    EXPECT_EQ(run_in(dir, console, {c.strings, "1", "0", "OUT"}), 255) << c.strings;
    EXPECT_NE(std::find(seen.begin(), seen.end(), c.spill), seen.end()) << c.strings;
    EXPECT_FALSE(dir.exists(c.spill)) << c.strings;
    ASSERT_FALSE(console.messages.empty());
    EXPECT_EQ(console.messages.back(), "Invalid KVF file version! Need 49.");
  }
}

TEST(SpillFile, AStringsFileEndingInDollarIsNotEmptied) {
  TempDir dir;
  dir.write("JOB.ST$", "kept\r\n");
  dir.write("FG1.KVF", kKvfHead + ".FIELD(0)\r\n");
  SpyConsole console;
  EXPECT_EQ(run_in(dir, console, {"JOB.ST$", "1", "0", "OUT"}), 0);
  EXPECT_EQ(dir.read("JOB.ST$"), "kept\r\n");
  // The strings were not just preserved but also read: .FIELD(0) brings the text into the output.
  EXPECT_NE(dir.read("OUT").find("kept"), std::string::npos);
}

TEST(Options, LettersArePositional) {
  // The first letter decides on reverse order, the second on trays, in either case. T alone or TI
  // therefore sets nothing, while any other character can hold the first place, as in xT and -t.
  struct Case {
    const char* options;
    bool reverse, trays;
  } cases[] = {{"IT", true, true}, {"i", true, false}, {"xT", false, true},
               {"T", false, false}, {"TI", false, false}, {"-t", false, true}};
  for (const Case& c : cases) {
    TempDir dir;
    SpyConsole console;
    // The flags are visible in the output: reverse order sends the last page first.
    dir.write("FG1.KVF", kKvfHead + "one\r\n.PAGE\r\ntwo\r\n.TRAY(3)\r\n");
    ASSERT_EQ(run_in(dir, console, {"nul", "FG1.KVF", "0", "OUT", c.options}), 0);
    std::string out = dir.read("OUT");
    EXPECT_EQ(out.find("two") < out.find("one"), c.reverse) << c.options;
    // Split for the same reason as the file head: 3 is a hex digit and would join the escape.
    EXPECT_EQ(out.find("\x9B" "3q") != std::string::npos, c.trays) << c.options;
  }
}

TEST(Guards, ABrokenGuardIsReportedAndKeepsTheExitCode) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  f.e().LineBuffer().guard = 0;
  f.e().forms.np[kerv::kArgs] = 0;
  f.e().zones.pzone_v.entry[kerv::kZoneEntries].next = 1;
  // The low 16 bits still read 0x00AA, so a check of the lower half alone would miss the change.
  f.e().pages.PagePointers[kerv::kPages].bottom = 0x100AA;
  f.e().null_area[3] = 1;
  EXPECT_EQ(f.run([&] { kerv::end_run(f.e(), 0); }), 0);
  // The reports follow the order of the checks, not the order in which the guards were broken
  // above, and the exit code stays 0.
  EXPECT_EQ(f.console().messages,
            (std::vector<std::string>{"Buffer Overrun: PagePointers.bottom", "Buffer Overrun: np",
                                      "Buffer Overrun: pzone_v.next", "Buffer Overrun: LineBuffer",
                                      "Null Pointer Assignment"}));
  EXPECT_TRUE(f.dir().list().empty()) << "spill file removed";
}

TEST(Guards, IntactGuardsReportNothingAndCodesWrapToAByte) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  // The low byte of -1 is 255.
  EXPECT_EQ(f.run([&] { kerv::end_run(f.e(), -1); }), 255);
  EXPECT_TRUE(f.console().messages.empty());
}

TEST(FatalError, ShowsTheMessageWaitsAndEndsWith255) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  EXPECT_EQ(f.run([&] { kerv::fatal_error(f.e(), "Max of %d pages exceeded.", 100); }), 255);
  // The message is formatted as by printf, so 100 takes the place of %d.
  EXPECT_EQ(f.console().messages, std::vector<std::string>{"Max of 100 pages exceeded."});
  EXPECT_EQ(f.console().waits, 1);
  EXPECT_EQ(f.console().row(24), "") << "the message row is blank after the key";
}

}  // namespace
