// The form interpreter: one loop over the lines of every form, and the dot-command parser.
#include "engine/forms/interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/bytes.h"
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
  if (e.forms.form_kind == 1) return next_addendum_line(e);
  char* line = e.ReadLineBuffer().d;
  if (e.forms.file.take_plain_line(line) >= 0) return static_cast<unsigned char>(line[0]);
  return read_form_line(e);
}

namespace {

[[gnu::always_inline]] inline void parse_line(Engine& e) {
  FormState& f = e.forms;
  static constexpr const char* kNoStrings[kArgs] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                                     kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
  std::memcpy(f.sp, kNoStrings, sizeof kNoStrings);
  std::memset(f.np, 0, sizeof f.np[0] * kArgs);
  f.arg_count = 0;
  Text<256>& buffer = e.ReadLineBuffer();
  char* const line = buffer.d;
  char* const keyword = line + 1;
  f.keyword = keyword;
  // The keyword runs to its '(' or the end of the line. It is read a word at a time, each
  // word put together from two words of the line as the reader stored them (a load across
  // two fresh stores would wait for both).
  const auto word_at = [line](std::size_t i) {
    return (bytes::load8(line + i) >> 8) | (bytes::load8(line + i + 8) << 56);
  };
  // The first three words hold every keyword; a longer name names none and is scanned on.
  const std::uint64_t w0 = word_at(0), w1 = word_at(8), w2 = word_at(16);
  const auto stop = [](std::uint64_t w) { return bytes::equal(w, 0) | bytes::equal(w, '('); };
  std::size_t n;
  if (const std::uint64_t m = stop(w0)) {
    n = bytes::first(m);
  } else if (const std::uint64_t m1 = stop(w1)) {
    n = 8 + bytes::first(m1);
  } else if (const std::uint64_t m2 = stop(w2)) {
    n = 16 + bytes::first(m2);
  } else {
    n = 24;
    while (keyword[n] && keyword[n] != '(') ++n;
  }
  f.keyword_len = n;
  // The keyword in upper case, zero behind its end, for the table.
  const auto part = [n](std::uint64_t w, std::size_t from) -> std::uint64_t {
    if (n <= from) return 0;
    const std::uint64_t up = bytes::upper(w);
    return n - from >= 8 ? up : up & bytes::low_bytes(n - from);
  };
  f.keyword_words[0] = part(w0, 0);
  f.keyword_words[1] = part(w1, 8);
  f.keyword_words[2] = part(w2, 16);
  if (!keyword[n]) return;
  // With a '(', the keyword is put into upper case in place (a last word's bytes behind it
  // are written back as they were), and cut there.
  if (n > 24) {
    for (std::size_t i = 0; i < n; ++i) keyword[i] = upper(keyword[i]);
  } else {
    const std::uint64_t w[3] = {w0, w1, w2};
    for (std::size_t k = 0; 8 * k < n; ++k) {
      const std::uint64_t keep = n - 8 * k < 8 ? ~bytes::low_bytes(n - 8 * k) : 0;
      bytes::store8(keyword + 8 * k, f.keyword_words[k] | (w[k] & keep));
    }
  }
  keyword[n] = 0;
  char* p = keyword + n + 1;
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

}  // namespace

void parse_dot_command(Engine& e) { parse_line(e); }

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
      parse_line(e);
      int k = find_keyword_words(f.keyword_words, f.keyword_len);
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
