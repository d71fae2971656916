// Cutting at the right margin, justification and word wrap of left-from text.
// Unless a case says otherwise: start-up font (fixed pitch), HMI 24, left margin and hpos 250.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/layout/text_insert.h"
#include "tests/engine/text/text_fixture.h"

namespace {

using orba_test::at;
using orba_test::seq;
using orba_test::TextEngine;

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

TEST(Justify, SpacesAreAddedPassByPassUpToTheRightMargin) {
  // Right margin 850: 600 dots of room, 25 characters.
  struct Case {
    const char* setup;
    const char* text;
    std::string line;
  } cases[] = {
      // 3 gaps, 14 spaces to add: passes of 3, 3, 3, 3, then gaps 1 and 3.
      {"", "aa bb cc dd", at(250, "aa" + spaces(6) + "bb" + spaces(5) + "cc" + spaces(6) + "dd")},
      // 9 gaps, 6 to add: one pass with r = 1.5 doubles gaps 1, 3, 4, 6, 7 and 9.
      {"", "a b d e f g h i j k", at(250, "a  b d  e  f g  h  i j  k")},
      // one gap takes every added space
      {"", "ab cd", at(250, "ab" + spaces(21) + "cd")},
      // no spaces: only the trailing blanks go
      {"", "abcdefgh \t ", at(250, "abcdefgh")},
      // exactly as wide as the room: nothing to add
      {"", "aaaaaaaaaaaa bbbbbbbbbbbb", at(250, "aaaaaaaaaaaa bbbbbbbbbbbb")},
      // 610 dots of room: still 14 spaces, the 10 dots left over stay at the right
      {".RIGHT_MARGIN(860)", "aa bb cc dd",
       at(250, "aa" + spaces(6) + "bb" + spaces(5) + "cc" + spaces(6) + "dd")},
      // measured from hpos when it is right of the margin: 504 dots, 10 to add
      {".HABS(346)", "aa bb cc dd",
       at(250,
          seq("CSI 346 0x60") + "aa" + spaces(4) + "bb" + spaces(4) + "cc" + spaces(5) + "dd")},
      // and from the left margin when hpos is left of it
      {".HABS(100)", "aa bb cc dd",
       at(250,
          seq("CSI 100 0x60") + "aa" + spaces(6) + "bb" + spaces(5) + "cc" + spaces(6) + "dd")},
      // a space width of 0 gives no count of spaces: the line stays as it is (and, being
      // 0 dots wide, has no alignment move)
      {".HMI(0)", "a b  ", seq("CSI ;0 SP G") + "a b"},
      // a negative space width gives no spaces to add either
      {".HMI(-24)", "a b  ", at(250, seq("CSI ;-24 SP G") + "a b")},
  };
  for (const auto& c : cases) {
    TextEngine t;
    t.cmd(std::string(".RIGHT_MARGIN(850)\n.JUSTIFY_ON\n") + c.setup);
    t.cmd(c.text);
    EXPECT_BYTES(c.line + "\n", t.stored()) << c.setup << " / " << c.text;
  }
}

TEST(Justify, ATextAlreadyTooWideLosesOnlyItsTrailingBlanks) {
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".RIGHT_MARGIN(850)\n.AUTO_CRLF_OFF");
  kerv::Text<64> text;
  text.set("aaaaaaaaaaaaaa bbbbbbbbbbbbbbb  \r\n");  // 30 characters before the blanks
  e.LineBuffer().clear();
  t.f.run([&] { kerv::justify_text(e, text.ref()); });
  EXPECT_EQ(t.f.line(), "aaaaaaaaaaaaaa bbbbbbbbbbbbbbb");
  EXPECT_TRUE(text.empty());
}

TEST(Justify, AddedSpacesNeverOutgrowTheCallersBuffer) {
  // HMI 1: 2140 dots of room would take 2137 more spaces.
  TextEngine t;
  kerv::Engine& e = t.e();
  t.fields({"a b"});
  t.cmd(".JUSTIFY_ON\n.HMI(1)");
  t.cmd("a b");  // a form's text line, in ReadLineBuffer: 255 characters at most
  EXPECT_BYTES(at(250, seq("CSI ;1 SP G") + "a" + spaces(253) + "b") + "\n", t.stored());
  EXPECT_TRUE(e.ReadLineBuffer().intact());

  t.mark = t.f.stored().size();
  t.cmd(".FIELD(0)");  // a field value, in FuncBuffer: 999 characters at most
  EXPECT_BYTES(at(250, "a" + spaces(997) + "b") + "\n", t.stored());
  EXPECT_TRUE(e.FuncBuffer().intact());
}

