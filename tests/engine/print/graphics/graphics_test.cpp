// Rules, boxes and shading in both printer languages, cut around protect zones.
#include "engine/print/graphics.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "tests/support/commands.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::command;
using orba_test::EngineFixture;
using orba_test::seq;

struct Drawn {
  std::string stored;  // what the command's flushes put into the page store
  std::string line;    // what stays in the output line
};

// Runs the setup lines, empties the output line, then runs the command.
Drawn draw(EngineFixture& f, const std::string& setup, const std::string& lines) {
  // A setup that fails would leave the engine in the wrong place, so its result is checked before
  // the command under test runs.
  EXPECT_EQ(command(f, setup), -1000) << setup;
  // This drops the bytes of the setup's own moves. The engine's position, zones and alignment stay
  // as the setup left them.
  f.e().LineBuffer().clear();
  // The store already holds what start-up and setup flushed. Remembering its size lets the result
  // begin at the command's first stored byte.
  const std::size_t before = f.stored().size();
  EXPECT_EQ(command(f, lines), -1000) << lines;
  return {f.stored(before), f.line()};
}

// The strings are borrowed pointers, so whatever they point into must outlive the table.
struct Case {
  const char* what;
  const char* setup;
  const char* command;
  const char* bytes;
  bool flushed;  // the bytes went to the store as lines of their own
  // The engine's own position after the command, which need not be where the printer stands. The
  // plain box ends with the printer at 1500 across, while hpos is 250 + 902 + 902 = 2054.
  int vpos, hpos;
};

// Each case gets a new engine, so no zone, alignment or position carries over from the one before.
// The flag picks the side that must hold the bytes, and the other side must be empty, so a case
// also fails when the right bytes land in the wrong place.
void check(const kerv::BuildProfile& profile, const Case& c) {
  EngineFixture f(profile);
  f.start();
  const Drawn d = draw(f, c.setup, c.command);
  EXPECT_BYTES(seq(c.bytes), c.flushed ? d.stored : d.line) << c.what;
  EXPECT_EQ(c.flushed ? d.line : d.stored, "") << c.what;
  EXPECT_EQ(f.e().line.vpos, c.vpos) << c.what;
  EXPECT_EQ(f.e().line.hpos, c.hpos) << c.what;
}

// The name gives the vertical position first: 900 down, 600 across.
constexpr const char* kAt900x600 = ".HABS(600)\n.VABS(900)";
constexpr const char* kZone = ".PROTECT_ZONE(100,200,300,400)\n";  // top, left, bottom, right

