// Diskettes and volume names: the VOLID line, the name pattern, the prompts for a diskette and
// the commands that change diskettes and chain control files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "install/volumes.h"
#include "tests/install/install_fixture.h"

namespace {

using install_test::attr_row;
using install_test::InstallTest;
using install_test::Outcome;
using install_test::RunOptions;
using install_test::window_row;

// A question mark stands for exactly one character and a star for at least one, so DI* takes DIX
// but not DI. Case counts, and so does everything after the pattern's end: DISK1 matches neither
// DISK12 nor DISK1 with a newline behind it.
TEST(VolumeNames, PatternsTakeQuestionMarksAndAStarAndNothingElseLoosely) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"DISK?", "DISK1", true},   {"DISK?", "DISK9", true},   {"DISK?", "DISK10", false},
      {"DISK?", "DISK", false},   {"DISK1", "DISK1", true},   {"DISK1", "DISK2", false},
      {"DISK1", "DISK12", false}, {"DISK1", "DISK", false},   {"DI*", "DISK1", true},
      {"DI*", "DIX", true},       {"DI*", "DI", false},       {"DI*", "D", false},
      {"DISK1*", "DISK1", false}, {"DISK1*", "DISK12", true}, {"disk1", "DISK1", false},
      {"D?SK*", "DESKTOP", true}, {"*", "X", true},           {"*.*", "", false},
      {"", "", true},             {"", "A", false},           {"?", "", false},
      {"DISK1", "DISK1\n", false},
  };
  // PrintToString escapes control characters, so a name ending in a newline can be told apart in a
  // failure message.
  for (const Case& c : cases)
    EXPECT_EQ(install::volume_name_matches(c.pattern, c.name), c.match)
        << c.pattern << " against " << ::testing::PrintToString(std::string(c.name));
}

// volid_line turns CR LF into one newline and keeps at most 19 characters, quotes included: an
// opening quote leaves room for 18 letters, A to R. volume_name then drops the opening quote and
// stops at the next one, while shown_name keeps text beyond an inner quote and drops only the line
// end and an outer quote. The NUL case passes its length of 9 because a plain literal would end at
// the NUL.
TEST(VolumeNames, TheNameIsTheFirstNineteenCharactersOfTheFirstLineInTextMode) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string name, shown;
  } cases[] = {
      {"quoted", "\"DISK1\"\r\n", "DISK1", "DISK1"},
      {"no quotes: the line end belongs to the name", "DISK1\r\n", "DISK1\n", "DISK1"},
      {"the closing quote alone", "DISK1\"\r\n", "DISK1", "DISK1"},
      {"no closing quote", "\"DISK1\r\n", "DISK1\n", "DISK1"},
      {"17 characters fit with both quotes", "\"ABCDEFGHIJKLMNOPQ\"\r\n", "ABCDEFGHIJKLMNOPQ",
       "ABCDEFGHIJKLMNOPQ"},
      {"nothing after the 19th character", "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\r\n",
       "ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR"},
      {"19 characters after CR LF pairs of an earlier line are not read", "\"A\"\r\n\"B\"\r\n", "A",
       "A"},
      {"words after the closing quote", "\"DISK2\" extra\r\n", "DISK2", "DISK2\" extra"},
      {"Ctrl-Z ends the file", "\"DI\x1ASK\"\r\n", "DI", "DI"},
      {"a NUL ends the text", std::string("\"DI\0SK\"\r\n", 9), "DI", "DI"},
      {"a lone CR is a character", "\"A\rB\"\r\n", "A\rB", "A\rB"},
      {"empty", "", "", ""},
      {"quotes only", "\"\"\r\n", "", ""},
  };
  // Both names are taken from the same shortened line, as the name compared and the name displayed
  // can differ: without quotes the first keeps the newline and the second does not.
  for (const Case& c : cases) {
    const std::string line = install::volid_line(c.bytes);
    EXPECT_LE(line.size(), install::kVolidChars) << c.what;
    EXPECT_EQ(std::string(install::volume_name(line)), c.name) << c.what;
    EXPECT_EQ(std::string(install::shown_name(line)), c.shown) << c.what;
  }
  // The mismatch message is cut to 80 characters.
  EXPECT_EQ(install::mismatch_message("DISK1", "DISK2"), "LOOKING FOR-->DISK1<     FOUND-->DISK2<");
  // 14 characters of label, 60 of pattern, the bracket and five spaces make exactly 80, so nothing
  // of the FOUND part is left.
  EXPECT_EQ(install::mismatch_message(std::string(60, 'P'), "N"),
            "LOOKING FOR-->" + std::string(60, 'P') + "<     ");
}

