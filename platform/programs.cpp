/*
 * Starts outside programs, waits for them, redirects this process's standard output and locates
 * executables. run_and_wait changes this process's signal actions first, then hands start_program
 * the signals the child must get back at default. StdoutToNull works on descriptor 1 itself, so
 * programs started while it lives inherit the redirection too. The two lookups return an empty
 * string on failure.
 */
#include "platform/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace orba {

namespace {

bool ignored(const struct sigaction& sa) {
  // With SA_SIGINFO set the action is held in sa_sigaction, so sa_handler may be compared only
  // when that flag is clear.
  return (sa.sa_flags & SA_SIGINFO) == 0 && sa.sa_handler == SIG_IGN;
}

}  // namespace

int start_program(const std::string& host_path, const std::vector<std::string>& words,
                  const posix_spawn_file_actions_t* actions, const std::vector<int>& defaults,
                  pid_t& pid) {
  std::vector<char*> argv;
  // The pointers refer to the strings in words, which must stay unchanged until posix_spawn
  // returns.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, def;
  sigemptyset(&none);
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  sigaddset(&def, SIGXFSZ);
  // An ignored signal stays ignored across exec, while a caught one falls back to default, so
  // ignored signals must be named here to be reset.
  for (int s : defaults) sigaddset(&def, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int rc = posix_spawn(&pid, host_path.c_str(), actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc;
}

ProgramEnd run_and_wait(const std::string& host_path, const std::vector<std::string>& words) {
  struct sigaction old_int = {}, old_quit = {}, ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  std::vector<int> defaults;
  // The child is spawned while both signals are ignored here, so one that was not ignored before
  // must be reset explicitly.
  if (!ignored(old_int)) defaults.push_back(SIGINT);
  if (!ignored(old_quit)) defaults.push_back(SIGQUIT);

  ProgramEnd end;
  pid_t pid = 0;
  end.start_error = start_program(host_path, words, nullptr, defaults, pid);
  if (end.start_error == 0) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r == pid && WIFEXITED(status)) {
      end.exited = true;
      end.status = WEXITSTATUS(status);
    } else if (r == pid && WIFSIGNALED(status)) {
      end.status = WTERMSIG(status);
    }
  }
  // Reached after a failed start as well, so the earlier actions always return.
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return end;
}

StdoutToNull::StdoutToNull() {
  // What this process wrote before goes where it was meant to.
  std::fflush(stdout);
  int nul = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nul < 0) return;
  // Numbers from 3 up keep the copy off the standard descriptors, and close-on-exec keeps it out
  // of started programs.
  saved_ = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0 && dup2(nul, 1) < 0) {
    ::close(saved_);
    saved_ = -1;
  }
  ::close(nul);
}

StdoutToNull::~StdoutToNull() {
  if (saved_ < 0) return;
  dup2(saved_, 1);
  ::close(saved_);
}

std::string program_directory() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink cuts silently and adds no terminator, so a full buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  std::size_t slash = path.find_last_of('/');
  // "/usr/bin/x" gives "/usr/bin", but "/x" gives "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string find_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // With PATH "/bin::lib:/sbin/", only /bin and /sbin/ are searched.
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate(dir);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) return candidate;
  }
  return {};
}

bool is_executable_file(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(host_path.c_str(), X_OK) == 0;
}

}  // namespace orba
