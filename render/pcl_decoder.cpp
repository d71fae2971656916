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
  c.fill(c.x, c.y, r.width, r.height, f);
  return true;
}

// Carries out one parameter of an escape; false when the printer model does not know it.
bool apply(Composer& c, RectSettings& rect, char par, char group, const PclParam& p) {
  const double v = p.value;
  if (par == '*' && group == 'p') {
    double& axis = p.letter == 'X' ? c.x : c.y;
    if (p.letter != 'X' && p.letter != 'Y') return false;
    axis = p.is_signed ? axis + v : v;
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
    if (p.letter == 'A' && (v == 2 || v == 3)) {
      c.paper(v == 3 ? Paper::legal : Paper::letter);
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

DecodeResult decode_pcl(std::string_view s, const RenderBuild& build) {
  Composer c(build, kPclPageModel);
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
