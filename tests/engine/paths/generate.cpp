// Forms generated from choice bytes, and outcomes compared page by page.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/engine/paths/two_paths.h"
#include "tools/sequence.h"

namespace orba_paths {

namespace {

// Choices read one byte at a time; none are left once the bytes run out.
class Choices {
 public:
  Choices(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool left() const { return i_ < n_; }
  unsigned byte() { return i_ < n_ ? p_[i_++] : 0; }
  // A number below k (k at least 1).
  unsigned below(unsigned k) { return k <= 256 ? byte() % k : (byte() << 8 | byte()) % k; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t i_ = 0;
};

// The keywords in table order, each with the kinds of its arguments:
//   h horizontal position, v vertical position, d distance, m spacing, t thickness,
//   k small count, f field number, o font, p shade percentage, x save slot, n any number,
//   L label, E extension, I option letters, c fill character.
struct Keyword {
  const char* name;
  const char* args;
};
constexpr Keyword kKeywords[] = {
    {"HABS", "h"}, {"VABS", "v"}, {"HMI", "m"}, {"VMI", "m"}, {"HREL", "d"}, {"VREL", "d"},
    {"VLINE", "dt"}, {"HLINE", "dt"}, {"DRAW_BOX", "ddt"}, {"BOX_CENTERED_TEXT", "htkkkk"},
    {"END_BOX_CENTERED_TEXT", ""}, {"LETTER", ""}, {"LEGAL", ""}, {"TRAY", "k"},
    {"ABS", "vh"}, {"ROWCOL", "kk"}, {"ROW", "k"}, {"COL", "k"}, {"ROW_REL", "k"},
    {"COL_REL", "k"}, {"CRLF", ""}, {"AUTO_CRLF_ON", ""}, {"AUTO_CRLF_OFF", ""},
    {"FORMFEED", ""}, {"AUTO_FORMFEED_ON", ""}, {"AUTO_FORMFEED_OFF", ""}, {"GOTO", "L"},
    {"IF_ZERO", "fL"}, {"IF_NOT_ZERO", "fL"}, {"IF_WHITE", "fL"}, {"IF_NOT_WHITE", "fL"},
    {"IF_EXT", "EL"}, {"IF_NOT_EXT", "EL"}, {"IF_INA", "kIL"}, {"FONT", "o"}, {"FIELD", "f"},
    {"COMMA", "fk"}, {"TXTNUM", "f"}, {"CENTER_ON", "h"}, {"RIGHT_TO", "h"},
    {"LEFT_FROM", "h"}, {"PAGE", ""}, {"PAGENO", ""}, {"BOLD_ON", ""}, {"BOLD_OFF", ""},
    {"NORMAL", ""}, {"TOGGLE_BOLD", ""}, {"UPPERCASE", ""}, {"LOWERCASE", ""},
    {"DEFAULTCASE", ""}, {"FILLCHAR", "ckkko"}, {"STDPAGELEN", "k"}, {"MAXPAGELEN", "k"},
    {"MIN_WIDOWS", "k"}, {"MIN_ORPHANS", "k"}, {"SAVE", "x"}, {"JUMP", "x"}, {"JUMPH", "x"},
    {"JUMPV", "x"}, {"PAD_HEADERS", "k"}, {"PERIOD", ""}, {"COLON", ""}, {"SEMICOLON", ""},
    {"DNL_FONT", "k"}, {"SET_ROWNUM", "k"}, {"INIT_PZONES", ""}, {"PROTECT_ZONE", "vhvh"},
    {"SHADE", "ddp"}, {"TRIM_FIELD", "f"}, {"AUTO_NEW_PAGE_ON", ""},
    {"AUTO_NEW_PAGE_OFF", ""}, {"EXE_PATH", ""}, {"KERV_VERSION", ""}, {"ID_PRINTER", ""},
    {"DATE", ""}, {"SYSTIME", ""}, {"IF_NOT_FORM", "EL"}, {"IF_FORM", "EL"},
    {"RIGHT_MARGIN", "h"}, {"JUSTIFY_ON", ""}, {"JUSTIFY_OFF", ""}, {"WRAP_ON", ""},
    {"WRAP_OFF", ""}, {"SAVE_FONT", ""}, {"RESTORE_FONT", ""}, {"REMARK", ""}, {"REM", ""},
};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == 87, "every keyword");

// Lengths around the blocks the fast paths copy and search by (8, 16, 64 bytes) and the
// longest line and record (255).
constexpr unsigned kLengths[] = {0,  1,  2,  3,  5,   7,   8,   9,   15,  16,  17,  24,
                                 31, 32, 33, 63, 64,  65,  66,  100, 127, 128, 200, 246,
                                 247, 248, 254, 255, 256, 300};
constexpr const char* kLabels[] = {"A", "B", "END", "a", "b", "end", "A", "LONG_LABEL_NAME_OF_MORE_THAN_31_BYTES"};

std::string number(Choices& ch, char kind) {
  static constexpr int kAny[] = {0, 1, -1, 2, 5, 24, 25, 48, 100, 125, 250, 300, 2390, 2400,
                                 3000, 32767, -32768, -300, 99999};
  static constexpr int kPositions[] = {0, 100, 250, 300, 425, 600, 1200, 2000, 2300, 2390,
                                       2400, 2600, -1, -250};
  static constexpr int kSpacings[] = {24, 25, 30, 48, 50, 12, 0, -1, 1, 819, 7, -5};
  static constexpr int kPercents[] = {25, 50, 75, 100, 60, 0, -25};
  int v;
  switch (kind) {
    case 'h':
    case 'v':
      v = ch.below(3) ? ch.pick(kPositions) : static_cast<int>(ch.below(3300));
      break;
    case 'd':
      v = ch.below(4) ? static_cast<int>(ch.below(1200)) - 600 : ch.pick(kAny);
      break;
    case 'm':
      v = ch.pick(kSpacings);
      break;
    case 't':
      v = static_cast<int>(ch.below(16)) - (ch.below(8) == 0);
      break;
    case 'k':
      v = static_cast<int>(ch.below(14)) - 1;
      break;
    case 'f':
      v = static_cast<int>(ch.below(9)) - (ch.below(16) == 0);
      break;
    case 'o':
      v = static_cast<int>(ch.below(21)) - 1;
      break;
    case 'p':
      v = ch.pick(kPercents);
      break;
    case 'x':
      v = static_cast<int>(ch.below(12)) - 1;
      break;
    default:
      v = ch.pick(kAny);
      break;
  }
  return std::to_string(v);
}

std::string text_arg(Choices& ch, char kind) {
  static constexpr const char* kExts[] = {"KVF", "8II", "CN2", "HP2", "STR", "str", ""};
  static constexpr const char* kLetters[] = {"I", "T", "IT", "x", "3", ""};
  static constexpr const char* kFills[] = {".", "", "-", "*", "_"};
  switch (kind) {
    case 'L':
      return ch.pick(kLabels);
    case 'E':
      return ch.pick(kExts);
    case 'I':
      return ch.pick(kLetters);
    default:
      return ch.pick(kFills);
  }
}

// Text of n bytes: words and blanks, sometimes hyphens, digits and bytes of 0x80 and more.
// Its bytes come from a seed of two choices, so that long texts leave choices for the rest.
std::string text_of(Choices& ch, std::size_t n, bool may_start_anyhow) {
  static constexpr char kBytes[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                   "     --..,()\t\x82\xe9";
  std::string t;
  const unsigned word = 2 + ch.below(12);
  std::uint32_t seed = ch.byte() << 8 | ch.byte();
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    char c = (i + 1) % word == 0 ? ' ' : kBytes[(seed >> 16) % (sizeof kBytes - 1)];
    if (i == 0 && !may_start_anyhow && (c == '.' || c == ':' || c == ';')) c = 'x';
    t += c;
  }
  return t;
}

// clock: set when the command prints the clock.
std::string dot_command(Choices& ch, bool& clock) {
  unsigned row = ch.below(87);
  // A jump skips the form up to its label: drawn again once, so that most of a form is run.
  const auto jumps = [](unsigned r) { return (r >= 26 && r <= 33) || r == 76 || r == 77; };
  if (jumps(row)) row = ch.below(87);
  if (row == 74 || row == 75) clock = true;
  const Keyword& k = kKeywords[row];
  std::string name = k.name;
  if (ch.below(8) == 0)
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  std::string line = "." + name;
  const std::string_view args = k.args;
  const unsigned form = ch.below(16);
  if (args.empty() && form < 12) return line;  // as nearly every such command is written
  line += '(';
  // Sometimes fewer arguments, or more, than the keyword reads.
  std::size_t count = args.size();
  if (form == 13 && count) --count;
  if (form == 14) ++count;
  static constexpr const char* kSeparators[] = {",", ",", ",", ", ", " ", ",,", "x"};
  const char* sep = ch.pick(kSeparators);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) line += sep;
    const char kind = i < args.size() ? args[i] : 'n';
    if (kind == 'L' || kind == 'E' || kind == 'I' || kind == 'c') {
      line += '"' + text_arg(ch, kind);
      if (ch.below(12)) line += '"';  // an unclosed string runs to the line end
    } else {
      line += number(ch, kind);
    }
  }
  if (form != 15) line += ')';
  if (ch.below(10) == 0) line += ch.below(2) ? " extra 9" : " ";
  return line;
}

std::string form_line(Choices& ch, bool& clock) {
  switch (ch.below(16)) {
    case 0:
    case 1:
    case 2:
    case 3: {
      const std::size_t n = ch.pick(kLengths);
      return text_of(ch, n, false);
    }
    case 4:
    case 5:
      return std::string(":") + ch.pick(kLabels) + (ch.below(3) ? "" : "  ");
    case 6:
      return ch.below(2) ? ";comment" : ".note(see 5)";
    default:
      return dot_command(ch, clock);
  }
}

// A KVF form: its header with version 49, then lines with CR LF ends (or LF alone).
// header: a KVF form, else a plain text form (whose commands are consumed without effect).
std::string kvf(Choices& ch, std::size_t most_lines, bool& clock, bool header = true) {
  std::string body;
  const char* end = ch.below(4) == 0 ? "\n" : "\r\n";
  const std::size_t lines = most_lines / 8 + ch.below(static_cast<unsigned>(most_lines) + 1);
  for (std::size_t i = 0; i < lines && ch.left(); ++i) body += form_line(ch, clock) + end;
  // Now and then a last line without its line end, or a ^Z that ends the form's text with
  // lines behind it.
  if (ch.below(8) == 0) body += form_line(ch, clock);
  if (ch.below(12) == 0) body += "\x1a" + form_line(ch, clock) + end;
  if (!header) return body;
  std::string file = "KVF\x1a";
  file += '1';
  file.append(2, '\0');
  return file + body;
}

// An addendum file: version 1, then records of marks, flags and texts (dot commands too).
std::string addendum(Choices& ch, bool& clock) {
  std::string file(1, '\x01');
  const std::size_t records = 10 + ch.below(120);
  for (std::size_t i = 0; i < records && ch.left(); ++i) {
    static constexpr int kMarks[] = {-1, 0, 0, 1, 5};
    static constexpr unsigned kFlags[] = {0, 0, 0, 1, 1, 2, 3, 4, 16};
    const int block = ch.below(4) ? 0 : -1, para = ch.pick(kMarks);
    const unsigned flags = ch.pick(kFlags);
    const std::string text =
        ch.below(5) == 0 ? dot_command(ch, clock) : text_of(ch, ch.pick(kLengths), true);
    file += '\0';
    file += static_cast<char>(block & 0xFF);
    file += static_cast<char>((block >> 8) & 0xFF);
    file += static_cast<char>(para & 0xFF);
    file += static_cast<char>((para >> 8) & 0xFF);
    for (const char c : text) file += c == 0 ? ' ' : c;
    file += '\0';
    file += static_cast<char>(flags);
    file += '\0';
  }
  return file;
}

}  // namespace

