// The page store: a byte store addressed by 32-bit positions, memory first, a spill file beyond.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/held_dirs.h"

namespace kerv {

struct Engine;

// The spill file is cached in a few pages, written back when evicted and at close.
constexpr unsigned kSpillPageBits = 16;
constexpr std::uint32_t kSpillPageSize = std::uint32_t{1} << kSpillPageBits;
constexpr std::size_t kSpillPages = 4;

struct SpillPage {
  std::unique_ptr<std::uint8_t[]> data;
  std::uint32_t index = 0;  // file offset >> kSpillPageBits
  bool used = false;
  std::uint32_t dirty_lo = 0;  // bytes [dirty_lo, dirty_hi) are newer than the file
  std::uint32_t dirty_hi = 0;
  std::uint64_t last_use = 0;
};

struct PageStore {
  std::uint32_t ebuffer_end = 0;  // where the next output byte goes

  // memory part
  struct FreeBlock {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], FreeBlock> memory;
  std::uint32_t memory_size = 0;  // paragraphs x 16
  bool has_memory = false;

  // spill file
  int spill_fd = -1;
  std::string spill_path;     // host path, for messages; empty once the name is removed
  std::shared_ptr<orba::HeldDir> spill_dir;  // the directory held where it was made
  std::string spill_name;                    // its name there, removed by end_run
  int spill_slot = -1;                       // its entry in the signal handler's list
  std::uint8_t transfer = 0;  // the byte last moved

  // write-back cache of the spill file
  std::array<SpillPage, kSpillPages> cache;
  int hot = -1;                 // the page used last, or -1
  std::uint64_t spill_end = 0;  // one past the furthest byte written to the file
  std::uint64_t disk_end = 0;   // how far the file on disk reaches
  std::uint64_t use_clock = 0;
  bool spill_failed = false;  // a write or read failed and has been reported
  int open_error = 0;         // why the spill file could not be created (errno)
};

// Creates the spill file named by BufferFileName; false when it cannot be created, with the
// reason in open_error.
bool ebuffer_open_spill(Engine& e);
// Sets up the memory part from the requested paragraphs (EBUFRAM).
void ebuffer_init(Engine& e, std::uint16_t paragraphs);
void ebuffer_put(Engine& e, std::uint32_t position, std::uint8_t byte);
std::uint8_t ebuffer_get(Engine& e, std::uint32_t position);
// Closes the spill file's handle.
void ebuffer_close(Engine& e);
// Removes the spill file's name (the run still holds the file), relative to its directory.
void ebuffer_remove_spill_name(PageStore& s);
// Fetches n bytes from the position on, as n calls of ebuffer_get would.
void ebuffer_read(Engine& e, std::uint32_t position, std::uint8_t* dst, std::size_t n);
// The bytes [position, position + n) where they stand in the memory part, or null when they
// do not all stand there.
const std::uint8_t* ebuffer_span(const Engine& e, std::uint32_t position, std::size_t n);
// Stores bytes at ebuffer_end and advances it. Bytes beyond the store's last position are
// a fatal error.
void ebuffer_append(Engine& e, const char* bytes, std::size_t n);
// For bytes whose buffer holds 8 more bytes behind them, the short way in line: a run of 1 to
// 64 bytes goes into the memory part a word at a time. False, with nothing stored, when it
// does not fit there with a word to spare: ebuffer_append takes it then.
inline bool ebuffer_store_short(PageStore& s, const char* bytes, std::size_t n) {
  // Bytes past ebuffer_end are never read before they are stored, so the word written past
  // the run does no harm.
  if (!(n - 1 < 64 && s.has_memory && s.ebuffer_end < s.memory_size &&
        n + 8 <= s.memory_size - s.ebuffer_end)) [[unlikely]]
    return false;
  char* to = reinterpret_cast<char*>(s.memory.get()) + s.ebuffer_end;
  for (std::size_t i = 0; i < n; i += 8) std::memcpy(to + i, bytes + i, 8);
  s.transfer = static_cast<std::uint8_t>(bytes[n - 1]);
  s.ebuffer_end += static_cast<std::uint32_t>(n);
  return true;
}
// One byte the same way: false when the memory part has no room for it.
inline bool ebuffer_store_byte(PageStore& s, char byte) {
  if (!(s.has_memory && s.ebuffer_end < s.memory_size)) [[unlikely]]
    return false;
  s.memory[s.ebuffer_end++] = static_cast<std::uint8_t>(byte);
  s.transfer = static_cast<std::uint8_t>(byte);
  return true;
}
// Ends the run with the same fatal error now when n more bytes would not fit.
void ebuffer_reserve(Engine& e, std::uint64_t n);
// Whether the last component of a DOS name has the form of a spill file name: ending in
// '$', KERV.TMP or KERVnnnn.TMP (any case).
bool is_spill_name(const char* dos_name);

// The request in paragraphs from the value of EBUFRAM (null: unset).
std::uint16_t ebufram_paragraphs(const char* value);

}  // namespace kerv
