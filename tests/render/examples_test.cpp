// The shipped examples as the printers print them: the invoice on one sheet and its terms on
// two, nothing outside a sheet, no text outside the frame, no unknown sequence, and the same
// page in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "render/builds.h"
#include "render/composer.h"
#include "render/display_list.h"
#include "tests/support/run.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::TempDir;

std::string print_examples(const std::string& build) {
  TempDir d;
  for (const auto& f : std::filesystem::directory_iterator(orba_test::source_dir() + "/examples"))
    if (f.is_regular_file())  // examples/install is the installer's sample diskette
      std::filesystem::copy_file(f.path(), d.file(f.path().filename().string()));
  for (const char* form : {"invoice", "terms.a"}) {
    const std::string bg = std::string(form) == "invoice" ? "frame" : "termsbg";
    const auto r = run_program(bin("kerv-" + build), {"INVOICE.STR", form, bg, "OUT.PRN"}, d.path());
    EXPECT_EQ(0, r.exit_code) << r.err;
  }
  return d.read("OUT.PRN");
}

struct Box {
  double x0, y0, x1, y1;
};

Box sheet_box(const orba_render::Page& p) {
  const orba_render::SheetSize s = orba_render::sheet_size(p.paper);
  return {0, 0, s.width, s.height};
}

// The page's outermost rules: the box around all its rectangles.
Box frame_box(const orba_render::Page& p) {
  Box b{1e9, 1e9, -1e9, -1e9};
  for (const auto& m : p.marks)
    if (const auto* r = std::get_if<orba_render::Rect>(&m)) {
      b.x0 = std::min(b.x0, r->x), b.y0 = std::min(b.y0, r->y);
      b.x1 = std::max(b.x1, r->x + r->w), b.y1 = std::max(b.y1, r->y + r->h);
    }
  return b;
}

// The marks of a page that reach outside the box (with text_only, its text runs only).
std::string outside(const orba_render::Page& p, const Box& b, bool text_only = false) {
  std::string out;
  for (const auto& m : p.marks) {
    double x0, y0, x1, y1;
    if (const auto* t = std::get_if<orba_render::TextRun>(&m)) {
      x0 = t->x;
      x1 = t->x;
      for (double a : t->advance) x1 += a;
      y0 = y1 = t->y;
    } else if (text_only) {
      continue;
    } else {
      const auto& r = std::get<orba_render::Rect>(m);
      x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    }
    if (x0 < b.x0 || y0 < b.y0 || x1 > b.x1 || y1 > b.y1)
      out += orba_render::format_dots(x0) + "," + orba_render::format_dots(y0) + " ";
  }
  return out;
}

bool has_text(const orba_render::Page& p, const std::string& text) {
  for (const auto& m : p.marks)
    if (const auto* t = std::get_if<orba_render::TextRun>(&m);
        t && t->text.find(text) != std::string::npos)
      return true;
  return false;
}

// The list without the fills, which the printer languages name each in their own way: a
// rectangle line keeps its page, corner and size.
std::string geometry(const std::string& list) {
  std::istringstream in(list);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.starts_with("rect ")) {
      std::istringstream words(line);
      std::string w;
      line.clear();
      for (int n = 0; n < 6 && words >> w; ++n) line += w + " ";
    }
    out += line + "\n";
  }
  return out;
}

// Every character the sheets hold: none is lost past the logical page's right edge.
std::string characters(const orba_render::DisplayList& l) {
  std::string out;
  for (const auto& p : l.pages)
    for (const auto& m : p.marks)
      if (const auto* t = std::get_if<orba_render::TextRun>(&m)) out += t->text;
  return out;
}

class Examples : public testing::TestWithParam<orba_render::Paper> {};

TEST_P(Examples, PrintOnThreeSheetsTextInsideTheFrameInEveryBuild) {
  std::string lists[3];
  int i = 0;
  for (const char* build : {"8ii", "cn2", "hp2"}) {
    SCOPED_TRACE(build);
    const std::string bytes = print_examples(build);
    const orba_render::RenderBuild& b = *orba_render::find_build(build);
    const orba_render::DecodeResult r = orba_render::decode(bytes, b, {GetParam()});
    // Nothing is cut on this paper that letter, the widest logical page, prints.
    EXPECT_EQ(characters(orba_render::decode(bytes, b, {orba_render::Paper::letter}).list),
              characters(r.list));
    EXPECT_TRUE(r.unknowns.empty()) << r.unknowns.size() << " unknown, the first at byte "
                                    << (r.unknowns.empty() ? 0 : r.unknowns[0].offset);
    ASSERT_EQ(3u, r.list.pages.size()) << orba_render::format_list(r.list);
    for (const auto& p : r.list.pages) {
      EXPECT_EQ("", outside(p, sheet_box(p)));
      EXPECT_EQ("", outside(p, frame_box(p), true));
      // Each sheet has its frame and its text.
      EXPECT_GE(p.marks.size(), 5u);
    }
    // The terms' page end falls inside a clause: the next sheet repeats its header.
    EXPECT_TRUE(has_text(r.list.pages[2], "(continued)")) << orba_render::format_list(r.list);
    lists[i++] = geometry(orba_render::format_list(r.list));
  }
  // The CN2 and HP2 builds share their fonts: their pages are the same, mark for mark.
  EXPECT_EQ(lists[1], lists[2]);
}

INSTANTIATE_TEST_SUITE_P(Papers, Examples,
                         testing::Values(orba_render::Paper::letter, orba_render::Paper::a4),
                         [](const testing::TestParamInfo<orba_render::Paper>& i) {
                           return orba_render::paper_name(i.param);
                         });

}  // namespace