TEST(Truncate, LeftFromTextIsCutAtTheRightMarginWhenWrapIsOff) {
  struct Case {
    const char* commands;
    std::string line;  // what the output line holds afterwards
  } cases[] = {
      // 90 dots between 2300 and 2390: three characters
      {".HABS(2300)\nabcdefgh", seq("CSI 2300 0x60") + "abc"},
      // text already on the line does not count: hpos is still 2300
      {".HABS(2300)\nab\ncdefgh", seq("CSI 2300 0x60") + "abcde"},
      // centred and right-to text is never cut
      {".CENTER_ON(2300)\nabcdefgh", "abcdefgh"},
      {".RIGHT_TO(2390)\n.HABS(2300)\nabcdefgh", seq("CSI 2300 0x60") + "abcdefgh"},
      // cut first, then justified: 'ab ' is left, which has no space once trimmed
      {".JUSTIFY_ON\n.HABS(2300)\nab cdefg", seq("CSI 2300 0x60") + "ab"},
      // nothing fits at or beyond the margin
      {".HABS(2390)\nabc", seq("CSI 2390 0x60")},
  };
  for (const auto& c : cases) {
    TextEngine t;
    t.cmd(".AUTO_CRLF_OFF");
    EXPECT_BYTES(c.line, orba_test::line_after(t.f, c.commands)) << c.commands;
  }
}

TEST(Wrap, AParagraphGoesOutLineByLineAndTheRestWaits) {
  // 25 characters of 24 dots, lines ended only by the wrap.
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".RIGHT_MARGIN(850)\n.WRAP_ON\n.AUTO_CRLF_OFF");
  t.cmd("the quick brown fox jumps over the lazy dog");
  EXPECT_BYTES(at(250, "the quick brown fox jumps") + "\n", t.stored());
  EXPECT_STREQ(e.WrapBuffer().d, "over the lazy dog");
  EXPECT_TRUE(e.ReadLineBuffer().empty());

  t.cmd("again");
  EXPECT_STREQ(e.WrapBuffer().d, "over the lazy dog again");
  EXPECT_BYTES(at(250, "the quick brown fox jumps") + "\n", t.stored());

  t.cmd(".CRLF");  // its line feed commits the rest, unjustified
  EXPECT_BYTES(
      at(250, "the quick brown fox jumps") + "\n" + at(250, "over the lazy dog again") + "\n",
      t.stored());
  EXPECT_TRUE(e.WrapBuffer().empty());
}

TEST(Wrap, BreaksAtTheLastSpaceOrHyphenThatFitsElseAtTheMargin) {
  struct Case {
    int chars;  // room in characters of 24 dots
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {12, "well-known-words", {"well-known", "-words"}},
      {8, "to supercalifragilistic", {"to", "supercal", "ifragili", "stic"}},
      {25,
       "the quick brown fox jumps over the lazy dog",
       {"the quick brown fox jumps", "over the lazy dog"}},
      // the first character that does not fit counts as a break
      {5, "abcde fgh", {"abcde", "fgh"}},
      {5, "abcde-fgh", {"abcde", "-fgh"}},
      // a blank at position 0 is no break
      {5, " abcdefgh", {" abcd", "efgh"}},
      // one space is dropped at a break, not two
      {5, "abcde  fgh", {"abcde", " fgh"}},
  };
  for (const auto& c : cases) {
    TextEngine t;
    t.cmd(".WRAP_ON\n.RIGHT_MARGIN(" + std::to_string(250 + 24 * c.chars) + ")");
    t.cmd(c.text);
    std::string expected;
    for (const auto& l : c.lines) expected += at(250, l) + "\n";
    EXPECT_BYTES(expected, t.stored()) << c.text;
  }
}

TEST(Wrap, JustifiesEveryLineButTheLast) {
  // 27 characters: 'the quick brown fox jumps' needs 2 more spaces, r = 4 / 2 = 2.
  TextEngine t;
  t.cmd(".RIGHT_MARGIN(898)\n.WRAP_ON\n.JUSTIFY_ON");
  t.cmd("the quick brown fox jumps over the lazy dog");
  EXPECT_BYTES(at(250, "the quick  brown fox  jumps") + "\n" + at(250, "over the lazy dog") + "\n",
               t.stored());
}

TEST(Wrap, TextsJoinWithOneSpaceUnlessTheFirstEndsInAHyphen) {
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".WRAP_ON\n.AUTO_CRLF_OFF");
  t.cmd("one two well-\nknown   \nthree");
  EXPECT_STREQ(e.WrapBuffer().d, "one two well-known three");

  t.cmd(".WRAP_ON");  // drops what waits
  EXPECT_TRUE(e.WrapBuffer().empty());

  // After WRAP_OFF the waiting text is committed by the next line operation; a text that is
  // emitted before that stands ahead of it.
  t.cmd("waiting words\n.WRAP_OFF\nnext\n.CRLF");
  EXPECT_BYTES(at(250, "nextwaiting words") + "\n", t.stored());
}