std::vector<std::string> pages_of(const std::string& output) {
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (std::size_t at; (at = output.find('\f', from)) != std::string::npos; from = at + 1)
    pages.push_back(output.substr(from, at + 1 - from));
  if (from < output.size()) pages.push_back(output.substr(from));
  return pages;
}

Case generate(const std::uint8_t* bytes, std::size_t n) {
  Choices ch(bytes, n);
  Case c;
  c.build = static_cast<int>(ch.below(3));
  static constexpr const char* kOptions[] = {"", "", "", "I", "T", "IT", "3"};
  c.options = ch.pick(kOptions);
  if (ch.below(6) == 0) c.ebufram = ch.below(2) ? "1" : "64";
  // Field values: numbers, blanks, words, lengths around the blocks.
  static constexpr const char* kValues[] = {"3", "0", "  ", "", "1234.5", "-12", "0.00",
                                            "Main St. 5", "well-known-words"};
  const unsigned fields = ch.below(9);
  const char* end = ch.below(4) == 0 ? "\n" : "\r\n";
  for (unsigned i = 0; i < fields; ++i)
    c.strings += (ch.below(3) ? std::string(ch.pick(kValues)) : text_of(ch, ch.pick(kLengths), true)) +
                 end;
  c.background = ch.below(3) ? kvf(ch, 4, c.clock) : std::string("KVF\x1a" "1\0\0", 7);
  const unsigned kind = ch.below(12);
  c.addendum = kind < 3;
  c.text_form = kind == 3;
  c.foreground = c.addendum ? addendum(ch, c.clock) : kvf(ch, 240, c.clock, !c.text_form);
  return c;
}

