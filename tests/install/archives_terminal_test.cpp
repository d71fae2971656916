// UNZIP and SYSTEM in a real terminal: the extraction's screen while it runs with its program's
// output unseen; SYSTEM's command gets the terminal as the shell had it (echo, line editing,
// the cursor shown), writes over the installer's screen, and Ctrl-C stops the command alone;
// RESTORE_SCREEN afterwards brings the whole saved screen back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using orba_test::wait_for;

TEST(ArchivesTerminal, TheCommandsGetTheTerminalAndTheScreenComesBackWhole) {
  if (!orba_test::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  orba_test::TempDir dir, a, c;
  orba_test::Tmux term;
  // The extraction program waits for the file go, so its screen can be looked at.
  fs::create_directories(c.file("ORBA.PRG"));
  c.write("ORBA.PRG/PKUNZIP.EXE",
          "#!/bin/sh\ntouch \"$ORBA_DRIVE_C/started\"\necho candidate noise\n"
          "while [ ! -e \"$ORBA_DRIVE_C/go\" ]; do sleep 0.05; done\n");
  chmod(c.file("ORBA.PRG/PKUNZIP.EXE").c_str(), 0755);
  a.write("INSTALL.CTL",
          "UNZIP \"\\DATA.ZIP\" \"Data files\"\r\n"
          "PAUSE \"Before\"\r\n"
          "SAVE_SCREEN\r\n"
          "SYSTEM \"stty -a > during.txt; printf 'Name? '; read x; echo typed $x\"\r\n"
          "PAUSE \"Back\"\r\n"
          "RESTORE_SCREEN\r\n"
          "PAUSE \"Restored\"\r\n"
          "SYSTEM \"touch sleeping; sleep 30; touch late\"\r\n"
          "PAUSE \"Interrupted\"\r\n");
  // The pane's shell outlives the Ctrl-C: it traps it.
  dir.write("run.sh",
            orba_test::pane_script("ORBA_DRIVE_A='" + a.path() + "' ORBA_DRIVE_C='" + c.path() +
                                       "' '" + orba_test::bin("orba-install") + "'",
                                   "trap true INT\n"));
  term.start(dir.path(), "run.sh");
  auto row = [&](int r) {
    auto s = term.screen();
    return s.size() == 25 ? s[r - 1] : std::string();
  };
  auto shows = [&](int r, const std::string& text) {
    return row(r).find(text) != std::string::npos;
  };

  ASSERT_TRUE(wait_for([&] { return c.exists("started") && shows(16, "EXTRACTING"); }))
      << term.text();
  EXPECT_EQ(row(12), "║      Extracting from \\DATA.ZIP" + std::string(47, ' ') + "║");
  const std::string log_text = "│Data files" + std::string(28, ' ');  // to column 39
  EXPECT_EQ(row(16).substr(0, log_text.size() + 10), log_text + "EXTRACTING");
  EXPECT_EQ(term.text().find("noise"), std::string::npos) << term.text();
  c.write("go", "");
  ASSERT_TRUE(wait_for([&] { return shows(7, "Before"); })) << term.text();
  EXPECT_EQ(row(16).substr(0, log_text.size() + 10), log_text + "COMPLETED ");
  const std::vector<std::string> before = term.screen();
  term.keys("x");

  // The command's prompt on the last row, the cursor shown behind it; typing is echoed and
  // can be corrected as the shell's terminal allows.
  ASSERT_TRUE(wait_for([&] { return row(25) == "Name?"; })) << term.text();
  EXPECT_EQ(term.cursor(), "6,24\n");
  EXPECT_EQ(term.run("display-message -p -t t '#{cursor_flag}'"), "1\n");
  term.keys("hel BSpace lo Enter");
  ASSERT_TRUE(wait_for([&] { return shows(7, "Back"); })) << term.text();
  EXPECT_EQ(dir.read("during.txt"), dir.read("before.txt"));
  // Its output scrolled the screen and stays where the installer has not drawn since.
  EXPECT_EQ(row(23), "Name? helo");
  EXPECT_EQ(row(24), "typed helo");
  EXPECT_EQ(term.run("display-message -p -t t '#{cursor_flag}'"), "0\n");
  term.keys("x");

  ASSERT_TRUE(wait_for([&] { return shows(7, "Restored"); })) << term.text();
  std::vector<std::string> restored = term.screen();
  ASSERT_EQ(restored.size(), 25u);
  for (int r = 0; r < 25; ++r) {
    if (r == 6) continue;  // PAUSE's text
    EXPECT_EQ(restored[r], before[r]) << "row " << r + 1;
  }
  term.keys("x");

  ASSERT_TRUE(wait_for([&] { return dir.exists("sleeping"); })) << term.text();
  term.keys("C-c");
  ASSERT_TRUE(wait_for([&] { return shows(7, "Interrupted"); })) << term.text();
  EXPECT_FALSE(dir.exists("late"));
  term.keys("x");
  ASSERT_TRUE(wait_for([&] { return shows(7, "Press any key to leave INSTALL"); })) << term.text();
  term.keys("x");
  ASSERT_TRUE(wait_for([&] { return dir.exists("after.txt") && !dir.read("after.txt").empty(); }))
      << term.text();
  EXPECT_EQ(dir.read("status.txt"), "0\n");
  EXPECT_EQ(dir.read("after.txt"), dir.read("before.txt"));
}

}  // namespace
