/*
 * Turns its callers' steps into pages of marks. Cursor moves, spacing and font selection only
 * change state; print() and fill() read that state, add the page model's origin and append to
 * page_. eject() moves page_ into the result and starts the next one, and marked_ tells reset(),
 * paper() and finish() whether there is a page worth ejecting. finish() comes last, since it moves
 * the result out.
 */
#include "render/composer.h"

#include "engine/layout/output_line.h"

namespace orba_render {

Composer::Composer(const RenderBuild& build, const PageModel& model)
    : build_(build), model_(model) {}

double Composer::advance(unsigned char c) const {
  if (physical_ < 0 || fixed_mode) return hmi;
  const PrinterFont& f = build_.fonts[physical_];
  if (!f.proportional) return hmi;
  // The width table, by KERV's rule: the space and the codes the table does not hold advance
  // by the HMI (-1 stands for it, since the HMI need not be a whole number of dots here).
  const std::int16_t w = kerv::char_width(f.widths, c, -1);
  return w < 0 ? hmi : w;
}

void Composer::print(unsigned char c) {
  const double a = advance(c);
  const double sx = x + model_.origin_x, sy = y + model_.origin_y;
  TextRun* run = nullptr;
  // std::get relies on run_open_ meaning that the last mark is a TextRun, so code that appends
  // another kind of mark or replaces page_ must clear it.
  if (run_open_ && !page_.marks.empty()) {
    TextRun& last = std::get<TextRun>(page_.marks.back());
    if (last.y == sy && run_end_ == sx && last.physical == physical_ && last.download == download_)
      run = &last;
  }
  // A space that would start a run adds no mark and only moves the cursor; inside an open run it
  // is kept.
  if (!run && c != ' ') {
    page_.marks.push_back(TextRun{sx, sy, physical_, download_, {}, {}});
    run = &std::get<TextRun>(page_.marks.back());
  }
  if (run) {
    run->text += static_cast<char>(c);
    run->advance.push_back(a);
    run_open_ = true;
    run_end_ = sx + a;
  }
  if (c != ' ') marked_ = true;
  x += a;
}

void Composer::text_or_control(std::string_view s, std::size_t i) {
  const unsigned char ch = static_cast<unsigned char>(s[i]);
  if (ch == '\r')
    carriage_return();
  else if (ch == '\n')
    line_feed();
  else if (ch == '\f')
    form_feed();
  else if ((ch >= 0x20 && ch < 0x7F) || ch >= 0xA0)  // ASCII, and Latin-1 above the C1 codes
    print(ch);
  else
    unknown(i, s.substr(i, 1));
}

void Composer::line_feed() {
  y += vmi;
  // The limit in cursor coordinates: a PCL letter page gives 3300 - 150 - 150 = 3000, so y = 3000
  // stays on the page and anything greater ejects it.
  const double bottom = sheet_size(paper_).height - model_.bottom_margin - model_.origin_y;
  if (model_.perforation_skip && y > bottom) eject();
}

void Composer::fill(double left, double top, double w, double h, Fill f) {
  if (w <= 0 || h <= 0) return;
  page_.marks.push_back(Rect{left + model_.origin_x, top + model_.origin_y, w, h, f});
  run_open_ = false;
  marked_ = true;
}

void Composer::select_font(int physical) {
  physical_ = physical;
  download_ = -1;
  const PrinterFont& f = build_.fonts[physical];
  hmi = f.default_hmi;
  // Zero leaves the mode as it was; a positive value turns it on, a negative one off.
  if (f.canon_fixed_mode) fixed_mode = f.canon_fixed_mode > 0;
}

bool Composer::select_font_at(std::string_view s, std::size_t& i) {
  std::size_t len = 0;
  const int font = selection_at(build_, s, i, len);
  if (font < 0) return false;
  select_font(font);
  i += len;
  return true;
}

void Composer::paper(Paper p) {
  // Ejecting before paper_ changes lets the finished page keep its own size.
  if (model_.paper_ejects_marked && marked_) eject();
  paper_ = p;
  page_.paper = p;
}

void Composer::reset() {
  if (marked_) eject();
  x = y = 0;
  hmi = kOwnFontHmi;
  vmi = kOwnFontVmi;
  fixed_mode = false;
  physical_ = download_ = -1;
  paper(Paper::letter);
}

void Composer::unknown(std::size_t offset, std::string_view bytes) {
  result_.unknowns.push_back(Unknown{offset, std::string(bytes)});
}

void Composer::eject() {
  result_.list.pages.push_back(std::move(page_));
  page_ = Page{paper_, {}};
  marked_ = false;
  run_open_ = false;
  y = 0;
}

DecodeResult Composer::finish() {
  if (marked_) eject();
  return std::move(result_);
}

DecodeResult decode(std::string_view bytes, const RenderBuild& build) {
  return build.language == Language::pcl ? decode_pcl(bytes, build) : decode_canon(bytes, build);
}

}  // namespace orba_render