// Each command starts with the position state of the engine and ends with an absolute move,
// horizontal first, to the far end or corner. DRAW_BOX flushes its line: the forward moves of
// its horizontal rules count as line width, so the flush stores the left-margin code (250)
// ahead of it and advances hpos by that width, while the printer stands at the far corner.
TEST(CanonGraphics, RulesBoxesAndShades) {
  // A rule of thickness t gains t - 1 dots in length and starts (t - 1) / 2 dots early, rounded
  // down. For HLINE(300,12) from 600 that gives a start of 595 and a length of 311. The closing
  // move ignores this widening and goes to 600 + 300 = 900. Thickness 0 and -3 leave the start at
  // 600 and change the length alone, to 299 and 296. A negative length is drawn forwards from its
  // far end, so HLINE(-300,1) starts at 300 and also finishes there.
  const Case cases[] = {
      {"thin rule", kAt900x600, ".HLINE(300,1)",
       "CSI 600 0x60 CSI 900 d CSI 1;0;9{ CSI 300 a CSI 9} CSI 900 0x60 CSI 900 d", false, 900,
       900},
      {"rule to the left", kAt900x600, ".HLINE(-300,1)",
       "CSI 300 0x60 CSI 900 d CSI 1;0;9{ CSI 300 a CSI 9} CSI 300 0x60 CSI 900 d", false, 900,
       300},
      {"thick rule", kAt900x600, ".HLINE(300,12)",
       "CSI 595 0x60 CSI 900 d CSI 5 k CSI 3;9s CSI 311 a CSI 12 e CSI 9r CSI 7 k "
       "CSI 900 0x60 CSI 900 d",
       false, 900, 900},
      {"thickness 9 is still thin", kAt900x600, ".HLINE(100,9)",
       "CSI 596 0x60 CSI 900 d CSI 9;0;9{ CSI 108 a CSI 9} CSI 700 0x60 CSI 900 d", false, 900,
       700},
      {"thickness 10 is thick", kAt900x600, ".HLINE(100,10)",
       "CSI 596 0x60 CSI 900 d CSI 4 k CSI 3;9s CSI 109 a CSI 10 e CSI 9r CSI 6 k "
       "CSI 700 0x60 CSI 900 d",
       false, 900, 700},
      {"thickness 0", kAt900x600, ".HLINE(300,0)",
       "CSI 600 0x60 CSI 900 d CSI 0;0;9{ CSI 299 a CSI 9} CSI 900 0x60 CSI 900 d", false, 900,
       900},
      {"negative thickness", kAt900x600, ".HLINE(300,-3)",
       "CSI 600 0x60 CSI 900 d CSI -3;0;9{ CSI 296 a CSI 9} CSI 900 0x60 CSI 900 d", false, 900,
       900},
      {"rule of length 0 only moves", kAt900x600, ".HLINE(0,1)", "CSI 600 0x60 CSI 900 d", false,
       900, 600},
      {"thin vertical rule", kAt900x600, ".VLINE(300,1)",
       "CSI 600 0x60 CSI 900 d CSI 1{ CSI 300 e CSI } CSI 600 0x60 CSI 1200 d", false, 1200, 600},
      {"vertical rule of thickness 4", kAt900x600, ".VLINE(100,4)",
       "CSI 600 0x60 CSI 899 d CSI 4{ CSI 103 e CSI } CSI 600 0x60 CSI 1000 d", false, 1000, 600},
      {"thick vertical rule upwards", kAt900x600, ".VLINE(-300,12)",
       "CSI 600 0x60 CSI 595 d CSI 5 j CSI 3;9s CSI 311 e CSI 12 a CSI 9r CSI 7 j "
       "CSI 600 0x60 CSI 600 d",
       false, 600, 600},
      {"box", kAt900x600, ".DRAW_BOX(600,900,3)",
       "CSI 250 0x60 "
       "CSI 599 0x60 CSI 900 d CSI 3;0;9{ CSI 902 a CSI 9} "
       "CSI 599 0x60 CSI 1500 d CSI 3;0;9{ CSI 902 a CSI 9} "
       "CSI 600 0x60 CSI 899 d CSI 3{ CSI 602 e CSI } "
       "CSI 1500 0x60 CSI 899 d CSI 3{ CSI 602 e CSI } "
       "CSI 1500 0x60 CSI 1500 d",
       true, 1500, 250 + 902 + 902},
      {"box upwards", kAt900x600, ".DRAW_BOX(-600,900,3)",
       "CSI 250 0x60 "
       "CSI 599 0x60 CSI 300 d CSI 3;0;9{ CSI 902 a CSI 9} "
       "CSI 599 0x60 CSI 900 d CSI 3;0;9{ CSI 902 a CSI 9} "
       "CSI 600 0x60 CSI 299 d CSI 3{ CSI 602 e CSI } "
       "CSI 1500 0x60 CSI 299 d CSI 3{ CSI 602 e CSI } "
       "CSI 1500 0x60 CSI 300 d",
       true, 300, 250 + 902 + 902},
      {"box to the left", ".HABS(1000)\n.VABS(900)", ".DRAW_BOX(600,-900,1)",
       "CSI 250 0x60 "
       "CSI 100 0x60 CSI 900 d CSI 1;0;9{ CSI 900 a CSI 9} "
       "CSI 100 0x60 CSI 1500 d CSI 1;0;9{ CSI 900 a CSI 9} "
       "CSI 100 0x60 CSI 900 d CSI 1{ CSI 600 e CSI } "
       "CSI 1000 0x60 CSI 900 d CSI 1{ CSI 600 e CSI } "
       "CSI 100 0x60 CSI 1500 d",
       true, 1500, 250 + 900 + 900},
      {"flat box is one rule", kAt900x600, ".DRAW_BOX(0,900,3)",
       "CSI 250 0x60 CSI 599 0x60 CSI 900 d CSI 3;0;9{ CSI 902 a CSI 9} CSI 1500 0x60 CSI 900 d",
       true, 900, 250 + 902},
      {"shade", kAt900x600, ".SHADE(100,200,50)",
       "CSI 600 0x60 CSI 900 d CSI 1;9s CSI 200 a CSI 100 e CSI 9r CSI 800 0x60 CSI 1000 d", true,
       1000, 800},
      {"shade up and to the left", kAt900x600, ".SHADE(-100,-200,100)",
       "CSI 400 0x60 CSI 800 d CSI 3;9s CSI 200 a CSI 100 e CSI 9r CSI 400 0x60 CSI 800 d", true,
       800, 400},
      {"bad shade only moves", kAt900x600, ".SHADE(100,200,60)",
       "CSI 600 0x60 CSI 900 d CSI 800 0x60 CSI 1000 d", true, 1000, 800},
      // "Total" is 120 dots wide. Centred text is measured once, when it is appended.
      {"rule behind centred text", ".AUTO_CRLF_OFF\n.CENTER_ON(1200)\n.HABS(600)\n.VABS(900)",
       "Total\n.HLINE(300,1)",
       "Total CSI 720 0x60 CSI 900 d CSI 1;0;9{ CSI 300 a CSI 9} CSI 1020 0x60 CSI 900 d", false,
       900, 1020},
      // Left-aligned text is measured twice, by the margin test and when it is appended: both
      // widths count.
      {"rule behind left-aligned text", ".AUTO_CRLF_OFF\n.HABS(600)\n.VABS(900)",
       "Total\n.HLINE(300,1)",
       "Total CSI 840 0x60 CSI 900 d CSI 1;0;9{ CSI 300 a CSI 9} CSI 1140 0x60 CSI 900 d", false,
       900, 1140},
      {"shade behind centred text", ".AUTO_CRLF_OFF\n.CENTER_ON(1200)\n.HABS(600)\n.VABS(900)",
       "Total\n.SHADE(100,200,50)",
       "CSI 1140 0x60 Total CSI 720 0x60 CSI 900 d "
       "CSI 1;9s CSI 200 a CSI 100 e CSI 9r CSI 920 0x60 CSI 1000 d",
       true, 1000, 920},
  };
  // From thickness 10 up, a rule is a filled area instead of a line. At thickness 12 the printer
  // goes 5 up, 12 down across the area and 7 up, which brings it back to the axis. In the text
  // cases the start is 600 plus the counted width: 720 when "Total" counts once, 840 when it
  // counts twice. The centred shade's line begins at 1200 - 120 / 2 = 1140.
  for (const Case& c : cases) check(kerv::profile_8ii(), c);
}

