// Writing the entries: directories made without following links, files written beside their
// place under a temporary name and renamed over it when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/counts.h"
#include "platform/held_dirs.h"
#include "platform/replace.h"
#include "platform/signals.h"
#include "unzip/exit_codes.h"
#include "unzip/names.h"
#include "unzip/unzip.h"

namespace orba_unzip {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kMaxOpenDirs = 256;  // well below the usual limit of 1024 descriptors
constexpr std::string_view kTempPrefix = ".orba-unzip-";  // then the process id, '-', a count

int code_for_errno(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return code::kDiskFull;
    case ENOMEM: return code::kNoMemory;
    default: return code::kCannotWrite;
  }
}

bool stops_all(int c) { return c == code::kDiskFull || c == code::kNoMemory; }

void close_dirs(Unzip& u) {
  for (auto& [path, fd] : u.dirs) close(fd);
  u.dirs.clear();
}

// The directory at path below u.dest_fd, made with its parents where missing. A symbolic link
// or a file in the place of one of them is not followed: -1 with errno.
int open_dir(Unzip& u, const std::string& path) {
  if (path.empty()) return u.dest_fd;
  auto it = u.dirs.find(path);
  if (it != u.dirs.end()) return it->second;
  const std::size_t slash = path.rfind('/');
  const int parent = slash == std::string::npos ? u.dest_fd : open_dir(u, path.substr(0, slash));
  if (parent < 0) return -1;
  const char* leaf = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  const int fd = orba::open_or_make_dir_at(parent, leaf);
  if (fd < 0) return -1;
  if (u.dirs.size() >= kMaxOpenDirs) close_dirs(u);
  u.dirs.emplace(path, fd);
  return fd;
}

// Records the first failure and shows what went wrong with the entry; returns the code.
int entry_failed(Unzip& u, const Entry& e, int c, const std::string& why) {
  if (u.failure == 0) u.failure = c;
  say(u, "orba-unzip: " + printable(e.name) + ": " + why);
  return c;
}

int directory_failed(Unzip& u, const Entry& e, int err) {
  return entry_failed(u, e, code_for_errno(err),
                      std::string("cannot make or open its directory: ") +
                          (err == ELOOP ? "a symbolic link is in the place of one" : std::strerror(err)));
}

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

int data_failure(zip_error_t* err, std::string& why) {
  const int c = code_for_zip_error(zip_error_code_zip(err));
  why = std::string(c == code::kDamagedData ? "its data is damaged: " : "") + zip_error_strerror(err);
  return c;
}

// Copies the entry's data into fd: no more than its stated size, and only when its CRC is
// right. Returns 0 or the failure's code with why.
int copy_data(Unzip& u, const Entry& e, int fd, std::string& why) {
  zip_file_t* f = zip_fopen_index(u.archive.zip(), e.index, 0);
  if (!f) {
    zip_error_t* err = zip_get_error(u.archive.zip());
    return data_failure(err, why);
  }
  std::uint64_t total = 0;
  int c = code::kDone;
  for (;;) {
    // One byte more than the size leaves is asked for, to see data that goes on beyond it.
    const std::uint64_t left = e.size - total;
    const std::size_t want = left < u.buffer.size() ? static_cast<std::size_t>(left) + 1 : u.buffer.size();
    zip_int64_t got = zip_fread(f, u.buffer.data(), want);
    if (got < 0) {
      c = data_failure(zip_file_get_error(f), why);
      break;
    }
    if (got == 0) break;  // the end, with the CRC checked
    if (static_cast<std::uint64_t>(got) > left) {
      why = "its data is bigger than its header says (" + orba::count_text(e.size, "byte", "bytes") + ")";
      c = code::kBadArchive;
      break;
    }
    if (!write_all(fd, u.buffer.data(), static_cast<std::size_t>(got))) {
      why = std::strerror(errno);
      c = code_for_errno(errno);
      break;
    }
    total += static_cast<std::uint64_t>(got);
  }
  zip_fclose(f);
  if (c == code::kDone && total != e.size) {
    why = "its data is shorter than its header says";
    c = code::kDamagedData;
  }
  return c;
}

