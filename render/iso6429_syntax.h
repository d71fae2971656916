// The shape of the Canon printer's ISO 6429 controls: control sequences (CSI, parameters,
// intermediate bytes, a final byte; CSI is the byte 0x9B or ESC [) and ISO 2022 escapes
// (ESC, intermediate bytes, a final byte: "ESC ()0").
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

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
// A sequence's parameters, held in place: the printer's sequences carry three at most, and a
// sequence is parsed at every control the decoder meets.
class Numbers {
 public:
  static constexpr std::size_t kMost = 8;
  std::size_t size() const { return count_; }
  Number operator[](std::size_t i) const {
    return given_ >> i & 1 ? Number{values_[i]} : Number{};
  }
  Number at(std::size_t i) const {
    if (i >= count_) throw std::out_of_range("Numbers::at");
    return (*this)[i];
  }
  // One more parameter at the end, empty or with its value; false when kMost are held.
  bool add(std::optional<long> v) {
    if (count_ == kMost) return false;
    if (v) {
      values_[count_] = *v;
      given_ |= 1u << count_;
    }
    ++count_;
    return true;
  }

 private:
  std::array<long, kMost> values_;
  unsigned given_ = 0;  // bit i: parameter i holds a value
  unsigned count_ = 0;
};
// The parameters split at ';' as plain decimal numbers; nothing when any holds another byte
// (a private marker such as '?', or digits too many to be a position) or when there are more
// than Numbers::kMost of them (no sequence the decoders carry out has so many).
std::optional<Numbers> numbers(std::string_view params);

}  // namespace orba_render