// A zone's border dots belong to the zone. A rule from 0 to 500 at height 200 meets columns 200 to
// 400, so it stops at 199 and goes on at 401, which leaves pieces of 199 and 99 dots. The closing
// move still goes to 500, as if nothing had been cut.
TEST(CanonGraphics, ProtectZonesCutRulesAndBoxEdgesButNotShading) {
  const std::string zone_at_200_0 = std::string(kZone) + ".HABS(0)\n.VABS(200)";
  // These zones end at column 200 and begin at 201. With no free column between them, no piece may
  // appear there.
  const std::string touching =
      ".PROTECT_ZONE(0,100,50,200)\n.PROTECT_ZONE(0,201,50,300)\n.HABS(0)\n.VABS(10)";
  // Columns 200 to 250 lie in both zones. The cut must come out as for one zone from 100 to 300,
  // so this case shares its expected bytes with the touching zones.
  const std::string overlapping =
      ".PROTECT_ZONE(0,100,50,250)\n.PROTECT_ZONE(0,200,50,300)\n.HABS(0)\n.VABS(10)";
  const std::string across_two =
      "CSI 0 0x60 CSI 10 d CSI 1;0;9{ CSI 99 a CSI 9} "
      "CSI 301 0x60 CSI 10 d CSI 1;0;9{ CSI 199 a CSI 9} CSI 500 0x60 CSI 10 d";
  // 301 is the first row below the zone, so the rule stays whole. The row above it, 300, is still
  // cut, as the on_border case shows.
  const std::string below = std::string(kZone) + ".HABS(0)\n.VABS(301)";
  // The cut is made on the rule's axis and the pieces are widened afterwards. At thickness 5 the
  // piece from 100 to 199 becomes 103 dots from 98 and ends at 201, past the zone's left edge at
  // 200. The second piece starts at 399 instead of 401 for the same reason.
  const std::string thick = std::string(kZone) + ".HABS(100)\n.VABS(200)";
  // Column 400 is the zone's right border and is still protected: the vertical rule breaks off at
  // 99 and resumes at 301. One column further right, at 401, it is whole.
  const std::string along = std::string(kZone) + ".HABS(400)\n.VABS(0)";
  const std::string beside = std::string(kZone) + ".HABS(401)\n.VABS(0)";
  // The rule runs from 300 to 500 but begins inside the zone, so the 99 dots from 401 are all that
  // is drawn.
  const std::string inside_start = std::string(kZone) + ".HABS(300)\n.VABS(200)";
  // From (150, 250), a box of 100 by 100 lies wholly inside the zone. No edge is left, so no width
  // is counted, no margin code goes ahead, and the engine moves to the far corner at (250, 350).
  // The shade from the same place is printed in full.
  const std::string inside = std::string(kZone) + ".HABS(250)\n.VABS(150)";
  // The top edge lies on the zone's last row and loses its middle, while the bottom edge at 500
  // and both sides miss the zone. The drawn horizontal pieces alone count as width, which makes
  // hpos 250 + 199 + 199 + 600 = 1248.
  const std::string on_border = std::string(kZone) + ".HABS(0)\n.VABS(300)";
  const std::string forgotten = std::string(kZone) + ".INIT_PZONES\n.HABS(0)\n.VABS(200)";
  // The table keeps pointers from c_str(), so the strings above are named locals. Joined in place,
  // they would be destroyed at the end of this declaration, before the loop reads them.
  const Case cases[] = {
      {"rule across a zone", zone_at_200_0.c_str(), ".HLINE(500,1)",
       "CSI 0 0x60 CSI 200 d CSI 1;0;9{ CSI 199 a CSI 9} "
       "CSI 401 0x60 CSI 200 d CSI 1;0;9{ CSI 99 a CSI 9} CSI 500 0x60 CSI 200 d",
       false, 200, 500},
      {"rule below the zone", below.c_str(), ".HLINE(500,1)",
       "CSI 0 0x60 CSI 301 d CSI 1;0;9{ CSI 500 a CSI 9} CSI 500 0x60 CSI 301 d", false, 301, 500},
      {"thick pieces reach into the zone", thick.c_str(), ".HLINE(400,5)",
       "CSI 98 0x60 CSI 200 d CSI 5;0;9{ CSI 103 a CSI 9} "
       "CSI 399 0x60 CSI 200 d CSI 5;0;9{ CSI 103 a CSI 9} CSI 500 0x60 CSI 200 d",
       false, 200, 500},
      {"vertical rule along the zone's right edge", along.c_str(), ".VLINE(500,1)",
       "CSI 400 0x60 CSI 0 d CSI 1{ CSI 99 e CSI } "
       "CSI 400 0x60 CSI 301 d CSI 1{ CSI 199 e CSI } CSI 400 0x60 CSI 500 d",
       false, 500, 400},
      {"vertical rule beside the zone", beside.c_str(), ".VLINE(500,1)",
       "CSI 401 0x60 CSI 0 d CSI 1{ CSI 500 e CSI } CSI 401 0x60 CSI 500 d", false, 500, 401},
      {"touching zones", touching.c_str(), ".HLINE(500,1)", across_two.c_str(), false, 10, 500},
      {"overlapping zones", overlapping.c_str(), ".HLINE(500,1)", across_two.c_str(), false, 10,
       500},
      {"rule starting inside", inside_start.c_str(), ".HLINE(200,1)",
       "CSI 401 0x60 CSI 200 d CSI 1;0;9{ CSI 99 a CSI 9} CSI 500 0x60 CSI 200 d", false, 200, 500},
      {"box inside a zone only moves", inside.c_str(), ".DRAW_BOX(100,100,2)",
       "CSI 350 0x60 CSI 250 d", true, 250, 350},
      {"box edge along the zone's bottom", on_border.c_str(), ".DRAW_BOX(200,600,1)",
       "CSI 250 0x60 "
       "CSI 0 0x60 CSI 300 d CSI 1;0;9{ CSI 199 a CSI 9} "
       "CSI 401 0x60 CSI 300 d CSI 1;0;9{ CSI 199 a CSI 9} "
       "CSI 0 0x60 CSI 500 d CSI 1;0;9{ CSI 600 a CSI 9} "
       "CSI 0 0x60 CSI 300 d CSI 1{ CSI 200 e CSI } "
       "CSI 600 0x60 CSI 300 d CSI 1{ CSI 200 e CSI } CSI 600 0x60 CSI 500 d",
       true, 500, 250 + 199 + 199 + 600},
      {"shade inside a zone", inside.c_str(), ".SHADE(100,100,100)",
       "CSI 250 0x60 CSI 150 d CSI 3;9s CSI 100 a CSI 100 e CSI 9r CSI 350 0x60 CSI 250 d", true,
       250, 350},
      {"zones forgotten", forgotten.c_str(), ".HLINE(500,1)",
       "CSI 0 0x60 CSI 200 d CSI 1;0;9{ CSI 500 a CSI 9} CSI 500 0x60 CSI 200 d", false, 200, 500},
  };
  for (const Case& c : cases) check(kerv::profile_8ii(), c);
}

