/*
 * Writes pages as lines of text and counts their marks. A listing goes page by page through
 * format_page, which builds each line from the small formatters for numbers, fonts, fills and
 * quoted text. No state is kept between calls, so a caller can format or count single sheets as
 * they are decoded, without a whole list.
 */
#include "render/display_list.h"

#include <cmath>
#include <cstdio>

namespace orba_render {

std::string format_dots(double v) {
  char b[40];
  const double r = std::round(v);
  // Near-whole values lose their decimals: 12.0000001 gives "12" and 37.5 gives "37.50". The test
  // for zero turns a negative zero into a plain one, which would print as "-0".
  if (std::fabs(v - r) < 1e-6)
    std::snprintf(b, sizeof b, "%.0f", r == 0 ? 0.0 : r);
  else
    std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

const char* paper_name(Paper p) {
  switch (p) {
    case Paper::letter: return "letter";
    case Paper::legal: return "legal";
    case Paper::a4: return "a4";
  }
  return "?";
}

std::string format_fill(const Fill& f) {
  switch (f.kind) {
    case Fill::solid: return "solid";
    case Fill::erase: return "erase";
    case Fill::shade: return "shade " + std::to_string(f.level);
    case Fill::pattern: return "pattern " + std::to_string(f.level);
    case Fill::hatch: return "hatch " + std::to_string(f.level);
  }
  return "?";
}

namespace {

std::string font_name(const TextRun& r) {
  // The downloaded font is tested first because it is selected over a physical one, and a run may
  // carry both.
  if (r.download >= 0) return "d" + std::to_string(r.download);
  if (r.physical >= 0) return "p" + std::to_string(r.physical);
  return "default";
}

// Printable ASCII as it is; quotes, backslashes and other bytes escaped.
void quote(std::string& out, std::string_view text) {
  out += '"';
  // Unsigned, so that bytes from 0x80 up do not turn negative: 0xE9 is written as \xE9.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  out += '"';
}

}  // namespace

std::string format_page(const Page& p, std::size_t number) {
  std::string out;
  const std::string n = std::to_string(number);
  const SheetSize s = sheet_size(p.paper);
  out += "page " + n + " " + paper_name(p.paper) + " " + format_dots(s.width) + " " +
         format_dots(s.height) + "\n";
  for (const Mark& m : p.marks) {
    if (const TextRun* t = std::get_if<TextRun>(&m)) {
      out += "text " + n + " " + format_dots(t->x) + " " + format_dots(t->y) + " " +
             font_name(*t) + " ";
      quote(out, t->text);
      out += "\n";
    } else {
      // Relies on a mark being either a run or a rectangle; a third kind would throw here and be
      // counted as a rectangle in add_marks.
      const Rect& r = std::get<Rect>(m);
      out += "rect " + n + " " + format_dots(r.x) + " " + format_dots(r.y) + " " +
             format_dots(r.w) + " " + format_dots(r.h) + " " + format_fill(r.fill) + "\n";
    }
  }
  return out;
}

std::string format_list(const DisplayList& list) {
  std::string out;
  for (std::size_t i = 0; i < list.pages.size(); ++i) out += format_page(list.pages[i], i + 1);
  return out;
}

void add_marks(Counts& counts, const Page& page) {
  ++counts.pages;
  for (const Mark& m : page.marks) (std::holds_alternative<TextRun>(m) ? counts.runs : counts.rects)++;
}

Counts count_marks(const DisplayList& list) {
  Counts c;
  for (const Page& p : list.pages) add_marks(c, p);
  return c;
}

}  // namespace orba_render
