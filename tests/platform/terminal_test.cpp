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

namespace {

std::string shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool tmux_installed() {
  return shell("command -v tmux").find("tmux") != std::string::npos;
}

bool wait_for(const std::function<bool()>& done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A tmux server of our own with one 80 x 25 pane running a shell script in a temp directory:
// the script fills the screen a little, runs the driver and notes its exit status and the
// terminal modes before and after.
class TerminalConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    socket_ = "orba-platform-" + std::to_string(getpid());
    dir_.write("run.sh",
               "infocmp \"$TERM\" >/dev/null 2>&1 || export TERM=screen\n"
               "unset ORBA_CONSOLE\n"
               "trap true INT\n"
               "stty -a > before.txt\n"
               "i=1; while [ $i -le 10 ]; do echo \"shell line $i\"; i=$((i+1)); done\n"
               "printf 'prompt> '\n"
               "'" ORBA_CONSOLE_DRIVER
               "' keys.txt spill.tmp\n"
               "echo $? > status.txt\n"
               "stty -a > after.txt\n"
               "exec sleep 600\n");
    dir_.write("spill.tmp", "x");
    tmux("new-session -d -x 80 -y 25 -s t -c '" + dir_.path() + "' 'sh run.sh'");
    ASSERT_TRUE(wait_for([&] {
      return screen().size() == 25 && screen()[24].rfind("MESSAGE", 0) == 0;
    })) << "the driver's message never appeared:\n"
        << shell_screen();
  }
  void TearDown() override {
    if (!socket_.empty()) tmux("kill-server");
  }

  std::string tmux(const std::string& args) {
    return shell("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
  }
  std::vector<std::string> screen() {
    std::vector<std::string> lines;
    std::string all = tmux("capture-pane -p -t t");
    std::size_t at = 0, nl;
    while ((nl = all.find('\n', at)) != std::string::npos) {
      lines.push_back(all.substr(at, nl - at));
      at = nl + 1;
    }
    return lines;
  }
  std::string shell_screen() { return tmux("capture-pane -p -t t"); }
  std::string cursor() { return tmux("display-message -p -t t '#{cursor_x},#{cursor_y}'"); }
  bool finished() { return dir_.exists("after.txt") && !dir_.read("after.txt").empty(); }

  void expect_shell_lines_untouched(const std::vector<std::string>& s) {
    ASSERT_EQ(s.size(), 25u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s[i], "shell line " + std::to_string(i + 1));
    EXPECT_EQ(s[10], "prompt>");
    for (int i = 11; i < 24; ++i) EXPECT_EQ(s[i], "") << "row " << i;
  }

  orba_test::TempDir dir_;
  std::string socket_;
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