// PCL fills a rectangle down and to the right of the cursor and leaves the cursor where it was.
// The code therefore steps back by half the thickness first and moves past the rule by its length
// afterwards. For HLINE(300,12) that is 595 across, 5 up, a fill of 311 by 12, then 311 forward.
// The step back is sent even when it is zero, as "-0Y" for a thickness of 1. Widening, zone cuts
// and final positions match the Canon cases.
TEST(PclGraphics, RulesAreRectanglesAboveOrLeftOfTheirAxis) {
  const std::string zone_at_200_0 = std::string(kZone) + ".HABS(0)\n.VABS(200)";
  const Case cases[] = {
      {"thin rule", kAt900x600, ".HLINE(300,1)",
       "ESC *p600X ESC *p900Y ESC *p-0Y ESC *c1b300a0P ESC *p+300X ESC *p900X ESC *p900Y", false,
       900, 900},
      {"thick rule", kAt900x600, ".HLINE(300,12)",
       "ESC *p595X ESC *p900Y ESC *p-5Y ESC *c12b311a0P ESC *p+311X ESC *p900X ESC *p900Y", false,
       900, 900},
      {"rule to the left", kAt900x600, ".HLINE(-300,4)",
       "ESC *p299X ESC *p900Y ESC *p-1Y ESC *c4b303a0P ESC *p+303X ESC *p300X ESC *p900Y", false,
       900, 300},
      {"thin vertical rule", kAt900x600, ".VLINE(300,1)",
       "ESC *p600X ESC *p900Y ESC *p-0X ESC *c1a300b0P ESC *p+300Y ESC *p600X ESC *p1200Y", false,
       1200, 600},
      {"thick vertical rule upwards", kAt900x600, ".VLINE(-300,12)",
       "ESC *p600X ESC *p595Y ESC *p-5X ESC *c12a311b0P ESC *p+311Y ESC *p600X ESC *p600Y", false,
       600, 600},
      {"box", kAt900x600, ".DRAW_BOX(600,900,3)",
       "ESC *p250X "
       "ESC *p599X ESC *p900Y ESC *p-1Y ESC *c3b902a0P ESC *p+902X "
       "ESC *p599X ESC *p1500Y ESC *p-1Y ESC *c3b902a0P ESC *p+902X "
       "ESC *p600X ESC *p899Y ESC *p-1X ESC *c3a602b0P ESC *p+602Y "
       "ESC *p1500X ESC *p899Y ESC *p-1X ESC *c3a602b0P ESC *p+602Y "
       "ESC *p1500X ESC *p1500Y",
       true, 1500, 250 + 902 + 902},
      {"rule across a zone", zone_at_200_0.c_str(), ".HLINE(500,1)",
       "ESC *p0X ESC *p200Y ESC *p-0Y ESC *c1b199a0P ESC *p+199X "
       "ESC *p401X ESC *p200Y ESC *p-0Y ESC *c1b99a0P ESC *p+99X ESC *p500X ESC *p200Y",
       false, 200, 500},
      {"shade", kAt900x600, ".SHADE(100,200,50)",
       "ESC *p600X ESC *p900Y ESC *c200a100b20g2P ESC *p800X ESC *p1000Y", true, 1000, 800},
      {"bad shade only moves", kAt900x600, ".SHADE(100,200,60)",
       "ESC *p600X ESC *p900Y ESC *p800X ESC *p1000Y", true, 1000, 800},
  };
  for (const Case& c : cases) check(kerv::profile_hp2(), c);
}

