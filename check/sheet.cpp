/*
 * Walks the display list page by page, reduces each mark to a left, top, right and bottom edge,
 * and files it under at most one of three codes. Tallies are kept per code until the last page is
 * done; then each code that occurred becomes one warning with its first mark and its totals. A
 * mark that passes the tests leaves no trace.
 */
#include "check/sheet.h"

#include <map>
#include <variant>

#include "render/composer.h"

namespace orba_check {

namespace {

std::string dots(double v) { return orba_render::format_dots(v); }

// The tally of one code. Pages are numbered from 1, so last_page 0 matches none and the first mark
// counts its page. Marks on pages 2, 2 and 5 end as page 2, marks 3, pages 2.
struct Seen {
  int page = 0;
  std::string first;  // the first mark, as the message tells it
  int marks = 0;
  int pages = 0;
  int last_page = 0;
};

}  // namespace

void check_sheets(const orba_render::DisplayList& list, const std::string& file,
                  std::vector<Finding>& out) {
  // By finding: the first mark and how many more there are.
  std::map<std::string, Seen> seen;
  int page_no = 0;
  for (const orba_render::Page& page : list.pages) {
    ++page_no;
    const orba_render::SheetSize sheet = orba_render::sheet_size(page.paper);
    const orba_render::LogicalPage logical = orba_render::logical_page(page.paper);
    const double logical_right = logical.left + logical.width;
    for (const orba_render::Mark& mark : page.marks) {
      double left, top, right, bottom;
      std::string what;
      bool text = false;
      if (const auto* run = std::get_if<orba_render::TextRun>(&mark)) {
        double width = 0;
        for (double a : run->advance) width += a;
        left = run->x;
        right = run->x + width;
        // A run is taken as a line at its y, without height: glyph heights play no part in the
        // tests.
        top = bottom = run->y;
        std::string shown = run->text.substr(0, 30);
        what = "text \"" + shown + (run->text.size() > 30 ? "..." : "") + "\" at " +
               dots(run->x) + "," + dots(run->y);
        text = true;
      } else {
        const auto& r = std::get<orba_render::Rect>(mark);
        left = r.x;
        top = r.y;
        right = r.x + r.w;
        bottom = r.y + r.h;
        what = "a rule or area of " + dots(r.w) + " by " + dots(r.h) + " at " + dots(r.x) + "," +
               dots(r.y);
      }
      std::string code, how;
      // The order decides the code: a mark off the paper also breaks the border test, but is told
      // only as off-paper. Edges that just touch pass: on a sheet 2550 wide with a border of 50, a
      // right edge at 2500 is accepted and 2501 is not.
      if (left < 0 || top < 0 || right > sheet.width || bottom > sheet.height) {
        code = "off-paper";
        how = "lies partly off the paper (" + dots(sheet.width) + " by " + dots(sheet.height) +
              "): it is cut on paper";
      } else if (left < kUnprintable || top < kUnprintable ||
                 right > sheet.width - kUnprintable || bottom > sheet.height - kUnprintable) {
        code = "unprintable";
        how = "reaches into the sheet's unprintable border (" + dots(kUnprintable) +
              " dots): it is cut on paper";
      } else if (text && right > logical_right) {
        code = "past-logical-page";
        how = "runs past the right edge of the logical page (" + dots(logical_right) + ")";
      } else {
        continue;
      }
      Seen& s = seen[code];
      if (s.marks++ == 0) {
        s.page = page_no;
        s.first = what + " " + how;
      }
      if (s.last_page != page_no) {
        ++s.pages;
        s.last_page = page_no;
      }
    }
  }
  // The map is sorted by code, so the findings come out in that order, not by page.
  for (const auto& [code, s] : seen) {
    Finding f;
    f.file = file;
    f.page = s.page;
    f.severity = Severity::warning;
    f.code = code;
    f.message = s.first;
    if (s.marks > 1)
      f.message += " (" + std::to_string(s.marks) + " marks alike on " + std::to_string(s.pages) +
                   (s.pages == 1 ? " page)" : " pages)");
    out.push_back(std::move(f));
  }
}

}  // namespace orba_check
