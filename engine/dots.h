// 16-bit arithmetic as the engine's numbers wrap: every sum and product keeps its low 16 bits.
#pragma once
#include <cstdint>

namespace kerv {

constexpr std::int16_t s16(long v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
constexpr std::uint16_t u16(long v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::int16_t add16(long a, long b) { return s16(a + b); }
constexpr std::int16_t sub16(long a, long b) { return s16(a - b); }
constexpr std::int16_t mul16(long a, long b) { return s16(a * b); }
constexpr std::uint16_t uadd16(long a, long b) { return u16(a + b); }
constexpr std::uint16_t usub16(long a, long b) { return u16(a - b); }
constexpr std::uint16_t umul16(long a, long b) { return u16(a * b); }

}  // namespace kerv
