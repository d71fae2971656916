// Files that replace others whole. Each is written under a temporary name of its own beside
// the file it replaces and put in its place by a rename once it is complete and on the disk,
// so that until then the old file stays as it was, whatever happens (a full disk, a killed
// process, a crash). Files wait to be put in place in groups: one flush of their file system
// (syncfs) puts a group on the disk for the cost of one journal commit, where a flush of each
// file costs a commit and a flush of the disk's cache each; only when that flush reports a
// failure is each file flushed on its own, to find those that failed. A group's flush may run
// behind, in a thread of its own, while the next group is written.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/held_dirs.h"

namespace orba {

// A new file of our own under a hidden name not yet taken in a directory (the prefix, this
// process's id, a number from counter, the suffix), never opened through a link, which a
// signal removes (signals.h) until drop_cleanup_file(slot). It is made and registered with the
// signals held, so that none can come in between and leave it behind.
struct TempFile {
  int fd = -1;       // -1 with errno when none could be made
  std::string name;  // in the directory
  int slot = -1;     // in the signal handler's list (-1: the list is full)
};
// dirfd: the directory open, or AT_FDCWD for the directory named by dir; dir: its absolute
// host path, ending in '/'.
TempFile create_temp_file(int dirfd, const std::string& dir, std::string_view prefix,
                          std::string_view suffix, unsigned& counter, mode_t mode = 0666);

class Flusher;

class Replacements {
 public:
  struct Failure {
    std::string target;
    int err;  // errno
  };

  Replacements();
  Replacements(const Replacements&) = delete;
  Replacements& operator=(const Replacements&) = delete;
  // Waits for a flush under way and removes the temporary files of whatever is not in place.
  ~Replacements();

  // Starts a file that is to replace the entry at `target` (found with find_place): a new
  // file of our own in the directory held there, never opened through a link, which a signal
  // removes (signals.h) until it is in place. The first file started in a directory removes
  // the temporary files there of runs that were killed. The descriptor to write, or -1 with
  // errno.
  int start(const Place& target, mode_t mode = 0666);
  // The file started on fd is given up: its temporary file is removed.
  void discard(int fd);
  // The file started on fd is complete (its bytes and times written): it joins the group
  // that waits.
  void finish(int fd, std::uint64_t bytes);

  // Files complete and not yet in place (the group that waits and one being flushed).
  std::size_t waiting() const;
  // The group that waits: its files and bytes.
  std::size_t grouped() const;
  std::uint64_t grouped_bytes() const { return grouped_bytes_; }
  // Whether a file complete and not yet in place is to replace the host path (a Place's
  // host_path()).
  bool waits_for(const std::string& target) const;

  // Puts the group whose flush was under way in place, and starts the flush of the group
  // that waits behind the caller's back. Returns the files that could not be put in place;
  // their temporary files are removed and their targets stay as they were.
  std::vector<Failure> install_behind();
  // Puts every file that waits in place now, in the order they were finished: flushed to the
  // disk, then renamed over its target (a link at the target is replaced, never written
  // through). Returns those that could not be, as above.
  std::vector<Failure> install();

 private:
  struct File {
    int fd = -1;
    std::shared_ptr<HeldDir> dir;  // the directory it is written in and renamed in
    std::string temp, name;        // its temporary name and the name it replaces there
    std::string target;            // the host path of that name
    int slot = -1;  // in the signal handler's list
    bool finished = false;
    dev_t dev = 0;  // its file system
  };
  void remove(File& f);
  // After the flush of a group: each file flushed on its own where its file system's flush
  // failed, then renamed.
  std::vector<Failure> put_in_place(std::vector<File>& group, const std::vector<dev_t>& devices,
                                    const std::vector<bool>& flushed);

  std::vector<File> files_;     // being written, then the group that waits
  std::vector<File> flushing_;  // the group whose flush is under way
  std::vector<dev_t> flushing_devices_;
  std::uint64_t grouped_bytes_ = 0;
  unsigned counter_ = 0;
  std::vector<std::pair<dev_t, ino_t>> swept_;  // the directories swept of stale files
  std::unique_ptr<Flusher> flusher_;
};

}  // namespace orba
