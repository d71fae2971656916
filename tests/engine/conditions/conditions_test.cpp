// Jumps to labels: unconditional, on field values, on the build, on the option letters and on
// the strings file's extension; and the line counter of the page.
#include "engine/forms/conditions.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>

#include "engine/forms/strings_file.h"
#include "tests/support/commands.h"

namespace {

using orba_test::command;
using orba_test::EngineFixture;

// The field values, one per line of a strings file.
const char* const kValues[] = {
    "0",           // 0
    "0.75",        // 1
    "$12",         // 2
    "",            // 3
    "abc",         // 4
    "  -0",        // 5
    " 12 apples",  // 6
    "-3",          // 7
    "007",         // 8
    " \t \t",      // 9
    " x ",         // 10
    "\t+5",        // 11
    " \n\f ",      // 12: a lone LF stays in a value
    "- 4",         // 13
};

// Each test gets a started 8ii engine whose strings file DATA.AB1 holds kValues, so the index of
// an entry in that table is the field number the commands name. An entry put into the middle
// shifts the numbers after it and breaks the case tables below; new values belong at the end.
class Conditions : public ::testing::Test {
 protected:
  Conditions() : f(kerv::profile_8ii()) {
    f.start();
    // The lines end in CR LF because entry 12 carries a lone LF; with plain LF ends that value
    // would be split and the fields behind it would move by one.
    std::string body;
    for (const char* v : kValues) body += std::string(v) + "\r\n";
    f.dir().write("DATA.AB1", body);
    f.run([&] { kerv::read_strings_file(f.e(), "DATA.AB1"); });
  }

  // Runs the command and tells whether it asked for a jump to the label; no jump is pending
  // before it.
  bool jumps(const std::string& cmd, const char* label = ":L") {
    kerv::Engine& e = f.e();
    // Both members are reset for each command: a search left over from the last jump would read as
    // a jump here, and the marker ":OLD" shows that a condition that fails leaves LabelString
    // untouched.
    e.forms.label_search = false;
    e.forms.LabelString.set(":OLD");
    command(f, cmd);
    if (!e.forms.label_search) {
      EXPECT_STREQ(e.forms.LabelString.d, ":OLD") << cmd;
      return false;
    }
    // The commands pass the label as "l", and the default ":L" is what it becomes: upper case
    // behind a colon.
    EXPECT_STREQ(e.forms.LabelString.d, label) << cmd;
    return true;
  }

