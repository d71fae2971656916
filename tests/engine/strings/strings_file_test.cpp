/*
 * Checks how a strings file on disk becomes numbered values, and how form text is read line by
 * line. Most tests write a file, pass it to read_strings_file, then compare field_last and the
 * results of field_value with what the lines should give. Strings files and forms go through the
 * same forms.file member, so the tests also check that it is closed after a strings file. The last
 * two tests open forms.file themselves and call read_form_line directly.
 */
#include "engine/forms/strings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/run/startup.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run.h"

namespace {


class StringsFile : public orba_test::EngineTest {
 protected:
  std::string value(int n) {
    // The buffer is wider than the longest expected value, 255 characters, so a cut seen in a test
    // comes from reading the file. The preset text shows up if field_value leaves its destination
    // untouched instead of clearing it.
    kerv::Text<300> out;
    out.set("stale");
    kerv::field_value(*e_, out.ref(), n);
    return out.c_str();
  }
  // Every value up to field_last.
  std::vector<std::string> values() {
    std::vector<std::string> v;
    for (int n = 0; n <= e_->strings.field_last; ++n) v.push_back(value(n));
    return v;
  }

};

std::string rep(char c, std::size_t n) {
  return std::string(n, c);
}

TEST_F(StringsFile, LinesBecomeValues) {
  std::string lf_lines;
  for (int i = 0; i < 100; ++i) lf_lines += "line\n";
  // A line ended by CR LF keeps at most 254 characters, but a last line without CR keeps 255. A
  // last line of a single byte is dropped, so "X" alone gives no values.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> values;  // field_last is one less than their count
  } cases[] = {
      {"three lines, CR LF", "X\r\n\r\nYZ\r\n", {"X", "", "YZ"}},
      {"no final CR LF", "X\r\n\r\nYZ", {"X", "", "YZ"}},
      {"last line of one byte without CR", "X\r\n\r\nYZ\r\nQ", {"X", "", "YZ"}},
      {"one byte only", "X", {}},
      {"empty file", "", {}},
      {"CR LF then one ^Z", "X\r\nYZ\r\n\x1a", {"X", "YZ"}},
      {"^Z ends a line and stays in it", "AB\032CD\r\n", {"AB\032", "CD"}},
      {"300 characters", rep('A', 300) + "\r\nNEXT\r\n", {rep('A', 254), "NEXT"}},
      {"254 characters", rep('B', 254) + "\r\nx\r\n", {rep('B', 254), "x"}},
      {"long last line without CR", "a\r\n" + rep('C', 300), {"a", rep('C', 255)}},
      // A file without a single CR has LF line ends: it reads as its CR LF twin would.
      {"LF line ends", "one\ntwo\n\nthree\n", {"one", "two", "", "three"}},
      {"LF line ends, a hundred lines", lf_lines, std::vector<std::string>(100, "line")},
      {"LF line ends, no final LF", "one\ntwo", {"one", "two"}},
      {"LF line ends, last line of one byte", "one\nQ", {"one"}},
      {"one LF alone", "\n", {""}},
      {"LF line ends then one ^Z", "one\n\x1a", {"one"}},
      {"LF line ends, 300 characters", rep('D', 300) + "\nNEXT\n", {rep('D', 254), "NEXT"}},
      {"one CR anywhere keeps LFs in the text", "one\ntwo\r\nthree\n", {"one\ntwo", "three\n"}},
      {"NUL inside a line", std::string("A\0B\r\nC\r\n", 8), {"A", "C"}},
      {"CR drops the byte after it", "A\rBC\r\n", {"A", "C"}},
      {"bytes above 127", "\xE9t\xE9\r\n\xFF\r\n", {"\xE9t\xE9", "\xFF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    new_engine();
    dir_.write("DOC.STR", c.bytes);
    kerv::read_strings_file(*e_, "DOC.STR");
    // The cast comes before the subtraction so that an empty list gives -1, the field_last of an
    // empty file; values() then reads nothing.
    EXPECT_EQ(e_->strings.field_last, static_cast<int>(c.values.size()) - 1);
    EXPECT_EQ(values(), c.values);
    EXPECT_EQ(value(static_cast<int>(c.values.size())), "");
    EXPECT_FALSE(e_->forms.file.is_open());
    EXPECT_TRUE(e_->buf.ReadLineBuffer->intact());
  }
  EXPECT_TRUE(console_.messages.empty());
}

// Lines L0 to L249 fill the table; the 50 after them are dropped, yet only one message appears.
TEST_F(StringsFile, LinesBeyond250AreDroppedWithOneWarning) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    bytes += 'L';
    bytes += std::to_string(i);
    bytes += "\r\n";
  }
  dir_.write("MANY.STR", bytes);
  kerv::read_strings_file(*e_, "MANY.STR");
  EXPECT_EQ(e_->strings.field_last, 249);
  EXPECT_EQ(value(0), "L0");
  EXPECT_EQ(value(249), "L249");
  EXPECT_EQ(value(250), "");
  // The slot at index kFieldStrings must stay null: surplus lines may not spill into it.
  EXPECT_EQ(e_->strings.FieldStrings[kerv::kFieldStrings], nullptr);
  EXPECT_EQ(console_.messages, std::vector<std::string>{
                                   "Strings file has more than 250 lines; the rest are ignored."});
}

