// The page store: a memory part first, the spill file beyond it.
// Spill-file bytes go through a small write-back cache of whole pages (pread/pwrite), so that
// a byte costs no system call; the file still holds every byte at the offset equal to its
// position once a page is written back or the store is closed.
#include "engine/run/ebuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "engine/engine.h"
#include "platform/dos_fs.h"
#include "platform/files.h"
#include "platform/signals.h"

namespace kerv {

namespace {

// The memory part comes from a model of DOS conventional memory with 640 KiB free: a request
// for more is refused, and the single retry asks for the largest free block, which is all of
// it. So the granted size is min(request, 40960) paragraphs. A failure of the host allocation
// itself counts as a failure for another reason: no memory part.
constexpr std::uint32_t kConventionalParagraphs = 40960;
constexpr std::uint32_t kParagraph = 16;
constexpr std::uint32_t kPageMask = kSpillPageSize - 1;

constexpr char kWriteFailed[] = "Can't write ebuffer disk file.";
constexpr char kStoreFull[] = "Page store full: the pages pass 4 GiB.";
// ebuffer_end can reach 2^32 - 1: the bytes at positions 0 to 2^32 - 2.
constexpr std::uint64_t kStoreLimit = 0xFFFFFFFF;
constexpr char kReadFailed[] = "Can't read ebuffer disk file.";

bool in_memory(const PageStore& s, std::uint32_t p) {
  return s.has_memory && p < s.memory_size;
}

std::uint64_t page_base(std::uint32_t index) {
  return std::uint64_t{index} << kSpillPageBits;
}

void mark_clean(SpillPage& pg) {
  pg.dirty_lo = kSpillPageSize;
  pg.dirty_hi = 0;
}

bool write_all(int fd, const std::uint8_t* d, std::size_t n, std::uint64_t offset) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, d, n, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;  // a write that takes nothing: the disk is full
    d += w;
    n -= static_cast<std::size_t>(w);
    offset += static_cast<std::uint64_t>(w);
  }
  return true;
}

// Reads what the file holds of [offset, offset + n) into d; got is how much that was.
bool read_some(int fd, std::uint8_t* d, std::size_t n, std::uint64_t offset, std::size_t& got) {
  got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, d + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Writes the page's newer bytes back to the file; false when the file refuses them.
bool write_back(PageStore& s, SpillPage& pg) {
  if (!pg.used || pg.dirty_hi <= pg.dirty_lo) return true;
  const std::uint64_t base = page_base(pg.index);
  if (!write_all(s.spill_fd, pg.data.get() + pg.dirty_lo, pg.dirty_hi - pg.dirty_lo,
                 base + pg.dirty_lo))
    return false;
  s.disk_end = std::max(s.disk_end, base + pg.dirty_hi);
  mark_clean(pg);
  return true;
}

[[noreturn]] void spill_failure(Engine& e, const char* text) {
  e.store.spill_failed = true;
  fatal_error(e, "%s", text);
}

// The cached page that holds file page index: found, or loaded in place of the page used
// least recently.
[[gnu::noinline]] SpillPage& load_page(Engine& e, std::uint32_t index) {
  PageStore& s = e.store;
  for (std::size_t i = 0; i < kSpillPages; ++i) {
    SpillPage& pg = s.cache[i];
    if (pg.used && pg.index == index) {
      s.hot = static_cast<int>(i);
      pg.last_use = ++s.use_clock;
      return pg;
    }
  }
  if (s.spill_fd < 0) spill_failure(e, kWriteFailed);

  std::size_t victim = 0;
  for (std::size_t i = 0; i < kSpillPages; ++i) {
    if (!s.cache[i].used) {
      victim = i;
      break;
    }
    if (s.cache[i].last_use < s.cache[victim].last_use) victim = i;
  }
  SpillPage& pg = s.cache[victim];
  // A cache page is allocated when it is first needed: most runs never spill.
  if (!pg.data) pg.data.reset(new (std::nothrow) std::uint8_t[kSpillPageSize]);
  if (!pg.data) spill_failure(e, kWriteFailed);
  if (!write_back(s, pg)) spill_failure(e, kWriteFailed);
  pg.used = false;
  s.hot = -1;

  // Bytes the file does not hold yet read as 0, as a hole in the file would.
  const std::uint64_t base = page_base(index);
  std::size_t got = 0;
  if (base < s.disk_end && !read_some(s.spill_fd, pg.data.get(), kSpillPageSize, base, got))
    spill_failure(e, kReadFailed);
  std::memset(pg.data.get() + got, 0, kSpillPageSize - got);

  pg.index = index;
  pg.used = true;
  mark_clean(pg);
  pg.last_use = ++s.use_clock;
  s.hot = static_cast<int>(victim);
  return pg;
}

SpillPage& page_for(Engine& e, std::uint32_t position) {
  PageStore& s = e.store;
  const std::uint32_t index = position >> kSpillPageBits;
  if (s.hot >= 0) {
    SpillPage& pg = s.cache[static_cast<std::size_t>(s.hot)];
    if (pg.index == index && pg.used) return pg;
  }
  return load_page(e, index);
}

}  // namespace