TEST(Wrap, NoRoomFromTheStartSendsTheParagraphAsOneLineEndedOnce) {
  // From 900 nothing fits before 850; from 2380 not even one character fits before 2390.
  for (const char* move : {".HABS(900)", ".HABS(2380)"}) {
    for (const char* crlf : {".AUTO_CRLF_ON", ".AUTO_CRLF_OFF"}) {
      TextEngine t;
      kerv::Engine& e = t.e();
      t.cmd(std::string(".RIGHT_MARGIN(850)\n.WRAP_ON\n") + crlf + "\n" + move);
      if (std::string(move) == ".HABS(2380)") t.cmd(".RIGHT_MARGIN(2390)");
      const auto lines = e.pag.page_line_count;
      t.cmd("one two three four five six seven eight");
      const std::string h = std::string(move).substr(6, std::string(move).size() - 7);
      EXPECT_BYTES(
          at(250, seq("CSI " + h + " 0x60") + "one two three four five six seven eight") + "\n",
          t.stored())
          << move << " " << crlf;
      EXPECT_EQ(e.pag.page_line_count, lines + 1) << move << " " << crlf;
      EXPECT_TRUE(e.WrapBuffer().empty());
      EXPECT_FALSE(e.text.wrap_lock);
      // The next text starts from the left margin again and wraps as usual.
      t.mark = t.f.stored().size();
      t.cmd(".RIGHT_MARGIN(442)\n.AUTO_CRLF_ON\nto supercal");
      EXPECT_BYTES(at(250, "to") + "\n" + at(250, "supercal") + "\n", t.stored());
    }
  }
}

TEST(Wrap, WrapBufferIsNeverOverrun) {
  // HMI 1: 999 characters still fit on one line, so texts join until WrapBuffer is full.
  TextEngine t;
  kerv::Engine& e = t.e();
  t.cmd(".HMI(1)\n.WRAP_ON\n.AUTO_CRLF_OFF");
  for (int i = 0; i < 6; ++i) t.cmd(std::string(200, static_cast<char>('a' + i)));
  EXPECT_EQ(e.WrapBuffer().len(), 999u);
  EXPECT_TRUE(e.WrapBuffer().intact());
  EXPECT_EQ(std::string(e.WrapBuffer().d, 201), std::string(200, 'a') + " ");
}

TEST(Wrap, ATextJoinedInPiecesSurvivesTheCodesOfNewPages) {
  // WrapBuffer holds 991 characters that fit at HMI 2; a field of 200 characters joins it in
  // pieces, and the lines that go out in between start new pages whose font codes pass
  // through FuncBuffer, where the field value was. (The new pages also bring the font's own
  // HMI back, so the lines are cut shorter from then on.)
  TextEngine t;
  kerv::Engine& e = t.e();
  const std::string a(247, 'a'), b(200, 'b');
  t.fields({a, a, a, a, b});
  t.cmd(".HMI(2)\n.WRAP_ON\n.AUTO_CRLF_OFF\n.FIELD(0)\n.FIELD(1)\n.FIELD(2)\n.FIELD(3)");
  EXPECT_EQ(e.WrapBuffer().len(), 991u);
  t.cmd(".RIGHT_MARGIN(1000)\n.MAXPAGELEN(1)\n.AUTO_NEW_PAGE_ON\n.FIELD(4)\n.WRAP_OFF\n.CRLF");
  const std::string s = t.stored();
  EXPECT_EQ(std::count(s.begin(), s.end(), 'b'), 200);
  EXPECT_EQ(std::count(s.begin(), s.end(), 'a'), 4 * 247);
  EXPECT_GT(e.pages.page_count, 1) << "pages began while the field was joined";
}

TEST(Addendum, EveryLeftFromTextEndsItsLineButTheLastOfAParagraphIsNotJustified) {
  // Records of an addendum file, with AUTO_CRLF_OFF: a record ends its paragraph by flag 1 or
  // by its paragraph-end mark -1.
  const std::string justified =
      at(250, "aa" + spaces(6) + "bb" + spaces(5) + "cc" + spaces(6) + "dd") + "\n";
  const std::string plain = at(250, "aa bb cc dd") + "\n";
  struct Case {
    const char* settings;
    int flags, mark;
    std::string stored;
    const char* waiting;  // left in WrapBuffer
  } cases[] = {
      {"", 0, 0, plain, ""},
      {".JUSTIFY_ON", 0, 0, justified, ""},
      {".JUSTIFY_ON", 1, 0, plain, ""},
      {".JUSTIFY_ON", 0, -1, plain, ""},
      {".WRAP_ON", 1, 0, plain, ""},
      {".WRAP_ON", 0, 0, "", "aa bb cc dd"},
      {".WRAP_ON\n.JUSTIFY_ON", 0, -1, plain, ""},
  };
  for (const auto& c : cases) {
    TextEngine t;
    kerv::Engine& e = t.e();
    t.cmd(std::string(".RIGHT_MARGIN(850)\n.AUTO_CRLF_OFF\n") + c.settings);
    e.forms.form_kind = 1;
    e.addendum.flags = static_cast<std::uint8_t>(c.flags);
    e.addendum.para_end_mark = static_cast<std::int16_t>(c.mark);
    t.cmd("aa bb cc dd");
    EXPECT_BYTES(c.stored, t.stored()) << c.settings << " " << c.flags << " " << c.mark;
    EXPECT_STREQ(e.WrapBuffer().d, c.waiting) << c.settings;
  }
}

}  // namespace
