// The painted pages: every glyph inside the cell its width table gives it, in every font of
// every build, and rules that come out solid and alike wherever they lie and whichever
// printer language drew them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render/builds.h"
#include "render/composer.h"
#include "render/display_list.h"
#include "render/painter.h"
#include "tests/render/page_image.h"
#include "tests/render/selection.h"
#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_render::DisplayList;
using orba_render::RenderBuild;
using orba_render::TextRun;
using orba_test::PageImage;
using orba_test::sel;
using orba_test::seq;

// Frees cairo's and fontconfig's caches when the tests are done, as orba-render does at its
// end, so that the leak check sees only what the painter itself lost.
class FontCaches : public ::testing::Environment {
 public:
  void TearDown() override { orba_render::release_font_caches(); }
};
[[maybe_unused]] ::testing::Environment* const kFontCaches =
    ::testing::AddGlobalTestEnvironment(new FontCaches);

std::string move_to(const RenderBuild& b, int x, int y) {
  const std::string sx = std::to_string(x), sy = std::to_string(y);
  return b.language == orba_render::Language::pcl ? seq("ESC *p" + sx + "X ESC *p" + sy + "Y")
                                                  : seq("CSI " + sx + "` CSI " + sy + "d");
}

// Page 1 of the list painted at `dpi`, read back.
std::unique_ptr<PageImage> paint(const DisplayList& list, const RenderBuild& b, int dpi) {
  orba_test::TempDir d;
  std::vector<std::string> written;
  std::string error;
  EXPECT_TRUE(orba_render::write_pngs(list, b, dpi, d.file("page"), written, error)) << error;
  auto image = std::make_unique<PageImage>(d.file("page-1.png"));
  EXPECT_TRUE(image->ok());
  return image;
}

// Narrow glyphs next to each other (the digit 1 with a period, hyphens), letters whose widths
// differ most between the printers' fonts and the faces that stand in for them, a comma.
constexpr std::string_view kSample = "1.1.-1-r,t.mWi";
constexpr int kInk = 160;  // darker than this is ink

// The run with only the characters at even (or odd) places, the others blanked: each glyph
// drawn has empty cells on both sides, so any ink there has left its own cell.
TextRun every_other(const TextRun& run, int parity, double y) {
  TextRun r = run;
  r.y = y;
  for (std::size_t i = 0; i < r.text.size(); ++i)
    if (static_cast<int>(i % 2) != parity) r.text[i] = ' ';
  return r;
}

TEST(Painter, EveryGlyphStaysInsideItsCellInEveryFontOfEveryBuild) {
  for (const RenderBuild* b :
       {&orba_render::build_8ii(), &orba_render::build_cn2(), &orba_render::build_hp2()}) {
    std::string input;
    for (std::size_t p = 0; p < b->fonts.size(); ++p)
      input += move_to(*b, 100, 200 * static_cast<int>(p)) + sel(*b, static_cast<int>(p)) +
               std::string(kSample);
    const orba_render::DecodeResult decoded = orba_render::decode(input + "\f", *b);
    ASSERT_EQ(1u, decoded.list.pages.size());
    DisplayList halves;
    halves.pages.emplace_back();
    for (const auto& m : decoded.list.pages[0].marks) {
      const TextRun& run = std::get<TextRun>(m);
      for (int parity : {0, 1})
        halves.pages[0].marks.push_back(every_other(run, parity, run.y + 100 * parity));
    }
    ASSERT_EQ(2 * b->fonts.size(), halves.pages[0].marks.size());
    // At 300 dpi a pixel is a dot.
    const std::unique_ptr<PageImage> img = paint(halves, *b, 300);
    if (!img->ok()) return;

    for (const auto& m : halves.pages[0].marks) {
      const TextRun& run = std::get<TextRun>(m);
      SCOPED_TRACE(std::string(b->name) + " physical " + std::to_string(run.physical) + " \"" +
                   run.text + "\"");
      // The darkest pixel of each column over the line's height.
      std::vector<int> column(static_cast<std::size_t>(img->width()), 255);
      for (int y = static_cast<int>(run.y) - 70; y < static_cast<int>(run.y) + 30; ++y)
        for (int x = 0; x < img->width(); ++x)
          column[static_cast<std::size_t>(x)] = std::min(column[static_cast<std::size_t>(x)], img->gray(x, y));
      // Each drawn cell, a pixel of slack on each side for the smoothed edges.
      std::vector<std::pair<int, int>> cells;
      double x = run.x;
      for (std::size_t i = 0; i < run.text.size(); ++i) {
        const int x0 = static_cast<int>(std::floor(x)) - 1;
        const int x1 = static_cast<int>(std::ceil(x + run.advance[i])) + 1;
        x += run.advance[i];
        if (run.text[i] == ' ') continue;
        cells.emplace_back(x0, x1);
        int first = -1, last = -1;
        for (int c = x0 + 1; c < x1 - 1; ++c)
          if (column[static_cast<std::size_t>(c)] < kInk) {
            if (first < 0) first = c;
            last = c;
          }
        EXPECT_GE(first, 0) << "no ink in the cell of '" << run.text[i] << "' at " << x0 + 1;
        // Symmetric glyphs stand in the middle of a wider cell, not at its start.
        if (first >= 0 && (run.text[i] == '-' || run.text[i] == '.')) {
          EXPECT_LE(std::abs((first - (x0 + 1)) - ((x1 - 1) - (last + 1))), 2)
              << "'" << run.text[i] << "' in the cell " << x0 + 1 << ".." << x1 - 1
              << " has its ink at " << first << ".." << last + 1;
        }
      }
      for (int c = 0; c < img->width(); ++c) {
        if (column[static_cast<std::size_t>(c)] >= kInk) continue;
        const bool inside = std::any_of(cells.begin(), cells.end(), [c](const auto& cell) {
          return c >= cell.first && c < cell.second;
        });
        EXPECT_TRUE(inside) << "ink at column " << c << ", outside every drawn cell";
      }
    }
  }
}

