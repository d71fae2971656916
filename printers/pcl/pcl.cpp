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

// t / 100 with two decimals, as the spacing commands take it. A negative value keeps its sign
// in front, so that the sequence stays one value.
void hundredths(Codes& c, std::int16_t t) {
  const int m = t < 0 ? -t : t;
  if (t < 0) c.c('-');
  c.n(m / 100).c('.').c(static_cast<char>('0' + m % 100 / 10)).c(static_cast<char>('0' + m % 10));
}

class PclBackend final : public PrinterBackend {
 public:
  std::int16_t h_abs_shift(const char* options) const override {
    return options[0] == '3' ? 25 : 0;
  }
  std::size_t h_abs(TextRef out, std::int16_t h) const override {
    return Codes(out).esc().s("*p").n(h).c('X').size();
  }
  std::size_t v_abs(TextRef out, std::int16_t v) const override {
    return Codes(out).esc().s("*p").n(v).c('Y').size();
  }
  std::size_t h_rel(TextRef out, std::int16_t d) const override {
    return Codes(out).esc().s(d < 0 ? "*p" : "*p+").n(d).c('X').size();
  }
  std::size_t v_rel(TextRef out, std::int16_t d) const override {
    return Codes(out).esc().s(d < 0 ? "*p" : "*p+").n(d).c('Y').size();
  }
  std::size_t hmi(TextRef out, std::int16_t n) const override {
    Codes c(out);
    c.esc().s("&k");
    hundredths(c, mul16(40, n));
    return c.c('H').size();
  }
  std::size_t vmi(TextRef out, std::int16_t n) const override {
    Codes c(out);
    c.esc().s("&l");
    hundredths(c, mul16(16, n));
    return c.c('C').size();
  }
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
