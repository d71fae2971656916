// The printer's page model, shared by the decoders: the cursor, spacing and font in force,
// where the logical page lies on the sheet, when a page ends, and the marks put on it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "render/builds.h"
#include "render/display_list.h"

namespace orba_render {

struct PageModel {
  double top_margin;       // vertical 0 lies this far below the sheet's top edge, in dots
  bool perforation_skip;   // a line feed below the text area starts a new page
  double bottom_margin;    // the text area ends this far above the sheet's bottom edge
  bool paper_ejects_marked;  // a paper size command ends a page that holds marks
};

// PCL: the top margin half an inch down, perforation skip half an inch above the bottom.
constexpr PageModel kPclPageModel{150, true, 150, true};
// Canon: the same origin, so that the builds' pages of one form match; no text area, a page
// ends only by a form feed, a paper size applies to the page in progress.
constexpr PageModel kCanonPageModel{150, false, 0, false};

// The first baseline of a sheet lies this many line spacings below vertical 0.
constexpr double kFirstBaseline = 0.75;

// What a sheet may hold: beyond it the decoder stops, so that no input makes memory grow
// without bound.
constexpr std::size_t kMaxMarksPerSheet = 200000;
constexpr std::size_t kMaxCharactersPerSheet = 2000000;

struct DecodeOptions {
  Paper paper = Paper::letter;          // the paper when the bytes name none
  std::size_t kept_unknowns = 100;      // unknown sequences kept; the rest are only counted
};

// Receives each sheet as it is ended, numbered from 1; false stops the decoding.
using SheetSink = std::function<bool(Page&& sheet, std::size_t number)>;

struct DecodeResult {
  DisplayList list;               // the sheets, when no sink took them
  std::vector<Unknown> unknowns;  // the first kept_unknowns of them
  std::size_t unknown_count = 0;  // all of them
  std::size_t sheets = 0;         // sheets ended
  bool stopped = false;           // the sink or a limit ended the decoding early
  std::string limit;              // why a limit ended it, empty otherwise
};

class Composer {
 public:
  Composer(const RenderBuild& build, const PageModel& model, const DecodeOptions& options = {},
           SheetSink sink = nullptr);

  // The cursor in dots from the printer's origin. At the start of a sheet its baseline is
  // kFirstBaseline line spacings below vertical 0, with the spacing in force when it is first
  // used; an absolute vertical move puts it elsewhere.
  double cursor_x() const { return x_; }
  double cursor_y();
  // Moves held to the logical page: 0 to its width across, the sheet's top to its bottom edge
  // down; what lies beyond is lost.
  void move_x_to(double v);
  void move_y_to(double v);
  void move_x_by(double d) { move_x_to(x_ + d); }
  void move_y_by(double d) { move_y_to(cursor_y() + d); }

  double hmi = kOwnFontHmi, vmi = kOwnFontVmi;
  bool fixed_mode = false;  // Canon: every character advances by the HMI

  // The byte s[i], which begins no sequence: CR, LF, FF, a character to print, or a control
  // reported as unknown.
  void text_or_control(std::string_view s, std::size_t i);
  // Prints one character at the cursor and advances it; a character whose cell starts at the
  // logical page's right edge or beyond is not printed.
  void print(unsigned char c);
  void carriage_return() { x_ = 0; }
  void line_feed();
  void form_feed() { eject(); }
  // A filled rectangle, its corner and size in dots of the printer's coordinates.
  void fill(double left, double top, double w, double h, Fill f);
  void select_font(int physical);
  // Selects the font whose selection string starts at s[i], if one does, and steps i past it.
  bool select_font_at(std::string_view s, std::size_t& i) {
    std::size_t len = 0;
    const int font = selection_at(build_, s, i, len);
    if (font < 0) return false;
    select_font(font);
    i += len;
    return true;
  }
  void select_download(int n) { download_ = n; }
  // A paper size: the cursor goes home; in PCL a page with marks is ended first.
  void paper(Paper p);
  // Printer reset: a page with marks is ejected, every setting returns to its default.
  void reset();
  void unknown(std::size_t offset, std::string_view bytes);
  // The decoding ends here: a sink said so, or the sheet went over a limit.
  bool stopped() const { return result_.stopped; }
  // Ejects the last page when it holds marks, and gives all pages and the reports.
  DecodeResult finish();

  const RenderBuild& build() const { return build_; }

 private:
  double advance(unsigned char c) const;
  void eject();
  void home();
  // Counts a new mark or character on the sheet; false (and the decoding stops) past a limit.
  bool room(bool new_mark);
  double origin_x() const { return logical_page(paper_).left; }

  const RenderBuild& build_;
  PageModel model_;
  DecodeOptions options_;
  SheetSink sink_;
  double x_ = 0, y_ = 0;
  bool y_home_ = true;  // the cursor is at the sheet's first baseline, not yet placed
  int physical_ = -1, download_ = -1;
  Paper paper_;
  Page page_;
  bool marked_ = false;
  bool run_open_ = false;  // the page's last mark is a text run that may go on
  double run_end_ = 0;
  std::size_t marks_ = 0, characters_ = 0;  // on the sheet in progress
  DecodeResult result_;
};

// The loop both decoders share: at each byte that introduces a sequence, a font selection
// string of the build first, else the language's own sequence, which `sequence` carries out
// or reports, giving its length; every other byte is text or a control.
template <class Introduces, class Sequence>
DecodeResult decode_bytes(std::string_view s, Composer& c, Introduces introduces,
                          Sequence sequence) {
  std::size_t i = 0;
  while (i < s.size() && !c.stopped()) {
    if (!introduces(static_cast<unsigned char>(s[i])))
      c.text_or_control(s, i++);
    else if (!c.select_font_at(s, i))
      i += sequence(i);
  }
  return c.finish();
}

// Decodes a KERV output file in the build's printer language: every sheet into the result's
// list, or, with a sink, each sheet to the sink as it is ended (the list stays empty).
DecodeResult decode(std::string_view bytes, const RenderBuild& build,
                    const DecodeOptions& options = {}, SheetSink sink = nullptr);
DecodeResult decode_pcl(std::string_view bytes, const RenderBuild& build,
                        const DecodeOptions& options = {}, SheetSink sink = nullptr);
DecodeResult decode_canon(std::string_view bytes, const RenderBuild& build,
                          const DecodeOptions& options = {}, SheetSink sink = nullptr);

}  // namespace orba_render
