// Reading an archive: opening it (with the reason it cannot be opened) and the list of its
// entries, checked against the rules for untrusted archives before anything is written.
#pragma once
#include <sys/types.h>
#include <zip.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orba_unzip {

// An entry's name as the central directory stores it, byte for byte (libzip shows a NUL byte
// as a blank), with the UTF-8 flag of its header.
struct StoredName {
  std::string bytes;
  bool utf8 = false;
};

class Archive {
 public:
  Archive() = default;
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Opens the archive file on the descriptor, which it takes over, or bytes in memory that
  // the caller keeps while the archive is open. Returns 0, or the exit code of the failure
  // with a message.
  int open_file(int fd, std::string& message);
  int open_bytes(const void* data, std::size_t size, std::string& message);
  zip_t* zip() const { return za_; }
  // The names of the central directory in its order; empty when it could not be walked
  // (libzip's names are then taken as they are).
  const std::vector<StoredName>& stored_names() const { return stored_; }

 private:
  zip_t* za_ = nullptr;
  std::vector<StoredName> stored_;
};

// Whether bytes that libzip does not take for an archive began one: they start with a local
// header, but the end record is missing or names a central directory that the bytes cut.
// head: the first bytes; tail: the last (up to 65557) of size bytes in all.
bool ends_early(std::string_view head, std::string_view tail, std::uint64_t size);

// The exit code of a libzip error met while reading the archive or an entry's data.
int code_for_zip_error(int zip_error);

struct Entry {
  zip_uint64_t index = 0;
  std::string name;  // as stored, in UTF-8 (code page 437 converted)
  std::string path;  // where it lands below the directory; empty: the directory itself
  bool directory = false;
  std::uint64_t size = 0;
  std::time_t mtime = 0;
  mode_t mode = 0666;  // permission bits, before the umask
};

struct Refusal {
  std::string name;  // the entry name, shown as stored
  std::string why;
};

// The entries of an open archive, in archive order, with the sum of their sizes. An entry
// that makes the archive unsafe or unreadable is added to refusals (the whole archive is then
// refused with code 3). Returns 0, 3, or 4 when memory runs out.
int read_entries(zip_t* za, std::vector<Entry>& entries, std::uint64_t& total_size,
                 std::vector<Refusal>& refusals, const std::vector<StoredName>& stored = {});

// The names of the central directory of an archive of size bytes, read through read(offset,
// length, into), which fails for bytes it cannot read. Empty when the directory is not found
// where its end record says.
std::vector<StoredName> read_stored_names(
    const std::function<bool(std::uint64_t, std::size_t, std::string&)>& read, std::uint64_t size);

}  // namespace orba_unzip
