// Outside programs: started with posix_spawn (no shell, no PATH search) and waited for, and
// the places a program of this system is found.
#pragma once
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace orba {

// Starts the host program with the words as its argument list (the first is its argv[0]) and
// this process's environment. The program starts as programs expect to: an empty signal mask,
// SIGPIPE and SIGXFSZ at their default action (this process ignores them for its own
// writes), and the given signals at their default action too. actions may be null.
// 0 and the pid, or the errno that kept it from starting.
int start_program(const std::string& host_path, const std::vector<std::string>& words,
                  const posix_spawn_file_actions_t* actions, const std::vector<int>& defaults,
                  pid_t& pid);

// How a program that was waited for ended.
struct ProgramEnd {
  int start_error = 0;  // the errno that kept it from starting; nothing else is set then
  bool exited = false;  // true: it exited with `status`; false: the signal `status` ended it
  int status = 0;
};

// Starts the program and waits until it ends. Meanwhile this process ignores the interrupt
// and quit signals, so that Ctrl-C and Ctrl-\ at the terminal stop the program and not its
// caller; the program gets them as this process had them (ignored stays ignored).
ProgramEnd run_and_wait(const std::string& host_path, const std::vector<std::string>& words);

// Standard output on NUL while the object lives, then back on what it was. When NUL cannot
// be opened, standard output stays as it is.
class StdoutToNull {
 public:
  StdoutToNull();
  ~StdoutToNull();
  StdoutToNull(const StdoutToNull&) = delete;
  StdoutToNull& operator=(const StdoutToNull&) = delete;
  bool silenced() const { return saved_ >= 0; }

 private:
  int saved_ = -1;
};

// The directory that holds the running program's file; empty when it cannot be known.
std::string program_directory();
// The first executable regular file of that name in the directories of PATH. Only absolute
// directories count: an empty or relative entry would find whatever lies in the current
// directory. Empty when there is none.
std::string find_on_path(std::string_view name);
// Whether the host path names a regular file this process may execute.
bool is_executable_file(const std::string& host_path);

}  // namespace orba