  EngineFixture f;
};

// Leading white space and a sign are skipped, then digits are read up to the first other
// character. "0.75" gives 0 and " 12 apples" gives 12, while "$12" and "- 4" have no digit where
// one is due and count as 0.
TEST_F(Conditions, ZeroAndNotZeroReadTheIntegerAtTheStart) {
  struct Case {
    int field;
    bool zero;
  } cases[] = {
      {0, true},
      {1, true},
      {2, true},
      {3, true},
      {4, true},
      {5, true},
      {6, false},
      {7, false},
      {8, false},
      {9, true},
      {11, false},
      {13, true},
      {200, true},  // beyond the last
                    // field: the empty
                    // text
      {-1, true},
  };
  for (const auto& c : cases) {
    const std::string n = std::to_string(c.field);
    // The two commands are opposites, so for a given field exactly one of them jumps, also where
    // the text is no number or the field doesn't exist.
    EXPECT_EQ(jumps(".IF_ZERO(" + n + ",\"l\")"), c.zero) << "field " << c.field;
    EXPECT_EQ(jumps(".IF_NOT_ZERO(" + n + ",\"l\")"), !c.zero) << "field " << c.field;
  }
  EXPECT_EQ(kerv::field_number("007"), 7);
  EXPECT_EQ(kerv::field_number(" 12 apples"), 12);
  EXPECT_EQ(kerv::field_number("\t+5"), 5);
  // The lowest 32-bit value has no positive counterpart, so a reader that gathers the digits in a
  // positive int and negates at the end would overflow here.
  EXPECT_EQ(kerv::field_number("-2147483648"), INT32_MIN);
}

// One character that isn't white is enough to fail: " x " is not white, while the LF and form feed
// of field 12 both count as white. Field 250 lies beyond the last one and is white too.
TEST_F(Conditions, WhiteAndNotWhite) {
  struct Case {
    int field;
    bool white;
  } cases[] = {{9, true}, {3, true}, {12, true}, {250, true}, {10, false}, {0, false}, {6, false}};
  for (const auto& c : cases) {
    const std::string n = std::to_string(c.field);
    EXPECT_EQ(jumps(".IF_WHITE(" + n + ",\"l\")"), c.white) << "field " << c.field;
    EXPECT_EQ(jumps(".IF_NOT_WHITE(" + n + ",\"l\")"), !c.white) << "field " << c.field;
  }
}

// The first argument is a position in argv5 counted from 1, the second a set of letters, and the
// jump is taken if the letter at that position is in the set. Case matters: with "iT", position 1
// holds 'i', which is in "Ii" but not in "I".
TEST_F(Conditions, OptionLetterAtItsPosition) {
  f.e().run.argv5.set("iT");
  struct Case {
    const char* args;
    bool jump;
  } cases[] = {
      {"1,\"Ii\"", true},
      {"1,\"I\"", false},
      {"2,\"tT\"", true},
      {"2,\"Ii\"", false},
      // the options word has two characters: position 3 holds none, whatever the set
      {"3,\"X\"", false},
      {"3,\"\"", false},
      // outside the options word
      {"0,\"iT\"", false},
      {"-1,\"iT\"", false},
      {"21,\"iT\"", false},
      {"20,\"iT\"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jumps(std::string(".IF_INA(") + c.args + ",\"l\")"), c.jump) << c.args;

  f.e().run.argv5.set("0123456789ABCDEFGHZ");  // 19 characters, the most it holds
  // The 'Z' is the 19th and last character, so 19 finds it and 20 is already behind the word.
  EXPECT_TRUE(jumps(".IF_INA(19,\"Z\",\"l\")"));
  EXPECT_FALSE(jumps(".IF_INA(20,\"Z\",\"l\")"));
}

// Neither case nor length is forgiven: "ab1", the shorter "AB" and the longer "AB12" all differ
// from "AB1". IF_EXT, tested below, ignores case instead.
TEST_F(Conditions, StringsFileExtensionComparesExactly) {
  kerv::Engine& e = f.e();
  e.run.StringFileExt.set("AB1");
  struct Case {
    const char* ext;
    bool equal;
  } cases[] = {{"AB1", true}, {"ab1", false}, {"AB", false}, {"AB12", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(jumps(std::string(".IF_FORM(\"") + c.ext + "\",\"l\")"), c.equal) << c.ext;
    EXPECT_EQ(jumps(std::string(".IF_NOT_FORM(\"") + c.ext + "\",\"l\")"), !c.equal) << c.ext;
  }
  e.run.StringFileExt.set("");
  EXPECT_TRUE(jumps(".IF_FORM(\"\",\"l\")"));
  EXPECT_TRUE(jumps(".IF_FORM", ":"));  // no arguments: the empty extension, the label ":"
}

TEST(ConditionsByBuild, PrinterReadyExtensionInUpperCase) {
  struct Case {
    const kerv::BuildProfile& profile;
    const char* matching[3];
  } builds[] = {{kerv::profile_8ii(), {"8ii", "8II", "8iI"}},
                {kerv::profile_cn2(), {"cn2", "CN2", "Cn2"}},
                {kerv::profile_hp2(), {"hp2", "HP2", "hP2"}}};
  const char* all[] = {"8ii", "cn2", "hp2", "8I", "8II ", ".8II", "", "HP22"};
  for (const auto& b : builds) {
    EngineFixture f(b.profile);
    f.start();
    kerv::Engine& e = f.e();
    // The fixture's jumps() is tied to the 8ii engine, so each build gets its own; it leaves the
    // label unchecked.
    auto jumps = [&](const std::string& cmd) {
      e.forms.label_search = false;
      command(f, cmd);
      return e.forms.label_search;
    };
    for (const char* m : b.matching) {
      EXPECT_TRUE(jumps(std::string(".IF_EXT(\"") + m + "\",\"l\")")) << b.profile.ext_name << m;
      EXPECT_FALSE(jumps(std::string(".IF_NOT_EXT(\"") + m + "\",\"l\")")) << b.profile.ext_name;
    }
    for (const char* other : all) {
      // The expected answer is worked out here for each build: the names of the other two builds
      // must fail, and so must a piece of the name or the name with a blank or a dot added.
      const bool mine =
          std::string(other).size() == 3 && strcasecmp(other, b.profile.ext_name) == 0;
      EXPECT_EQ(jumps(std::string(".IF_EXT(\"") + other + "\",\"l\")"), mine)
          << b.profile.ext_name << " " << other;
      EXPECT_EQ(jumps(std::string(".IF_NOT_EXT(\"") + other + "\",\"l\")"), !mine)
          << b.profile.ext_name << " " << other;
    }
  }
}

// Only letters change; digits, '_', '-' and a blank inside the label stay as they are. Without an
// argument the label is the colon alone.
TEST_F(Conditions, GotoUpperCasesItsLabelBehindAColon) {
  struct Case {
    const char* cmd;
    const char* label;
  } cases[] = {
      {".GOTO(\"end\")", ":END"},
      {".GOTO(\"Mixed_9-x\")", ":MIXED_9-X"},
      {".GOTO", ":"},
      {".GOTO()", ":"},
      {".goto(\"a b\")", ":A B"},
  };
  for (const auto& c : cases) EXPECT_TRUE(jumps(c.cmd, c.label)) << c.cmd;

  // A label too long for LabelString is cut behind its 31st character.
  EXPECT_TRUE(
      jumps(".GOTO(\"" + std::string(40, 'q') + "\")", (":" + std::string(31, 'Q')).c_str()));
  // The cut label is 32 characters with its colon, and the check shows that the copy stopped
  // within the buffer.
  EXPECT_TRUE(f.e().forms.LabelString.intact());
}

TEST_F(Conditions, JumpsChangeNothingButTheSearch) {
  kerv::Engine& e = f.e();
  // With the automatic line end off, "abc" stays in the line buffer, so there is an unfinished
  // line that a jump could disturb.
  command(f, ".AUTO_CRLF_OFF\n.HABS(700)\nabc");
  // A copy is taken, since a pointer into the buffer would follow later changes and the comparison
  // would always hold.
  const std::string line = e.LineBuffer().d;
  const auto hpos = e.line.hpos, width = e.line.line_width;
  const auto stored = e.store.ebuffer_end;
  command(f, ".IF_ZERO(0,\"a\")\n.IF_NOT_WHITE(4,\"b\")\n.IF_FORM(\"x\",\"c\")\n.GOTO(\"d\")");
  EXPECT_EQ(e.LineBuffer().d, line);
  EXPECT_EQ(e.line.hpos, hpos);
  EXPECT_EQ(e.line.line_width, width);
  EXPECT_EQ(e.store.ebuffer_end, stored);
  // Fields 0 and 4 satisfy their conditions, yet the label left is that of the last command: each
  // jump taken here replaces the one before.
  EXPECT_STREQ(e.forms.LabelString.d, ":D");
}

// Four searches follow one another. Field 7 is "-3", so the second jumps, and its target ":neg  "
// is found despite the small letters and the blanks behind it. The bare .GOTO passes ":x" and
// stops only at the line with a lone colon, so .GOTO("never") isn't run.
TEST_F(Conditions, TheFormSkipsToTheLabel) {
  f.run_kvf(
      ".IF_ZERO(0,\"zero\")\r\nnot shown 1\r\n:ZERO\r\n"
      ".IF_NOT_ZERO(7,\"neg\")\r\nnot shown 2\r\n:neg  \r\n"
      ".GOTO\r\nnot shown 3\r\n:x\r\n.GOTO(\"never\")\r\n:\r\n"
      // a second jump is not asked for while the first one searches
      ".GOTO(\"a\")\r\n.GOTO(\"b\")\r\nnot shown 4\r\n:A\r\nshown\r\n:B\r\nend\r\n");
  const std::string s = f.stored();
  EXPECT_EQ(s.find("not shown"), std::string::npos) << s;
  // As "not shown" was just ruled out, this match can only be the line behind :A.
  EXPECT_NE(s.find("shown"), std::string::npos);
  EXPECT_NE(s.find("end"), std::string::npos);
  // A search that reaches the end of the form reports its missing label, so an empty list means
  // that each one ended.
  EXPECT_TRUE(f.console().messages.empty());
}

// The value is stored as given, even a negative one, and .CRLF adds 1 to it.
TEST_F(Conditions, SetRownumOverwritesTheLineCounter) {
  kerv::Engine& e = f.e();
  command(f, ".SET_ROWNUM(60)");
  EXPECT_EQ(e.pag.page_line_count, 60);
  command(f, ".CRLF");
  EXPECT_EQ(e.pag.page_line_count, 61);
  command(f, ".SET_ROWNUM(-5)");
  EXPECT_EQ(e.pag.page_line_count, -5);

  // The automatic new page counts from the value set.
  command(f, ".AUTO_NEW_PAGE_ON\n.SET_ROWNUM(68)\n.CRLF");
  // From 68 the first .CRLF reaches 69 and stays on the page; the next one starts a new page and
  // sets the counter back to 0.
  EXPECT_EQ(e.pages.page_count, 0);
  EXPECT_EQ(e.pag.page_line_count, 69);
  command(f, ".CRLF");
  EXPECT_EQ(e.pages.page_count, 1);
  EXPECT_EQ(e.pag.page_line_count, 0);
}

}  // namespace