// The Instructions window's rows 6 to 9 of a snapshot.
std::vector<std::string> prompt_rows(const orba_test::Screen& s) {
  return {s.text[5], s.text[6], s.text[7], s.text[8]};
}

// The diskette already fails the check before the first prompt, but that prompt gives no reason. C
// reads the same diskette again, and only then does the detail line appear. Q ends the run before
// the LOG line.
TEST_F(InstallTest, AWrongDisketteIsAskedForAgainAndTheSecondPromptSaysWhatWasFound) {
  source_.write("VOLID", "\"DISK2\"\r\n");
  RunOptions o;
  o.keys = "C Q";
  Outcome r = run("LOAD_VOL \"DISK1\" \"Disk One\"\r\nLOG \"never\"\r\n", o);
  EXPECT_EQ(r.out, install_test::closing_box());
  // A snapshot is taken at each wait for a key and one more at the end.
  ASSERT_EQ(r.screens.size(), 3u);  // two prompts, the end
  const std::vector<std::string> first = {
      window_row("║", "Place the disk labeled:", 28), window_row("║", "Disk One", 36),
      window_row("║", "in drive A: and press C to continue or Q to quit.", 15), window_row("║")};
  EXPECT_EQ(prompt_rows(r.screens[0]), first);
  // The second prompt must differ from the first in its fourth row only.
  std::vector<std::string> second = first;
  second[3] = window_row("║", "LOOKING FOR-->DISK1<     FOUND-->DISK2<", 20);
  EXPECT_EQ(prompt_rows(r.screens[1]), second);
  for (const auto& s : {r.screens[0], r.screens[1]}) {
    EXPECT_EQ(s.text[11], window_row("│", "Waiting for a diskette", 29));
    // The ranges are columns counted from 1 with both ends included: Disk One has 8 characters
    // from column 36, so it ends at 43. In the next row columns 24 and 25 are the drive name A: in
    // the text that starts at 15.
    EXPECT_EQ(s.attrs[6], attr_row(0x07, {{1, 1, 0x0F}, {36, 43, 0x70}, {80, 80, 0x0F}}));
    EXPECT_EQ(s.attrs[7], attr_row(0x07, {{1, 1, 0x0F}, {24, 25, 0x70}, {80, 80, 0x0F}}));
  }
  // The message is 39 characters long and starts at column 20, so its colour ends at column 58.
  EXPECT_EQ(r.screens[1].attrs[8], attr_row(0x07, {{1, 1, 0x0F}, {20, 58, 0x1F}, {80, 80, 0x0F}}));
  EXPECT_EQ(r.bells, 1u);  // the detail line's beep; the first prompt has none
  EXPECT_EQ(r.screens[1].text[15], window_row("│"));
}

