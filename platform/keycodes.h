// PC key codes: what a keyboard byte, a terminal escape sequence or a key name stands for.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace orba {

// The key code of a character typed on a US keyboard (printable ASCII, Enter, Tab,
// Backspace, Esc and Ctrl-letters), or 0 when no single key gives it.
std::uint16_t key_for_char(unsigned char c);

// Turns the bytes a terminal sends into PC key codes: characters, UTF-8 characters that
// CP437 has, and the escape sequences of arrows, F1-F10 and the editing keys. Unknown
// escape sequences are dropped whole.
class KeyDecoder {
 public:
  void feed(std::string_view bytes) { pending_.append(bytes); }
  // Decodes what the bytes allow into keys. While `settled` is false, bytes that may be the
  // start of a longer sequence wait for more; when it is true they are taken as they stand
  // (a lone ESC is the Esc key).
  void decode(bool settled, std::deque<std::uint16_t>& keys);
  bool has_pending_bytes() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

// One key of an ORBA_KEYS script; `ahead` marks a key typed ahead ("+x").
struct ScriptedKey {
  std::uint16_t code = 0;
  bool ahead = false;
};

// Parses an ORBA_KEYS script: keys separated by blanks, each a single character, a name
// (Enter, Esc, Space, Tab, Backspace, F1-F10, Up, Down, Left, Right, in any case) or
// 0xHHHH, with an optional leading '+'. Words that are no key are left out and listed in bad.
std::vector<ScriptedKey> parse_key_script(std::string_view script, std::vector<std::string>& bad);

}  // namespace orba
