/*
 * Runs shell commands and, through them, a private tmux server in whose pane a test types and
 * reads the rows back. Tmux commands go through run, which names the object's own socket; start
 * comes first, and it also marks the server for the destructor to kill.
 */
#include "tests/support/tmux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace orba_test {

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

bool tmux_installed() { return shell("command -v tmux").find("tmux") != std::string::npos; }

bool wait_for(const std::function<bool()>& done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string pane_script(const std::string& command, const std::string& setup) {
  // setup is pasted in as it is, so it has to end with a newline of its own. The status is read
  // straight after command, before anything else replaces $?, and the last sleep keeps the pane
  // open for reading.
  return "infocmp \"$TERM\" >/dev/null 2>&1 || export TERM=screen\n"
         "unset ORBA_CONSOLE\n" +
         setup +
         "stty -a > before.txt\n"
         "i=1; while [ $i -le 10 ]; do echo \"shell line $i\"; i=$((i+1)); done\n"
         "printf 'prompt> '\n" +
         command +
         "\n"
         "echo $? > status.txt\n"
         "stty -a > after.txt\n"
         "exec sleep 600\n";
}

void expect_shell_lines_untouched(const std::vector<std::string>& s) {
  ASSERT_EQ(s.size(), 25u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s[i], "shell line " + std::to_string(i + 1));
  // The script prints a blank after the prompt, which the capture drops.
  EXPECT_EQ(s[10], "prompt>");
  for (int i = 11; i < 24; ++i) EXPECT_EQ(s[i], "") << "row " << i;
}

Tmux::Tmux() {
  static std::atomic<int> serial{0};
  socket_ = "orba-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
}

Tmux::~Tmux() {
  if (started_) run("kill-server");
}

void Tmux::start(const std::string& dir, const std::string& script, int cols, int rows) {
  started_ = true;
  run("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s t -c '" +
      dir + "' 'sh " + script + "'");
}

std::string Tmux::run(const std::string& args) {
  // Unsetting TMUX lets this work from inside another tmux session, and /dev/null as the
  // configuration keeps the user's settings out. Errors come back mixed into the returned text.
  return shell("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
}

std::vector<std::string> Tmux::screen() {
  std::vector<std::string> lines;
  std::string all = text();
  std::size_t at = 0, nl;
  while ((nl = all.find('\n', at)) != std::string::npos) {
    lines.push_back(all.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

}  // namespace orba_test
