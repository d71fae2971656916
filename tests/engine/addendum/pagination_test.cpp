// Widow and orphan limits, and the continued header built for a new page.
#include "engine/layout/pagination.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::EngineFixture;
using orba_test::seq;

TEST(KeepLines, LinesThatStayOnThePage) {
  struct Case {
    int P, B, W, O, S, M, keep;
    const char* why;
  } cases[] = {
      // The start values W 3, O 3, S 67, M 70.
      {5, 66, 3, 3, 67, 70, 0, "room 1 < 3, 2 orphans, 5 > spare 4: break before"},
      {10, 60, 3, 3, 67, 70, 7, "room 7, 3 orphans: split 7 / 3"},
      {5, 63, 3, 3, 67, 70, 5, "1 orphan, but P <= spare 7: all stay, page reaches 68"},
      {2, 66, 3, 3, 67, 70, 2, "room 1 < m 2, spare 4, P <= W: both stay"},
      {4, 68, 3, 3, 67, 70, 0, "B > S"},
      {30, 50, 3, 3, 67, 70, 17, "room 17, 13 orphans"},
      {5, 67, 3, 3, 67, 70, 0, "room 0 < 3, spare 3: 2 orphans, 5 > 3"},
      {4, 66, 3, 3, 67, 70, 4, "room 1 < 3, 1 orphan, P <= spare 4"},
      {6, 66, 3, 3, 67, 70, 3, "room 1 < 3: the widows stay, 3 orphans move"},
      {3, 2, 3, 3, 67, 70, 3, "fits"},
      {5, -2, 3, 3, 67, 70, 5, "fewer lines on the page than the paragraph counts"},
      // Other settings.
      {9, 3, 3, 3, 10, 11, 0, "room 7, 2 orphans, 9 > spare 8"},
      {5, 66, 3, 3, 67, 68, 0, "spare 2 < m 3"},
      {1, 67, 3, 3, 67, 70, 1, "one line below a full page is kept (P <= W)"},
      {1, 70, 3, 3, 67, 70, 0, "B > S"},
      {8, 4, 1, 1, 10, 10, 6, "W 1, O 1: room 6, 2 orphans"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kerv::keep_lines(c.P, c.B, c.W, c.O, c.S, c.M), c.keep)
        << "P " << c.P << " B " << c.B << ": " << c.why;
}

TEST(KeepLines, TwoLinesAreNeverSplitWhenTheWidowLimitIsThree) {
  for (int B = -5; B <= 75; ++B) {
    const int keep = kerv::keep_lines(2, B, 3, 3, 67, 70);
    EXPECT_TRUE(keep == 0 || keep == 2) << "B " << B << " keeps " << keep;
  }
}

// Selection codes with the default HMI of physical fonts 9 and 10 in the 8II build.
const char* kF9 = "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 22m CSI 3y CSI 100;100 SP B CSI ;30 SP G";
const char* kF10 = "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y CSI 100;100 SP B CSI ;30 SP G";

class ContinuedHeader : public ::testing::Test {
 protected:
  ContinuedHeader() { f.start(); }
  // Builds the header for the current page from a captured header in font 10 while font 9
  // is in force.
  std::string build(const std::string& captured, bool blank_after = false, bool overflow = false) {
    kerv::Engine& e = f.e();
    e.CurrentHeaderBuffer().set(captured.c_str());
    e.line.header_font = 10;
    e.printer.physical_font = 9;
    e.pag.header_blank_after = blank_after;
    e.line.header_overflow = overflow;
    e.line.hpos = 1234;
    f.run([&] { kerv::build_continued_header(e); });
    const kerv::PageEntry& p = e.pages.PagePointers[e.pages.page_count];
    return std::string(p.header_top, p.header_bottom);
  }
  EngineFixture f{kerv::profile_8ii()};
};

TEST_F(ContinuedHeader, RepeatsTheHeaderInItsFontAndEndsInTheFontInForce) {
  struct Case {
    const char* captured;
    bool blank_after;
    const char* line_feeds;
    int header_lines;
  } cases[] = {
      {"\n\nTitle\n", false, "LF", 1},       // leading line feeds are dropped
      {"Title", false, "LF", 1},             // none at the end: one
      {"Title\n", true, "LF LF", 2},         // the header ended at a blank line
      {"Title\n\n\n", true, "LF LF LF", 3},  // more than one: kept as they are
      {"Title", true, "LF LF", 2},
      {"Ti\ntle\n", false, "LF", 2},  // the line feeds inside count too
  };
  for (const Case& c : cases) {
    std::string inner = c.captured;
    std::string expected = std::string(kF10) + " ";
    std::string text = inner.substr(inner.find_first_not_of('\n'));
    text = text.substr(0, text.find_last_not_of('\n') + 1);
    for (char ch : text) expected += ch == '\n' ? std::string(" LF ") : std::string(1, ch);
    expected += std::string(" ") + kF9 + " SP (continued) " + c.line_feeds;
    EXPECT_BYTES(seq(expected), build(c.captured, c.blank_after)) << c.captured;
    EXPECT_EQ(f.e().pag.header_lines, c.header_lines) << c.captured;
    EXPECT_EQ(f.e().line.hpos, 250) << c.captured;
  }
}

TEST_F(ContinuedHeader, CutsTheCapturedLineFeedsSoALaterBuildAddsOne) {
  EXPECT_BYTES(seq(std::string(kF10) + " Title " + kF9 + " SP (continued) LF LF"),
               build("Title\n\n"));
  EXPECT_STREQ(f.e().CurrentHeaderBuffer().d, "Title");
  kerv::build_continued_header(f.e());
  const kerv::PageEntry& p = f.e().pages.PagePointers[0];
  EXPECT_BYTES(seq(std::string(kF10) + " Title " + kF9 + " SP (continued) LF"),
               std::string(p.header_top, p.header_bottom));
}

TEST_F(ContinuedHeader, RestoreCodesAloneWhenTheHeaderCannotBeRepeated) {
  // The header's font codes are 37 bytes, the restore codes 38: with " (continued)" and one
  // line feed, 511 leaves 423 bytes for the header text.
  EXPECT_BYTES(seq(kF9), build("Title\n", false, true)) << "the capture overflowed";
  EXPECT_EQ(f.e().pag.header_lines, 0);
  EXPECT_EQ(f.e().line.hpos, 1234);
  EXPECT_BYTES(seq(kF9), build("\n\n")) << "no header text";
  EXPECT_BYTES(seq(kF9), build(std::string(424, 'h') + "\n")) << "512 bytes";
  const std::string fits(423, 'h');
  EXPECT_BYTES(seq(std::string(kF10) + " " + fits + " " + kF9 + " SP (continued) LF"),
               build(fits + "\n"));
  EXPECT_BYTES(seq(kF9), build(fits + "\n", true)) << "a second line feed does not fit";
}

TEST_F(ContinuedHeader, GoesToThePageBeingFilled) {
  kerv::Engine& e = f.e();
  e.pages.page_count = 3;
  const std::string header = build("Title\n");
  const kerv::PageEntry& p = e.pages.PagePointers[3];
  EXPECT_EQ(std::string(p.header_top, p.header_bottom), header);
  EXPECT_EQ(e.pages.PagePointers[2].header_top, kerv::PageTable::kNoHeader);
  EXPECT_EQ(e.ContinuedHeaderBuffer().d, header);
}

}  // namespace