// Enter answers PAUSE without changing the diskette; each C puts in the next of the list. DISK3 is
// therefore looked for on DISK1, then on DISK2, then found. The third diskette has no INSTALL.CTL,
// so the LOG line shows that the control file goes on running after its own diskette has left the
// drive.
TEST_F(InstallTest, TheRightDisketteEndsTheWaitAndTheWindowsAreCleared) {
  orba_test::TempDir wrong, right;
  wrong.write("VOLID", "\"DISK2\"\r\n");
  right.write("VOLID", "DISK3\"\r\n");  // the closing quote alone: still DISK3
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", "LOAD_VOL \"DISK?\" \"Disk One\"\r\nPAUSE\r\n"
                               "LOAD_VOL \"DISK3\" \"Disk Three\"\r\nLOG \"loaded\"\r\n");
  RunOptions o;
  o.diskettes = {source_.path(), wrong.path(), right.path()};
  o.keys = "Enter C C";
  Outcome r = run_as_it_is(o);
  ASSERT_EQ(r.screens.size(), 5u);  // PAUSE, two prompts, the final message, the end
  // The first LOAD_VOL matched at once: PAUSE sees both windows empty.
  EXPECT_EQ(prompt_rows(r.screens[0]), std::vector<std::string>(4, window_row("│")));
  EXPECT_EQ(r.screens[0].text[11], window_row("║"));
  EXPECT_EQ(r.screens[1].text[8], window_row("║"));
  // The name found comes from the diskette just put in, DISK2, not from the first one.
  EXPECT_EQ(r.screens[2].text[8], window_row("║", "LOOKING FOR-->DISK3<     FOUND-->DISK2<", 20));
  EXPECT_EQ(r.screens[3].text[15], window_row("│", "loaded"));
  EXPECT_EQ(r.screens[3].text[6], window_row("║", "Press any key to leave INSTALL", 25));
}

// Unlike a wrong name, a VOLID that cannot be opened is reported on the first prompt too, so both
// prompts beep.
TEST_F(InstallTest, AMissingVolidIsNamedOnEveryPrompt) {
  RunOptions o;
  o.keys = "C Q";
  Outcome r = run("LOAD_VOL \"DISK1\" \"Disk One\"\r\n", o);
  ASSERT_EQ(r.screens.size(), 3u);
  for (int i : {0, 1})
    EXPECT_EQ(r.screens[static_cast<std::size_t>(i)].text[8],
              window_row("║", "Couldn't open \"A:\\VOLID\"", 28)) << i;
  EXPECT_EQ(r.bells, 2u);
}

// The words choose B as the source drive, which has no directory when the run starts. The hook
// sets one before the key is delivered, so the drive setting has to be looked up again after C and
// not kept from the start.
TEST_F(InstallTest, ADriveMountedWhileThePromptWaitsIsReadAfterC) {
  RunOptions o;
  o.words = {"B", "C"};
  o.keys = "C";
  const std::string dir = source_.path();
  o.before_key = [dir] { setenv("ORBA_DRIVE_B", dir.c_str(), 1); };
  Outcome r = run("LOG \"read\"\r\n", o);
  // The environment outlives the test, so this comes before the assertions: a failed ASSERT would
  // return and leave the drive set for later tests.
  unsetenv("ORBA_DRIVE_B");
  ASSERT_EQ(r.screens.size(), 3u);  // the unreadable drive, the final message, the end
  EXPECT_EQ(r.screens[0].text[5], window_row("║", "CANNOT read the diskette in drive B:", 22));
  EXPECT_EQ(r.screens[1].text[15], window_row("│", "read"));
}

