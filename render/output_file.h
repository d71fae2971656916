// A file of our own that replaces its name whole: written under a new unique name beside it
// (never through a link) and renamed over the name when complete; removed when not.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace orba_render {

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(std::string& error);
  // Buffered: the callers write a few bytes at a time. A failed write shows at the latest in
  // commit.
  bool write(const void* data, std::size_t n);
  // Puts the file in place; false, with the reason, when writing or renaming failed.
  bool commit(std::string& error);
  const std::string& path() const { return path_; }
  // The errno of the first write that failed, 0 when none did.
  int write_error() const { return write_errno_; }

 private:
  void remove_temp();
  bool flush();
  bool put(const char* p, std::size_t n);

  static constexpr std::size_t kBufferBytes = 64 * 1024;

  std::string path_, temp_;
  int fd_ = -1;
  int slot_ = -1;  // in the signal handler's list of files to remove
  int write_errno_ = 0;
  std::vector<char> buffer_;
};

}  // namespace orba_render
