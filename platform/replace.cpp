#include "platform/replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/signals.h"

namespace orba {

namespace {

constexpr int kNameTries = 100;

}  // namespace

Replacements::~Replacements() {
  for (File& f : files_) remove(f);
}

void Replacements::remove(File& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (!f.temp.empty()) ::unlink(f.temp.c_str());
  drop_cleanup_file(f.slot);
  f.slot = -1;
}

int Replacements::start(const std::string& target, mode_t mode) {
  const std::string dir = target.substr(0, target.find_last_of('/') + 1);
  // A name beginning with a period is hidden: no DOS search finds the file while it is written.
  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
    temp = dir + ".orba-" + std::to_string(getpid()) + "-" + std::to_string(++counter_) + ".tmp";
    fd = create_new_file(temp, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return -1;
  File f;
  f.fd = fd;
  f.temp = temp;
  f.target = target;
  f.slot = add_cleanup_file(temp.c_str());
  files_.push_back(std::move(f));
  return fd;
}

void Replacements::discard(int fd) {
  auto it = std::find_if(files_.begin(), files_.end(), [fd](const File& f) { return f.fd == fd; });
  if (it == files_.end()) return;
  remove(*it);
  files_.erase(it);
}

void Replacements::finish(int fd, std::uint64_t bytes) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].fd != fd || files_[i].finished) continue;
    // The finished ones go last, in the order they were finished.
    File done = std::move(files_[i]);
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
    done.finished = true;
    struct stat st;
    if (fstat(done.fd, &st) == 0) done.dev = st.st_dev;
    files_.push_back(std::move(done));
    waiting_bytes_ += bytes;
    return;
  }
}

std::size_t Replacements::waiting() const {
  return static_cast<std::size_t>(
      std::count_if(files_.begin(), files_.end(), [](const File& f) { return f.finished; }));
}

bool Replacements::waits_for(const std::string& target) const {
  return std::any_of(files_.begin(), files_.end(),
                     [&](const File& f) { return f.finished && f.target == target; });
}

std::vector<Replacements::Failure> Replacements::install() {
  std::vector<Failure> failed;
  // One flush of each file system, through the file that was started first on it: the flush
  // reports failures to write back any file of that file system since then.
  std::vector<dev_t> devices;
  std::vector<bool> flushed;
  for (const File& f : files_) {
    if (!f.finished || std::find(devices.begin(), devices.end(), f.dev) != devices.end()) continue;
    devices.push_back(f.dev);
    flushed.push_back(syncfs(f.fd) == 0);
  }
  std::vector<File> keep;
  for (File& f : files_) {
    if (!f.finished) {
      keep.push_back(std::move(f));
      continue;
    }
    const std::size_t d = static_cast<std::size_t>(
        std::find(devices.begin(), devices.end(), f.dev) - devices.begin());
    int err = 0;
    if (!flushed[d] && fsync(f.fd) != 0) err = errno;
    if (::close(f.fd) != 0 && err == 0) err = errno;
    f.fd = -1;
    if (err == 0 && std::rename(f.temp.c_str(), f.target.c_str()) != 0) err = errno;
    if (err != 0) {
      failed.push_back({f.target, err});
      remove(f);
      continue;
    }
    drop_cleanup_file(f.slot);
  }
  files_ = std::move(keep);
  waiting_bytes_ = 0;
  return failed;
}

}  // namespace orba
