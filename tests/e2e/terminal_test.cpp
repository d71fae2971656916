// KERV in a real terminal: its messages on the last line, the rest of the screen untouched,
// and the stop key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <utility>

#include "tests/support/run.h"
#include "tests/support/tmux.h"

namespace {

using orba_test::wait_for;

class KervTerminal : public ::testing::Test {
 protected:
  // A pane whose shell prints ten lines and a prompt, then runs the command and notes its
  // exit status and the terminal modes before and after.
  void start(const std::string& command, const std::string& setup = "") {
    if (!orba_test::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    dir_.write("run.sh", orba_test::pane_script(command, setup));
    term_.start(dir_.path(), "run.sh");
  }
  bool finished() { return dir_.exists("after.txt") && !dir_.read("after.txt").empty(); }
  bool last_line_starts(const std::string& text) {
    auto s = term_.screen();
    return s.size() == 25 && s[24].rfind(text, 0) == 0;
  }
  void expect_shell_lines_untouched() { orba_test::expect_shell_lines_untouched(term_.screen()); }

  orba_test::TempDir dir_;
  orba_test::Tmux term_;
};

TEST_F(KervTerminal, AFatalMessageStandsOnTheLastLineUntilAKey) {
  dir_.write("FG1.KVF", std::string("\x1A" "2\0\0", 4) + "x\r\n");
  start("'" + orba_test::bin("kerv-8ii") + "' nul 1 0 OUT");
  ASSERT_TRUE(wait_for([&] { return last_line_starts("Invalid KVF file version!"); }))
      << term_.text();
  auto s = term_.screen();
  EXPECT_EQ(s[24], "Invalid KVF file version! Need 49." + std::string(35, ' ') + "-Hit a key");
  expect_shell_lines_untouched();
  EXPECT_EQ(term_.cursor(), "79,24\n") << "the cursor waits behind -Hit a key";
  term_.keys("x");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(term_.cursor(), "8,10\n") << "and goes back after the prompt";
  EXPECT_EQ(dir_.read("status.txt"), "255\n");
  EXPECT_EQ(dir_.read("after.txt"), dir_.read("before.txt"));
  EXPECT_EQ(term_.screen()[24], "");
  expect_shell_lines_untouched();
}

// A change of size draws the message row again on the new last line; while the terminal is
// too narrow for it, a note stands there, and the key typed meanwhile answers it after.
TEST_F(KervTerminal, AResizeDrawsTheMessageRowAgainOnTheNewLastLine) {
  dir_.write("FG1.KVF", std::string("\x1A" "2\0\0", 4) + "x\r\n");
  start("'" + orba_test::bin("kerv-8ii") + "' nul 1 0 OUT");
  ASSERT_TRUE(wait_for([&] { return last_line_starts("Invalid KVF file version!"); }))
      << term_.text();
  const std::string row = term_.screen()[24];
  term_.run("resize-window -t t -x 80 -y 20");
  ASSERT_TRUE(wait_for([&] {
    auto s = term_.screen();
    return s.size() == 20 && s[19] == row;
  })) << term_.text();
  EXPECT_EQ(term_.cursor(), "79,19\n") << "the cursor waits behind -Hit a key";

  term_.run("resize-window -t t -x 60 -y 20");
  ASSERT_TRUE(wait_for([&] {
    auto s = term_.screen();
    return s.size() == 20 && s[19] == "Widen the terminal to 80 columns to see the message.";
  })) << term_.text();
  term_.keys("x");
  usleep(400000);
  EXPECT_FALSE(finished()) << "the message waits to be seen";
  term_.run("resize-window -t t -x 80 -y 20");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(dir_.read("status.txt"), "255\n");
  EXPECT_NE(dir_.read("after.txt").find(" icanon iexten echo "), std::string::npos)
      << "the terminal's modes are back";
}

TEST_F(KervTerminal, TheStopKeyAsksAndYesStopsTheRun) {
  // The output goes into a pipe whose reader waits first, so the run is still sending
  // its pages when P is pressed.
  std::string body;
  for (int i = 0; i < 3000; ++i) body += "a line of the form to make the output long\r\n";
  dir_.write("FG1.KVF", std::string("\x1A" "1\0\0", 4) + body);
  start("ORBA_LPT1='|touch started; sleep 2; cat > printed.out' '" + orba_test::bin("kerv-8ii") +
        "' nul 1 0 LPT1");
  // The pipe's command starts when KERV opens Outdev, long after it has taken the terminal.
  ASSERT_TRUE(wait_for([&] { return dir_.exists("started"); })) << term_.text();
  term_.keys("P");
  ASSERT_TRUE(wait_for([&] { return last_line_starts("Do you want to stop."); }))
      << term_.text();
  EXPECT_EQ(term_.screen()[24], "Do you want to stop. Y/N <Y> _     STOP PRINTING KEY HIT");
  expect_shell_lines_untouched();
  EXPECT_EQ(term_.cursor(), "29,24\n") << "the cursor waits on the underscore";
  term_.keys("q");  // neither Y nor N: a bell, the question stays
  term_.keys("y");
  ASSERT_TRUE(wait_for([&] { return finished(); })) << term_.text();
  EXPECT_EQ(dir_.read("status.txt"), "112\n");
  EXPECT_EQ(dir_.read("after.txt"), dir_.read("before.txt"));
  EXPECT_EQ(term_.screen()[24], "");
  expect_shell_lines_untouched();
  EXPECT_FALSE(dir_.exists("KERV.TMP"));
}

// Signals while KERV holds the terminal without echo, waiting at a message: Ctrl-\ typed in
// the pane, and signals sent to the run.
TEST(KervTerminalSignals, EachPutsTheTerminalBackAndRemovesTheSpillFile) {
  if (!orba_test::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  const std::pair<const char*, int> cases[] = {
      {"'C-\\'", SIGQUIT}, {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM}};
  for (auto [how, signo] : cases) {
    SCOPED_TRACE(how);
    orba_test::TempDir dir;
    orba_test::Tmux term;
    dir.write("FG1.KVF", std::string("\x1A" "2\0\0", 4) + "x\r\n");
    // The pane's shell outlives a signal typed at the terminal: it traps it.
    dir.write("run.sh", orba_test::pane_script("'" + orba_test::bin("kerv-8ii") + "' nul 1 0 OUT",
                                               "trap true QUIT\n"));
    term.start(dir.path(), "run.sh");
    ASSERT_TRUE(wait_for([&] {
      auto s = term.screen();
      return s.size() == 25 && s[24].rfind("Invalid KVF file version!", 0) == 0;
    })) << term.text();
    ASSERT_TRUE(dir.exists("KERV.TMP"));
    if (signo == SIGQUIT) {
      term.keys(how);
    } else {
      // The run is the pane shell's one child.
      const std::string shell_pid = term.run("display-message -p -t t '#{pane_pid}'");
      const std::string sh = shell_pid.substr(0, shell_pid.find('\n'));
      const std::string kids = orba_test::read_file("/proc/" + sh + "/task/" + sh + "/children");
      ASSERT_EQ(kill(std::stoi(kids), signo), 0) << kids;
    }
    ASSERT_TRUE(wait_for([&] { return dir.exists("after.txt") && !dir.read("after.txt").empty(); }))
        << term.text();
    EXPECT_EQ(dir.read("status.txt"), std::to_string(128 + signo) + "\n");
    EXPECT_EQ(dir.read("after.txt"), dir.read("before.txt"));
    EXPECT_FALSE(dir.exists("KERV.TMP"));
  }
}

// A terminal that cannot place the cursor: the run goes on headless, and one line on
// standard error says so, why, and where the keys come from. Asked for headless: no line.
TEST(TerminalWithoutCursor, RunsHeadlessAndSaysWhy) {
  struct Case {
    const char* term;  // the TERM setting: a value, or unset
    const char* console;
    std::string hint;
  } cases[] = {
      {"TERM=dumb", "", "kerv-8ii: the terminal TERM=dumb cannot place the cursor: running headless"},
      {"-u TERM", "", "kerv-8ii: TERM is not set: running headless"},
      {"TERM=no-such-terminal", "", "kerv-8ii: TERM=no-such-terminal has no terminal description"},
      {"TERM=dumb", "ORBA_CONSOLE=headless", ""},
  };
  for (const Case& c : cases) {
    orba_test::TempDir dir;
    orba_test::Tmux term;
    dir.write("FG1.KVF", std::string("\x1A" "1\0\0", 4) + "text\r\n");
    dir.write("run.sh", orba_test::pane_script(std::string("env ") + c.term + " " + c.console +
                                               " '" + orba_test::bin("kerv-8ii") +
                                               "' nul 1 0 OUT 2> err.txt"));
    term.start(dir.path(), "run.sh");
    ASSERT_TRUE(wait_for([&] { return dir.exists("after.txt") && !dir.read("after.txt").empty(); }))
        << c.term << ": " << term.text();
    EXPECT_EQ(dir.read("status.txt"), "0\n") << c.term;
    const std::string err = dir.read("err.txt");
    if (c.hint.empty()) {
      EXPECT_EQ(err, "") << c.term;
    } else {
      EXPECT_EQ(err.rfind(c.hint, 0), 0u) << c.term << ": " << err;
      EXPECT_NE(err.find("give the keys in ORBA_KEYS"), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_NE(dir.read("OUT").find("text"), std::string::npos) << c.term;
  }
}

}  // namespace
