// The Canon LBP-8 controls as the 8II and CN2 builds write them: absolute and relative moves
// in dots (HPA, HPR, HPB, VPA, VPR, VPB), spacing (SPI), the spacing mode ?8, font selection
// strings and download fonts (SGR 1n), paper and tray, rules (CSI {, CSI }) and areas with
// their patterns (CSI s, CSI r), CR, LF, FF.
#include "render/composer.h"
#include "render/iso6429_syntax.h"

namespace orba_render {

namespace {

struct Point {
  double x, y;
};

// A rule begun and not yet ended: where it began, which way it runs, how thick it is.
struct OpenRule {
  bool active = false, horizontal = false;
  long thickness = 0;
  Point from{};
};

struct OpenArea {
  bool active = false;
  int pattern = 0;
  Point from{};
};

struct CanonState {
  OpenRule rule;
  OpenArea area;
};

double min(double a, double b) { return a < b ? a : b; }
double dist(double a, double b) { return a < b ? b - a : a - b; }

// A rule covers its thickness across its axis, (T - 1) / 2 dots of it above or left of it,
// and runs from where it began to the cursor.
void end_rule(Composer& c, const OpenRule& r) {
  const double t = static_cast<double>(r.thickness);
  const double e = r.thickness > 1 ? static_cast<double>((r.thickness - 1) / 2) : 0;
  if (r.horizontal)
    c.fill(min(r.from.x, c.cursor_x()), r.from.y - e, dist(r.from.x, c.cursor_x()), t, Fill{});
  else
    c.fill(r.from.x - e, min(r.from.y, c.cursor_y()), t, dist(r.from.y, c.cursor_y()), Fill{});
}

bool apply_move(Composer& c, char final, const Numbers& n) {
  if (n.size() != 1) return false;
  const double v = static_cast<double>(n[0].value.value_or(final == '`' || final == 'd' ? 0 : 1));
  switch (final) {
    case '`': c.move_x_to(v); return true;
    case 'a': c.move_x_by(v); return true;
    case 'j': c.move_x_by(-v); return true;
    case 'd': c.move_y_to(v); return true;
    case 'e': c.move_y_by(v); return true;
    case 'k': c.move_y_by(-v); return true;
  }
  return false;
}

// The most common sequences, CSI with a number of at most nine digits and a move's final
// byte, and SPI (CSI, two such numbers or none, SP G), carried out as apply() would carry
// them out; their length, or 0 for any other sequence.
std::size_t plain_sequence(Composer& c, std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  // Digits from i, nine at most (a tenth is no byte that may follow); how many.
  const auto number = [&](long& v) {
    const std::size_t from = i, end = s.size() < i + 9 ? s.size() : i + 9;
    while (i < end && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return i - from;
  };
  long v = 0;
  const std::size_t given = number(v);
  if (i >= s.size()) return 0;
  if (s[i] == ';') {
    ++i;
    long h = 0;
    const std::size_t h_given = number(h);
    if (i + 1 >= s.size() || s[i] != ' ' || s[i + 1] != 'G') return 0;
    if (given) c.vmi = static_cast<double>(v);
    if (h_given) c.hmi = static_cast<double>(h);
    return i + 2 - at;
  }
  if (!given) return 0;
  const double d = static_cast<double>(v);
  switch (s[i]) {
    case '`': case 'a': case 'j': case 'd': case 'e': case 'k': break;
    default: return 0;
  }
  c.cursor_y();  // apply() places the cursor's first baseline before any move
  switch (s[i]) {
    case '`': c.move_x_to(d); break;
    case 'a': c.move_x_by(d); break;
    case 'j': c.move_x_by(-d); break;
    case 'd': c.move_y_to(d); break;
    case 'e': c.move_y_by(d); break;
    case 'k': c.move_y_by(-d); break;
  }
  return i + 1 - at;
}

long at(const Numbers& n, std::size_t i) {
  return i < n.size() ? n[i].value.value_or(-1) : -1;
}

// Carries out a control sequence; false when the printer model does not know it.
bool apply(Composer& c, CanonState& st, const ControlSequence& q) {
  if (q.intermediates == " " && q.final == 'G') {  // SPI: line spacing; character spacing
    const auto n = numbers(q.params);
    if (!n || n->size() != 2) return false;
    if ((*n)[0].value) c.vmi = static_cast<double>(*(*n)[0].value);
    if ((*n)[1].value) c.hmi = static_cast<double>(*(*n)[1].value);
    return true;
  }
  if (!q.intermediates.empty()) return false;
  if ((q.final == 'h' || q.final == 'l') && q.params == "?8") {
    c.fixed_mode = q.final == 'h';
    return true;
  }
  const auto n = numbers(q.params);
  if (!n) return false;
  const Point here{c.cursor_x(), c.cursor_y()};
  switch (q.final) {
    case '`': case 'a': case 'j': case 'd': case 'e': case 'k':
      return apply_move(c, q.final, *n);
    case 'p':
      if (n->size() != 1 || (at(*n, 0) != 30 && at(*n, 0) != 32)) return false;
      c.paper(at(*n, 0) == 32 ? Paper::legal : Paper::letter);
      return true;
    case 'q':  // the tray: no mark on the page
      return n->size() == 1 && at(*n, 0) >= 0 && at(*n, 0) <= 4;
    case 'm':  // SGR 1n: download font n
      if (n->size() != 1 || q.params.size() < 2 || q.params[0] != '1') return false;
      c.select_download(static_cast<int>(*numbers(q.params.substr(1))->at(0).value));
      return true;
    case '{':  // a rule begins: T;0;9 runs across, T alone down
      if (n->size() == 3 && at(*n, 0) >= 0 && at(*n, 1) == 0 && at(*n, 2) == 9)
        st.rule = OpenRule{true, true, at(*n, 0), here};
      else if (n->size() == 1 && at(*n, 0) >= 0)
        st.rule = OpenRule{true, false, at(*n, 0), here};
      else
        return false;
      return true;
    case '}':
      if (!st.rule.active || !(q.params.empty() || q.params == "9")) return false;
      end_rule(c, st.rule);
      st.rule.active = false;
      return true;
    case 's':  // an area begins: pattern;9
      if (n->size() != 2 || at(*n, 0) < 0 || at(*n, 0) > 3 || at(*n, 1) != 9) return false;
      st.area = OpenArea{true, static_cast<int>(at(*n, 0)), here};
      return true;
    case 'r':  // the area ends at the cursor
      if (!st.area.active || q.params != "9") return false;
      c.fill(min(st.area.from.x, c.cursor_x()), min(st.area.from.y, c.cursor_y()),
             dist(st.area.from.x, c.cursor_x()), dist(st.area.from.y, c.cursor_y()),
             Fill{Fill::pattern, st.area.pattern});
      st.area.active = false;
      return true;
  }
  return false;
}

}  // namespace

DecodeResult decode_canon(std::string_view s, const RenderBuild& build,
                          const DecodeOptions& options, SheetSink sink) {
  Composer c(build, kCanonPageModel, options, std::move(sink));
  CanonState st;
  auto sequence = [&](std::size_t i) {
    if (s[i] == '\x9B')
      if (const std::size_t length = plain_sequence(c, s, i)) return length;
    const bool csi = s[i] == '\x9B' || (i + 1 < s.size() && s[i + 1] == '[');
    // A designation outside a selection string selects no font of the build's tables.
    const ControlSequence q = csi ? parse_control_sequence(s, i) : parse_escape(s, i);
    if (!csi || !q.complete || !apply(c, st, q)) c.unknown(i, s.substr(i, q.length));
    return q.length;
  };
  return decode_bytes(s, c, [](unsigned char ch) { return ch == 0x9B || ch == 0x1B; }, sequence);
}

}  // namespace orba_render
