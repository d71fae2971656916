// The addendum record reader: records skipped, read on, cut and classified; block starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/forms/addendum.h"
#include "engine/forms/form_files.h"
#include "engine/forms/strings_file.h"
#include "engine/run/pages.h"
#include "tools/addendum.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::addendum_bytes;
using orba_test::EngineFixture;

struct Line {
  std::string text;
  int record_type;
  bool bold;
  bool operator==(const Line& o) const {
    return text == o.text && record_type == o.record_type && bold == o.bold;
  }
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{\"" << l.text << "\", " << l.record_type << ", " << (l.bold ? "bold" : "plain")
            << "}";
}

// Reads an addendum file line by line, as the interpreter does, without printing it.
class Reader {
 public:
  explicit Reader(const std::string& description) {
    f_.start();
    f_.dir().write("R.ADA", addendum_bytes(description));
    kerv::Engine& e = f_.e();
    EXPECT_TRUE(e.forms.file.open(f_.dir().file("R.ADA")));
    std::uint8_t version = 0;
    e.forms.file.get(version);
    e.forms.form_kind = 1;
  }
  kerv::Engine& e() { return f_.e(); }
  // The next line, or nothing at the end of data.
  std::optional<Line> next() {
    int first = kerv::next_addendum_line(e());
    if (first == kerv::kEndOfData) return std::nullopt;
    const char* text = e().ReadLineBuffer().d;
    EXPECT_EQ(first, static_cast<unsigned char>(text[0]));
    return Line{text, e().addendum.record_type, e().text.bold_flag};
  }
  std::vector<Line> all() {
    std::vector<Line> out;
    while (auto l = next()) out.push_back(*l);
    return out;
  }

 private:
  EngineFixture f_{kerv::profile_8ii()};
};

TEST(AddendumReader, SkipsEmptyMarkedAndFlag16Records) {
  Reader r(R"(
    B E 0 |
    . E 16 |skipped
    B E 0 |kept: not empty
    B . 0 |
    . . 0 |after
    raw 00 00
  )");
  // An empty text with only one mark at -1 is a blank line.
  EXPECT_EQ(r.all(), (std::vector<Line>{
                         {"kept: not empty", 4, false}, {"", 2, false}, {"after", 3, false}}));
}

TEST(AddendumReader, Flag4ReadsOnToTheParagraphEnd) {
  Reader r(R"(
    . . 4 |replaced
    . . 0 |passed over
    . . 1 |still passed over: flag 1 is not the mark
    . E 0 |instead
    . E 4 |its own mark ends it at once
    . . 20 |skipped with the records read on
    . E 0 |gone too
    . . 4 |reads to the end
    . . 0 |of the data
    raw 00 00
  )");
  EXPECT_EQ(r.all(),
            (std::vector<Line>{{"instead", 4, false}, {"its own mark ends it at once", 4, false}}));
}

TEST(AddendumReader, ClassifiesLinesAndSetsBold) {
  // (marks and flags, text) -> (text handed on, record type, bold)
  Reader r(R"(
    . . 0 |inside
    . E 0 |last by mark
    . . 1 |last by flag
    . . 0 | \t\r\f
    . E 0 |
    . . 2 |header
    . . 3 |header with flag 1
    . . 2 |\t
    . . 0 |.CRLF
    raw 00 00
  )");
  EXPECT_EQ(r.all(), (std::vector<Line>{{"inside", 3, false},
                                        {"last by mark", 4, false},
                                        {"last by flag", 4, false},
                                        {"", 2, false},
                                        {"", 2, false},
                                        {"header", 1, true},
                                        {"header with flag 1", 1, true},
                                        {"", 1, true},
                                        {".CRLF", 3, false}}));
}

TEST(AddendumReader, HeaderCaptureRunsFromTheBlockHeaderToTheParagraph) {
  Reader r(R"(
    B . 2 |.FONT(1)
    . . 2 |Title
    . . 2 |Subtitle
    . . 0 |body
    B . 3 |One-line header
    . . 0 |
    raw 00 00
  )");
  kerv::Engine& e = r.e();
  r.next();  // a dot command does not open the capture; the block stays started
  EXPECT_FALSE(e.pag.header_capture);
  EXPECT_TRUE(e.addendum.block_started);
  r.next();
  EXPECT_TRUE(e.pag.header_capture);
  EXPECT_FALSE(e.addendum.block_started);
  r.next();
  EXPECT_TRUE(e.pag.header_capture);
  r.next();  // the first line inside a paragraph ends the header before it is printed
  EXPECT_FALSE(e.pag.header_capture);
  EXPECT_EQ(e.pag.para_count, 1);
  EXPECT_FALSE(e.pag.header_blank_after);
  r.next();
  EXPECT_TRUE(e.pag.header_capture);
  r.next();  // behind a header line with flag 1, any record ends it; a blank one is noted
  EXPECT_FALSE(e.pag.header_capture);
  EXPECT_TRUE(e.pag.header_blank_after);
}

TEST(AddendumReader, RecordLongerThanTheBufferIsCut) {
  const std::string long_text(300, 'x');
  Reader r(". . 0 |" + long_text + "\n. E 0 |next\nraw 00 00\n");
  auto first = r.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, std::string(255, 'x'));
  EXPECT_TRUE(r.e().ReadLineBuffer().intact());
  auto second = r.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "next");
}

