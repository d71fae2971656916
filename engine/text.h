// Fixed NUL-terminated text buffers with a guard byte behind them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/blocks.h"

namespace kerv {

constexpr std::uint8_t kGuardByte = 0xAA;

// A view of a caller's text buffer: where it starts and how many bytes it holds,
// terminator included. Operations that change a text in place take one of these.
struct TextRef {
  char* d;
  std::size_t cap;

  std::size_t len() const { return blocks::length(d, cap); }
  bool empty() const { return d[0] == 0; }
  void clear() { d[0] = 0; }
  // Appends as much of s as fits in front of the terminator; returns the bytes taken.
  std::size_t append(const char* s, std::size_t n) {
    std::size_t l = len();
    if (l + 1 >= cap) return 0;
    std::size_t room = cap - 1 - l;
    if (n > room) n = room;
    std::memcpy(d + l, s, n);
    d[l + n] = 0;
    return n;
  }
  std::size_t append(const char* s) { return append(s, std::strlen(s)); }
  bool push(char c) { return append(&c, 1) == 1; }
  void set(const char* s) {
    clear();
    append(s);
  }
};

// Capacity N includes the terminator; the guard byte stands right behind the last element.
template <std::size_t N>
struct Text {
  static_assert(N >= 1);
  static constexpr std::size_t capacity = N;
  char d[N] = {};
  std::uint8_t guard = kGuardByte;

  TextRef ref() { return TextRef{d, N}; }
  const char* c_str() const { return d; }
  std::size_t len() const { return blocks::length(d, N); }
  bool empty() const { return d[0] == 0; }
  void clear() { d[0] = 0; }
  std::size_t append(const char* s) { return ref().append(s); }
  std::size_t append(const char* s, std::size_t n) { return ref().append(s, n); }
  bool push(char c) { return ref().push(c); }
  void set(const char* s) { ref().set(s); }
  void arm() { guard = kGuardByte; }
  bool intact() const { return guard == kGuardByte; }
};

}  // namespace kerv
