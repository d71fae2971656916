// orba-install in a real terminal: a tmux pane of 80 x 25 (and a smaller one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/install/install_fixture.h"
#include "tests/support/run.h"
#include "tests/support/tmux.h"

namespace {

using orba_test::wait_for;

// Runs the built installer in a tmux pane, types keys into it and reads back what the terminal
// shows. The fixture writes the control file, start() writes the pane's script and opens the pane,
// and each test then polls for a text before it sends the next key, because the installer runs on
// its own time. Once finished() holds, the tests check the exit status in status.txt, and several
// also check that after.txt equals before.txt. In the control text below, the string is split
// after \x02 because the "e" of "extra" would otherwise be read as another hexadecimal digit.
const char* const kControl =
    "TITLE \"ORBA Demo\"\r\n"
    "STATUS \"Line one\" \"Line two\"\r\n"
    "LOG \"Program files\"\r\n"
    "ASK \"Install the \x02" "extra\x02 files (Y/N)?\" \"YyNn\"\r\n"
    "IFRESPONSE \"Nn\" \"SKIP\"\r\n"
    "LOG \"Extras\"\r\n"
    ":SKIP\r\n";

// One temporary directory serves as drive A, drive C and the pane's working directory, unless a
// test's settings say otherwise. Rows are counted from 0 here.
class InstallerTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so nothing is
    // started without tmux.
    if (!orba_test::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    dir_.write("INSTALL.CTL", kControl);
  }
  // The settings come after the drive exports in the script, so a test can replace ORBA_DRIVE_A or
  // ORBA_DRIVE_C with its own value.
  void start(const std::string& settings = "", int cols = 80, int rows = 25) {
    dir_.write("run.sh", orba_test::pane_script("'" + orba_test::bin("orba-install") + "'",
                                                "export ORBA_DRIVE_A='" + dir_.path() +
                                                    "' ORBA_DRIVE_C='" + dir_.path() + "'\n" +
                                                    settings));
    term_.start(dir_.path(), "run.sh", cols, rows);
  }
  std::vector<std::string> screen() { return term_.screen(); }
  // tmux answers with two digits: 1 for a visible cursor, then 1 while the alternate screen is in
  // use. "0 1" is thus expected during an installation and "1 0" after it.
  std::string flags() {
    return term_.run("display-message -p -t t '#{cursor_flag} #{alternate_on}'");
  }
  // The file can exist before its text has been written, so an empty one does not count as
  // finished.
  bool finished() { return dir_.exists("after.txt") && !dir_.read("after.txt").empty(); }
  bool shows(int row, const std::string& text) {
    auto s = screen();
    // The size is checked first because a capture may hold fewer rows than the one asked for.
    return static_cast<int>(s.size()) > row && s[static_cast<std::size_t>(row)].find(text) != std::string::npos;
  }
  // The attributes tmux holds for a row: its text with the escape sequences of its cells.
  std::string styled_row(int row) {
    // The -e option keeps the escape sequences that plain captured text lacks; -p prints the
    // capture instead of storing it in a tmux buffer.
    std::string all = term_.run("capture-pane -e -p -t t");
    std::size_t at = 0;
    for (int r = 0; r < row; ++r) at = all.find('\n', at) + 1;
    return all.substr(at, all.find('\n', at) - at);
  }

  orba_test::TempDir dir_;
  // Declared after dir_, so it is destroyed first, while the directory that the pane works in
  // still exists.
  orba_test::Tmux term_;
};

