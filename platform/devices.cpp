#include "platform/devices.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/files.h"
#include "platform/programs.h"

namespace orba {

namespace {

constexpr const char* kDevices[] = {"CON", "NUL",  "PRN",  "LPT1", "LPT2", "LPT3",
                                    "AUX", "COM1", "COM2", "COM3", "COM4"};

// Pages go out in 16 KiB writes: a larger buffer costs more fresh pages than it saves calls.
constexpr std::size_t kBufferSize = 16 * 1024;

// Writes all bytes, retrying after interruptions.
bool write_some(int fd, const char* p, std::size_t n, int& err) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      err = w < 0 ? errno : EIO;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The same for a pipe or a socket: SIGPIPE is held back for the call and a SIGPIPE the write
// itself raised is taken away again, so a closed pipe shows as EPIPE.
bool write_all(int fd, const char* p, std::size_t n, int& err) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  sigset_t pending;
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  const bool ok = write_some(fd, p, n, err);
  if (!ok && err == EPIPE && !was_pending) {
    timespec zero{};
    while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

class FdStream : public OutputStream {
 public:
  // fd: the host file; owned: closed by close(); child: the command reading a pipe, or 0.
  // lock_fd: the regular file to lock (owned when it is not fd), or -1; name: its host path,
  // empty for standard output.
  // dir: the directory held that the name is in, or null for a host path.
  FdStream(int fd, bool owned, int lock_fd, pid_t child, std::string name = {},
           std::shared_ptr<HeldDir> dir = {})
      : fd_(fd), owned_(owned), lock_fd_(lock_fd), child_(child), name_(std::move(name)),
        dir_(std::move(dir)) {
    buf_.reserve(kBufferSize);
    // Only a pipe or a socket can raise SIGPIPE.
    struct stat st;
    pipe_ = fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  }
  ~FdStream() override { close(); }

  bool write(const void* data, std::size_t n) override {
    if (closed_) return fail(EBADF);
    if (error_ != 0) return false;
    auto p = static_cast<const char*>(data);
    if (buf_.size() + n > kBufferSize && !flush()) return false;
    if (n >= kBufferSize) return write_out(p, n);
    buf_.insert(buf_.end(), p, p + n);
    return true;
  }

  bool flush() override {
    if (closed_) return fail(EBADF);
    if (error_ != 0) return false;
    bool ok = write_out(buf_.data(), buf_.size());
    buf_.clear();
    return ok;
  }

  bool close() override {
    if (closed_) return error_ == 0;
    bool ok = flush();
    closed_ = true;
    if (owned_ && ::close(fd_) != 0 && ok) {
      error_ = errno;
      ok = false;
    }
    // The lock goes with the last byte written, not before.
    if (lock_fd_ >= 0 && lock_fd_ != fd_) ::close(lock_fd_);
    lock_fd_ = -1;
    if (child_ > 0) {
      int status = 0;
      pid_t r;
      while ((r = waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
      }
      child_ = 0;
      if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (ok) error_ = EIO;  // the command failed
        ok = false;
      }
    }
    return ok;
  }

  int error() const override { return error_; }
  int fd() const override { return closed_ ? -1 : lock_fd_; }
  bool still_named() const override {
    return name_.empty() || lock_fd_ < 0 ||
           names_file_at(dir_ ? dir_->fd() : AT_FDCWD, name_, lock_fd_);
  }

 private:
  bool fail(int err) {
    error_ = err;
    return false;
  }
  bool write_out(const char* p, std::size_t n) {
    if (n == 0) return true;
    return pipe_ ? write_all(fd_, p, n, error_) : write_some(fd_, p, n, error_);
  }

  int fd_;
  bool owned_;
  int lock_fd_;
  pid_t child_;
  std::string name_;
  std::shared_ptr<HeldDir> dir_;
  bool closed_ = false;
  bool pipe_ = true;
  int error_ = 0;
  std::vector<char> buf_;
};

// A device's setting: followed, as device paths often are links.
std::unique_ptr<OutputStream> open_device_file(const std::string& path, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  const int lock_fd = is_regular(fd) ? fd : -1;
  return std::make_unique<FdStream>(fd, true, lock_fd, 0);
}

// A file named by a DOS path (it may be a file of our own creation, in a directory others can
// write to), in the directory held where its name was found: never opened through a link at
// its name, nor reached through one on the way.
std::unique_ptr<OutputStream> open_file_in(const Place& p, std::string& why) {
  int fd = ::openat(p.fd(), p.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                    0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  const int lock_fd = is_regular(fd) ? fd : -1;
  return std::make_unique<FdStream>(fd, true, lock_fd, 0, p.name, p.dir);
}

// Standard output. When it is a regular file it is locked as an Outdev file is, through a
// description of our own: runs started with one shared description would all hold a lock
// taken on it.
std::unique_ptr<OutputStream> open_standard_output() {
  int lock_fd = -1;
  if (is_regular(1)) {
    lock_fd = ::open("/proc/self/fd/1", O_RDONLY | O_CLOEXEC);
    if (lock_fd < 0 || !same_file(lock_fd, 1)) {
      if (lock_fd >= 0) ::close(lock_fd);
      lock_fd = 1;
    }
  }
  return std::make_unique<FdStream>(1, false, lock_fd, 0);
}

// Starts /bin/sh -c command with its standard input on a pipe.
std::unique_ptr<OutputStream> open_pipe(const std::string& command, std::string& why) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) {
    why = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, p[0], 0);
  pid_t pid;
  int rc = start_program("/bin/sh", {"sh", "-c", command}, &fa, {}, pid);
  posix_spawn_file_actions_destroy(&fa);
  ::close(p[0]);
  if (rc != 0) {
    ::close(p[1]);
    why = std::string("/bin/sh: ") + std::strerror(rc);
    return nullptr;
  }
  return std::make_unique<FdStream>(p[1], true, -1, pid);
}

}  // namespace

std::string device_name(std::string_view dos_name) {
  std::string_view n = dos_name.substr(0, dos_name.find('\0'));
  std::size_t slash = n.find_last_of("\\/");
  if (slash != std::string_view::npos) n.remove_prefix(slash + 1);
  if (n.size() >= 2 && n[1] == ':') n.remove_prefix(2);  // C:LPT1
  if (!n.empty() && n.back() == ':') n.remove_suffix(1);
  n = n.substr(0, n.find('.'));
  if (n.size() < 3 || n.size() > 4) return {};
  char up[5] = {};
  for (std::size_t i = 0; i < n.size(); ++i)
    up[i] = n[i] >= 'a' && n[i] <= 'z' ? static_cast<char>(n[i] - 'a' + 'A') : n[i];
  for (const char* d : kDevices)
    if (std::strcmp(up, d) == 0) return up;
  return {};
}

std::unique_ptr<OutputStream> open_output(std::string_view dos_name, std::string& why) {
  std::string dev = device_name(dos_name);
  if (dev == "CON") return open_standard_output();
  if (dev == "NUL") return open_device_file("/dev/null", why);
  if (!dev.empty()) {
    std::string var = "ORBA_" + dev;
    const char* setting = std::getenv(var.c_str());
    if (!setting || !*setting) {
      why = var + " is not set";
      return nullptr;
    }
    if (setting[0] == '|') {
      if (!setting[1]) {
        why = var + " names no command";
        return nullptr;
      }
      return open_pipe(setting + 1, why);
    }
    auto stream = open_device_file(setting, why);
    if (!stream) why += " (" + var + ")";
    return stream;
  }
  const Place p = find_place(dos_name, true);
  if (!p.ok() || (p.exists && S_ISDIR(p.st.st_mode))) {
    why = std::strerror(!p.ok() ? (p.reason != 0 ? p.reason : host_error(p.error)) : EISDIR);
    return nullptr;
  }
  return open_file_in(p, why);
}

}  // namespace orba
