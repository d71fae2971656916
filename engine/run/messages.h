// Operator interaction: the message row and the stop key.
#pragma once
#include <cstdint>

#include "platform/console.h"

namespace kerv {

struct Engine;

// Shows the text on the last screen row; with wait, adds "-Hit a key", rings and waits.
void show_message(Engine& e, const char* text, bool wait);
// Polls for the stop key P; ends the run with 112 when the operator confirms.
void check_stop_key(Engine& e);
// Whether a key is waiting, asked before every line: no call when none can be.
inline bool key_waiting(orba::Console& c) { return c.may_have_key() && c.key_waiting(); }
// Waits for a key: its character code, or its scan code times 256 when that is 0.
std::uint16_t get_key(Engine& e, orba::KeyWait why);

}  // namespace kerv