// Four percentages are accepted. Canon takes them as patterns 0 to 3, and PCL as levels 10, 20, 30
// and 100, so the level equals the percentage for 100 alone. Zero, negative values and values
// above 100 are refused like any other number.
TEST(Shading, PercentagesGivePatternsAndLevels) {
  struct Percent {
    int percent;
    const char* canon;
    const char* pcl;
  } percents[] = {{25, "CSI 0;9s CSI 20 a CSI 10 e CSI 9r", "ESC *c20a10b10g2P"},
                  {50, "CSI 1;9s CSI 20 a CSI 10 e CSI 9r", "ESC *c20a10b20g2P"},
                  {75, "CSI 2;9s CSI 20 a CSI 10 e CSI 9r", "ESC *c20a10b30g2P"},
                  {100, "CSI 3;9s CSI 20 a CSI 10 e CSI 9r", "ESC *c20a10b100g2P"},
                  {0, "", ""},
                  {-50, "", ""},
                  {101, "", ""}};
  for (const Percent& p : percents) {
    for (bool pcl : {false, true}) {
      EngineFixture f(pcl ? kerv::profile_hp2() : kerv::profile_8ii());
      f.start();
      // The height comes first: 10 down and 20 across, which PCL receives as 20a10b and which puts
      // the closing move at 20 across, 10 down.
      const std::string shade = ".SHADE(10,20," + std::to_string(p.percent) + ")";
      // Both moves are expected for a refused percentage too, with no fill between them.
      const std::string moves_in = pcl ? "ESC *p0X ESC *p0Y " : "CSI 0 0x60 CSI 0 d ";
      const std::string moves_out = pcl ? " ESC *p20X ESC *p10Y" : " CSI 20 0x60 CSI 10 d";
      const Drawn d = draw(f, ".HABS(0)\n.VABS(0)", shade);
      EXPECT_BYTES(seq(moves_in + (pcl ? p.pcl : p.canon) + moves_out), d.stored) << shade;
      // A row without Canon bytes stands for a refused percentage, which must give exactly one
      // message.
      const bool good = *p.canon != 0;
      EXPECT_EQ(f.console().messages.size(), good ? 0u : 1u) << shade;
    }
  }
}

