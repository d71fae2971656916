// The way out on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM: the terminal
// is put back, the files that must not outlive the run (the spill file, files being written)
// are removed, and the
// process ends with 128 + the signal. A signal that is not at its default action when the
// handlers are installed (ignored under nohup, or handled by a program that runs ours
// in-process) is left as it is.
#pragma once
#include <signal.h>
#include <termios.h>

#include <cstddef>

namespace orba {

// The terminal to put back: its modes as found and the bytes that reset its display
// (attributes, cursor, alternate screen). Installs the handlers.
void set_terminal_restore(int fd, const termios& saved, const char* reset, std::size_t n);
void clear_terminal_restore();

// The file to remove when a signal ends the process; a longer path than the store holds is
// not registered (returns false). Installs the handlers.
bool register_cleanup_file(const char* path);
void clear_cleanup_file();

// More files to remove when a signal ends the process, several at once (files written under
// a temporary name until they replace another). Returns the slot that holds the path, or -1
// when all kCleanupSlots are taken or the path is longer than a slot holds.
constexpr int kCleanupSlots = 512;
int add_cleanup_file(const char* path);
// The same for a name inside a directory held open (which stays open until the slot is
// dropped): removed relative to it, wherever the directory's path leads by then.
int add_cleanup_file_at(int dirfd, const char* name);
void drop_cleanup_file(int slot);

// While one lives, the handlers are installed and the signals they take wait: a file made and
// registered meanwhile is registered before any of them can end the process.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace orba
