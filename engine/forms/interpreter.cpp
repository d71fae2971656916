// The form interpreter: one loop over the lines of every form, and the dot-command parser.
#include "engine/forms/interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/forms/addendum.h"
#include "engine/forms/strings_file.h"
#include "engine/layout/output_line.h"
#include "engine/layout/text_insert.h"
#include "engine/run/messages.h"
#include "engine/run/pages.h"

namespace kerv {

namespace {

constexpr char kEmpty[1] = {0};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_label_blank(char c) {
  return c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

// A label line while searching: trailing blanks off, upper case, compared exactly.
void match_label(Engine& e, char* line) {
  std::size_t n = std::strlen(line);
  while (n > 0 && is_label_blank(line[n - 1])) line[--n] = 0;
  for (char* c = line; *c; ++c) *c = upper(*c);
  // A label cut to fit LabelString is compared with the label line cut the same way.
  const Text<33>& label = e.forms.LabelString;
  const std::size_t room = decltype(e.forms.LabelString)::capacity - 1;
  const std::size_t want = label.len();
  if (want == room ? std::strncmp(line, label.d, room) == 0 && n >= room
                   : std::strcmp(line, label.d) == 0)
    e.forms.label_search = false;
}

}  // namespace

int next_form_line(Engine& e) {
  if (e.console.key_waiting()) check_stop_key(e);
  return e.forms.form_kind == 1 ? next_addendum_line(e) : read_form_line(e);
}

void parse_dot_command(Engine& e) {
  FormState& f = e.forms;
  std::fill(f.sp, f.sp + kArgs, kEmpty);
  std::fill(f.np, f.np + kArgs, 0);
  f.arg_count = 0;
  char* line = e.ReadLineBuffer().d;
  f.keyword = line + 1;
  char* p = std::strchr(line + 1, '(');
  if (!p) {
    f.keyword_len = std::strlen(f.keyword);
    return;
  }
  *p++ = 0;
  for (char* c = line + 1; *c; ++c) *c = upper(*c);
  f.keyword_len = static_cast<std::size_t>(p - 1 - f.keyword);
  int k = 0;
  while (*p && *p != ')' && k < kArgs) {
    if (*p == '"') {
      f.sp[k++] = ++p;
      char* close = std::strchr(p, '"');
      if (close) {
        *close = 0;
        p = close + 1;
      } else {
        p += std::strlen(p);
      }
    } else if (is_digit(*p) || *p == '-') {
      const bool negative = *p == '-';
      if (negative) ++p;
      unsigned value = 0;  // kept to 16 bits as it grows
      while (is_digit(*p)) value = (value * 10 + static_cast<unsigned>(*p++ - '0')) & 0xFFFF;
      while (is_digit(*p) || *p == '-') ++p;  // the rest of the run counts for nothing
      f.np[k++] = static_cast<std::int16_t>(negative ? (0x10000 - value) & 0xFFFF : value);
      if (*p && *p != ')') ++p;
    } else {
      ++p;
    }
  }
  f.arg_count = k;
}

namespace {

// At the end of a form, whether LineBuffer holds nothing but the font codes that a page break
// sent again, to be left for the next page's first line rather than stored. A form that ends
// right after its own page break leaves no page of those codes alone; an addendum sends them
// when its last page holds lines, which its pagination moved there.
bool codes_wait_for_next_page(Engine& e, std::int16_t first_page) {
  if (!e.line.only_page_codes || !e.WrapBuffer().empty()) return false;
  if (e.forms.form_kind == 1) return !page_holds_line(e);
  return e.pages.page_count != first_page;
}

}  // namespace

void interpret_form(Engine& e) {
  FormState& f = e.forms;
  const std::int16_t first_page = e.pages.page_count;
  for (;;) {
    int first = next_form_line(e);
    if (first == kEndOfData) break;
    Text<256>& line = e.ReadLineBuffer();
    if (first == '.') {
      if (f.label_search) continue;
      parse_dot_command(e);
      int k = find_keyword(f.keyword, f.keyword_len);
      if (k >= 0) {
        if (f.execute_commands) kKeywords[k].op(e);
      } else {
        text_out(e, line.ref());
      }
    } else if (first == ':') {
      if (f.label_search) match_label(e, line.d);
    } else if (first == ';') {
      // a comment
    } else if (!f.label_search) {
      text_out(e, line.ref());
    }
  }
  if (f.label_search) {
    format_message(e, "Missing label \"%s\".", f.LabelString.d);
    show_message(e, e.run.ErrorMessage.d, true);
  }
  if (!e.LineBuffer().empty() && !codes_wait_for_next_page(e, first_page)) flush_line(e);
}

}  // namespace kerv
