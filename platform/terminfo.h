// The few terminfo capabilities the terminal console uses, as plain strings.
// Kept apart from the console because <term.h> defines every capability name as a macro.
#pragma once
#include <string>

namespace orba {

struct TermCaps {
  std::string sc, rc, cup, sgr0, bold, rev, blink, smul, setaf, setab;
  std::string civis, cnorm, smcup, rmcup, clear, bel;
  int colors = -1;            // -1 when the terminal has no colours
  bool auto_margins = false;  // am: writing the last column wraps ...
  bool eat_newline = false;   // xenl: ... unless the wrap waits for the next character
  int rows = 24, cols = 80;   // the terminal's own idea of its size, for when the tty has none
};

// Reads the description of TERM for the terminal on fd. False when there is none.
// The description stays loaded for term_param until unload_terminfo.
bool load_terminfo(int fd, TermCaps& caps);
void unload_terminfo();
// A capability with its parameters filled in (cup: row, column; setaf/setab: colour).
std::string term_param(const std::string& cap, int a, int b = 0);

}  // namespace orba
