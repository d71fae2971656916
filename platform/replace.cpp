/*
 * Replaces files whole: each is written under a temporary name, flushed, then renamed over its
 * target. A file passes from start to finish, which moves it behind those still being written,
 * then install_behind hands the finished group to a background thread that flushes file systems,
 * and a later call or install renames it into place. The thread's results are matched to files by
 * the position of their device, and descriptors stay open until its flush has been waited for.
 * Temporary files are also listed for removal by the signal handler from creation until they are
 * renamed or removed.
 */
#include "platform/replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/signals.h"

namespace orba {

namespace {

constexpr int kNameTries = 100;
constexpr std::string_view kTempPrefix = ".orba-";
constexpr std::string_view kTempSuffix = ".tmp";

}  // namespace

// A thread that flushes file systems (syncfs through one descriptor on each) when asked, while
// the program goes on. It takes no signal: they stay with the program's own thread.
class Flusher {
 public:
  Flusher() {
    // A new thread inherits the signal mask of its creator, so everything is blocked just around
    // the creation and the caller's own mask is put back afterwards.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~Flusher() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // Call this only when no flush is under way: run() works on a copy of the earlier list and
  // clears busy_ when done, so a list set meanwhile would be lost. The descriptors must stay open
  // until wait() returns.
  void start(std::vector<int> fds) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fds_ = std::move(fds);
      flushed_.clear();
      busy_ = true;
    }
    changed_.notify_all();
  }
  // Whether each file system's flush succeeded; waits for them.
  std::vector<bool> wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return flushed_;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return quit_ || busy_; });
      if (quit_) return;
      const std::vector<int> fds = fds_;
      // The flush can take long, so it runs without the mutex on a private copy of the list.
      lock.unlock();
      std::vector<bool> flushed;
      for (int fd : fds) flushed.push_back(syncfs(fd) == 0);
      lock.lock();
      flushed_ = std::move(flushed);
      busy_ = false;
      changed_.notify_all();
    }
  }

  // Guards the fields below except the thread. One condition variable serves both directions, new
  // work and finished work, so each waiter tests its own predicate.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> fds_;
  std::vector<bool> flushed_;
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

Replacements::Replacements() = default;

Replacements::~Replacements() {
  // The thread may still be using these descriptors, so the wait comes before remove() closes
  // them.
  if (!flushing_.empty()) flusher_->wait();
  for (File& f : flushing_) remove(f);
  for (File& f : files_) remove(f);
}

void Replacements::remove(File& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  // Unlinked before its slot is dropped, so a signal in between still finds the file listed.
  if (!f.temp.empty()) ::unlinkat(f.dir->fd(), f.temp.c_str(), 0);
  drop_cleanup_file(f.slot);
  f.slot = -1;
}

TempFile create_temp_file(int dirfd, const std::string& dir, std::string_view prefix,
                          std::string_view suffix, unsigned& counter, mode_t mode) {
  TempFile t;
  const std::string pid = std::to_string(getpid());
  int err = 0;
  {
    SignalsHeld held;
    for (int tries = 0; t.fd < 0 && tries < kNameTries; ++tries) {
      // With process id 4021 and counter at 0 the first name is ".orba-4021-1.tmp"; if it is
      // taken, the next try ends in "-2.tmp". The caller's counter keeps rising across calls.
      t.name = std::string(prefix) + pid + "-" + std::to_string(++counter) + std::string(suffix);
      const std::string path = dirfd == AT_FDCWD ? dir + t.name : t.name;
      t.fd = ::openat(dirfd, path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      err = errno;
      if (t.fd < 0 && err != EEXIST) break;
    }
    if (t.fd >= 0)
      t.slot = dirfd == AT_FDCWD ? add_cleanup_file((dir + t.name).c_str())
                                 : add_cleanup_file_at(dirfd, t.name.c_str());
  }
  // Restored last, because registering and releasing the signals may have changed errno. If every
  // try met a taken name, this is EEXIST.
  if (t.fd < 0) errno = err;
  return t;
}

int Replacements::start(const Place& target, mode_t mode) {
  // The first file in a directory: what runs killed before us left there goes.
  struct stat dir_st;
  // Directories are known by device and inode, so one reached by two paths is swept once.
  if (fstat(target.fd(), &dir_st) == 0 &&
      std::find(swept_.begin(), swept_.end(), std::make_pair(dir_st.st_dev, dir_st.st_ino)) ==
          swept_.end()) {
    swept_.emplace_back(dir_st.st_dev, dir_st.st_ino);
    sweep_stale_temp_files(target.fd(), kTempPrefix, kTempSuffix);
  }
  // A name beginning with a period is hidden: no DOS search finds the file while it is written.
  TempFile t = create_temp_file(target.fd(), target.dir_path, kTempPrefix, kTempSuffix, counter_, mode);
  if (t.fd < 0) return -1;
  File f;
  f.fd = t.fd;
  f.dir = target.dir;
  f.temp = t.name;
  f.name = target.name;
  f.target = target.host_path();
  f.slot = t.slot;
  files_.push_back(std::move(f));
  return t.fd;
}

void Replacements::discard(int fd) {
  // A finished file is passed over: it already belongs to the waiting group.
  auto it = std::find_if(files_.begin(), files_.end(),
                         [fd](const File& f) { return f.fd == fd && !f.finished; });
  if (it == files_.end()) return;
  remove(*it);
  files_.erase(it);
}

void Replacements::finish(int fd, std::uint64_t bytes) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].fd != fd || files_[i].finished) continue;
    // The finished ones go last, in the order they were finished.
    File done = std::move(files_[i]);
    // With A, B, C being written, finishing B gives A, C, B, and finishing A then gives C, B, A.
    // The return below ends the loop, so the shifted indexes are not used again.
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
    done.finished = true;
    struct stat st;
    if (fstat(done.fd, &st) == 0) done.dev = st.st_dev;
    files_.push_back(std::move(done));
    grouped_bytes_ += bytes;
    return;
  }
}

