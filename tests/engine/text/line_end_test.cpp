// Line ends of text and KVF forms: CRLF, FORMFEED, the automatic line end and new page, and
// the page-length settings.
#include <gtest/gtest.h>

#include "tests/engine/text/text_fixture.h"

namespace {

using orba_test::at;
using orba_test::seq;
using orba_test::TextEngine;

TEST(LineEnd, CrlfStoresOnlyALineFeedAndAdvances) {
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".LEFT_FROM(300)\n.AUTO_CRLF_OFF\n.HABS(700)\n.VABS(100)");
  t.mark = t.f.stored().size();
  t.cmd("ab\n.CRLF\n.CRLF");
  EXPECT_BYTES(at(300, seq("CSI 700 0x60 CSI 100 d") + "ab") + "\n" + "\n", t.stored());
  EXPECT_EQ(e.line.vpos, 100 + 2 * 48);
  EXPECT_EQ(e.line.hpos, 300);
  EXPECT_EQ(e.pag.page_line_count, 2);
}

TEST(LineEnd, AutoCrlfEndsEveryInsertedText) {
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd("one\ntwo");
  EXPECT_BYTES(at(250, "one") + "\n" + at(250, "two") + "\n", t.stored());
  t.mark = t.f.stored().size();
  t.cmd(".AUTO_CRLF_OFF\none\ntwo");
  EXPECT_EQ(t.stored(), "");
  EXPECT_EQ(t.f.line(), "onetwo");
  EXPECT_EQ(e.line.line_width, 6 * 24);
  t.cmd(".AUTO_CRLF_ON\n\n");  // an empty text line is an empty text, which ends the line
  EXPECT_BYTES(at(250, "onetwo") + "\n", t.stored());
}

TEST(LineEnd, ATextThatOverfillsItsLineIsCutThereAndEndsIt) {
  // 498 codes of 6 bytes leave room for 11 of the text's 20 characters in the 2999 bytes of
  // a line; the line end stores what the line holds, once.
  TextEngine t;
  std::string codes, stored_codes;
  for (int i = 0; i < 498; ++i) {
    codes += ".VABS(" + std::to_string(1000 + i) + ")\n";
    stored_codes += "\x9B" + std::to_string(1000 + i) + "d";
  }
  t.cmd(codes + "abcdefghijklmnopqrst\nnext");
  EXPECT_BYTES(at(250, stored_codes + "abcdefghijk") + "\n" + at(250, "next") + "\n", t.stored());
  EXPECT_TRUE(t.e().LineBuffer().intact());
}

TEST(LineEnd, FormfeedStoresTheSingleByte12InsideThePage) {
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".AUTO_CRLF_OFF\n.VABS(300)");
  const auto lines = e.pag.page_line_count;
  t.cmd(".FORMFEED");  // a line of codes only: no alignment move
  EXPECT_BYTES(seq("CSI 300 d") + "\f", t.stored());
  t.mark = t.f.stored().size();
  t.cmd("ab\n.FORMFEED\n.FORMFEED");
  EXPECT_BYTES(at(250, "ab") + "\f\f", t.stored());
  EXPECT_EQ(e.pages.page_count, 0);
  EXPECT_EQ(e.pag.page_line_count, lines);
  EXPECT_EQ(e.line.vpos, 300);
}

TEST(LineEnd, ALeaderWaitsForAFillCharacter) {
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".AUTO_CRLF_OFF\nleft\n.RIGHT_TO(2390)\nright\n.CRLF");
  EXPECT_BYTES(at(250, "left") + at(2270, "right") + "\n", t.stored());
  EXPECT_TRUE(e.line.leader_pending) << "no fill character: nothing drawn, nothing cleared";
}

// Text lines L1, L2, ... Ln.
std::string numbered_lines(int n) {
  std::string lines;
  for (int i = 1; i <= n; ++i) lines.append("L").append(std::to_string(i)).append("\n");
  return lines;
}

TEST(Pages, AutoNewPageEndsThePageAtTheMaximumLength) {
  struct Case {
    const char* setup;
    int lines;      // text lines printed
    int pages;      // pages ended
    int last_page;  // lines on the page in progress
  } cases[] = {
      {".AUTO_NEW_PAGE_ON", 69, 0, 69},
      {".AUTO_NEW_PAGE_ON", 70, 1, 0},
      {".AUTO_NEW_PAGE_ON", 71, 1, 1},
      {".AUTO_NEW_PAGE_ON", 141, 2, 1},
      {".AUTO_NEW_PAGE_ON\n.AUTO_NEW_PAGE_OFF", 150, 0, 150},
      {".AUTO_NEW_PAGE_ON\n.MAXPAGELEN(5)", 11, 2, 1},
      {"", 100, 0, 100},
  };
  for (const auto& c : cases) {
    TextEngine t;
    kerv::Engine& e = t.e();
    t.cmd(c.setup);
    t.cmd(numbered_lines(c.lines));
    EXPECT_EQ(e.pages.page_count, c.pages) << c.setup << " " << c.lines;
    EXPECT_EQ(e.pag.page_line_count, c.last_page) << c.setup << " " << c.lines;
  }

  // The 70th line ends page 0; the 71st is the first of page 1.
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".AUTO_NEW_PAGE_ON\n" + numbered_lines(71));
  const std::uint32_t end0 = e.pages.PagePointers[0].bottom;
  EXPECT_EQ(e.pages.PagePointers[1].top, end0);
  const std::string before = t.f.stored().substr(0, end0), after = t.f.stored(end0);
  EXPECT_EQ(before.substr(before.size() - 4), "L70\n");
  EXPECT_EQ(after.find("L70"), std::string::npos);
  EXPECT_NE(after.find("L71\n"), std::string::npos);
}

TEST(Pages, SettingsTakeTheFirstNumber) {
  TextEngine t;
  kerv::PaginationState& g = t.e().pag;
  EXPECT_EQ(g.std_page_len, 67);
  EXPECT_EQ(g.max_page_len, 70);
  EXPECT_EQ(g.min_widows, 3);
  EXPECT_EQ(g.min_orphans, 3);
  EXPECT_EQ(g.header_padding, 1);
  EXPECT_FALSE(g.auto_new_page);
  t.cmd(".STDPAGELEN(60,9)\n.MAXPAGELEN(66)\n.MIN_WIDOWS(2)\n.MIN_ORPHANS(-4)\n.PAD_HEADERS(0)");
  EXPECT_EQ(g.std_page_len, 60);
  EXPECT_EQ(g.max_page_len, 66);
  EXPECT_EQ(g.min_widows, 2);
  EXPECT_EQ(g.min_orphans, -4);
  EXPECT_EQ(g.header_padding, 0);
  t.cmd(".STDPAGELEN");
  EXPECT_EQ(g.std_page_len, 0) << "a number not given is 0";
}

}  // namespace
