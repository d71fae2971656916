// Running the built programs and working in temporary directories.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace orba_test {

struct RunResult {
  int exit_code = -1;  // the exit status, or 128 + signal
  std::string out;
  std::string err;
};

using Env = std::vector<std::pair<std::string, std::string>>;

// The path of a program in build/bin.
std::string bin(const std::string& name);
std::string source_dir();

// Runs the program with the words in cwd. The environment holds PATH, ORBA_CONSOLE=headless
// and the given settings (a setting given as "ORBA_CONSOLE" replaces the default).
// With a timeout (ms), a program still running then is killed and the exit code is -1.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const Env& env = {},
                      const std::string& stdin_data = "", int timeout_ms = 0);

// Starts the program without waiting for it (standard input, output and error on
// /dev/null, or output on out_fd); wait_program then gives its exit status, or 128 + the
// signal that ended it.
int start_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const Env& env = {}, int out_fd = -1);
int wait_program(int pid);
// The process id of a process that has ended and is gone.
int dead_pid();
// Starts the program as start_program does, but with standard input, output and error closed.
int start_closed_program(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, const Env& env = {});
// Where descriptor fd of the process leads (/proc/PID/fd/FD); empty when it is not open.
std::string descriptor_target(int pid, int fd);

// The words that run a command as another user: uid and gid 65534, no groups (setpriv).
// No such user needs to exist.
std::vector<std::string> as_other_user(const std::vector<std::string>& command);
constexpr const char* kSetpriv = "/usr/bin/setpriv";

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names in the directory, sorted.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

// The names in a directory, sorted.
std::vector<std::string> list_dir(const std::string& path);
// The names in dir that look like spill files (a '$' or .TMP in them).
std::vector<std::string> spill_files(const TempDir& dir);

// The example strings file and forms (examples/, not its installer sample) copied into dir.
void copy_examples(const TempDir& dir);

std::string read_file(const std::string& path);
// The text with a CR put before every LF: lines written here with LF ends, as DOS files hold.
std::string crlf_lines(const std::string& lf_text);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace orba_test