TEST_F(InstallerTerminal, DrawsTheWholeScreenAsksAndLeavesTheClosingBox) {
  start();
  ASSERT_TRUE(wait_for([&] { return shows(6, "Install the extra files (Y/N)?"); })) << term_.text();
  auto s = screen();
  ASSERT_EQ(s.size(), 25u);
  EXPECT_EQ(s[0], "INSTALL Utility              Vantorel" + std::string(28, ' ') + "Version 1.63.0D");
  EXPECT_EQ(s[1], "ORBA Demo");
  // The lengths are in bytes: two frame characters of three bytes each and the 12 letters of the
  // title make 18.
  EXPECT_EQ(s[3].substr(0, 18), "╔═Instructions");
  // "Line one" is centred at column 36, after one frame character and 34 blanks: 3 + 34 = 37
  // bytes.
  EXPECT_EQ(s[11].find("Line one"), 37u);  // after the three bytes of the frame character
  EXPECT_EQ(s[14], "┌─Install Log" + install_test::rep("─", 30) + "Installing FROM drive A: TO drive C:┐");
  EXPECT_EQ(s[15].substr(0, 16), "│Program files");
  EXPECT_EQ(flags(), "0 1\n");  // the cursor hidden, the screen the installer's own
  // Colours: the title line green on black, the TITLE text black on light grey, the
  // highlighted word light yellow on black.
  EXPECT_NE(styled_row(0).find("\x1b[32m\x1b[40mINSTALL"), std::string::npos) << styled_row(0);
  EXPECT_NE(styled_row(1).find("\x1b[30m\x1b[47mORBA Demo"), std::string::npos) << styled_row(1);
  EXPECT_NE(styled_row(6).find("extra"), std::string::npos);

  // "y" is not among the "Nn" of IFRESPONSE, so the jump to SKIP is not taken and "Extras" is
  // logged as the second line.
  term_.keys("y");
  ASSERT_TRUE(wait_for([&] { return shows(11, "ORBA Demo has been installed."); })) << term_.text();
  EXPECT_TRUE(shows(16, "Extras"));
  EXPECT_TRUE(shows(6, "Press any key to leave INSTALL"));
  term_.keys("x");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(dir_.read("status.txt"), "0\n");
  EXPECT_EQ(dir_.read("after.txt"), dir_.read("before.txt"));
  EXPECT_EQ(flags(), "1 0\n");
  // Leaving the alternate screen brings back the ten shell lines, and the closing box follows
  // directly below them.
  s = screen();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s[static_cast<std::size_t>(i)], "shell line " + std::to_string(i + 1));
  const std::string rule = install_test::rep("─", 52);
  EXPECT_EQ(s[10], "┌" + rule + "┐");  // from the start of the prompt's line
  EXPECT_EQ(s[12], "│ Installation is complete.  Remove disk from drive. │");
  EXPECT_EQ(s[13], "│   For further instructions refer to user manual.   │");
  EXPECT_EQ(s[15], "└" + rule + "┘");
}

TEST_F(InstallerTerminal, MonochromeShowsAttributesAsReverseAndBold) {
  start("export ORBA_DISPLAY=mono\n");
  ASSERT_TRUE(wait_for([&] { return shows(6, "Install the extra files (Y/N)?"); })) << term_.text();
  EXPECT_NE(styled_row(1).find("\x1b[7mORBA Demo"), std::string::npos) << styled_row(1);
  std::string frame = styled_row(3);  // the active frame: bright, so bold
  // Bold may arrive as a sequence of its own or as the last part of a combined one, so both forms
  // are accepted.
  EXPECT_TRUE(frame.find("\x1b[1m") != std::string::npos || frame.find(";1m") != std::string::npos)
      << frame;
  // Foreground colours are the codes 30 to 37, so a sequence for one would begin like this.
  EXPECT_EQ(styled_row(0).find("\x1b[3"), std::string::npos) << styled_row(0);   // no colours
  term_.keys("n");
  ASSERT_TRUE(wait_for([&] { return shows(6, "Press any key to leave INSTALL"); }));
  term_.keys("x");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(dir_.read("status.txt"), "0\n");
}

TEST_F(InstallerTerminal, AnInterruptPutsTheTerminalBack) {
  // Ctrl-C reaches the pane's script as well as the installer. The trap keeps the shell alive to
  // record the result; a trap with a command, unlike an ignored signal, is reset to the default in
  // the programs the shell starts, so the installer still gets the interrupt.
  start("trap true INT\n");
  ASSERT_TRUE(wait_for([&] { return shows(6, "Install the extra files (Y/N)?"); })) << term_.text();
  term_.keys("C-c");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  // 130 is 128 plus 2, the number of SIGINT.
  EXPECT_EQ(dir_.read("status.txt"), "130\n");
  EXPECT_EQ(dir_.read("after.txt"), dir_.read("before.txt"));
  EXPECT_EQ(flags(), "1 0\n");
  auto s = screen();
  EXPECT_EQ(s[9], "shell line 10");
}