// The refused shade still moves by its size, and the good one after it starts from there. Two
// moves of 100 down and 200 across end at 200 and 250 + 400 = 650. One message with one wait shows
// that the second command raised none.
TEST(Shading, ABadValueIsReportedWaitingAndTheRunGoesOn) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  EXPECT_EQ(command(f, ".SHADE(100,200,60)\n.SHADE(100,200,25)"), -1000);
  EXPECT_EQ(f.console().messages,
            std::vector<std::string>{"Bad Shade Value 60, Should be 25, 50, 75, or 100."});
  EXPECT_EQ(f.console().waits, 1);
  EXPECT_EQ(f.e().line.vpos, 200);
  EXPECT_EQ(f.e().line.hpos, 250 + 400);
}

// Called directly, the operation leaves the position alone for a bad value: 60 stays at (900,
// 600), while 50 goes to (1000, 800). The .SHADE command differs here, since it moves in both
// cases.
TEST(Shading, TheAreaOperationMovesByItsSizeUnlessTheValueIsBad) {
  for (int percent : {50, 60}) {
    EngineFixture f(kerv::profile_hp2());
    f.start();
    // The command is empty; the call is made for its setup, which sets the position and empties
    // the line.
    draw(f, kAt900x600, "");
    f.run([&] { kerv::shade_area(f.e(), 100, 200, static_cast<std::int16_t>(percent)); });
    EXPECT_EQ(f.e().line.vpos, percent == 50 ? 1000 : 900) << percent;
    EXPECT_EQ(f.e().line.hpos, percent == 50 ? 800 : 600) << percent;
  }
}