// The same rules as the Canon back-end draws them (CSI T;0;9{ ... CSI 9}, CSI T{ ... CSI })
// and as PCL rectangles (ESC *c...a...b0P): 1 to 4 dots thick, each thickness at three
// neighbouring positions.
struct Rules {
  std::string canon, pcl;
};

Rules rules() {
  Rules r;
  auto n = [](int v) { return std::to_string(v); };
  for (int i = 0; i < 12; ++i) {
    const int t = 1 + i / 3, above = (t - 1) / 2;
    const int y = 300 + 30 * i + i % 3, x = 1300 + 30 * i + i % 3;
    r.canon += seq("CSI 100` CSI " + n(y) + "d CSI " + n(t) + ";0;9{ CSI 1100` CSI 9}");
    r.pcl += seq("ESC *p100X ESC *p" + n(y - above) + "Y ESC *c1000a" + n(t) + "b0P");
    r.canon += seq("CSI " + n(x) + "` CSI 300d CSI " + n(t) + "{ CSI 700d CSI }");
    r.pcl += seq("ESC *p" + n(x - above) + "X ESC *p300Y ESC *c" + n(t) + "a400b0P");
  }
  return r;
}

TEST(Painter, RulesAreSolidAndAlikeWhereverTheyLieInBothPrinterLanguages) {
  const Rules r = rules();
  const orba_render::DecodeResult canon = orba_render::decode(r.canon + "\f", orba_render::build_cn2());
  const orba_render::DecodeResult pcl = orba_render::decode(r.pcl + "\f", orba_render::build_hp2());
  ASSERT_EQ(orba_render::format_list(canon.list), orba_render::format_list(pcl.list));
  ASSERT_EQ(24u, canon.list.pages.at(0).marks.size());

  for (int dpi : {100, 150, 300}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    const auto a = paint(canon.list, orba_render::build_cn2(), dpi);
    const auto b = paint(pcl.list, orba_render::build_hp2(), dpi);
    if (!a->ok() || !b->ok()) return;
    int differ = 0;
    for (int y = 0; y < a->height(); ++y)
      for (int x = 0; x < a->width(); ++x) differ += a->gray(x, y) != b->gray(x, y);
    EXPECT_EQ(0, differ) << "pixels that differ between the Canon and the PCL page";

    const double scale = dpi / 300.0;
    for (const auto& m : canon.list.pages[0].marks) {
      const auto& rule = std::get<orba_render::Rect>(m);
      const bool across = rule.w > rule.h;
      const double thick = across ? rule.h : rule.w;
      // The pixels across the rule, at its middle.
      const double along = (across ? rule.x + rule.w / 2 : rule.y + rule.h / 2) * scale;
      const double from = (across ? rule.y : rule.x) * scale;
      int black = 0, gray = 0;
      for (int p = static_cast<int>(from) - 5; p <= static_cast<int>(from + thick * scale) + 5; ++p) {
        const int g = across ? a->gray(static_cast<int>(along), p) : a->gray(p, static_cast<int>(along));
        black += g == 0;
        gray += g != 0 && g != 255;
      }
      const std::string where = orba_render::format_dots(rule.x) + "," + orba_render::format_dots(rule.y);
      EXPECT_EQ(0, gray) << "a rule " << thick << " dots thick at " << where << " is not solid";
      EXPECT_GE(black, 1) << where;
      EXPECT_LT(std::abs(black - thick * scale), 1.0) << "a rule " << thick << " dots thick at "
                                                      << where << " is " << black << " pixels";
    }
  }
}

// The sheets of one run are painted on one image while their size stays: each must start
// white, whatever the sheet before it held, and a change of paper must give the new size.
TEST(Painter, EverySheetStartsWhiteWhateverTheOneBeforeHeld) {
  using orba_render::Paper;
  using orba_render::Rect;
  DisplayList list;
  list.pages.push_back({Paper::letter, {Rect{0, 0, 2550, 3300, {}}}});  // black all over
  list.pages.push_back({Paper::letter, {Rect{300, 600, 300, 150, {}}}});
  list.pages.push_back({Paper::legal, {}});
  list.pages.push_back({Paper::letter, {}});
  orba_test::TempDir d;
  std::vector<std::string> written;
  std::string error;
  ASSERT_TRUE(orba_render::write_pngs(list, orba_render::build_hp2(), 100, d.file("s"), written, error))
      << error;
  // At 100 dpi: the sheet's size in pixels, and its black pixels (the rest white).
  const struct {
    int width, height, black;
  } expected[] = {{850, 1100, 850 * 1100}, {850, 1100, 100 * 50}, {850, 1400, 0}, {850, 1100, 0}};
  ASSERT_EQ(4u, written.size());
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i + 1));
    const PageImage image(written[i]);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(expected[i].width, image.width());
    EXPECT_EQ(expected[i].height, image.height());
    int black = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const int g = image.gray(x, y);
        black += g == 0;
        other += g != 0 && g != 255;
      }
    EXPECT_EQ(expected[i].black, black);
    EXPECT_EQ(0, other);
  }
  if (const PageImage second(written[1]); second.ok()) {
    EXPECT_EQ(0, second.gray(100, 200));    // the rule's top-left pixel
    EXPECT_EQ(255, second.gray(99, 200));   // beside it
    EXPECT_EQ(255, second.gray(100, 250));  // below it
  }
}

}  // namespace
