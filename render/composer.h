// The printer's page model, shared by the decoders: the cursor, spacing and font in force,
// where the logical page lies on the sheet, when a page ends, and the marks put on it.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "render/builds.h"
#include "render/display_list.h"

namespace orba_render {

struct PageModel {
  double origin_x, origin_y;  // where the printer's position 0,0 lies on the sheet, in dots
  bool perforation_skip;      // a line feed below the text area starts a new page
  double bottom_margin;       // the text area ends this far above the sheet's bottom edge
  bool paper_ejects_marked;   // a paper size command ends a page that holds marks
};

// PCL: the logical page 75 dots right of the sheet's left edge, the top margin half an inch
// down, perforation skip half an inch above the bottom.
constexpr PageModel kPclPageModel{75, 150, true, 150, true};
// Canon: the same origin, so that the builds' pages of one form match; no text area, a page
// ends only by a form feed.
constexpr PageModel kCanonPageModel{75, 150, false, 0, false};

struct DecodeResult {
  DisplayList list;
  std::vector<Unknown> unknowns;
};

class Composer {
 public:
  Composer(const RenderBuild& build, const PageModel& model);

  // The cursor in dots from the printer's origin, and the spacing, as the decoders set them.
  double x = 0, y = 0;
  double hmi = kOwnFontHmi, vmi = kOwnFontVmi;
  bool fixed_mode = false;  // Canon: every character advances by the HMI

  // The byte s[i], which begins no sequence: CR, LF, FF, a character to print, or a control
  // reported as unknown.
  void text_or_control(std::string_view s, std::size_t i);
  // Prints one character at the cursor and advances it.
  void print(unsigned char c);
  void carriage_return() { x = 0; }
  void line_feed();
  void form_feed() { eject(); }
  // A filled rectangle, its corner and size in dots of the printer's coordinates.
  void fill(double left, double top, double w, double h, Fill f);
  void select_font(int physical);
  // Selects the font whose selection string starts at s[i], if one does, and steps i past it.
  bool select_font_at(std::string_view s, std::size_t& i);
  void select_download(int n) { download_ = n; }
  void paper(Paper p);
  // Printer reset: a page with marks is ejected, every setting returns to its default.
  void reset();
  void unknown(std::size_t offset, std::string_view bytes);
  // Ejects the last page when it holds marks, and gives all pages and the reports.
  DecodeResult finish();

  const RenderBuild& build() const { return build_; }

 private:
  double advance(unsigned char c) const;
  void eject();

  const RenderBuild& build_;
  PageModel model_;
  int physical_ = -1, download_ = -1;
  Paper paper_ = Paper::letter;
  Page page_;
  bool marked_ = false;
  bool run_open_ = false;  // the page's last mark is a text run that may go on
  double run_end_ = 0;
  DecodeResult result_;
};

// The loop both decoders share: at each byte that introduces a sequence, a font selection
// string of the build first, else the language's own sequence, which `sequence` carries out
// or reports, giving its length; every other byte is text or a control.
template <class Introduces, class Sequence>
DecodeResult decode_bytes(std::string_view s, Composer& c, Introduces introduces,
                          Sequence sequence) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!introduces(static_cast<unsigned char>(s[i])))
      c.text_or_control(s, i++);
    else if (!c.select_font_at(s, i))
      i += sequence(i);
  }
  return c.finish();
}

// Decodes a KERV output file in the build's printer language.
DecodeResult decode(std::string_view bytes, const RenderBuild& build);
DecodeResult decode_pcl(std::string_view bytes, const RenderBuild& build);
DecodeResult decode_canon(std::string_view bytes, const RenderBuild& build);

}  // namespace orba_render