int extract_file(Unzip& u, const Entry& e) {
  const std::size_t slash = e.path.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string() : e.path.substr(0, slash);
  const char* leaf = e.path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  const int dir = open_dir(u, parent);
  if (dir < 0) return directory_failed(u, e, errno);
  if (u.swept.insert(parent).second) orba::sweep_stale_temp_files(dir, kTempPrefix, "");
  // A name of our own, new, in the same directory: the rename then replaces the old file whole.
  // A signal removes it by its absolute path until then.
  const orba::TempFile t = orba::create_temp_file(
      dir, u.dest_path + "/" + (parent.empty() ? "" : parent + "/"), kTempPrefix, "",
      u.temp_count, e.mode);
  if (t.fd < 0) {
    const int err = errno;
    return entry_failed(u, e, code_for_errno(err),
                        "cannot create a file: " + std::string(std::strerror(err)));
  }
  const int fd = t.fd;
  const std::string& temp = t.name;

  std::string why;
  int c = copy_data(u, e, fd, why);
  if (c == code::kDone) {
    const timespec times[2] = {{0, UTIME_OMIT}, {e.mtime, 0}};
    futimens(fd, times);
  }
  if (close(fd) != 0 && c == code::kDone) {
    why = std::strerror(errno);
    c = code_for_errno(errno);
  }
  if (c == code::kDone && renameat(dir, temp.c_str(), dir, leaf) != 0) {
    why = "cannot replace it: " + std::string(std::strerror(errno));
    c = code_for_errno(errno);
  }
  if (c != code::kDone) unlinkat(dir, temp.c_str(), 0);
  orba::drop_cleanup_file(t.slot);
  if (c != code::kDone) return entry_failed(u, e, c, why);
  u.files += 1;
  u.bytes += e.size;
  say(u, "  " + printable(e.path));
  return code::kDone;
}

int extract_directory(Unzip& u, const Entry& e) {
  if (e.path.empty()) return code::kDone;
  if (open_dir(u, e.path) < 0) return directory_failed(u, e, errno);
  u.directories += 1;
  say(u, "  " + printable(e.path) + "/");
  return code::kDone;
}

}  // namespace

Unzip::~Unzip() {
  close_dirs(*this);
  if (dest_fd >= 0) close(dest_fd);
}

void say(Unzip& u, const std::string& line) {
  if (!u.out) return;
  std::fwrite(line.data(), 1, line.size(), u.out);
  std::fputc('\n', u.out);
}

int check_archive(Unzip& u) {
  std::vector<Refusal> refusals;
  const int c = read_entries(u.archive.zip(), u.entries, u.total_size, refusals,
                             u.archive.stored_names());
  for (const Refusal& r : refusals) say(u, "orba-unzip: " + printable(r.name) + ": " + r.why);
  if (c != code::kDone) return c;
  if (u.entries.empty()) return code::kNoEntries;
  struct statvfs fs;
  if (fstatvfs(u.dest_fd, &fs) == 0) {
    const std::uint64_t free_bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (u.total_size > free_bytes) {
      say(u, "orba-unzip: the entries need " + orba::count_text(u.total_size, "byte", "bytes") +
                 ", the disk has " + std::to_string(free_bytes) + " free");
      return code::kDiskFull;
    }
  }
  return code::kDone;
}

int extract_all(Unzip& u) {
  u.buffer.resize(kBufferSize);
  std::vector<const Entry*> made;
  for (const Entry& e : u.entries) {
    const int c = e.directory ? extract_directory(u, e) : extract_file(u, e);
    if (e.directory && c == code::kDone && !e.path.empty()) made.push_back(&e);
    if (stops_all(c)) break;
  }
  // Directory times last: the files written into a directory change its own.
  for (const Entry* e : made) {
    const int fd = open_dir(u, e->path);
    const timespec times[2] = {{0, UTIME_OMIT}, {e->mtime, 0}};
    if (fd >= 0) futimens(fd, times);
  }
  return u.failure;
}

}  // namespace orba_unzip
