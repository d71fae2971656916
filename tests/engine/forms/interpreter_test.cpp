// Dot-command parsing, keyword dispatch, labels and comments.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/forms/form_files.h"
#include "engine/forms/interpreter.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::EngineFixture;

TEST(KeywordTable, HoldsTheKeywordsInTheirOrder) {
  EXPECT_EQ(kerv::kKeywordCount, 87u);
  EXPECT_STREQ(kerv::kKeywords[0].name, "HABS");
  EXPECT_STREQ(kerv::kKeywords[34].name, "FONT");
  EXPECT_STREQ(kerv::kKeywords[64].name, "SET_ROWNUM");
  EXPECT_STREQ(kerv::kKeywords[86].name, "REM");
  EXPECT_EQ(kerv::kKeywords[44].op, kerv::kKeywords[45].op) << "BOLD_OFF and NORMAL";
  EXPECT_EQ(kerv::kKeywords[85].op, kerv::kKeywords[86].op) << "REMARK and REM";
  EXPECT_EQ(kerv::find_keyword("row"), 16);
  EXPECT_EQ(kerv::find_keyword("ROW_REL"), 18);
  EXPECT_EQ(kerv::find_keyword("CRLF "), -1);
}

struct ParseCase {
  const char* line;
  const char* keyword;
  int args;
  std::vector<int> np;               // np[0..]
  std::vector<const char*> sp;       // sp[0..]
};

TEST(ParseDotCommand, ArgumentsByPosition) {
  const ParseCase cases[] = {
      {".font(3)", "FONT", 1, {3}, {""}},
      {".FONT (3)", "FONT ", 1, {3}, {}},
      {".FIELD(2) extra 9", "FIELD", 1, {2, 0}, {}},
      {".COMMA(4,2)", "COMMA", 2, {4, 2}, {}},
      {".COMMA(4 2)", "COMMA", 2, {4, 2}, {}},
      {".HABS(99999)", "HABS", 1, {-31073}, {}},
      {".HREL(-30)", "HREL", 1, {-30}, {}},
      {".X(5-3)", "X", 1, {5}, {}},
      {".X(-)", "X", 1, {0}, {}},
      {".X(5,\"X\",7)", "X", 3, {5, 0, 7}, {"", "X", ""}},
      {".GOTO(\"end\")", "GOTO", 1, {0}, {"end"}},
      {".GOTO(\"open", "GOTO", 1, {}, {"open"}},
      {".IF_INA(1, \"Ii\", \"rev\")", "IF_INA", 3, {1, 0, 0}, {"", "Ii", "rev"}},
      {".X(1,2,3,4,5,6,7,8,9,10,11,12)", "X", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
      {".CRLF", "CRLF", 0, {0}, {""}},
      {".crlf", "crlf", 0, {}, {}},
      {".note(see 5)", "NOTE", 1, {5}, {}},
  };
  for (const ParseCase& c : cases) {
    EngineFixture f(kerv::profile_8ii());
    f.start(false);
    kerv::Engine& e = f.e();
    e.ReadLineBuffer().set(c.line);
    kerv::parse_dot_command(e);
    EXPECT_STREQ(e.forms.keyword, c.keyword) << c.line;
    EXPECT_EQ(e.forms.arg_count, c.args) << c.line;
    for (std::size_t k = 0; k < c.np.size(); ++k) EXPECT_EQ(e.forms.np[k], c.np[k]) << c.line << " np" << k;
    for (std::size_t k = 0; k < c.sp.size(); ++k) EXPECT_STREQ(e.forms.sp[k], c.sp[k]) << c.line << " sp" << k;
    EXPECT_EQ(e.forms.np[kerv::kArgs], kerv::kGuardByte);
  }
}

TEST(Interpreter, LinesByTheirFirstCharacter) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  std::size_t before = f.stored().size();
  f.run_kvf("plain text\r\n; a comment\r\n:LABEL\r\n.REM(\"x\")\r\n.NOTE(see 5)\r\n.CRLF \r\n\r\n");
  std::string s = f.stored(before);
  EXPECT_NE(s.find("plain text\n"), std::string::npos);
  EXPECT_EQ(s.find("comment"), std::string::npos);
  EXPECT_EQ(s.find("LABEL"), std::string::npos);
  EXPECT_NE(s.find(".NOTE\n"), std::string::npos) << "no keyword: printed, cut and in upper case";
  EXPECT_NE(s.find(".CRLF \n"), std::string::npos) << "a blank is part of the keyword";
  EXPECT_NE(s.find(".CRLF \n\n"), std::string::npos) << "an empty line is an empty text";
}

TEST(Interpreter, GotoSkipsForwardToItsLabel) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  f.run_kvf(".GOTO(\"end\")\r\nskipped\r\n.HABS(777)\r\n:other\r\n:END   \r\nafter\r\n");
  std::string s = f.stored();
  EXPECT_EQ(s.find("skipped"), std::string::npos);
  EXPECT_EQ(s.find("777"), std::string::npos);
  EXPECT_NE(s.find("after"), std::string::npos);
  EXPECT_TRUE(f.console().messages.empty());
}

TEST(Interpreter, AMissingLabelSkipsTheRestAndSearchesTheNextForm) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  f.run_kvf(":up\r\nfirst\r\n.GOTO(\"up\")\r\nlost\r\n");
  EXPECT_EQ(f.console().messages, std::vector<std::string>{"Missing label \":UP\"."});
  f.run_kvf("also lost\r\n:UP\r\nfound\r\n", "U.KVF");
  std::string s = f.stored();
  EXPECT_NE(s.find("first"), std::string::npos);
  EXPECT_EQ(s.find("lost"), std::string::npos);
  EXPECT_NE(s.find("found"), std::string::npos);
}

