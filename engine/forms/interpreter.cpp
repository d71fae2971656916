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
#include "engine/step_path.h"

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

// The line after the stop-key poll.
int read_next_line(Engine& e) {
  if (e.forms.form_kind == 1) return next_addendum_line(e);
  char* line = e.ReadLineBuffer().d;
  if (!kStepByStep && e.forms.file.take_plain_line(line) >= 0)
    return static_cast<unsigned char>(line[0]);
  return read_form_line(e);
}

static_assert(kKeywordCount < kGuessRows, "a guess for each row, and one to start with");

constexpr const char* kNoStrings[kArgs] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                           kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};

// A number argument from its digit or '-' on, in 16-bit arithmetic; p is left behind its run
// of digits and minus signs. The run ends at any other byte.
[[gnu::always_inline]] inline std::int16_t number_at(const char*& p) {
  const bool negative = *p == '-';
  if (negative) ++p;
  // Its low 16 bits come out the same when it grows past 32 bits.
  std::uint32_t value = 0;
  while (is_digit(*p)) value = value * 10 + static_cast<std::uint32_t>(*p++ - '0');
  while (is_digit(*p) || *p == '-') ++p;  // the rest of the run counts for nothing
  return static_cast<std::int16_t>((negative ? 0 - value : value) & 0xFFFF);
}

[[gnu::always_inline]] inline void parse_line(Engine& e) {
  FormState& f = e.forms;
  std::memcpy(f.sp, kNoStrings, sizeof kNoStrings);
  std::memset(f.np, 0, sizeof f.np[0] * kArgs);
  f.arg_count = 0;
  f.strings = false;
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
      f.strings = true;
      f.sp[k++] = ++p;
      char* close = std::strchr(p, '"');
      if (close) {
        *close = 0;
        p = close + 1;
      } else {
        p += std::strlen(p);
      }
    } else if (is_digit(*p) || *p == '-') {
      const char* q = p;
      f.np[k++] = number_at(q);
      p = const_cast<char*>(q);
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

// A dot command taken straight from the read-ahead, as nearly every command line can be: a
// keyword of the table, and numbers or nothing for its arguments. It gives np and the count
// as parse_line would, and runs the keyword's operation. False, with nothing taken, for any
// other line: the line reader copies it and parse_line takes it.
[[gnu::always_inline]] inline bool run_plain_command(Engine& e) {
  FormState& f = e.forms;
  std::size_t avail;
  const std::uint8_t* line = f.file.plain_start(avail);
  // An empty line's first byte is its line end.
  if (!line || line[0] != '.') [[unlikely]]
    return false;
  const std::uint8_t le = f.file.line_end();
  // The keyword runs to its '(', a NUL or the line end. Keywords are letters and '_', so it
  // ends at its first byte below 'A', which must be one of those three: any other makes a
  // name of no keyword. Nothing is read behind the line unless the keyword may reach there.
  const std::uint8_t* const keyword = line + 1;
  const std::uint64_t w0 = bytes::load8(keyword);
  std::size_t n;
  int row;
  // The guess holds the keyword with the byte that ended it: one compare finds both.
  KeywordGuess& guess = f.keyword_after[f.last_row];
  if ((w0 & guess.mask) == guess.word) [[likely]] {
    n = guess.length;
    row = guess.row;
  } else {
    // Each word in upper case, its bytes from the keyword's end on cut off.
    const auto ending = [](std::uint64_t w, std::size_t end) {
      return bytes::upper(w) & bytes::low_bytes(end);
    };
    std::uint64_t u0, u1 = 0, u2 = 0;
    if (const std::uint64_t m0 = bytes::below(w0, 'A')) {
      n = bytes::first(m0);
      u0 = ending(w0, n);
    } else {
      u0 = bytes::upper(w0);
      u1 = bytes::load8(keyword + 8);
      if (const std::uint64_t m1 = bytes::below(u1, 'A')) {
        n = 8 + bytes::first(m1);
        u1 = ending(u1, n - 8);
      } else {
        u1 = bytes::upper(u1);
        u2 = bytes::load8(keyword + 16);
        const std::uint64_t m2 = bytes::below(u2, 'A');
        if (!m2) return false;  // longer than every keyword
        n = 16 + bytes::first(m2);
        u2 = ending(u2, n - 16);
      }
    }
    const std::uint8_t after = keyword[n];
    if (after != '(' && after != 0 && after != le) [[unlikely]]
      return false;
    row = find_keyword_words(u0, u1, u2, n);
    if (row < 0) [[unlikely]]
      return false;
    if (n < 8) {
      const std::uint64_t mask = n == 7 ? ~std::uint64_t{0} : bytes::low_bytes(n + 1);
      guess = KeywordGuess{w0 & mask, mask, static_cast<std::int16_t>(row),
                           static_cast<std::uint8_t>(n)};
    }
  }
  // Numbers up to the ')', the line end or a NUL; a string goes to parse_line. No byte before
  // the line end is the line end byte, so it stands for the end of the line.
  const std::uint8_t* p = keyword + n;
  std::memset(f.np, 0, sizeof f.np[0] * kArgs);
  int k = 0;
  if (*p == '(') {
    ++p;
    // Numbers parted by commas, as nearly every argument list is; anything else is taken
    // from where it stands by the loop below, which reads as parse_line does. (The byte it
    // would pass over after a number matters to it only when that byte is a '"', which
    // sends the line to parse_line all the same.)
    while (is_digit(static_cast<char>(*p)) || *p == '-') {
      const char* q = reinterpret_cast<const char*>(p);
      f.np[k++] = number_at(q);
      p = reinterpret_cast<const std::uint8_t*>(q);
      if (*p != ',' || k == kArgs) break;
      ++p;
    }
    if (*p == ')') {
      ++p;
    } else {
      while (k < kArgs) {
        const std::uint8_t c = *p;
        if (is_digit(static_cast<char>(c)) || c == '-') {
          const char* q = reinterpret_cast<const char*>(p);
          f.np[k++] = number_at(q);
          p = reinterpret_cast<const std::uint8_t*>(q);
          const std::uint8_t next = *p;
          if (next != ')' && next != 0 && next != le) ++p;
          continue;
        }
        if (c == ')' || c == 0 || c == le) break;
        if (c == '"') [[unlikely]]
          return false;
        ++p;
      }
      if (*p == ')') ++p;
    }
  }
  const long length = f.file.plain_line_end(line, static_cast<std::size_t>(p - line), avail);
  if (length < 0) [[unlikely]]
    return false;
  f.arg_count = k;
  if (f.strings) {
    std::memcpy(f.sp, kNoStrings, sizeof kNoStrings);
    f.strings = false;
  }
  f.last_row = static_cast<std::int16_t>(row);
  f.file.take_line(static_cast<std::size_t>(length));
  if (e.diag) [[unlikely]]
    e.diag->command(e, row);
  if (f.execute_commands) kKeywords[row].op(e);
  return true;
}

}  // namespace

