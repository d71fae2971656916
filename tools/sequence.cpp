/*
 * Converts between printer bytes and their blank-separated notation: seq reads it, notation writes
 * it. Both use the same names for control bytes, so a name added to one belongs in the other too.
 */
#include "tools/sequence.h"

#include <cstdlib>

namespace orba_tools {

std::string seq(std::string_view n) {
  std::string out;
  std::size_t i = 0;
  while (i < n.size()) {
    while (i < n.size() && n[i] == ' ') ++i;
    std::size_t j = i;
    while (j < n.size() && n[j] != ' ') ++j;
    // Only blanks were left, so there is no further token.
    if (j == i) break;
    std::string tok(n.substr(i, j - i));
    i = j;
    if (tok == "CSI") out += '\x9B';
    else if (tok == "ESC") out += '\x1B';
    else if (tok == "SP") out += ' ';
    else if (tok == "CR") out += '\r';
    else if (tok == "LF") out += '\n';
    else if (tok == "FF") out += '\f';
    else if (tok == "BEL") out += '\a';
    else if (tok.size() == 4 && tok[0] == '0' && tok[1] == 'x')
      out += static_cast<char>(std::strtol(tok.c_str() + 2, nullptr, 16));
    else out += tok;
  }
  return out;
}

std::string notation(std::string_view b) {
  std::string out;
  // True while the last output was a printable character, so that a run stays one token: "AB\rC"
  // becomes "AB CR C".
  bool in_text = false;
  auto sep = [&] {
    if (!out.empty()) out += ' ';
  };
  // Taken as unsigned, or 0x9B could be negative and miss its case.
  for (unsigned char c : b) {
    const char* name = nullptr;
    // Declared outside the switch because name may point into it until it is appended.
    char hex[8];
    switch (c) {
      case 0x9B: name = "CSI"; break;
      case 0x1B: name = "ESC"; break;
      case ' ': name = "SP"; break;
      case '\r': name = "CR"; break;
      case '\n': name = "LF"; break;
      case '\f': name = "FF"; break;
      case '\a': name = "BEL"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          snprintf(hex, sizeof hex, "0x%02X", c);
          name = hex;
        }
    }
    if (name) {
      sep();
      out += name;
      in_text = false;
    } else {
      if (!in_text) sep();
      out += static_cast<char>(c);
      in_text = true;
    }
  }
  return out;
}

}  // namespace orba_tools
