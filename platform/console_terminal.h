// The console on the controlling terminal (/dev/tty).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"

namespace orba {

// Null when the process has no usable terminal: no /dev/tty, not in the terminal's
// foreground, or a terminal description without cursor addressing.
// `display` forces the adapter kind (ORBA_DISPLAY); unset, it follows the terminal's colours.
// When there is a terminal that cannot serve, `why` (if given) says what it lacks.
std::unique_ptr<Console> open_terminal_console(ConsoleUse use, std::optional<DisplayKind> display,
                                               std::string* why = nullptr);

}  // namespace orba