std::string describe(const Case& c) {
  static constexpr const char* kBuilds[] = {"kerv-8ii", "kerv-cn2", "kerv-hp2"};
  std::string d = std::string(kBuilds[c.build]) + " S.STR " + foreground_name(c) +
                  " B.KVF OUT.BIN " + c.options + (c.ebufram.empty() ? "" : " EBUFRAM=" + c.ebufram);
  const auto file = [&d](const char* name, const std::string& bytes) {
    d += "\n--- " + std::string(name) + "\n" + orba_tools::notation(bytes);
  };
  file("S.STR", c.strings);
  file("B.KVF", c.background);
  file(foreground_name(c).c_str(), c.foreground);
  return d;
}

std::string difference(const Outcome& fast, const Outcome& steps) {
  std::string d;
  if (fast.code != steps.code)
    d += "exit codes " + std::to_string(fast.code) + " and " + std::to_string(steps.code) + "\n";
  const std::vector<std::string> a = pages_of(fast.output), b = pages_of(steps.output);
  if (a.size() != b.size())
    d += "pages " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + "\n";
  for (std::size_t p = 0; p < a.size() && p < b.size(); ++p) {
    if (a[p] == b[p]) continue;
    std::size_t at = 0;
    while (at < a[p].size() && at < b[p].size() && a[p][at] == b[p][at]) ++at;
    const std::size_t from = at > 40 ? at - 40 : 0;
    d += "page " + std::to_string(p + 1) + " differs from byte " + std::to_string(at) +
         "\n  fast: " + orba_tools::notation(a[p].substr(from, at - from + 60)) +
         "\n  steps: " + orba_tools::notation(b[p].substr(from, at - from + 60)) + "\n";
    break;
  }
  if (d.empty() && fast.output != steps.output) d += "outputs differ\n";
  if (fast.screen != steps.screen) d += "messages differ:\n" + fast.screen + "\n--\n" + steps.screen;
  return d;
}

std::string compare_paths(const Case& c, const std::string& dir) {
  std::string d;
  for (int run = 0; run < (c.clock ? 2 : 1); ++run) {
    d = difference(kerv::run_case(c, dir), kerv_steps::run_case(c, dir));
    if (d.empty()) break;
  }
  return d;
}

}  // namespace orba_paths