// The first C puts in the diskette without a VOLID, which brings up the ordinary disk prompt; the
// second puts in the application's. Its volume name, ANYTHING, is accepted although the prompt
// asks for Program Disk 1. The new control file replaces the old one for good, so the line after
// LOAD_APPLICATION does not run.
TEST_F(InstallTest, LoadApplicationRunsTheApplicationDisketteInPlaceOfTheSystemOne) {
  orba_test::TempDir no_volid, application;
  application.write("VOLID", "\"ANYTHING\"\r\n");
  application.write("INSTALL.CTL", "LOG \"application\"\r\n");
  source_.write("INSTALL.CTL", "TITLE \"System\"\r\nLOG \"system\"\r\nLOAD_APPLICATION\r\n"
                               "LOG \"never\"\r\n");
  RunOptions o;
  // The system diskette, one without a VOLID, then the application's.
  o.diskettes = {source_.path(), no_volid.path(), application.path()};
  o.keys = "C C";
  Outcome r = run_as_it_is(o);
  ASSERT_EQ(r.screens.size(), 4u);  // the application prompt, the disk prompt, final, end
  const auto& ask = r.screens[0];
  EXPECT_EQ(prompt_rows(ask),
            (std::vector<std::string>{
                window_row("║", "Remove the ORBA SYSTEM disk and replace it with the disk labeled ", 7),
                window_row("║", "Program Disk 1", 33),
                window_row("║", "Press C to load the application or Q to quit", 18), window_row("║")}));
  EXPECT_EQ(ask.text[11], window_row("│", "Waiting for Application Program Disk 1", 21));
  // 0x87 is the normal 0x07 with the top bit set, which is the blink bit of a text attribute. The
  // text has 38 characters, columns 21 to 58.
  EXPECT_EQ(ask.attrs[11], attr_row(0x07, {{1, 1, 0x02}, {21, 58, 0x87}, {80, 80, 0x02}}));
  EXPECT_EQ(ask.text[1], "System");
  const auto& disk = r.screens[1];
  EXPECT_EQ(disk.text[6], window_row("║", "Program Disk 1", 33));
  EXPECT_EQ(disk.text[8], window_row("║", "Couldn't open \"A:\\VOLID\"", 28));
  EXPECT_EQ(disk.text[1], "");  // the title row is blanked
  const auto& last = r.screens[2];
  // The log continues across the change of control file: the application's line goes below the
  // system's, and the row after it stays empty.
  EXPECT_EQ(last.text[15], window_row("│", "system"));
  EXPECT_EQ(last.text[16], window_row("│", "application"));
  EXPECT_EQ(last.text[17], window_row("│"));
  // The title row was blanked, but the title itself is kept for this message, as the application's
  // control file sets none.
  EXPECT_EQ(last.text[11], window_row("│", "System has been installed.", 27));
}

// Where LOAD_APPLICATION carries on with the same log, this command first reports the finished
// program and then starts on a fresh screen. The run is made twice with the same diskettes, once
// answered with C and once with Q.
TEST_F(InstallTest, NextApplicationStartsTheScreenAfreshAndQEndsAtOnce) {
  orba_test::TempDir next;
  next.write("VOLID", "\"NEXT\"\r\n");
  next.write("INSTALL.CTL", "LOG \"second\"\r\n");
  source_.write("INSTALL.CTL", "TITLE \"First\"\r\nLOG \"first\"\r\nNEXT_APPLICATION\r\n"
                               "LOG \"never\"\r\n");
  RunOptions o;
  o.diskettes = {source_.path(), next.path()};
  o.keys = "C";
  Outcome r = run_as_it_is(o);
  // The question, the final message and the end. The only scripted key is used up by the question,
  // and the final message is passed without one.
  ASSERT_EQ(r.screens.size(), 3u);
  const auto& ask = r.screens[0];
  EXPECT_EQ(ask.text[11], window_row("│", "First has been installed.", 27));
  EXPECT_EQ(ask.attrs[11], attr_row(0x07, {{1, 1, 0x02}, {27, 51, 0x1F}, {80, 80, 0x02}}));
  EXPECT_EQ(prompt_rows(ask),
            (std::vector<std::string>{
                window_row("║", "To install another program, place that program's", 16),
                window_row("║", "Program Disk 1", 33),
                window_row("║", "in the source drive and press C to load the next program or Q to quit", 5),
                window_row("║")}));
  EXPECT_EQ(ask.text[15], window_row("│", "first"));
  const auto& last = r.screens[1];
  EXPECT_EQ(last.text[1], "");  // the main screen was drawn again
  // The second program's line takes the first log row, where the word first stood in the snapshot
  // before.
  EXPECT_EQ(last.text[15], window_row("│", "second"));  // and the log emptied
  EXPECT_EQ(last.text[16], window_row("│"));
  // The second control file has no TITLE, so the earlier name is still in use although its row is
  // now blank.
  EXPECT_EQ(last.text[11], window_row("│", "First has been installed.", 27));

  // The options keep their diskettes, so the second run starts again from the first one.
  o.keys = "Q";
  r = run_as_it_is(o);
  EXPECT_EQ(r.out, install_test::closing_box());
  ASSERT_EQ(r.screens.size(), 2u);  // the question and the end: no final message
}

}  // namespace
