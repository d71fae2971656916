/*
 * Keeps the state of the sheet in progress and turns characters, moves and rectangles into marks
 * on it. Cursor positions count from the printer's origin; the left edge of the logical page and
 * the top margin are added only when a mark is stored. Each end of a sheet passes through eject,
 * which hands the page to the sink or the result's list and starts an empty one. A limit or a sink
 * that refuses sets the stopped flag, which the decoding loop tests before each step.
 */
#include "render/composer.h"

#include "engine/layout/output_line.h"

namespace orba_render {

Composer::Composer(const RenderBuild& build, const PageModel& model, const DecodeOptions& options,
                   SheetSink sink)
    : build_(build), model_(model), options_(options), sink_(std::move(sink)),
      paper_(options.paper), page_{options.paper, {}} {}

// Reading the position also settles it: with a vmi of 50 the first call puts the baseline at 37.5,
// and a later change of vmi no longer moves it.
double Composer::cursor_y() {
  if (y_home_) {
    y_ = kFirstBaseline * vmi;
    y_home_ = false;
  }
  return y_;
}

void Composer::move_x_to(double v) {
  const double right = logical_page(paper_).width;
  x_ = v < 0 ? 0 : v > right ? right : v;
}

void Composer::move_y_to(double v) {
  // The bounds are relative to the origin below the top margin: a letter sheet with a margin of
  // 150 allows -150 to 3150.
  const double top = -model_.top_margin;
  const double bottom = sheet_size(paper_).height - model_.top_margin;
  y_ = v < top ? top : v > bottom ? bottom : v;
  y_home_ = false;
}

void Composer::home() {
  x_ = 0;
  y_home_ = true;
}

// A new mark counts as a character too, so rectangles use up both limits. The counts are raised
// before the test: mark 200000 is accepted and the next one stops the decoding.
bool Composer::room(bool new_mark) {
  if (new_mark) ++marks_;
  ++characters_;
  if (marks_ <= kMaxMarksPerSheet && characters_ <= kMaxCharactersPerSheet) return true;
  result_.stopped = true;
  result_.limit = "sheet " + std::to_string(result_.sheets + 1) + " holds more than " +
                  (marks_ > kMaxMarksPerSheet ? std::to_string(kMaxMarksPerSheet) + " marks"
                                              : std::to_string(kMaxCharactersPerSheet) +
                                                    " characters");
  return false;
}

double Composer::advance(unsigned char c) const {
  // The test for a missing font must come first, since physical_ is the index into the fonts
  // below.
  if (physical_ < 0 || fixed_mode) return hmi;
  const PrinterFont& f = build_.fonts[physical_];
  if (!f.proportional) return hmi;
  // The width table, by KERV's rule: the space and the codes the table does not hold advance
  // by the HMI (-1 stands for it, since the HMI need not be a whole number of dots here).
  const std::int16_t w = kerv::char_width(f.widths, c, -1);
  return w < 0 ? hmi : w;
}

void Composer::print(unsigned char c) {
  if (x_ >= logical_page(paper_).width) return;
  const double a = advance(c);
  const double sx = x_ + origin_x(), sy = cursor_y() + model_.top_margin;
  TextRun* run = nullptr;
  if (run_open_ && !page_.marks.empty()) {
    // std::get throws if the last mark is a rectangle; fill clears run_open_ to rule that out.
    TextRun& last = std::get<TextRun>(page_.marks.back());
    if (last.y == sy && run_end_ == sx && last.physical == physical_ && last.download == download_)
      run = &last;
  }
  // A space outside a run only moves the cursor, so leading spaces leave no mark and a page of
  // spaces alone stays unmarked. Inside a run it is kept as text.
  if ((run || c != ' ') && !room(!run)) return;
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
  move_x_by(a);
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
  const double y = cursor_y() + vmi;
  const double bottom = sheet_size(paper_).height - model_.bottom_margin - model_.top_margin;
  // On a letter sheet in PCL the limit is 3300 - 150 - 150 = 3000. A baseline at 3000 stays on the
  // sheet; one beyond it starts the next, which also returns the cursor to column 0.
  if (model_.perforation_skip && y > bottom)
    eject();
  else
    move_y_to(y);
}

void Composer::fill(double left, double top, double w, double h, Fill f) {
  // An empty rectangle is dropped before room is called, so it uses up no limit.
  if (w <= 0 || h <= 0 || !room(true)) return;
  page_.marks.push_back(Rect{left + origin_x(), top + model_.top_margin, w, h, f});
  run_open_ = false;
  marked_ = true;
}

void Composer::select_font(int physical) {
  physical_ = physical;
  // Drops the downloaded font, so a decoder has to select that after the physical one.
  download_ = -1;
  const PrinterFont& f = build_.fonts[physical];
  hmi = f.default_hmi;
  // Zero leaves the mode as it is, a positive value turns it on and a negative one off.
  if (f.canon_fixed_mode) fixed_mode = f.canon_fixed_mode > 0;
}

void Composer::paper(Paper p) {
  // Ejecting comes before the change, so the finished page keeps its old size. Where the model
  // does not eject, the page in progress takes the new size with its marks unmoved.
  if (model_.paper_ejects_marked && marked_) eject();
  paper_ = p;
  page_.paper = p;
  home();
}

void Composer::reset() {
  if (marked_) eject();
  hmi = kOwnFontHmi;
  vmi = kOwnFontVmi;
  fixed_mode = false;
  physical_ = download_ = -1;
  paper(options_.paper);
}

void Composer::unknown(std::size_t offset, std::string_view bytes) {
  if (result_.unknowns.size() < options_.kept_unknowns)
    result_.unknowns.push_back(Unknown{offset, std::string(bytes)});
  ++result_.unknown_count;
}

// Does not ask for marks, so a form feed on an empty sheet gives a blank page. The state is
// cleared and the sheet counted before the sink runs, which therefore sees numbers from 1.
void Composer::eject() {
  Page done = std::move(page_);
  page_ = Page{paper_, {}};
  marked_ = false;
  run_open_ = false;
  marks_ = characters_ = 0;
  home();
  ++result_.sheets;
  if (!sink_)
    result_.list.pages.push_back(std::move(done));
  else if (!sink_(std::move(done), result_.sheets))
    result_.stopped = true;
}

// Moves the result out, so it is called once, at the end. After a stop the unfinished sheet is
// dropped.
DecodeResult Composer::finish() {
  if (marked_ && !result_.stopped) eject();
  return std::move(result_);
}

DecodeResult decode(std::string_view bytes, const RenderBuild& build, const DecodeOptions& options,
                    SheetSink sink) {
  return build.language == Language::pcl ? decode_pcl(bytes, build, options, std::move(sink))
                                         : decode_canon(bytes, build, options, std::move(sink));
}

}  // namespace orba_render
