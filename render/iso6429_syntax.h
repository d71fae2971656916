// The shape of the Canon printer's ISO 6429 controls: control sequences (CSI, parameters,
// intermediate bytes, a final byte; CSI is the byte 0x9B or ESC [) and ISO 2022 escapes
// (ESC, intermediate bytes, a final byte: "ESC ()0").
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace orba_render {

struct ControlSequence {
  std::string_view params;         // bytes 0x30 to 0x3F
  std::string_view intermediates;  // bytes 0x20 to 0x2F after the parameters
  char final = 0;                  // 0x40 to 0x7E; 0 for an ISO 2022 escape's absence
  std::size_t length = 0;          // bytes from the introducer
  bool complete = false;  // false: the input ended, a byte of no part of the syntax came, or a
                          // parameter byte followed an intermediate byte
};

// s[at] is CSI (0x9B) or the ESC of ESC [.
ControlSequence parse_control_sequence(std::string_view s, std::size_t at);
// s[at] is an ESC that is not followed by [.
ControlSequence parse_escape(std::string_view s, std::size_t at);

// One parameter of a sequence: its number, or nothing when it was left empty.
struct Number {
  std::optional<long> value;
};
// The parameters split at ';' as plain decimal numbers; nothing when any holds another byte
// (a private marker such as '?', or digits too many to be a position).
std::optional<std::vector<Number>> numbers(std::string_view params);

}  // namespace orba_render
