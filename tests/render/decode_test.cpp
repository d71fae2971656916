// The display lists of small hand-made inputs in each printer language: where text, rules,
// areas and page breaks land on the sheet by the page model of each printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/builds.h"
#include "render/composer.h"
#include "render/display_list.h"
#include "tests/render/selection.h"
#include "tests/support/sequence.h"

namespace {

using orba_render::RenderBuild;
using orba_test::sel;
using orba_test::seq;

struct Case {
  const char* name;
  const RenderBuild& build;
  std::string input;
  std::string list;
  std::vector<std::pair<std::size_t, std::string>> unknowns = {};
  orba_render::Paper paper = orba_render::Paper::letter;  // when the bytes name none
};

std::string lines(std::initializer_list<const char*> ls) {
  std::string out;
  for (const char* l : ls) out += std::string(l) + "\n";
  return out;
}

std::vector<Case> cases() {
  const RenderBuild& hp2 = orba_render::build_hp2();
  const RenderBuild& cn2 = orba_render::build_cn2();
  const RenderBuild& e8 = orba_render::build_8ii();
  const std::string letter = "page 1 letter 2550 3300";
  return {
      // Positions count from the logical page, 75 dots in and 150 down; each character
      // advances by its width in the table, a space by the HMI.
      {"pcl_widths", hp2,
       seq("ESC *p250X ESC *p400Y") + sel(hp2, 1) + "Hi" + sel(hp2, 4) + "ok" +
           seq("ESC *p100X ESC *p100Y") + sel(hp2, 0) + seq("ESC &k6.00H a SP SP b") +
           sel(hp2, 4) + "c" + seq("ESC &k9.60H ab") + sel(hp2, 1) + "d",
       lines({"page 1 letter 2550 3300", "text 1 325 550 p1 \"Hi\"", "text 1 376 550 p4 \"ok\"",
              "text 1 175 250 p0 \"a  b\"", "text 1 237 250 p4 \"cab\"",
              "text 1 310 250 p1 \"d\""})},
      {"canon_widths_8ii", e8,
       seq("CSI 250` CSI 400d") + sel(e8, 0) + "Hi" + sel(e8, 8) + "ok" +
           seq("CSI 100` CSI 100d") + sel(e8, 0) + seq("CSI ;20 SP G a SP SP b") + sel(e8, 8) +
           "c" + seq("CSI ;24 SP G ab") + sel(e8, 0) + "d",
       lines({"page 1 letter 2550 3300", "text 1 325 550 p0 \"Hi\"", "text 1 358 550 p8 \"ok\"",
              "text 1 175 250 p0 \"a  b\"", "text 1 264 250 p8 \"cab\"",
              "text 1 337 250 p0 \"d\""})},
      {"canon_widths_cn2", cn2,
       seq("CSI 250` CSI 400d") + sel(cn2, 1) + "Hi" + sel(cn2, 4) + "ok",
       lines({"page 1 letter 2550 3300", "text 1 325 550 p1 \"Hi\"", "text 1 376 550 p4 \"ok\""})},

      // A signed value moves relatively, so an "absolute" move to a negative position goes up
      // or left; HMI and VMI in PCL's units.
      {"pcl_moves", hp2,
       seq("ESC *p300X ESC *p500Y a ESC *p-50Y b ESC *p+100X ESC *p+0Y c ESC *p-30X d "
           "ESC &l7.68C ESC &k9.60H CR LF ef"),
       lines({"page 1 letter 2550 3300", "text 1 375 650 default \"a\"",
              "text 1 405 600 default \"b\"", "text 1 535 600 default \"c\"",
              "text 1 535 600 default \"d\"", "text 1 75 648 default \"ef\""})},
      {"canon_moves", e8,
       seq("CSI 300` CSI 500d a CSI 50k b CSI 100a c CSI 30j d CSI 48; SP G CSI ;24 SP G CR "
           "LF ef CSI 10e g"),
       lines({"page 1 letter 2550 3300", "text 1 375 650 default \"a\"",
              "text 1 405 600 default \"b\"", "text 1 535 600 default \"c\"",
              "text 1 535 600 default \"d\"", "text 1 75 648 default \"ef\"",
              "text 1 123 658 default \"g\""})},

      // PCL leader: each fill character advances by the HMI (the pitch), then moves by the
      // pitch less its width; Canon: fixed spacing between ?8h and ?8l.
      {"pcl_leader", hp2,
       sel(hp2, 4) +
           seq("ESC &k8.00H ESC *p1520X ESC *p1000Y . ESC *p-5X . ESC *p-5X . ESC *p-5X "
               "ESC &k10.00H ESC *p1520X ESC *p1200Y . ESC *p+0X . ESC *p+0X . ESC *p+0X"),
       lines({"page 1 letter 2550 3300", "text 1 1595 1150 p4 \".\"", "text 1 1610 1150 p4 \".\"",
              "text 1 1625 1150 p4 \".\"", "text 1 1595 1350 p4 \"...\""})},
      {"canon_leader_8ii", e8,
       sel(e8, 8) + seq("CSI ;20 SP G CSI ?8h CSI 1520` CSI 1000d ... CSI ?8l") + sel(e8, 0) +
           seq("CSI ;20 SP G CSI ?8h CSI 1520` CSI 1200d ... CSI ?8l .") + sel(e8, 8) + "x",
       lines({"page 1 letter 2550 3300", "text 1 1595 1150 p8 \"...\"",
              "text 1 1595 1350 p0 \"....\"", "text 1 1688 1350 p8 \"x\""})},
      {"canon_leader_cn2", cn2,
       sel(cn2, 4) + seq("CSI ;20 SP G CSI ?8h CSI 1520` CSI 1000d ... CSI ?8l") + sel(cn2, 0) +
           seq("CSI ;20 SP G CSI ?8h CSI 1520` CSI 1200d ... CSI ?8l .") + sel(cn2, 4) + "x",
       lines({"page 1 letter 2550 3300", "text 1 1595 1150 p4 \"...\"",
              "text 1 1595 1350 p0 \"....\"", "text 1 1666 1350 p4 \"x\""})},

      // Rectangles stand with their top-left corner at the cursor and leave it there; their
      // size stays set. Canon rules run from where they begin to the cursor, centred on it.
      {"pcl_box", hp2,
       seq("ESC *p300X ESC *p500Y ESC *c1b200a0P ESC *p300X ESC *p600Y ESC *c1b200a0P "
           "ESC *p300X ESC *p500Y ESC *c1a100b0P ESC *p500X ESC *p500Y ESC *c1a101b0P "
           "ESC *p1000X ESC *p1000Y ESC *c50a30b0P ESC *p+100X ESC *c0P "
           "ESC *p1000X ESC *p1200Y ESC *p-1Y ESC *c4b300a0P x"),
       lines({"page 1 letter 2550 3300", "rect 1 375 650 200 1 solid", "rect 1 375 750 200 1 solid",
              "rect 1 375 650 1 100 solid", "rect 1 575 650 1 101 solid",
              "rect 1 1075 1150 50 30 solid", "rect 1 1175 1150 50 30 solid",
              "rect 1 1075 1349 300 4 solid", "text 1 1075 1349 default \"x\""})},
      {"canon_box", e8,
       seq("CSI 300` CSI 500d CSI 1;0;9{ CSI 200a CSI 9} CSI 300` CSI 600d CSI 1;0;9{ "
           "CSI 200a CSI 9} CSI 300` CSI 500d CSI 1{ CSI 100e CSI } CSI 500` CSI 500d CSI 1{ "
           "CSI 101e CSI } CSI 1000` CSI 500d CSI 3{ CSI 100e CSI } CSI 1000` CSI 800d "
           "CSI 4;0;9{ CSI 50a CSI 9} CSI 600` CSI 900d CSI 5k CSI 3;9s CSI 311a CSI 12e "
           "CSI 9r CSI 7k x"),
       lines({"page 1 letter 2550 3300", "rect 1 375 650 200 1 solid", "rect 1 375 750 200 1 solid",
              "rect 1 375 650 1 100 solid", "rect 1 575 650 1 101 solid",
              "rect 1 1074 650 3 100 solid", "rect 1 1075 949 50 4 solid",
              "rect 1 675 1045 311 12 pattern 3", "text 1 986 1050 default \"x\""})},

      {"pcl_shades", hp2,
       seq("ESC *p100X ESC *p100Y ESC *c100a50b10g2P ESC *p300X ESC *c20g2P ESC *p500X "
           "ESC *c30g2P ESC *p700X ESC *c100g2P ESC *p900X ESC *c1P ESC *c3g3P"),
       lines({"page 1 letter 2550 3300", "rect 1 175 250 100 50 shade 10",
              "rect 1 375 250 100 50 shade 20", "rect 1 575 250 100 50 shade 30",
              "rect 1 775 250 100 50 shade 100", "rect 1 975 250 100 50 erase",
              "rect 1 975 250 100 50 hatch 3"})},
      {"canon_areas", cn2,
       seq("CSI 100` CSI 100d CSI 0;9s CSI 100a CSI 50e CSI 9r CSI 300` CSI 100d CSI 1;9s "
           "CSI 100a CSI 50e CSI 9r CSI 500` CSI 100d CSI 2;9s CSI 100a CSI 50e CSI 9r "
           "CSI 700` CSI 100d CSI 3;9s CSI 100a CSI 50e CSI 9r CSI 1000` CSI 150d CSI 2;9s "
           "CSI 100j CSI 50k CSI 9r"),
       lines({"page 1 letter 2550 3300", "rect 1 175 250 100 50 pattern 0",
              "rect 1 375 250 100 50 pattern 1", "rect 1 575 250 100 50 pattern 2",
              "rect 1 775 250 100 50 pattern 3", "rect 1 975 250 100 50 pattern 2"})},

      // PCL: perforation skip half an inch above the bottom; a form feed ejects even a page
      // without marks; a paper size on a marked page ends it. Canon: only FF ends a page. A
      // sheet's first line stands 0.75 line spacings below the top margin, at the left edge;
      // a paper size sends the cursor there too.
      {"pcl_pages", hp2,
       seq("ESC *p2950Y a CR LF b CR LF c CR FF ESC *p2990Y d CR LF FF ESC *p0X e ESC &l3A f "
           "ESC *p3800Y CR g CR LF h CR LF i CR LF j"),
       lines({"page 1 letter 2550 3300", "text 1 75 3100 default \"a\"",
              "text 1 75 3150 default \"b\"", "page 2 letter 2550 3300",
              "text 2 75 187.50 default \"c\"", "page 3 letter 2550 3300",
              "text 3 75 3140 default \"d\"", "page 4 letter 2550 3300",
              "page 5 letter 2550 3300", "text 5 75 187.50 default \"e\"",
              "page 6 legal 2550 4200", "text 6 75 187.50 default \"f\"",
              "text 6 75 3950 default \"g\"", "text 6 75 4000 default \"h\"",
              "text 6 75 4050 default \"i\"", "page 7 legal 2550 4200",
              "text 7 75 187.50 default \"j\""})},
      {"canon_pages", e8,
       seq("CSI 2950d a CR LF b CR LF c CR FF d FF FF CSI 32p e CSI 300` CSI 500d f CSI 30p g"),
       lines({"page 1 letter 2550 3300", "text 1 75 3100 default \"a\"",
              "text 1 75 3150 default \"b\"", "text 1 75 3200 default \"c\"",
              "page 2 letter 2550 3300", "text 2 75 187.50 default \"d\"",
              "page 3 letter 2550 3300", "page 4 letter 2550 3300",
              "text 4 75 187.50 default \"e\"", "text 4 375 650 default \"f\"",
              "text 4 75 187.50 default \"g\""})},

      // The first baseline takes the line spacing in force when the sheet's first text is
      // printed (a reset in between gives the default back); a line feed before any text goes
      // one line further; an absolute vertical move puts the baseline on the top margin.
      {"pcl_first_line", hp2,
       seq("ESC &l3.84C x FF ESC &l7.68C ESC E ESC &l15.36C x FF ESC &l8.00C CR LF x FF "
           "ESC *p0Y x ESC E x"),
       lines({"page 1 letter 2550 3300", "text 1 75 168 default \"x\"",
              "page 2 letter 2550 3300", "text 2 75 222 default \"x\"",
              "page 3 letter 2550 3300", "text 3 75 237.50 default \"x\"",
              "page 4 letter 2550 3300", "text 4 75 150 default \"x\"",
              "page 5 letter 2550 3300", "text 5 75 187.50 default \"x\""})},
      {"canon_first_line", cn2, seq("CSI 96; SP G x FF CSI 0d x FF CR LF x"),
       lines({"page 1 letter 2550 3300", "text 1 75 222 default \"x\"",
              "page 2 letter 2550 3300", "text 2 75 150 default \"x\"",
              "page 3 letter 2550 3300", "text 3 75 318 default \"x\""})},
      // A move across places the first baseline with the spacing then in force; a number of
      // ten digits moves nothing and sets no spacing.
      {"canon_first_line_moved", cn2,
       seq("CSI 100` CSI 96; SP G x CSI 1234567890` y CSI 1234567890;5 SP G zw"),
       lines({"page 1 letter 2550 3300", "text 1 175 187.50 default \"xyzw\""}),
       {{12, seq("CSI 1234567890`")}, {25, seq("CSI 1234567890;5 SP G")}}},

      // Moves are held to the logical page: left of 0 stops at 0 and the distance is lost;
      // past the right edge (2400) stops there; below the sheet stays on its bottom edge,
      // above it on its top edge. A character whose cell starts at the right edge is not
      // printed.
      {"pcl_edges", hp2,
       seq("ESC *p100X ESC *p300Y ESC *p-400X a ESC *p+50X b ESC *p3000X ESC *p-1000X c "
           "ESC *p2350X ESC *p400Y abcd ESC *p+30X e ESC *p1000X ESC *p5000Y f "
           "ESC *p1000X ESC *p-200Y g ESC *p1000X ESC *p-10000Y h ESC *p10X ESC *p2000Y ESC *p-50X ESC *c10a10b0P"),
       lines({"page 1 letter 2550 3300", "text 1 75 450 default \"a\"",
              "text 1 155 450 default \"b\"", "text 1 1475 450 default \"c\"",
              "text 1 2425 550 default \"ab\"", "text 1 1075 3300 default \"f\"",
              "text 1 1075 3100 default \"g\"", "text 1 1075 0 default \"h\"",
              "rect 1 75 2150 10 10 solid"})},
      {"canon_edges", e8,
       seq("CSI 100` CSI 150d CSI 400j a CSI 50a b CSI 3000` CSI 1000j c CSI 2350` CSI 250d "
           "abcd CSI 1000` CSI 5000d f CSI 1000` CSI 200k g CSI 1000` CSI 10000k h"),
       lines({"page 1 letter 2550 3300", "text 1 75 300 default \"a\"",
              "text 1 155 300 default \"b\"", "text 1 1475 300 default \"c\"",
              "text 1 2425 400 default \"ab\"", "text 1 1075 3300 default \"f\"",
              "text 1 1075 3100 default \"g\"", "text 1 1075 0 default \"h\""})},

      // A4: the logical page 71 dots in and 2338 wide; a reset gives the default paper back.
      {"pcl_a4", hp2, seq("ESC &l26A ESC *p2300X ESC *p0Y abc FF ESC &l2A ESC *p0Y x ESC E x"),
       lines({"page 1 a4 2480 3507", "text 1 2371 150 default \"ab\"",
              "page 2 letter 2550 3300", "text 2 75 150 default \"x\"", "page 3 a4 2480 3507",
              "text 3 71 187.50 default \"x\""}),
       {}, orba_render::Paper::a4},
      {"canon_a4", cn2, seq("x FF CSI 30p x"),
       lines({"page 1 a4 2480 3507", "text 1 71 187.50 default \"x\"",
              "page 2 letter 2550 3300", "text 2 75 187.50 default \"x\""}),
       {}, orba_render::Paper::a4},

      // Downloaded fonts are measured with the physical font selected before them.
      {"pcl_download_font", hp2, sel(hp2, 4) + seq("a ESC (7X b") + sel(hp2, 4) + "c",
       lines({"page 1 letter 2550 3300", "text 1 75 187.50 p4 \"a\"", "text 1 100 187.50 d7 \"b\"",
              "text 1 125 187.50 p4 \"c\""})},
      {"canon_download_font", e8, sel(e8, 8) + seq("a CSI 13m b") + sel(e8, 8) + "c",
       lines({"page 1 letter 2550 3300", "text 1 75 187.50 p8 \"a\"", "text 1 100 187.50 d3 \"b\"",
              "text 1 125 187.50 p8 \"c\""})},

      // Unknown sequences are reported where they start; what they hold is not carried out,
      // the known parameters of an escape are.
      {"pcl_unknown", hp2, seq("ab ESC &a5R cd ESC *p100x5Z e BEL ESC *p10"),
       lines({"page 1 letter 2550 3300", "text 1 75 187.50 default \"abcd\"",
              "text 1 175 187.50 default \"e\""}),
       {{2, seq("ESC &a5R")}, {9, seq("ESC *p100x5Z")}, {19, seq("BEL")}, {20, seq("ESC *p10")}}},
      {"canon_unknown", e8, seq("ab CSI -5` cd ESC (B e CSI 9} CSI 10"),
       lines({"page 1 letter 2550 3300", "text 1 75 187.50 default \"abcde\""}),
       {{2, seq("CSI -5`")}, {8, seq("ESC (B")}, {12, seq("CSI 9}")}, {15, seq("CSI 10")}}},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DecodeCase : public testing::TestWithParam<Case> {};

TEST_P(DecodeCase, DisplayList) {
  const Case& c = GetParam();
  const orba_render::DecodeResult r = orba_render::decode(c.input, c.build, {c.paper});
  EXPECT_EQ(c.list, orba_render::format_list(r.list));
  std::vector<std::pair<std::size_t, std::string>> unknowns;
  for (const auto& u : r.unknowns) unknowns.emplace_back(u.offset, orba_test::notation(u.bytes));
  std::vector<std::pair<std::size_t, std::string>> expected;
  for (const auto& u : c.unknowns) expected.emplace_back(u.first, orba_test::notation(u.second));
  EXPECT_EQ(expected, unknowns);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DecodeCase, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

// Where a run ends: its start and the advances of its characters.
double run_end(const orba_render::DisplayList& l, std::size_t run) {
  std::size_t n = 0;
  for (const auto& m : l.pages.at(0).marks)
    if (const auto* t = std::get_if<orba_render::TextRun>(&m); t && n++ == run) {
      double x = t->x;
      for (double a : t->advance) x += a;
      return x;
    }
  return -1;
}

// A right-aligned amount in a proportional font and a justified fixed-pitch line end at the
// margin KERV aligned them to (2225 and 850, 75 dots in from the sheet's edge).
TEST(DecodeLineEnds, AtTheMargin) {
  const RenderBuild& hp2 = orba_render::build_hp2();
  const RenderBuild& cn2 = orba_render::build_cn2();
  const RenderBuild& e8 = orba_render::build_8ii();
  const std::string justified = "aa SP SP SP SP SP SP bb SP SP SP SP SP cc SP SP SP SP SP SP dd";
  struct End {
    const RenderBuild& build;
    std::string input;
    double end;
  } ends[] = {
      {hp2, sel(hp2, 1) + seq("ESC *p2041X ESC *p700Y 1,234.50"), 2300},
      {cn2, sel(cn2, 1) + seq("CSI 2041` CSI 700d 1,234.50"), 2300},
      {e8, sel(e8, 0) + seq("CSI 1961` CSI 700d 1,234.50"), 2300},
      {hp2, sel(hp2, 4) + seq("ESC &k9.60H ESC *p250X ESC *p900Y " + justified), 925},
      {cn2, sel(cn2, 4) + seq("CSI ;24 SP G CSI 250` CSI 900d " + justified), 925},
      {e8, sel(e8, 8) + seq("CSI ;24 SP G CSI 250` CSI 900d " + justified), 925},
  };
  for (const End& e : ends) {
    const orba_render::DecodeResult r = orba_render::decode(e.input, e.build);
    EXPECT_EQ(e.end, run_end(r.list, 0)) << e.build.name << ": " << orba_test::notation(e.input);
  }
}

}  // namespace

namespace {

// Every line of a sheet stands 0.75 line spacings lower than the top margin: at 48 dots a line
// 62 lines fit above the end of the text area (the 62nd at 3114 on the sheet), the 63rd goes
// to the next sheet by the perforation skip.
TEST(DecodePerforationSkip, ComesAfterTheLineThatStillFits) {
  std::string input;
  for (int i = 0; i < 63; ++i) input += orba_test::seq("ESC &l7.68C x CR LF");
  const orba_render::DecodeResult r = orba_render::decode(input, orba_render::build_hp2());
  ASSERT_EQ(2u, r.list.pages.size());
  ASSERT_EQ(62u, r.list.pages[0].marks.size());
  EXPECT_EQ(3114, std::get<orba_render::TextRun>(r.list.pages[0].marks.back()).y);
  ASSERT_EQ(1u, r.list.pages[1].marks.size());
  EXPECT_EQ(186, std::get<orba_render::TextRun>(r.list.pages[1].marks[0]).y);
}

}  // namespace
