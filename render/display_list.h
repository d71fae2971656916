// What a printer puts on its sheets: pages of text runs and filled rectangles, in the order
// the printer marks them. Positions are dots (1/300 inch) from the sheet's top-left corner.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orba_render {

enum class Paper { letter, legal, a4 };

struct SheetSize {
  double width, height;  // dots
};
constexpr SheetSize sheet_size(Paper p) {
  return p == Paper::legal ? SheetSize{2550, 4200}
         : p == Paper::a4  ? SheetSize{2480, 3507}
                           : SheetSize{2550, 3300};
}

// Where the printer's logical page lies across the sheet: its left edge (horizontal 0) from
// the sheet's left edge, and its width. Vertically it is the whole sheet.
struct LogicalPage {
  double left, width;  // dots
};
constexpr LogicalPage logical_page(Paper p) {
  return p == Paper::a4 ? LogicalPage{71, 2338} : LogicalPage{75, 2400};
}

// "letter", "legal", "a4".
const char* paper_name(Paper p);

// How a rectangle is filled: black, white, a PCL shading level (percent), a Canon area
// pattern (0 to 3: 25 to 100 percent) or a PCL cross-hatch pattern.
struct Fill {
  enum Kind { solid, erase, shade, pattern, hatch } kind = solid;
  int level = 0;
};

// Characters in one font on one baseline, each placed by its advance. `physical` is the
// build's physical font (-1: the printer's own font, none selected); `download` is the
// downloaded font selected over it (-1: none), measured with the physical font's widths.
struct TextRun {
  double x, y;  // start of the first character, on its baseline
  int physical = -1;
  int download = -1;
  std::string text;
  std::vector<double> advance;  // one per character of text
};

struct Rect {
  double x, y, w, h;  // top-left corner and size
  Fill fill;
};

using Mark = std::variant<TextRun, Rect>;

struct Page {
  Paper paper = Paper::letter;
  std::vector<Mark> marks;
};

struct DisplayList {
  std::vector<Page> pages;
};

// A sequence the decoder does not know, where it starts in the input, and its bytes.
struct Unknown {
  std::size_t offset;
  std::string bytes;
};

// The display list as lines of text: "page N PAPER W H", "text N X Y FONT "TEXT"",
// "rect N X Y W H FILL".
std::string format_list(const DisplayList& list);
// One sheet's lines, numbered n.
std::string format_page(const Page& page, std::size_t n);
std::string format_fill(const Fill& f);
// A number of dots as the list writes it: whole numbers without decimals.
std::string format_dots(double v);

struct Counts {
  std::size_t pages = 0, runs = 0, rects = 0;
};
// Adds one sheet and its marks to the counts.
void add_marks(Counts& counts, const Page& page);
Counts count_marks(const DisplayList& list);

}  // namespace orba_render
