// The shape of a PCL escape sequence: ESC, a parameterized character and a group character,
// then values each ended by a parameter letter (lower case goes on, upper case ends it):
// "ESC *c4b2253a0P" is *c with b=4, a=2253, P=0. Two-byte escapes ("ESC E") have no values.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace orba_render {

struct PclParam {
  double value = 0;
  bool has_value = false;  // digits were given
  bool is_signed = false;  // a + or - stood in front: the move is relative
  char letter = 0;         // upper case
};

struct PclEscape {
  char parameterized = 0;  // 0x21 to 0x2F, or 0 for a two-byte escape
  char group = 0;          // 0x60 to 0x7E, 0 when none; the final byte of a two-byte escape
  std::vector<PclParam> params;
  std::size_t length = 0;  // bytes from the ESC, data bytes of a W parameter included
  bool complete = false;   // false: the input ended, or a byte fits no part of the syntax
};

// Reads the escape that starts at s[at] (an ESC byte).
PclEscape parse_pcl_escape(std::string_view s, std::size_t at);

}  // namespace orba_render