TEST(AddendumReader, TextsOfEveryLengthAreReadWholeAcrossTheReadAhead) {
  // Lengths 1 to 300 over and over, past two fills of the read-ahead: every text ends at
  // every place within a block and some records stand across a fill. Texts over 255
  // characters keep their first 255.
  std::string description;
  std::vector<Line> expected;
  for (std::size_t k = 0, total = 0; total < 150000; ++k) {
    const std::size_t n = 1 + k % 300;
    std::string text(n, static_cast<char>('a' + k % 26));
    text[n - 1] = 'Z';
    description += ". E 0 |" + text + "\n";
    text.resize(std::min<std::size_t>(n, 255));
    expected.push_back({text, 4, false});
    total += n + 8;
  }
  Reader r(description + "raw 00 00\n");
  const std::vector<Line> read = r.all();
  ASSERT_EQ(read.size(), expected.size());
  for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], expected[i]) << "record " << i;
  EXPECT_TRUE(r.e().ReadLineBuffer().intact());
}

TEST(AddendumReader, IncompleteOrLastRecordsAreNotUsed) {
  struct Case {
    const char* tail;
    std::vector<Line> lines;
  } cases[] = {
      {"", {{"a", 4, false}}},        // the last record has nothing behind it
      {"raw 00", {{"a", 4, false}}},  // one byte behind it
      {"raw 00 00", {{"a", 4, false}, {"b", 4, false}}},
      // a record cut inside its text
      {"raw 00 00 00 FF FF 41 42", {{"a", 4, false}, {"b", 4, false}}},
  };
  for (const Case& c : cases) {
    Reader r(std::string(". E 0 |a\n. E 0 |b\n") + c.tail + "\n");
    EXPECT_EQ(r.all(), c.lines) << c.tail;
  }
  // Where the reader itself meets the end, the buffer is marked with byte 255.
  Reader r(". E 0 |a\nraw 00 00\n");
  r.all();
  EXPECT_EQ(static_cast<unsigned char>(r.e().ReadLineBuffer().d[0]), 255);
}

TEST(AddendumReader, BlockStartFoldsLineFeedsAndPads) {
  Reader r("B . 2 |Next\n. E 0 |text\nraw 00 00\n");
  kerv::Engine& e = r.e();
  kerv::ebuffer_append(e, "text\n\n\n\n", 8);
  const std::uint32_t end = e.store.ebuffer_end;
  e.pag.page_line_count = 5;
  e.pag.block_start = 7;
  e.pag.para_count = 4;
  e.pag.header_lines = 2;
  e.pag.header_padding = 2;
  e.CurrentHeaderBuffer().set("old header\n");
  r.next();
  EXPECT_EQ(e.pag.prev_block_start, 7u);
  EXPECT_EQ(e.pag.block_start, end) << "taken before the line feeds are folded";
  EXPECT_EQ(e.store.ebuffer_end, end - 3 + 2);
  EXPECT_EQ(e.pag.page_line_count, 5 - 3 + 2);
  EXPECT_EQ(e.pag.block_lines, 2);
  EXPECT_EQ(e.pag.para_count, 0);
  EXPECT_EQ(e.pag.header_lines, 0);
  EXPECT_TRUE(e.pag.header_capture);
  EXPECT_STREQ(e.CurrentHeaderBuffer().d, "");
}

TEST(AddendumReader, BlockStartOnAnEmptyPageAddsNothing) {
  Reader r("B . 0 |text\nraw 00 00\n");
  kerv::Engine& e = r.e();
  kerv::ebuffer_append(e, "text\n\n", 6);
  e.pag.page_line_count = 0;
  e.pag.block_lines = 9;
  r.next();
  EXPECT_EQ(e.store.ebuffer_end, 6u);
  EXPECT_EQ(e.pag.block_start, 6u);
  EXPECT_EQ(e.pag.block_lines, 9);
  EXPECT_TRUE(e.addendum.block_started) << "no header line yet";
}

TEST(AddendumReader, VersionOutsideOneTo32IsReportedAndTheFileSkipped) {
  for (int version : {0, 33, 255}) {
    EngineFixture f(kerv::profile_8ii());
    f.start();
    const std::size_t before = f.stored().size();
    f.dir().write("V.ADA", addendum_bytes("version " + std::to_string(version) +
                                          "\n. E 0 |text\nraw 00 00\n"));
    f.run([&] { kerv::open_form(f.e(), "V.ADA"); });
    char expected[64];
    snprintf(expected, sizeof expected, "Can't process Addendum file version %02X.", version);
    EXPECT_EQ(f.console().messages, std::vector<std::string>{expected});
    EXPECT_EQ(f.console().waits, 1);
    EXPECT_EQ(f.stored().size(), before);
    EXPECT_EQ(f.e().pag.page_line_count, 0);
  }
  for (int version : {1, 32}) {
    EngineFixture f(kerv::profile_8ii());
    f.start();
    f.dir().write("V.ADA", addendum_bytes("version " + std::to_string(version) +
                                          "\n. E 0 |text\nraw 00 00\n"));
    f.run([&] { kerv::open_form(f.e(), "V.ADA"); });
    EXPECT_TRUE(f.console().messages.empty());
    EXPECT_NE(f.stored().find("text\n"), std::string::npos) << version;
  }
}

}  // namespace