namespace {

// At the end of a form, whether LineBuffer holds nothing but the font codes that a page break
// sent again, to be left for the next page's first line rather than stored. A form that ends
// right after its own page break leaves no page of those codes alone; an addendum sends them
// when its last page holds lines, which its pagination moved there, or a continued header.
bool codes_wait_for_next_page(Engine& e, std::int16_t first_page) {
  if (!e.line.only_page_codes || !e.WrapBuffer().empty()) return false;
  if (e.forms.form_kind == 1) {
    const PageEntry& page = e.pages.PagePointers[e.pages.page_count];
    return page.header_top == page.header_bottom && !page_holds_line(e);
  }
  return e.pages.page_count != first_page;
}

}  // namespace

void interpret_form(Engine& e) {
  FormState& f = e.forms;
  // A guess holds the byte that ended its keyword, which may be the line end of another file.
  if (f.guess_line_end != f.file.line_end()) {
    for (KeywordGuess& g : f.keyword_after) g = KeywordGuess{};
    f.guess_line_end = f.file.line_end();
  }
  const std::int16_t first_page = e.pages.page_count;
  for (;;) {
    if (key_waiting(e.console)) check_stop_key(e);
    if (!kStepByStep && f.form_kind == 0 && !f.label_search && run_plain_command(e)) continue;
    int first = read_next_line(e);
    if (first == kEndOfData) break;
    if (e.diag) [[unlikely]]
      e.diag->line_read(e);
    Text<256>& line = e.ReadLineBuffer();
    if (first == '.') {
      if (f.label_search) continue;
      parse_line(e);
      const int k = kStepByStep ? find_keyword_in_order(f.keyword)
                                : find_keyword_words(f.keyword_words, f.keyword_len);
      if (e.diag) [[unlikely]]
        e.diag->command(e, k);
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