namespace {

// Another name for a spill file in the same directory: KERV0001.TMP, KERV0002.TMP, ...
std::string other_spill_name(const std::string& name, int n) {
  const std::size_t dir = name.find_last_of("\\/:");
  char file[16];
  std::snprintf(file, sizeof file, "KERV%04d.TMP", n);
  return (dir == std::string::npos ? std::string() : name.substr(0, dir + 1)) + file;
}

// A regular file at the name that no run holds is a spill file left behind: it is removed
// (never emptied: it may be another name of a file that is no spill file). False when
// something else stands there, or a run holds it.
bool remove_stale_spill(int dirfd, const std::string& name) {
  int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // gone meanwhile; a link (ELOOP) is not ours
  const bool stale = orba::is_regular(fd) && orba::lock_file(fd, false) &&
                     orba::names_file_at(dirfd, name, fd) && ::unlinkat(dirfd, name.c_str(), 0) == 0;
  ::close(fd);
  return stale;
}

// Creates the spill file under the name in the directory, a new file of this run's own; -1
// when the name is taken (by another run, or by a link or anything but a stale spill file),
// -2 when the file cannot be created.
int take_spill(int dirfd, const std::string& name) {
  for (int tries = 0; tries < 8; ++tries) {
    int fd = orba::create_new_file_at(dirfd, name);
    if (fd < 0) {
      if (errno != EEXIST) return -2;
      if (!remove_stale_spill(dirfd, name)) return -1;
      continue;
    }
    // Locked at once; a run that took the new file for a stale one in between has removed
    // its name: only the file that the name still stands for will do.
    if (orba::lock_file(fd, false) && orba::names_file_at(dirfd, name, fd)) return fd;
    ::close(fd);
  }
  return -1;
}

bool spill_open_failed(PageStore& s, int err) {
  s.open_error = err;
  return false;
}

}  // namespace

