// Files that replace others whole. Each is written under a temporary name of its own beside
// the file it replaces and put in its place by a rename once it is complete and on the disk,
// so that until then the old file stays as it was, whatever happens (a full disk, a killed
// process, a crash). Several files may wait to be put in place together: one flush of their
// file system (syncfs) puts them all on the disk for the cost of one journal commit, where a
// flush of each file costs a commit and a flush of the disk's cache each. Only when that flush
// reports a failure is each file flushed on its own, to find those that failed.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orba {

class Replacements {
 public:
  struct Failure {
    std::string target;
    int err;  // errno
  };

  Replacements() = default;
  Replacements(const Replacements&) = delete;
  Replacements& operator=(const Replacements&) = delete;
  // Removes the temporary files of whatever was not put in place.
  ~Replacements();

  // Starts a file that is to replace `target`, a host path whose directory exists: a new
  // file of our own in that directory, never opened through a link, which a signal removes
  // (signals.h) until it is in place. The descriptor to write, or -1 with errno.
  int start(const std::string& target, mode_t mode = 0666);
  // The file started on fd is given up: its temporary file is removed.
  void discard(int fd);
  // The file started on fd is complete (its bytes and times written): it waits to be put in
  // place by the next install().
  void finish(int fd, std::uint64_t bytes);

  std::size_t waiting() const;
  std::uint64_t waiting_bytes() const { return waiting_bytes_; }
  // Whether a waiting file is to replace the host path.
  bool waits_for(const std::string& target) const;

  // Puts every waiting file in place, in the order they were finished: flushed to the disk,
  // then renamed over its target (a link at the target is replaced, never written through).
  // Returns those that could not be; their temporary files are removed and their targets
  // stay as they were.
  std::vector<Failure> install();

 private:
  struct File {
    int fd = -1;
    std::string temp;
    std::string target;
    int slot = -1;  // in the signal handler's list
    bool finished = false;
    dev_t dev = 0;  // its file system
  };
  void remove(File& f);

  std::vector<File> files_;
  std::uint64_t waiting_bytes_ = 0;
  unsigned counter_ = 0;
};

}  // namespace orba
