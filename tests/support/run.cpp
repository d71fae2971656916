/*
 * Starts programs for tests with a controlled environment, working directory and set of
 * descriptors, and gathers their results. The start functions build the environment, the argument
 * arrays and the file actions, then hand them to one spawn helper; the pid they return must later
 * be waited for. run_program does the whole cycle itself, feeding stdin and collecting both
 * outputs until they close. The rest handles temporary directories and whole files, byte for byte.
 */
#include "tests/support/run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace orba_test {

std::string bin(const std::string& name) { return std::string(ORBA_BIN_DIR) + "/" + name; }
std::string source_dir() { return ORBA_SOURCE_DIR; }

void copy_examples(const TempDir& dir) {
  // Subdirectories are skipped, and copy_file throws if the target already exists.
  for (const auto& f : std::filesystem::directory_iterator(source_dir() + "/examples"))
    if (f.is_regular_file()) std::filesystem::copy_file(f.path(), dir.file(f.path().filename().string()));
}

namespace {

// The child's environment is built afresh rather than inherited, so settings of the calling shell
// outside this list don't reach it. The console is headless unless the test names ORBA_CONSOLE
// itself.
std::vector<std::string> environment(const Env& env) {
  std::vector<std::string> envs;
  const char* path = std::getenv("PATH");
  envs.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  bool console_given = false;
  for (auto& [k, v] : env) console_given |= (k == "ORBA_CONSOLE");
  if (!console_given) envs.push_back("ORBA_CONSOLE=headless");
  for (auto& [k, v] : env) envs.push_back(k + "=" + v);
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TERM", "HOME"}) {
    const char* v = std::getenv(keep);
    if (v) envs.push_back(std::string(keep) + "=" + v);
  }
  return envs;
}

// argv and envp for posix_spawn, pointing into the given strings.
struct SpawnWords {
  // These are borrowed pointers: program, args and envs must outlive the spawn call. Both arrays
  // end in a null pointer, and argv[0] is the program path, so args holds only the words after it.
  std::vector<char*> argv, envp;
  SpawnWords(const std::string& program, const std::vector<std::string>& args,
             std::vector<std::string>& envs) {
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& s : envs) envp.push_back(s.data());
    envp.push_back(nullptr);
  }
};

// Starts the program in a new session (no controlling terminal unless a test gives it one)
// with the file actions given.
pid_t spawn(const std::string& program, SpawnWords& words, posix_spawn_file_actions_t& fa) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  // posix_spawn returns the error number instead of setting errno, hence strerror(rc) below.
  int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, words.argv.data(), words.envp.data());
  // The caller's file actions are destroyed here on success and failure alike, so the caller must
  // not use them again.
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("spawn " + program + ": " + strerror(rc));
  return pid;
}

}  // namespace

int start_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const Env& env, int out_fd) {
  std::vector<std::string> envs = environment(env);
  SpawnWords words(program, args, envs);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd = 0; fd < 3; ++fd) {
    if (fd == 1 && out_fd >= 0)
      posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    else
      posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // The directory changes in the child only; the test process stays where it is.
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  return spawn(program, words, fa);
}

int start_closed_program(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, const Env& env) {
  std::vector<std::string> envs = environment(env);
  SpawnWords words(program, args, envs);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // With 0, 1 and 2 closed, the first files the program opens receive those numbers, since the
  // system hands out the lowest free one.
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addclose(&fa, fd);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  return spawn(program, words, fa);
}

std::string descriptor_target(int pid, int fd) {
  std::error_code ec;
  // A process that has gone, or a descriptor that isn't open, gives the empty string instead of an
  // exception.
  const auto target = std::filesystem::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
  return ec ? std::string() : target.string();
}

