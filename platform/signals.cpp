// The one process-wide state of the programs: a signal handler has no other way to find what
// to undo than memory reachable without arguments. It holds plain copies (no pointers to
// objects that may be gone) and is only changed with the signals blocked.
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace orba {

namespace {

// Signals that would end the process without undoing anything (SIGQUIT is Ctrl-\ on a
// terminal): each is an orderly end instead.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

struct SignalState {
  bool installed = false;
  int tty_fd = -1;
  termios tty_modes{};
  char reset[256] = {};
  std::size_t reset_len = 0;
  char cleanup[4096] = {};  // empty: no file
  char more[kCleanupSlots][4096] = {};  // each empty when free
  int more_dir[kCleanupSlots] = {};      // the directory a name in `more` is relative to
};

SignalState state;

void on_signal(int sig) {
  if (state.tty_fd >= 0) {
    tcsetattr(state.tty_fd, TCSANOW, &state.tty_modes);
    if (state.reset_len > 0) {
      ssize_t r = ::write(state.tty_fd, state.reset, state.reset_len);
      (void)r;
    }
  }
  if (state.cleanup[0] != 0) unlink(state.cleanup);
  for (int slot = 0; slot < kCleanupSlots; ++slot)
    if (state.more[slot][0] != 0) unlinkat(state.more_dir[slot], state.more[slot], 0);
  _exit(128 + sig);
}

void install_handlers() {
  if (state.installed) return;
  state.installed = true;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigfillset(&sa.sa_mask);
  for (int s : kSignals) {
    struct sigaction old {};
    sigaction(s, &sa, &old);
    // Only a signal at its default action is taken over: one ignored by who started us
    // (nohup) stays ignored, and one with a handler of the process that runs us in-process
    // (a fuzzer's SIGALRM watchdog) keeps it. The signals are held meanwhile.
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) sigaction(s, &old, nullptr);
  }
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old_);
  install_handlers();
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

void set_terminal_restore(int fd, const termios& saved, const char* reset, std::size_t n) {
  SignalsHeld held;
  state.tty_fd = fd;
  state.tty_modes = saved;
  state.reset_len = n <= sizeof state.reset ? n : 0;  // never a cut escape sequence
  std::memcpy(state.reset, reset, state.reset_len);
}

void clear_terminal_restore() {
  SignalsHeld held;
  state.tty_fd = -1;
  state.reset_len = 0;
}

namespace {

// The path made absolute (a relative one with the current directory, in case the program
// changes it) into `full`; false when it does not fit.
bool absolute_path(const char* path, char (&full)[sizeof state.cleanup]) {
  std::size_t n = 0;
  if (path[0] != '/') {
    if (!getcwd(full, sizeof full)) full[0] = 0;
    n = std::strlen(full);
    if (n > 0 && full[n - 1] != '/' && n + 1 < sizeof full) full[n++] = '/';
  }
  std::size_t p = std::strlen(path);
  bool fits = path[0] != 0 && n + p < sizeof full;
  if (fits) std::memcpy(full + n, path, p + 1);
  return fits;
}

}  // namespace

bool register_cleanup_file(const char* path) {
  char full[sizeof state.cleanup];
  bool fits = absolute_path(path, full);
  SignalsHeld held;
  if (fits)
    std::memcpy(state.cleanup, full, std::strlen(full) + 1);
  else
    state.cleanup[0] = 0;
  return fits;
}

int add_cleanup_file(const char* path) {
  char full[sizeof state.cleanup];
  if (!absolute_path(path, full)) return -1;
  return add_cleanup_file_at(AT_FDCWD, full);
}

int add_cleanup_file_at(int dirfd, const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || n >= sizeof state.more[0]) return -1;
  SignalsHeld held;
  for (int slot = 0; slot < kCleanupSlots; ++slot) {
    if (state.more[slot][0] != 0) continue;
    std::memcpy(state.more[slot], name, n + 1);
    state.more_dir[slot] = dirfd;
    return slot;
  }
  return -1;
}

void drop_cleanup_file(int slot) {
  if (slot < 0 || slot >= kCleanupSlots) return;
  SignalsHeld held;
  state.more[slot][0] = 0;
}

void clear_cleanup_file() {
  SignalsHeld held;
  state.cleanup[0] = 0;
}

}  // namespace orba
