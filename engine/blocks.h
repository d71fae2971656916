// Sixteen bytes at a time: the copy and search of lines of running text (30 to 80 bytes) in
// line, where a library call costs more than the work. Where SSE2 is missing, a word at a time.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/bytes.h"

namespace kerv::blocks {

#if defined(__SSE2__)
constexpr std::size_t kSize = 16;

// Copies the block at from to to and gives the index of its first byte equal to b, or kSize.
inline std::size_t copy_to(char* to, const void* from, char b) {
  const __m128i v = _mm_loadu_si128(static_cast<const __m128i*>(from));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
  const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(b))));
  return m ? static_cast<std::size_t>(std::countr_zero(m)) : kSize;
}

// The index of the first byte of the block equal to b, or kSize.
inline std::size_t find_in(const void* p, char b) {
  const __m128i v = _mm_loadu_si128(static_cast<const __m128i*>(p));
  const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(b))));
  return m ? static_cast<std::size_t>(std::countr_zero(m)) : kSize;
}

inline void copy(char* to, const void* from) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_loadu_si128(static_cast<const __m128i*>(from)));
}

// Copies the 64 bytes at from to to and gives the index of their first byte equal to b, or
// 64: a line of up to 63 bytes is found and copied without a branch on its length.
inline std::size_t copy64_to(char* to, const void* from, char b) {
  const auto* f = static_cast<const __m128i*>(from);
  auto* t = reinterpret_cast<__m128i*>(to);
  const __m128i want = _mm_set1_epi8(b);
  std::uint64_t m = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(f + i);
    _mm_storeu_si128(t + i, v);
    m |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, want)))}
         << (16 * i);
  }
  return static_cast<std::size_t>(std::countr_zero(m));
}
#else
constexpr std::size_t kSize = 8;

inline std::size_t copy_to(char* to, const void* from, char b) {
  const std::uint64_t w = bytes::load8(from);
  bytes::store8(to, w);
  const std::uint64_t m = bytes::equal(w, static_cast<std::uint8_t>(b));
  return m ? bytes::first(m) : kSize;
}

inline std::size_t find_in(const void* p, char b) {
  const std::uint64_t m = bytes::equal(bytes::load8(p), static_cast<std::uint8_t>(b));
  return m ? bytes::first(m) : kSize;
}

inline void copy(char* to, const void* from) { bytes::store8(to, bytes::load8(from)); }

inline std::size_t copy64_to(char* to, const void* from, char b) {
  const auto* f = static_cast<const char*>(from);
  std::size_t at = 64;
  for (std::size_t i = 0; i < 64; i += 8) {
    const std::size_t k = copy_to(to + i, f + i, b);
    if (at == 64 && k < 8) at = i + k;
  }
  return at;
}
#endif

// Copies n bytes in whole blocks: up to kSize - 1 bytes past n are read and written too, so
// both sides must have that room.
inline void copy_run(char* to, const void* from, std::size_t n) {
  const auto* f = static_cast<const char*>(from);
  for (std::size_t i = 0; i < n; i += kSize) copy(to + i, f + i);
}

// The length of the NUL-terminated text in d[0, cap), or cap when it has no NUL there. Only
// bytes within d[0, cap) are read.
inline std::size_t length(const char* d, std::size_t cap) {
  std::size_t i = 0;
  for (; i + kSize <= cap; i += kSize)
    if (const std::size_t k = find_in(d + i, 0); k < kSize) return i + k;
  while (i < cap && d[i]) ++i;
  return i;
}

}  // namespace kerv::blocks