TEST_F(InstallerTerminal, TheSampleProductInstallsFromTwoDisketteImages) {
  const orba_test::RunResult made = orba_test::run_program(
      orba_test::source_dir() + "/scripts/example-images", {dir_.file("images")}, dir_.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::filesystem::create_directory(dir_.file("C"));
  // The two images, separated by a colon, are the diskettes of drive A in order. All the paths are
  // relative to the pane's directory.
  start("export ORBA_DRIVE_A=images/DISK1.IMG:images/DISK2.IMG ORBA_DRIVE_C=C\n");
  ASSERT_TRUE(wait_for([&] { return shows(8, "Press any key to begin"); })) << term_.text();
  term_.keys("Enter");
  ASSERT_TRUE(wait_for([&] { return shows(6, "Install the sample forms"); })) << term_.text();
  term_.keys("y");
  // The second diskette is asked for; C puts it in.
  ASSERT_TRUE(wait_for([&] { return shows(5, "Place the disk labeled:"); })) << term_.text();
  term_.keys("C");
  ASSERT_TRUE(wait_for([&] { return shows(6, "Press any key to leave INSTALL"); })) << term_.text();
  term_.keys("x");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(dir_.read("status.txt"), "0\n");
  const std::string examples = orba_test::source_dir() + "/examples/";
  // README.TXT comes from the first diskette's directory and MEMO.TXT from the second's, so the
  // comparison covers both sides of the change of disk.
  EXPECT_EQ(dir_.read("C/ORBA.PRG/README.TXT"), orba_test::read_file(examples + "install/disk1/ORBA.PRG/README.TXT"));
  EXPECT_EQ(dir_.read("C/ORBA.PRG/FORMS/MEMO.TXT"), orba_test::read_file(examples + "install/disk2/ORBA.PRG/FORMS/MEMO.TXT"));
  EXPECT_EQ(dir_.read("C/ORBA.PRG/FORMS/INVOICE/INVOICE.KVF"), orba_test::read_file(examples + "INVOICE.KVF"));
}

TEST_F(InstallerTerminal, WhatIsWrongWithAnImageIsToldOnceTheScreenIsGone) {
  // These 14 bytes are the "Got 14 bytes instead of 512" of the message expected below.
  dir_.write("NOT.IMG", "not a diskette");
  start("export ORBA_DRIVE_A=NOT.IMG\n");
  ASSERT_TRUE(wait_for([&] { return shows(5, "CANNOT read the diskette in drive A:"); })) << term_.text();
  // While the installer owns the screen, the message on standard error must not appear in the
  // middle of it.
  EXPECT_EQ(term_.text().find("orba-install: diskette image"), std::string::npos) << term_.text();
  term_.keys("Q");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  // The line as the terminal wrapped it at 80 columns.
  std::string text = term_.text();
  std::erase(text, '\n');
  EXPECT_NE(text.find("orba-install: diskette image " + dir_.file("NOT.IMG") +
                      " cannot be read: Got 14 bytes instead of 512 at 0"),
            std::string::npos)
      << term_.text();
}

TEST_F(InstallerTerminal, ASmallerTerminalIsRefusedWithNothingDrawn) {
  // One column short of the 80 needed, with enough lines, so the width alone causes the refusal.
  start("", 79, 25);
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(dir_.read("status.txt"), "1\n");
  EXPECT_EQ(dir_.read("after.txt"), dir_.read("before.txt"));
  std::string text = term_.text();
  EXPECT_NE(text.find("orba-install: the terminal has 25 lines of 79 columns; the installer"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("INSTALL Utility"), std::string::npos);
  EXPECT_EQ(text.find("Installation is complete"), std::string::npos);
  auto s = screen();
  EXPECT_EQ(s[0], "shell line 1");
}

// A change of size repaints the whole screen from its cells; a terminal made too small waits
// behind a one-line note, and the keys typed meanwhile are kept for after.
TEST_F(InstallerTerminal, AResizeRepaintsAndATooSmallTerminalWaitsKeepingTheKeys) {
  // Replaces the control file from SetUp, and must do so before start() runs the installer.
  dir_.write("INSTALL.CTL",
             "TITLE \"ORBA Demo\"\r\nLOG \"Program files\"\r\nPAUSE \"Press a key\"\r\n"
             "ASK \"Go on?\" \"YN\"\r\nLOG \"after\"\r\n");
  start();
  ASSERT_TRUE(wait_for([&] { return shows(6, "Press a key"); })) << term_.text();
  const std::vector<std::string> before = screen();
  ASSERT_EQ(before.size(), 25u);
  term_.run("resize-window -t t -x 80 -y 20");
  ASSERT_TRUE(wait_for([&] { return shows(0, "Make the terminal at least 80 x 25 (it is 80 x 20)."); }))
      << term_.text();
  term_.run("resize-window -t t -x 80 -y 25");
  // The whole screen is compared, so every row must come back as it was before the pane shrank.
  ASSERT_TRUE(wait_for([&] { return screen() == before; })) << term_.text();

  term_.run("resize-window -t t -x 60 -y 25");
  ASSERT_TRUE(wait_for([&] { return shows(0, "Make the terminal at least 80 x 25 (it is 60 x 25)."); }))
      << term_.text();
  term_.keys("Enter");  // for the PAUSE, once the screen is back
  // That nothing happens cannot be polled for, so the test waits 0.4 seconds to give the installer
  // time to react to the key before checking that the note is still there.
  usleep(400000);
  EXPECT_TRUE(shows(0, "Make the terminal")) << "still waiting: " << term_.text();
  term_.run("resize-window -t t -x 80 -y 25");
  // "Go on?" can only appear if the Enter typed behind the note was kept and ended the PAUSE, as
  // no other key has been sent.
  ASSERT_TRUE(wait_for([&] { return shows(6, "Go on?"); })) << term_.text();
  EXPECT_EQ(screen()[0], before[0]);
  EXPECT_EQ(screen()[16], before[16]) << "the Log window";
  term_.keys("Y");
  ASSERT_TRUE(wait_for([&] { return shows(6, "Press any key to leave INSTALL"); })) << term_.text();
  EXPECT_TRUE(shows(16, "after"));
  term_.keys("x");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(dir_.read("status.txt"), "0\n");
}

}  // namespace
