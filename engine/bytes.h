// Word-at-a-time work on short runs of bytes: the engine's lines and printer codes are a few
// dozen bytes, where a library call costs more than the search or copy itself.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kerv::bytes {

static_assert(std::endian::native == std::endian::little, "bytes are counted from the low end");

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

inline std::uint64_t load8(const void* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline void store8(void* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

// The high bit of each byte of w that equals b; the lowest one set is exact.
inline std::uint64_t equal(std::uint64_t w, std::uint8_t b) {
  const std::uint64_t x = w ^ (kOnes * b);
  return (x - kOnes) & ~x & kHighs;
}
// The high bit of each byte of w below b (at most 128); the lowest one set is exact.
inline std::uint64_t below(std::uint64_t w, std::uint8_t b) {
  return (w - kOnes * b) & ~w & kHighs;
}
// The byte index of the lowest bit set.
inline std::size_t first(std::uint64_t m) { return static_cast<std::size_t>(std::countr_zero(m)) >> 3; }

// The word with its letters a to z in upper case, other bytes unchanged.
inline std::uint64_t upper(std::uint64_t w) {
  const std::uint64_t low7 = w & ~kHighs;
  const std::uint64_t from_a = low7 + kOnes * (0x80 - 'a');      // high bit: at least 'a'
  const std::uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);  // high bit: above 'z'
  const std::uint64_t letters = from_a & ~past_z & ~w & kHighs;
  return w ^ (letters >> 2);  // 0x80 >> 2 is the case bit 0x20
}
// The low n bytes of a word (n below 8).
inline std::uint64_t low_bytes(std::size_t n) { return (std::uint64_t{1} << (8 * n)) - 1; }

// The index of the first byte of p[0, n) that equals a (or b, when given), or n. Up to 7 bytes
// past n are read.
inline std::size_t find(const void* p, std::size_t n, std::uint8_t a, int b = -1) {
  const auto* s = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; i += 8) {
    const std::uint64_t w = load8(s + i);
    std::uint64_t m = equal(w, a);
    if (b >= 0) m |= equal(w, static_cast<std::uint8_t>(b));
    if (m) {
      const std::size_t at = i + first(m);
      return at < n ? at : n;
    }
  }
  return n;
}

// Copies n bytes in whole words: up to 8 bytes past n are read and written too, so both sides
// must have that room. The short runs, nearly all of them, take one or two words.
inline void copy_words(char* to, const void* from, std::size_t n) {
  const auto* f = static_cast<const unsigned char*>(from);
  if (n <= 8) {
    store8(to, load8(f));
    return;
  }
  if (n <= 16) {
    const std::uint64_t a = load8(f), b = load8(f + 8);
    store8(to, a);
    store8(to + 8, b);
    return;
  }
  for (std::size_t i = 0; i < n; i += 8) store8(to + i, load8(f + i));
}

}  // namespace kerv::bytes