// BOX_CENTERED_TEXT(1200, 0, 10, 10, 20, 20) at vpos 500 around two centred lines of 10 and 15
// characters of 24 dots (240 and 360 wide), ending at vpos 596: the box is 116 high and
// 400 wide from (490, 1000). Its line is still centred: the rules' 800 dots of forward moves
// give the alignment move to 1200 - 400.
TEST(BoxAroundCentredText, DrawsTheBoxInBothLanguages) {
  struct Build {
    const kerv::BuildProfile& profile;
    const char* bytes;
  } builds[] = {
      {kerv::profile_8ii(),
       "CSI 800 0x60 CSI 1000 0x60 CSI 490 d "
       "CSI 1000 0x60 CSI 490 d CSI 1;0;9{ CSI 400 a CSI 9} "
       "CSI 1000 0x60 CSI 606 d CSI 1;0;9{ CSI 400 a CSI 9} "
       "CSI 1000 0x60 CSI 490 d CSI 1{ CSI 116 e CSI } "
       "CSI 1400 0x60 CSI 490 d CSI 1{ CSI 116 e CSI } "
       "CSI 1400 0x60 CSI 606 d"},
      {kerv::profile_hp2(),
       "ESC *p800X ESC *p1000X ESC *p490Y "
       "ESC *p1000X ESC *p490Y ESC *p-0Y ESC *c1b400a0P ESC *p+400X "
       "ESC *p1000X ESC *p606Y ESC *p-0Y ESC *c1b400a0P ESC *p+400X "
       "ESC *p1000X ESC *p490Y ESC *p-0X ESC *c1a116b0P ESC *p+116Y "
       "ESC *p1400X ESC *p490Y ESC *p-0X ESC *c1a116b0P ESC *p+116Y "
       "ESC *p1400X ESC *p606Y"},
  };
  for (const Build& b : builds) {
    EngineFixture f(b.profile);
    f.start();
    // These two checks stop the test on failure, because the box is measured from this text and
    // its end at 596. Any later comparison would be meaningless without them.
    ASSERT_EQ(command(f,
                      ".VABS(500)\n.BOX_CENTERED_TEXT(1200,0,10,10,20,20)\nABCDEFGHIJ\n"
                      "ABCDEFGHIJKLMNO"),
              -1000);
    ASSERT_EQ(f.e().line.vpos, 596);
    // The empty setup adds nothing, but draw still clears what the text left in the output line
    // and skips what it stored, so the box's own bytes are all that is compared.
    const Drawn d = draw(f, "", ".END_BOX_CENTERED_TEXT");
    EXPECT_BYTES(seq(b.bytes), d.stored) << b.profile.ext_name;
    EXPECT_EQ(d.line, "");
    // The closing command must also end the box mode, or later text would still be treated as part
    // of the box.
    EXPECT_FALSE(f.e().line.box_text_active);
  }
}

}  // namespace
