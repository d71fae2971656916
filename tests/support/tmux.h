// A tmux server of a test's own with one 80 x 25 pane, to drive a program in a real terminal.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace orba_test {

std::string shell(const std::string& command);
bool tmux_installed();
// Polls until done() holds, for up to 15 s.
bool wait_for(const std::function<bool()>& done);

// A pane's shell script: it prints ten lines and a prompt, runs the command, and notes its
// exit status in status.txt and the terminal modes in before.txt and after.txt.
std::string pane_script(const std::string& command, const std::string& setup = "");
// The ten lines and the prompt stand as the script left them; the rest above the last row
// is blank.
void expect_shell_lines_untouched(const std::vector<std::string>& screen);

class Tmux {
 public:
  Tmux();
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Starts the pane in dir running "sh SCRIPT"; 80 x 25 unless given another size.
  void start(const std::string& dir, const std::string& script, int cols = 80, int rows = 25);
  std::string run(const std::string& args);
  void keys(const std::string& keys) { run("send-keys -t t " + keys); }
  // The pane's rows, trailing blanks removed.
  std::vector<std::string> screen();
  std::string text() { return run("capture-pane -p -t t"); }
  std::string cursor() { return run("display-message -p -t t '#{cursor_x},#{cursor_y}'"); }

 private:
  std::string socket_;
  bool started_ = false;
};

}  // namespace orba_test