TEST_F(StringsFile, NulNameAndMissingFileGiveNoValues) {
  for (const char* name : {"NUL", "nul", "Nul"}) {
    SCOPED_TRACE(name);
    dir_.write(name, "X\r\nY\r\n");  // a file of that name is never read
    kerv::read_strings_file(*e_, name);
    // A skipped or absent file leaves field_last at 0 with an empty value 0, unlike an existing
    // empty file, which gives -1.
    EXPECT_EQ(e_->strings.field_last, 0);
    EXPECT_EQ(value(0), "");
    EXPECT_FALSE(e_->forms.file.is_open());
  }
  kerv::read_strings_file(*e_, "ABSENT.STR");
  EXPECT_EQ(e_->strings.field_last, 0);
  EXPECT_EQ(value(0), "");
  EXPECT_TRUE(console_.messages.empty());

  dir_.write("NULL", "X\r\nY\r\n");  // only the name NUL itself is special
  kerv::read_strings_file(*e_, "NULL");
  EXPECT_EQ(values(), (std::vector<std::string>{"X", "Y"}));
}

TEST_F(StringsFile, FieldValueCutsToTheDestinationAndHasNothingOutsideTheTable) {
  dir_.write("S.STR", "LONGER\r\nB\r\n");
  kerv::read_strings_file(*e_, "S.STR");
  // Room for three characters and the NUL, so "LONGER" becomes "LON".
  kerv::Text<4> small;
  kerv::field_value(*e_, small.ref(), 0);
  EXPECT_STREQ(small.c_str(), "LON");
  EXPECT_TRUE(small.intact());
  // field_last is 1 here, so 2 is the first number past the values; the others lie below zero,
  // around the table's end and at the 16-bit limits.
  for (int n : {-1, -32768, 2, 250, 251, 32767}) EXPECT_EQ(value(n), "") << n;
}

TEST_F(StringsFile, ReadFormLineGivesTheFirstCharacterOrTheEndOfData) {
  dir_.write("FORM.TXT", "\xE9x\r\n\r\n.PAGE\r\n");
  ASSERT_TRUE(e_->forms.file.open(dir_.file("FORM.TXT")));
  // The byte comes back unsigned, as 233 and not as a negative number.
  EXPECT_EQ(kerv::read_form_line(*e_), 0xE9);
  EXPECT_STREQ(e_->ReadLineBuffer().c_str(), "\xE9x");
  // An empty line gives 0 and reading goes on after it, so a caller must compare with kEndOfData
  // to find the end.
  EXPECT_EQ(kerv::read_form_line(*e_), 0);
  EXPECT_EQ(kerv::read_form_line(*e_), '.');
  EXPECT_STREQ(e_->ReadLineBuffer().c_str(), ".PAGE");
  EXPECT_EQ(kerv::read_form_line(*e_), kerv::kEndOfData);
}

// A file cut short while it is read would silently lose the rest of its lines.
TEST_F(StringsFile, FileCutShortWhileReadIsFatal) {
  std::string bytes;
  while (bytes.size() < 200000) bytes += "a line of a form\r\n";
  dir_.write("FORM.TXT", bytes);
  ASSERT_TRUE(e_->forms.file.open(dir_.file("FORM.TXT")));
  // The fatal message quotes this name, not the full path given to open.
  e_->forms.file_name = "FORM.TXT";
  // Cut after opening: five whole 18-byte lines and 10 bytes of a sixth remain.
  ASSERT_EQ(truncate(dir_.file("FORM.TXT").c_str(), 100), 0);
  int code = 0;
  try {
    while (kerv::read_form_line(*e_) != kerv::kEndOfData) {
    }
    ADD_FAILURE() << "the run did not end";
  } catch (const kerv::RunEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 255);
  EXPECT_EQ(console_.messages, std::vector<std::string>{"Can't read \"FORM.TXT\"."});
}

}  // namespace
