// The PCL sequences: positions in dots, spacing converted to PCL's units.
#include "engine/dots.h"
#include "printers/codes.h"
#include "printers/interface.h"

namespace kerv {

namespace {

// The shade percentages and their shading levels.
struct ShadeValue {
  std::int16_t percent;
  int pattern;
};
constexpr ShadeValue kShades[] = {{25, 10}, {50, 20}, {75, 30}, {100, 100}};

// A relative move of at least 0 carries its '+'.
constexpr MoveCode relative(const char* tail) {
  MoveCode c = move_code("\x1B*p", tail);
  c.lead[0] = code_bytes("\x1B*p+");
  return c;
}

// Spacing in PCL's units: scale / 100 of the engine's, sent with two decimals. A negative value
// keeps its sign in front, so that the sequence stays one value.
constexpr MoveCode spacing(const char* lead, const char* tail, std::int16_t scale) {
  MoveCode c = move_code(lead, tail);
  c.scale = scale;
  c.hundredths = true;
  return c;
}

constexpr MoveCodes kMoves{
    move_code("\x1B*p", "X"),       move_code("\x1B*p", "Y"),       relative("X"),
    relative("Y"), spacing("\x1B&k", "H", 40), spacing("\x1B&l", "C", 16),
};

class PclBackend final : public PrinterBackend {
 public:
  std::int16_t h_abs_shift(const char* options) const override {
    return options[0] == '3' ? 25 : 0;
  }
  const MoveCodes& moves() const override { return kMoves; }
  void paper(TextRef out, bool legal) const override {
    Codes(out).esc().s(legal ? "&l3A" : "&l2A");
  }
  bool paper_with_vmi() const override { return true; }
  bool tray_allowed(std::int16_t, bool) const override { return false; }
  void tray(TextRef out, std::int16_t) const override { out.clear(); }
  void download_font(TextRef out, std::int16_t n) const override {
    Codes(out).esc().c('(').n(n).c('X');
  }
  std::int16_t map_physical(std::int16_t p, bool) const override { return p; }

  // A rule is a solid rectangle placed k dots above (or left of) its axis.
  void h_rule_begin(TextRef out, std::int16_t l, std::int16_t t) const override {
    Codes(out).esc().s("*p-").n((t - 1) / 2).c('Y').esc().s("*c").n(t).c('b').n(l).s("a0P");
  }
  void h_rule_end(TextRef out, std::int16_t, std::int16_t) const override { out.clear(); }
  void v_rule_begin(TextRef out, std::int16_t l, std::int16_t t) const override {
    Codes(out).esc().s("*p-").n((t - 1) / 2).c('X').esc().s("*c").n(t).c('a').n(l).s("b0P");
  }
  void v_rule_end(TextRef out, std::int16_t, std::int16_t) const override { out.clear(); }
  int shade_pattern(std::int16_t percent) const override {
    for (const ShadeValue& v : kShades)
      if (v.percent == percent) return v.pattern;
    return -1;
  }
  void shade(TextRef out, std::int16_t h, std::int16_t w, int level) const override {
    Codes(out).esc().s("*c").n(w).c('a').n(h).c('b').n(level).s("g2P");
  }

  void leader_mode_on(TextRef out) const override { out.clear(); }
  void leader_mode_off(TextRef out) const override { out.clear(); }
  bool leader_steps() const override { return true; }
  bool leader_too_long(std::int16_t count) const override { return mul16(8, count) >= 3000; }
};

}  // namespace

const PrinterBackend& pcl_backend() {
  static const PclBackend backend;
  return backend;
}

}  // namespace kerv
