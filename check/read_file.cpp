#include "check/read_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orba_check {

namespace {

// Maps the whole pages of [p, p + n) in one call, so that the first writes to them take no
// fault each; a kernel without the call leaves them to the faults.
void prefault(char* p, std::size_t n) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace

bool read_whole(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = why;
    return false;
  }
  // The size it has now; a file that grows meanwhile is read on in blocks.
  out.reserve(static_cast<std::size_t>(st.st_size));
  prefault(out.data(), static_cast<std::size_t>(st.st_size));
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  ssize_t n = 0;
  for (;;) {
    if (have == out.size()) {
      char probe[4096];
      n = ::read(fd, probe, sizeof probe);
      if (n > 0) {
        out.append(probe, static_cast<std::size_t>(n));
        have += static_cast<std::size_t>(n);
        continue;
      }
    } else {
      n = ::read(fd, out.data() + have, out.size() - have);
      if (n > 0) {
        have += static_cast<std::size_t>(n);
        continue;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  out.resize(have);
  const int err = errno;
  ::close(fd);
  errno = err;
  return n == 0;
}

}  // namespace orba_check
