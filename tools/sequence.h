// Printer bytes in the sequence notation: "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B".
// Tokens are separated by blanks; CSI, ESC, SP, CR, LF, FF, BEL and 0xHH are single bytes,
// every other token is its own characters.
#pragma once
#include <string>
#include <string_view>

namespace orba_tools {

std::string seq(std::string_view notation);
// The notation of a byte string.
std::string notation(std::string_view bytes);

}  // namespace orba_tools
