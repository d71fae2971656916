#include "platform/private_dirs.h"

#include <linux/magic.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace orba {

namespace {

std::vector<std::string> bases() {
  std::vector<std::string> out;
  struct statfs fs;
  if (statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC) out.emplace_back("/dev/shm");
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && tmp[0] == '/') out.emplace_back(tmp);
  out.emplace_back("/tmp");
  return out;
}

}  // namespace

void remove_stale_private_directories(std::string_view prefix) {
  for (const std::string& base : bases()) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
      const std::string name = e.path().filename().string();
      if (!name.starts_with(prefix)) continue;
      char* end = nullptr;
      const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
      if (pid <= 0 || *end != '.' || pid == getpid()) continue;
      struct stat st;
      if (lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        continue;
      if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      std::filesystem::remove_all(e.path(), ec);
    }
  }
}

std::string make_private_directory(std::string_view prefix) {
  for (const std::string& base : bases()) {
    std::string templ = base + "/" + std::string(prefix) + std::to_string(getpid()) + ".XXXXXX";
    if (!mkdtemp(templ.data())) continue;
    char* real = realpath(templ.c_str(), nullptr);
    if (!real) return templ;
    std::string r = real;
    std::free(real);
    return r;
  }
  return {};
}

}  // namespace orba