std::vector<std::string> as_other_user(const std::vector<std::string>& command) {
  // The result is setpriv's arguments without its own name. The "--" ends its options, so options
  // in the command are left to the command.
  std::vector<std::string> words = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

int dead_pid() {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run or be flushed twice.
  if (pid == 0) _exit(0);
  // Waiting reaps the child; as a zombie its pid would still count as existing.
  wait_program(pid);
  return pid;
}

int wait_program(int pid) {
  int status = 0;
  // A signal caught by the test may interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const Env& env, const std::string& stdin_data,
                      int timeout_ms) {
  std::vector<std::string> envs = environment(env);
  SpawnWords words(program, args, envs);

  int in[2], out[2], err[2];
  // Close-on-exec leaves the child just the copies made by dup2 on 0 to 2. If it inherited the
  // write end of its own stdin, it would never see end of file there.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
    throw std::runtime_error("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid;
  try {
    pid = spawn(program, words, fa);
  } catch (...) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    throw;
  }
  // The parent drops the child's ends; while it held a write end itself, the reads below would
  // never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);

  RunResult r;
  std::size_t written = 0;
  if (stdin_data.empty()) {
    // Without input, stdin is closed at once, so the child reads end of file instead of waiting.
    close(in[1]);
    in[1] = -1;
  }
  bool out_open = true, err_open = true, timed_out = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Both outputs are polled together, so a child filling one pipe isn't stuck while the other is
  // being read. The loop ends when both have closed, not when the process exits.
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    int wait_ms = -1;
    if (timeout_ms > 0 && !timed_out) {
      // The wait is what remains until the deadline: with a timeout of 5000 ms and 1200 spent, at
      // most 3800. A timeout of 0 or less waits without limit.
      wait_ms = static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(
                 deadline - std::chrono::steady_clock::now())
                 .count()));
      if (wait_ms == 0) {
        kill(pid, SIGKILL);
        timed_out = true;
        // After the kill, polling goes on without a limit to collect the output still in the
        // pipes.
        wait_ms = -1;
      }
    }
    if (poll(fds, n, wait_ms) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      // revents starts at 0 in each entry, so a poll interrupted by a signal passes through here
      // without touching a descriptor.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        ssize_t w = write(in[1], stdin_data.data() + written, stdin_data.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A write may take only part of the data, and the next round continues from written.
        // Closing after the last byte gives the child its end of file; a failed write ends the
        // input too.
        if (w < 0 || written == stdin_data.size()) {
          close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      // Zero is end of file; a read error closes the stream in the same way.
      if (got <= 0) {
        if (fds[i].fd == out[0]) out_open = false;
        else err_open = false;
      } else {
        (fds[i].fd == out[0] ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // A timeout reports -1 in place of the 137 that SIGKILL would give.
  if (timed_out) r.exit_code = -1;
  return r;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orba-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so path_ is set from the changed string.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Directories made read-only by a test are made writable again so that they can go.
  for (auto& p : std::filesystem::recursive_directory_iterator(path_, ec))
    if (p.is_directory(ec)) std::filesystem::permissions(p.path(), std::filesystem::perms::owner_all,
                                                         std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  write_file(file(name), bytes);
}
std::string TempDir::read(const std::string& name) const { return read_file(file(name)); }
// access follows links, so a dangling symbolic link counts as absent.
bool TempDir::exists(const std::string& name) const { return access(file(name).c_str(), F_OK) == 0; }

std::vector<std::string> TempDir::list() const { return list_dir(path_); }

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (auto& p : std::filesystem::directory_iterator(path)) names.push_back(p.path().filename());
  // Directory order is unspecified; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> spill_files(const TempDir& dir) {
  std::vector<std::string> found;
  // The match is case-sensitive and may fall anywhere in the name: A.TMP and X$1 count, a.tmp
  // doesn't.
  for (auto& n : dir.list())
    if (n.find('$') != std::string::npos || n.find(".TMP") != std::string::npos) found.push_back(n);
  return found;
}

std::string crlf_lines(const std::string& lf_text) {
  std::string out;
  for (char c : lf_text) {
    // "a\nb" becomes "a\r\nb"; a line already ending in "\r\n" would get a second "\r".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that can't be opened throws, which keeps it apart from an empty one, returned as an
  // empty string.
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orba_test
