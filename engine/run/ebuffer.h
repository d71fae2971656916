// The page store: a byte store addressed by 32-bit positions, memory first, a spill file beyond.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace kerv {

struct Engine;

struct PageStore {
  std::uint32_t ebuffer_end = 0;  // where the next output byte goes

  // memory part
  std::unique_ptr<std::uint8_t[]> memory;
  std::uint32_t memory_size = 0;  // paragraphs x 16
  bool has_memory = false;

  // spill file
  int spill_fd = -1;
  std::string spill_path;  // host path, removed by end_run
  std::uint8_t transfer = 0;  // the byte last moved
};

// Creates the spill file named by BufferFileName; false when it cannot be created.
bool ebuffer_open_spill(Engine& e);
// Sets up the memory part from the requested paragraphs (EBUFRAM).
void ebuffer_init(Engine& e, std::uint16_t paragraphs);
void ebuffer_put(Engine& e, std::uint32_t position, std::uint8_t byte);
std::uint8_t ebuffer_get(Engine& e, std::uint32_t position);
// Closes the spill file's handle.
void ebuffer_close(Engine& e);
// Stores bytes at ebuffer_end and advances it.
void ebuffer_append(Engine& e, const char* bytes, std::size_t n);

// The request in paragraphs from the value of EBUFRAM (null: unset).
std::uint16_t ebufram_paragraphs(const char* value);

}  // namespace kerv
