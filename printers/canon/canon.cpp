// The Canon LBP-8 sequences (ISO 6429 controls with the 8-bit CSI).
#include "printers/codes.h"
#include "printers/interface.h"

namespace kerv {

namespace {

// The shade percentages and their patterns.
struct ShadeValue {
  std::int16_t percent;
  int pattern;
};
constexpr ShadeValue kShades[] = {{25, 0}, {50, 1}, {75, 2}, {100, 3}};

// A relative move below 0 goes the other way, by its magnitude.
constexpr MoveCode relative(const char* forward, const char* back) {
  MoveCode c = move_code("\x9B", forward);
  // The second ending serves negative moves: with "a" and "j", 30 goes out as 30 and a, -30 as 30
  // and j.
  c.tail[1] = code_bytes(back);
  c.magnitude = true;
  return c;
}

constexpr MoveCodes kMoves{
    move_code("\x9B", "`"), move_code("\x9B", "d"), relative("a", "j"),
    relative("e", "k"),      move_code("\x9B;", " G"), move_code("\x9B", "; G"),
};

class CanonBackend final : public PrinterBackend {
 public:
  std::int16_t h_abs_shift(const char*) const override { return 0; }
  const MoveCodes& moves() const override { return kMoves; }
  void paper(TextRef out, bool legal) const override { Codes(out).csi().s(legal ? "32p" : "30p"); }
  bool paper_with_vmi() const override { return false; }
  // Trays 0 and 1 are there on any printer; 2 to 4 need extra_trays, and other numbers, negative
  // ones too, are refused.
  bool tray_allowed(std::int16_t n, bool extra_trays) const override {
    return n == 0 || n == 1 || (extra_trays && n >= 2 && n <= 4);
  }
  void tray(TextRef out, std::int16_t n) const override { Codes(out).csi().n(n).c('q'); }
  void download_font(TextRef out, std::int16_t n) const override {
    // The 1 and n run together into one number: n = 2 gives 12, n = 10 gives 110.
    Codes(out).csi().c('1').n(n).c('m');
  }
  std::int16_t map_physical(std::int16_t p, bool reverse_order) const override {
    return (p == 3 && reverse_order) ? 2 : p;
  }

  // Thick rules are areas of pattern 3 between raw moves that cancel out; thin ones are
  // drawn with the rule control.
  void h_rule_begin(TextRef out, std::int16_t, std::int16_t t) const override {
    // Backs up by about half the thickness so that the area is centred on the line. For t = 12
    // that is 11 / 2 = 5 units by k; h_rule_end relies on the same figure.
    if (t > 9)
      Codes(out).csi().n((t - 1) / 2).c('k').csi().s("3;9s");
    else
      Codes(out).csi().n(t).s(";0;9{");
  }
  void h_rule_end(TextRef out, std::int16_t, std::int16_t t) const override {
    // Moves across the thickness, closes the area and goes back. For t = 12 that is 12 by e and 12
    // - 5 = 7 by k, which with the 5 from the start cancels out. Taking the difference rather than
    // a second half keeps odd and even values exact, provided both calls get the same t.
    if (t > 9)
      Codes(out).csi().n(t).c('e').csi().s("9r").csi().n(t - (t - 1) / 2).c('k');
    else
      Codes(out).csi().s("9}");
  }
  void v_rule_begin(TextRef out, std::int16_t, std::int16_t t) const override {
    // The same scheme turned sideways, with j and a in place of k and e. For t = 10 it goes 4
    // back, then v_rule_end goes 10 forward and 6 back.
    if (t > 9)
      Codes(out).csi().n((t - 1) / 2).c('j').csi().s("3;9s");
    else
      Codes(out).csi().n(t).c('{');
  }
  void v_rule_end(TextRef out, std::int16_t, std::int16_t t) const override {
    if (t > 9)
      Codes(out).csi().n(t).c('a').csi().s("9r").csi().n(t - (t - 1) / 2).c('j');
    else
      Codes(out).csi().c('}');
  }
  // Only the listed percentages match, with no rounding to the nearest: 50 gives 1, 40 gives -1.
  // Pattern 0 is a valid answer, so callers must test for a negative value.
  int shade_pattern(std::int16_t percent) const override {
    for (const ShadeValue& v : kShades)
      if (v.percent == percent) return v.pattern;
    return -1;
  }
  // Opens the area at the current position, moves w by a and h by e to the opposite corner and
  // closes it there. Unlike the thick rules it makes no move back, so the position stays at that
  // corner.
  void shade(TextRef out, std::int16_t h, std::int16_t w, int pattern) const override {
    Codes(out).csi().n(pattern).s(";9s").csi().n(w).c('a').csi().n(h).c('e').csi().s("9r");
  }

  void leader_mode_on(TextRef out) const override { Codes(out).csi().s("?8h"); }
  void leader_mode_off(TextRef out) const override { Codes(out).csi().s("?8l"); }
  bool leader_steps() const override { return false; }
  bool leader_too_long(std::int16_t) const override { return false; }
};

}  // namespace

// One object without state, made at the first call and kept until the program ends, so the
// reference can be held and shared.
const PrinterBackend& canon_backend() {
  static const CanonBackend backend;
  return backend;
}

}  // namespace kerv
