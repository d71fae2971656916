// Texts from outside (control files, names, arguments) as they may be written to a terminal
// or a log: a control character could move the cursor, ring, or start an escape sequence.
#pragma once
#include <string>
#include <string_view>

namespace orba {

// The text with every control character (00h-1Fh and 7Fh) written as '?'.
std::string printable(std::string_view text);

}  // namespace orba