std::size_t Replacements::grouped() const {
  return static_cast<std::size_t>(
      std::count_if(files_.begin(), files_.end(), [](const File& f) { return f.finished; }));
}

std::size_t Replacements::waiting() const {
  return grouped() + flushing_.size();
}

bool Replacements::waits_for(const std::string& target) const {
  auto is = [&](const File& f) { return f.finished && f.target == target; };
  return std::any_of(files_.begin(), files_.end(), is) ||
         std::any_of(flushing_.begin(), flushing_.end(), is);
}

std::vector<Replacements::Failure> Replacements::put_in_place(std::vector<File>& group,
                                                              const std::vector<dev_t>& devices,
                                                              const std::vector<bool>& flushed) {
  std::vector<Failure> failed;
  for (File& f : group) {
    const std::size_t d = static_cast<std::size_t>(
        std::find(devices.begin(), devices.end(), f.dev) - devices.begin());
    int err = 0;
    // A file is flushed alone unless its file system's flush succeeded. With devices {5, 7} and
    // results {true, false}, files on 5 skip fsync and files on 7 get it; a device not in the list
    // gives an index past the end and also leads to fsync.
    if (!(d < flushed.size() && flushed[d]) && fsync(f.fd) != 0) err = errno;
    if (::close(f.fd) != 0 && err == 0) err = errno;
    f.fd = -1;
    if (err == 0 && ::renameat(f.dir->fd(), f.temp.c_str(), f.dir->fd(), f.name.c_str()) != 0)
      err = errno;
    if (err != 0) {
      failed.push_back({f.target, err});
      remove(f);
      continue;
    }
    // Dropped only after the rename: a signal in between finds the temporary name already gone,
    // while dropping it earlier could leave the file behind.
    drop_cleanup_file(f.slot);
  }
  group.clear();
  return failed;
}

std::vector<Replacements::Failure> Replacements::install_behind() {
  std::vector<Failure> failed;
  if (!flushing_.empty())
    failed = put_in_place(flushing_, flushing_devices_, flusher_->wait());
  // The group that waits: the finished files, in the order they were finished.
  std::vector<File> writing;
  // flushing_ is empty here, since put_in_place clears the group it is given, so the new group
  // does not mix with the old one.
  for (File& f : files_) (f.finished ? flushing_ : writing).push_back(std::move(f));
  files_ = std::move(writing);
  grouped_bytes_ = 0;
  if (flushing_.empty()) return failed;
  // One flush of each file system, through the file that was started first on it: the flush
  // reports failures to write back any file of that file system since then.
  flushing_devices_.clear();
  std::vector<int> fds;
  for (const File& f : flushing_) {
    if (std::find(flushing_devices_.begin(), flushing_devices_.end(), f.dev) !=
        flushing_devices_.end())
      continue;
    // Both lists grow together, so result i of the flush belongs to flushing_devices_[i]. Files on
    // devices 5, 7, 5 give devices {5, 7} and the descriptors of the first two files.
    flushing_devices_.push_back(f.dev);
    fds.push_back(f.fd);
  }
  if (!flusher_) flusher_ = std::make_unique<Flusher>();
  flusher_->start(std::move(fds));
  return failed;
}

std::vector<Replacements::Failure> Replacements::install() {
  // This settles the group already being flushed and starts the flush of the finished one, which
  // is then waited for below. Files still being written stay in files_.
  std::vector<Failure> failed = install_behind();
  if (!flushing_.empty()) {
    std::vector<Failure> more = put_in_place(flushing_, flushing_devices_, flusher_->wait());
    failed.insert(failed.end(), more.begin(), more.end());
  }
  return failed;
}

}  // namespace orba
