/*
 * Starts the helper under another uid and keeps its pid and exit status. A status_ of 0 or more
 * means the process has been reaped, so the pid is neither waited for nor killed again.
 */
#include "tests/support/race.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "tests/support/run.h"

namespace orba_test {

Race::Race(const std::vector<std::string>& args) {
  std::vector<std::string> command = {ORBA_RACE_HELPER};
  command.insert(command.end(), args.begin(), args.end());
  pid_ = start_program(kSetpriv, as_other_user(command), "/");
}

Race::~Race() {
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    status();
  }
}

bool Race::running() {
  if (pid_ <= 0 || status_ >= 0) return false;
  int st = 0;
  const pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0) return true;
  // This waitpid has reaped the child, so its status must be kept now. Death by signal 9 gives
  // 137.
  status_ = r == pid_ && WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
  return false;
}

int Race::status() {
  if (status_ < 0 && pid_ > 0) status_ = wait_program(pid_);
  return status_;
}

}  // namespace orba_test
