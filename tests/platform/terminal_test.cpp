// The terminal console in a real terminal: console_driver runs in a tmux pane of 80 x 25.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/tmux.h"

namespace {

using orba_test::shell;
using orba_test::tmux_installed;
using orba_test::expect_shell_lines_untouched;
using orba_test::wait_for;

// A tmux server of our own with one 80 x 25 pane running a shell script in a temp directory:
// the script fills the screen a little, runs the driver and notes its exit status and the
// terminal modes before and after.
class TerminalConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    dir_.write("run.sh", orba_test::pane_script(
                             "'" ORBA_CONSOLE_DRIVER "' keys.txt spill.tmp", "trap true INT\n"));
    dir_.write("spill.tmp", "x");
    term_.start(dir_.path(), "run.sh");
    ASSERT_TRUE(wait_for([&] {
      return screen().size() == 25 && screen()[24].rfind("MESSAGE", 0) == 0;
    })) << "the driver's message never appeared:\n"
        << shell_screen();
  }
  std::string tmux(const std::string& args) { return term_.run(args); }
  std::vector<std::string> screen() { return term_.screen(); }
  std::string shell_screen() { return term_.text(); }
  std::string cursor() { return term_.cursor(); }
  bool finished() { return dir_.exists("after.txt") && !dir_.read("after.txt").empty(); }

  orba_test::TempDir dir_;
  orba_test::Tmux term_;
};

TEST_F(TerminalConsole, MessageOnTheLastLineKeysDecodedModesRestored) {
  auto s = screen();
  EXPECT_EQ(s[24], "MESSAGE ON ROW 24 \u2554\u2550\u2557");
  expect_shell_lines_untouched(s);
  EXPECT_EQ(cursor(), "8,10\n");  // the real cursor stayed after the prompt

  tmux("send-keys -t t F3 Up y Enter Escape P C-a q");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << shell_screen();
  EXPECT_EQ(dir_.read("keys.txt"), "3D00\n4800\n1579\n1C0D\n011B\n1950\n1E01\n1071\n");
  EXPECT_EQ(dir_.read("status.txt"), "0\n");
  EXPECT_EQ(dir_.read("after.txt"), dir_.read("before.txt"));
  s = screen();
  EXPECT_EQ(s[24], "");  // the driver blanked its row again
  expect_shell_lines_untouched(s);
  EXPECT_EQ(cursor(), "8,10\n");
}

TEST_F(TerminalConsole, InterruptRestoresTheTerminalAndRemovesTheRegisteredFile) {
  tmux("send-keys -t t C-c");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << shell_screen();
  EXPECT_EQ(dir_.read("status.txt"), "130\n");
  EXPECT_EQ(dir_.read("after.txt"), dir_.read("before.txt"));
  EXPECT_FALSE(dir_.exists("spill.tmp"));
  EXPECT_FALSE(dir_.exists("keys.txt"));
}

}  // namespace
