/*
 * Reads the terminal's description through the terminfo library into plain strings and numbers.
 * load_terminfo comes first and unload_terminfo last, with term_param between them to fill in
 * parameters.
 */
#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

namespace orba {

namespace {

// The capability without its padding ("$<5>"): the terminals we drive need none.
std::string string_cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  // The library returns null for a capability the terminal lacks and -1 for a name that is no
  // string capability; both become an empty string.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end && *end != '>') ++end;
      // p is left on the '>' and the loop steps over it. A "$<" that is never closed is copied as
      // ordinary text.
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool flag_cap(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

int num_cap(const char* name) {
  return tigetnum(const_cast<char*>(name));
}

}  // namespace

bool load_terminfo(int fd, TermCaps& c) {
  int err = 0;
  // Given a place for the error, setupterm returns instead of printing a message and ending the
  // program; 1 there means the description was found.
  if (setupterm(nullptr, fd, &err) != OK || err != 1) return false;
  c.sc = string_cap("sc");
  c.rc = string_cap("rc");
  c.cup = string_cap("cup");
  c.sgr0 = string_cap("sgr0");
  c.bold = string_cap("bold");
  c.rev = string_cap("rev");
  c.blink = string_cap("blink");
  c.smul = string_cap("smul");
  c.setaf = string_cap("setaf");
  c.setab = string_cap("setab");
  c.civis = string_cap("civis");
  c.cnorm = string_cap("cnorm");
  c.smcup = string_cap("smcup");
  c.rmcup = string_cap("rmcup");
  c.clear = string_cap("clear");
  c.bel = string_cap("bel");
  c.colors = num_cap("colors");
  c.auto_margins = flag_cap("am");
  c.eat_newline = flag_cap("xenl");
  int l = num_cap("lines"), k = num_cap("cols");
  // A missing size is negative, so the defaults in TermCaps stay.
  if (l > 0) c.rows = l;
  if (k > 0) c.cols = k;
  return true;
}

void unload_terminfo() {
  if (cur_term) del_curterm(cur_term);
}

std::string term_param(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  // The result lies in a buffer of the library that the next call may overwrite, so it is returned
  // as a copy.
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? s : "";
}

}  // namespace orba
