// PCL as the HP2 build writes it: cursor moves in dots (a signed value moves relatively),
// spacing in 1/120 and 1/48 inch, rectangles from the cursor, font selection strings and
// download fonts by number, paper size, CR, LF with perforation skip, FF.
#include "render/composer.h"
#include "render/pcl_syntax.h"

namespace orba_render {

namespace {

constexpr double kDotsPerHmiUnit = 300.0 / 120;
constexpr double kDotsPerVmiUnit = 300.0 / 48;

// The rectangle settings persist from one fill to the next, as on the printer.
struct RectSettings {
  double width = 0, height = 0;
  int pattern = 0;
};

bool fill_rect(Composer& c, const RectSettings& r, double type) {
  Fill f;
  if (type == 0)
    f.kind = Fill::solid;
  else if (type == 1)
    f.kind = Fill::erase;
  else if (type == 2)
    f = Fill{Fill::shade, r.pattern};
  else if (type == 3)
    f = Fill{Fill::hatch, r.pattern};
  else
    return false;
  c.fill(c.cursor_x(), c.cursor_y(), r.width, r.height, f);
  return true;
}

// Carries out one parameter of an escape; false when the printer model does not know it.
bool apply(Composer& c, RectSettings& rect, char par, char group, const PclParam& p) {
  const double v = p.value;
  if (par == '*' && group == 'p') {
    if (p.letter == 'X')
      p.is_signed ? c.move_x_by(v) : c.move_x_to(v);
    else if (p.letter == 'Y')
      p.is_signed ? c.move_y_by(v) : c.move_y_to(v);
    else
      return false;
    return true;
  }
  if (par == '*' && group == 'c') {
    switch (p.letter) {
      case 'A': rect.width = v; return true;
      case 'B': rect.height = v; return true;
      case 'G': rect.pattern = static_cast<int>(v); return true;
      case 'P': return fill_rect(c, rect, v);
    }
    return false;
  }
  if (par == '&' && group == 'k' && p.letter == 'H') {
    c.hmi = v * kDotsPerHmiUnit;
    return true;
  }
  if (par == '&' && group == 'l') {
    if (p.letter == 'C') {
      c.vmi = v * kDotsPerVmiUnit;
      return true;
    }
    if (p.letter == 'A') {  // page size: 2 letter, 3 legal, 26 A4
      if (v != 2 && v != 3 && v != 26) return false;
      c.paper(v == 2 ? Paper::letter : v == 3 ? Paper::legal : Paper::a4);
      return true;
    }
    return p.letter == 'O' && v == 0;  // portrait, the only orientation modelled
  }
  if (par == '(' && group == 0 && p.letter == 'X') {
    c.select_download(static_cast<int>(v));
    return true;
  }
  return false;
}

}  // namespace

DecodeResult decode_pcl(std::string_view s, const RenderBuild& build, const DecodeOptions& options,
                        SheetSink sink) {
  Composer c(build, kPclPageModel, options, std::move(sink));
  RectSettings rect;
  auto escape = [&](std::size_t i) {
    const PclEscape e = parse_pcl_escape(s, i);
    bool known = e.complete;
    if (known && e.parameterized == 0) {
      known = e.group == 'E';
      if (known) {
        c.reset();
        rect = RectSettings{};
      }
    } else if (known) {
      // Every known parameter takes effect; one unknown makes the escape reported.
      for (const PclParam& p : e.params) known = apply(c, rect, e.parameterized, e.group, p) && known;
    }
    if (!known) c.unknown(i, s.substr(i, e.length));
    return e.length;
  };
  return decode_bytes(s, c, [](unsigned char ch) { return ch == 0x1B; }, escape);
}

}  // namespace orba_render