bool is_spill_name(const char* dos_name) {
  std::string_view n(dos_name);
  const std::size_t dir = n.find_last_of("\\/:");
  if (dir != std::string_view::npos) n.remove_prefix(dir + 1);
  if (!n.empty() && n.back() == '$') return true;
  std::string up(n);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (up == "KERV.TMP") return true;
  return up.size() == 12 && up.compare(0, 4, "KERV") == 0 && up.compare(8, 4, ".TMP") == 0 &&
         std::all_of(up.begin() + 4, up.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

bool ebuffer_open_spill(Engine& e) {
  PageStore& s = e.store;
  for (SpillPage& pg : s.cache) {
    pg.used = false;
    mark_clean(pg);
  }
  // Runs in one directory with the same spill name (the strings file NUL gives KERV.TMP to
  // all of them) do not share it: a name held by another run is passed over for another.
  const std::string first = e.run.BufferFileName.c_str();
  int fd = -1;
  orba::Place place;
  for (int n = 0; n < 10000 && fd < 0; ++n) {
    const std::string name = n == 0 ? first : other_spill_name(first, n);
    // A name is never cut into another one.
    if (name.size() >= decltype(e.run.BufferFileName)::capacity)
      return spill_open_failed(s, ENAMETOOLONG);
    // A link at the name is passed over below, wherever it leads.
    orba::Place host = orba::find_place(name, true);
    if (!host.ok())
      return spill_open_failed(s, host.reason != 0 ? host.reason : orba::host_error(host.error));
    if (host.exists && S_ISDIR(host.st.st_mode)) return spill_open_failed(s, EISDIR);
    fd = take_spill(host.fd(), host.name);
    if (fd == -2) return spill_open_failed(s, errno);
    if (fd >= 0) {
      e.run.BufferFileName.set(name.c_str());
      place = std::move(host);
    }
  }
  if (fd < 0) return spill_open_failed(s, EBUSY);  // every name is held by another run
  if (s.spill_fd >= 0) ::close(s.spill_fd);
  s.spill_fd = fd;
  s.spill_path = place.host_path();
  s.spill_dir = place.dir;
  s.spill_name = place.name;
  s.hot = -1;
  s.spill_end = 0;
  s.disk_end = 0;
  s.spill_failed = false;
  return true;
}

void ebuffer_init(Engine& e, std::uint16_t paragraphs) {
  PageStore& s = e.store;
  s.memory.reset();
  s.memory_size = 0;
  s.has_memory = false;
  if (paragraphs == 0) return;
  const std::uint32_t granted = std::min<std::uint32_t>(paragraphs, kConventionalParagraphs);
  // Zeroed by the system as its pages are first touched, not all at once.
  auto* block = static_cast<std::uint8_t*>(std::calloc(granted, kParagraph));
  if (!block) return;
  s.memory.reset(block);
  s.memory_size = granted * kParagraph;
  s.has_memory = true;
}

void ebuffer_put(Engine& e, std::uint32_t position, std::uint8_t byte) {
  PageStore& s = e.store;
  s.transfer = byte;
  if (in_memory(s, position)) {
    s.memory[position] = byte;
    return;
  }
  SpillPage& pg = page_for(e, position);
  const std::uint32_t off = position & kPageMask;
  pg.data[off] = byte;
  if (off < pg.dirty_lo) pg.dirty_lo = off;
  if (off >= pg.dirty_hi) pg.dirty_hi = off + 1;
  if (position >= s.spill_end) s.spill_end = std::uint64_t{position} + 1;
}

std::uint8_t ebuffer_get(Engine& e, std::uint32_t position) {
  PageStore& s = e.store;
  if (in_memory(s, position)) return s.transfer = s.memory[position];
  // At or beyond the file's end the read delivers nothing: the last byte moved stays.
  if (position >= s.spill_end) return s.transfer;
  return s.transfer = page_for(e, position).data[position & kPageMask];
}

void ebuffer_read(Engine& e, std::uint32_t position, std::uint8_t* dst, std::size_t n) {
  PageStore& s = e.store;
  while (n > 0) {
    if (in_memory(s, position)) {
      const std::size_t take = std::min<std::size_t>(n, s.memory_size - position);
      std::memcpy(dst, s.memory.get() + position, take);
      s.transfer = dst[take - 1];
      dst += take;
      n -= take;
      position += static_cast<std::uint32_t>(take);
    } else if (position >= s.spill_end) {
      // Beyond the file's end every read gives the last byte moved.
      std::memset(dst, s.transfer, n);
      return;
    } else {
      const SpillPage& pg = page_for(e, position);
      const std::uint32_t off = position & kPageMask;
      std::size_t take = std::min<std::size_t>(n, kSpillPageSize - off);
      take = std::min<std::size_t>(take, s.spill_end - position);
      std::memcpy(dst, pg.data.get() + off, take);
      s.transfer = dst[take - 1];
      dst += take;
      n -= take;
      position += static_cast<std::uint32_t>(take);
    }
  }
}

void ebuffer_reserve(Engine& e, std::uint64_t n) {
  if (n > kStoreLimit - e.store.ebuffer_end) fatal_error(e, "%s", kStoreFull);
}

void ebuffer_append(Engine& e, const char* bytes, std::size_t n) {
  PageStore& s = e.store;
  // Positions are 32 bits: the store ends rather than wrap onto its first pages.
  if (n > kStoreLimit - s.ebuffer_end) [[unlikely]]
    fatal_error(e, "%s", kStoreFull);
  const auto* src = reinterpret_cast<const std::uint8_t*>(bytes);

  while (n > 0) {
    const std::uint32_t p = s.ebuffer_end;
    std::size_t take;
    if (in_memory(s, p)) {
      take = std::min<std::size_t>(n, s.memory_size - p);
      std::memcpy(s.memory.get() + p, src, take);
    } else {
      // A page never reaches past 2^32, so a run of bytes within it never wraps.
      SpillPage& pg = page_for(e, p);
      const std::uint32_t off = p & kPageMask;
      take = std::min<std::size_t>(n, kSpillPageSize - off);
      std::memcpy(pg.data.get() + off, src, take);
      pg.dirty_lo = std::min(pg.dirty_lo, off);
      pg.dirty_hi = std::max(pg.dirty_hi, off + static_cast<std::uint32_t>(take));
      s.spill_end = std::max(s.spill_end, std::uint64_t{p} + take);
    }
    s.transfer = src[take - 1];
    s.ebuffer_end = p + static_cast<std::uint32_t>(take);
    src += take;
    n -= take;
  }
}

const std::uint8_t* ebuffer_span(const Engine& e, std::uint32_t position, std::size_t n) {
  const PageStore& s = e.store;
  if (!s.has_memory || position > s.memory_size || n > s.memory_size - position) return nullptr;
  return s.memory.get() + position;
}

void ebuffer_remove_spill_name(PageStore& s) {
  if (s.spill_path.empty()) return;
  if (s.spill_dir) ::unlinkat(s.spill_dir->fd(), s.spill_name.c_str(), 0);
  s.spill_path.clear();
  orba::drop_cleanup_file(s.spill_slot);
  s.spill_slot = -1;
}

void ebuffer_close(Engine& e) {
  PageStore& s = e.store;
  if (s.spill_fd < 0) return;
  // What the cache still holds goes to the file, so that it holds every byte at its
  // position; a failure no longer matters here: the pages are out and the file goes next.
  // A file whose name is already removed (the end of a run) is not written any more.
  if (!s.spill_failed && !s.spill_path.empty())
    for (SpillPage& pg : s.cache)
      if (!write_back(s, pg)) break;
  ::close(s.spill_fd);
  s.spill_fd = -1;
  s.hot = -1;
  for (SpillPage& pg : s.cache) {
    pg.used = false;
    pg.data.reset();
  }
}

std::uint16_t ebufram_paragraphs(const char* value) {
  if (value == nullptr) return 65535;
  // Read as atoi does, in 16-bit arithmetic: blanks, a sign, then the leading digits.
  while (*value == ' ' || (*value >= '\t' && *value <= '\r')) ++value;
  bool negative = false;
  if (*value == '+' || *value == '-') negative = *value++ == '-';
  std::uint16_t n = 0;
  for (; *value >= '0' && *value <= '9'; ++value)
    n = static_cast<std::uint16_t>(n * 10 + (*value - '0'));
  return negative ? static_cast<std::uint16_t>(0 - n) : n;
}

}  // namespace kerv