TEST(Interpreter, LongLabelsAreCutTheSameWayOnBothSides) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  const std::string label(40, 'L');
  f.run_kvf(".GOTO(\"" + label + "\")\r\nskipped\r\n:" + label + "\r\nafter\r\n");
  EXPECT_EQ(f.stored().find("skipped"), std::string::npos);
  EXPECT_NE(f.stored().find("after"), std::string::npos);
  EXPECT_TRUE(f.e().forms.LabelString.intact());
}

TEST(Interpreter, CommandsRunInKvfFormsOnly) {
  EngineFixture f(kerv::profile_8ii());
  f.start();
  f.dir().write("FORM.TXT", "one\r\n.PAGE\r\n.HABS(321)\r\ntwo\r\n");
  f.run([&] { kerv::open_form(f.e(), "FORM.TXT"); });
  EXPECT_EQ(f.e().pages.page_count, 0);
  EXPECT_EQ(f.stored().find("321"), std::string::npos);
  EXPECT_NE(f.stored().find("two"), std::string::npos);
  f.run_kvf("three\r\n.PAGE\r\nfour\r\n");
  EXPECT_EQ(f.e().pages.page_count, 1);
}

// Long outputs compared: where they part, both sides around it in the notation.
void expect_same_bytes(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  if (at == expected.size() && at == actual.size()) return;
  const std::size_t from = at > 60 ? at - 60 : 0;
  EXPECT_BYTES(expected.substr(from, 120), actual.substr(from, 120)) << "from byte " << from;
}

// Command lines are nearly all taken straight from the read-ahead, and their keywords
// guessed from the command before; a ^Z read ahead sends every line through the careful
// reader instead. Both ways must give the same bytes, whatever the lines hold.
TEST(Interpreter, CommandsTakenStraightGiveWhatTheCarefulReaderGives) {
  const char* const lines[] = {
      ".HABS(250)", ".habs(250)", ".HaBs(251)", ".ABS(100,200)", ".ABS(100 200)",
      ".ABS(100,,200)", ".ABS(-5,-7)", ".ABS(--5,7)", ".ABS(5-3,7)", ".ABS(5)", ".ABS()",
      ".ABS", ".ABS(1,2,3,4,5,6,7,8,9,10,11)", ".ABS(1,2,3,4,5,6,7,8,9,10)", ".ABS(100,200",
      ".ABS(100,200)junk", ".ABS(x100,y200)", ".ABS(7,\"2\")", ".ABS (1,2)", ".ABSX(1,2)",
      ".ABS(12,-)", ".ABS(3,4,)", ".ABS(,9)", ".HREL(30)", ".CRLF", ".crlf", ".CRLF(5)",
      ".CRLF ", ".HMI(24)", ".VREL(-12)", ".ROWCOL(2,3)", ".SET_ROWNUM(3)", ".NOTE(see 5)",
      ".ABS(65536,99999)", ".HREL(30\x01)", ".", "text", ".COL_REL(2)", ".COL_RELX(2)",
      ".BOLD_OFF", ".BOLD_OFFX", ".bold_on", ".BOLD_ON(", ".ROW_REL(1)",
      // Neighbours are compared with each other: lines a byte apart, anywhere in two words.
      ".ABS(100,200)", ".AXS(100,200)", ".ABS(100,201)", ".ABS(100,200)x", ".ABS(1000,2000)",
      ".ABS(1000,2001)", ".ABS(1000,20000)", ".ABS(1000,20001)", ".HREL(7)", ".HREL(8)",
  };
  std::string body;
  // Each line after each other one, so that every guess is also met by a line it misses.
  for (const char* a : lines)
    for (const char* b : lines) body += std::string(a) + "\r\n" + b + "\r\n";
  const auto printed = [](const std::string& form) {
    EngineFixture f(kerv::profile_8ii());
    f.start();
    f.run_kvf(form);
    EXPECT_EQ(f.e().forms.np[kerv::kArgs], kerv::kGuardByte);
    return f.stored() + f.line();
  };
  // A ^Z as the last byte ends the read-ahead's plain lines and is never read itself.
  const std::string careful = printed(body + "\x1A"), straight = printed(body);
  expect_same_bytes(careful, straight);
  EXPECT_NE(straight.find(".ABSX\n"), std::string::npos) << "the test reaches text lines";
}

// A guess holds the byte that ended its keyword: after a form with LF line ends, ".CRLF"
// followed by an LF in a form with CR line ends is a text, as the careful reader has it.
TEST(Interpreter, GuessesOfAFormWithOtherLineEndsAreForgotten) {
  const auto printed = [](const std::string& tail) {
    EngineFixture f(kerv::profile_8ii());
    f.start();
    f.run_kvf(".HREL(3)\n.CRLF\n.HREL(3)\n", "LF.KVF");
    f.run_kvf(".CRLF\n\r\n.CRLF\n\r\n" + tail, "CR.KVF");
    return f.stored() + f.line();
  };
  const std::string careful = printed("\x1A"), straight = printed("");
  expect_same_bytes(careful, straight);
  EXPECT_NE(straight.find(".CRLF\n"), std::string::npos);
}

}  // namespace
