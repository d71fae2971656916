// Addendum files run end to end: paragraphs split and moved, blocks broken before, continued
// headers, padding between blocks. The expected bytes follow from the layout rules by hand.
//
// Every run has a KVF background that sets small page lengths and selects logical font 1
// (physical 9, fixed pitch 30, no overstrike), whose bold counterpart is logical 2 (physical
// 10): header lines switch to font 10 and back, which keeps the bytes readable. Documents that
// end right behind a page break close with a line "End", which takes the new page's font
// codes along.
#include <gtest/gtest.h>

#include "tools/addendum.h"
#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::addendum_bytes;
using orba_test::seq;

// Selection codes with the default HMI of physical fonts 9 and 10.
const std::string kF9 =
    "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 22m CSI 3y CSI 100;100 SP B CSI ;30 SP G";
const std::string kF10 =
    "CSI ?8h ESC (B CSI 0 SP K CSI 23m CSI 1m CSI 3y CSI 100;100 SP B CSI ;30 SP G";
// Page 0: the printer defaults (font 8, VMI 48, HMI 24), then the background's FONT(1).
const std::string kBackground =
    "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G CSI 48; SP G CSI ;24 SP G " + kF9;

// A text line as stored: the move to the left margin, then the line's bytes.
std::string at_margin(const std::string& bytes) {
  return "CSI 250 0x60 " + bytes;
}
// Lines at the margin, each ended by CR LF.
std::string lines(std::initializer_list<const char*> texts) {
  std::string s;
  for (const char* t : texts) s += at_margin(t) + " CR LF ";
  return s;
}
// One output sheet: the background page, the page's header text, its content, a form feed.
std::string sheet(const std::string& header, const std::string& content) {
  return kBackground + " " + header + " " + content + " FF ";
}

struct Job {
  orba_test::RunResult result;
  std::string out;
};

// Runs kerv-8ii with the addendum file DOC.ADA as foreground and a KVF background whose
// body is the given command lines.
Job run_job(const std::string& settings, const std::string& description) {
  orba_test::TempDir dir;
  dir.write("BG.KVF",
            std::string("KVF\x1A\x31\0\0", 7) + orba_test::crlf_lines(settings + ".FONT(1)\n"));
  dir.write("DOC.ADA", addendum_bytes(description));
  Job job;
  job.result = orba_test::run_program(orba_test::bin("kerv-8ii"),
                                      {"nul", "DOC.ADA", "BG.KVF", "OUT.PRN"}, dir.path());
  if (dir.exists("OUT.PRN")) job.out = dir.read("OUT.PRN");
  return job;
}

const char* kSmallPages = ".STDPAGELEN(10)\n.MAXPAGELEN(12)\n";

// The header "Terms" as captured and repeated: font 10 for the header, font 9 restored.
const std::string kTermsLine = at_margin(kF9 + " " + kF10 + " Terms");
const std::string kTermsContinued =
    kF10 + " " + at_margin(kF9 + " " + kF10 + " Terms") + " " + kF9 + " SP (continued) CR LF";

// Three lines stand before a paragraph of ten; at its last line the page holds 13 of 10:
// room 7, and the 3 lines left over meet the orphan limit, so 7 stay and 3 move.
const char* kSplitDocument = R"(
    B . 2 |Terms
    . . 0 |A1
    . E 0 |A2
    . . 0 |L1
    . . 0 |L2
    . . 0 |L3
    . . 0 |L4
    . . 0 |L5
    . . 0 |L6
    . . 0 |L7
    . . 0 |L8
    . . 0 |L9
    . E 0 |L10
)";
// The page ends at the line feed that ends L7: that line feed opens page 2, whose leading
// line feeds are not sent.
const std::string kSplitPage1 = kTermsLine + " CR LF " + at_margin(kF9 + " A1") + " CR LF " +
                                lines({"A2", "L1", "L2", "L3", "L4", "L5", "L6"}) +
                                at_margin("L7");

TEST(AddendumPages, SplitKeepsSevenLinesAndMovesThreeBehindTheContinuedHeader) {
  Job job = run_job(kSmallPages, std::string(kSplitDocument) + ". E 0 |End\nraw 00 00\n");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page2 = lines({"L8", "L9", "L10"}) + at_margin(kF9 + " End") + " CR LF";
  EXPECT_BYTES(seq(sheet("", kSplitPage1) + sheet(kTermsContinued, page2)), job.out);
}

TEST(AddendumPages, ALastPageOfMovedLinesEndsWithTheFontCodesOfItsStart) {
  // The split of the document's last paragraph opens the last page; the codes that the new
  // page began with are stored behind its lines when the document ends.
  Job job = run_job(kSmallPages, std::string(kSplitDocument) + "raw 00 00\n");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page2 = lines({"L8", "L9", "L10"}) + kF9;
  EXPECT_BYTES(seq(sheet("", kSplitPage1) + sheet(kTermsContinued, page2)), job.out);
}

TEST(AddendumPages, ALastPageOfItsContinuedHeaderAloneEndsWithTheFontCodesOfItsStart) {
  // A3-A4 fit (the page reaches 5 of 4 lines), so the page breaks before the next text: a
  // comment, which prints nothing, and the document ends. The last page holds no line but is
  // sent for its continued header, and with it the codes that its start selected.
  Job job = run_job(".STDPAGELEN(4)\n.MAXPAGELEN(6)\n", R"(
    B . 2 |Terms
    . . 0 |A1
    . E 0 |A2
    . . 0 |A3
    . E 0 |A4
    . . 0 |;a comment
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 = kTermsLine + " CR LF " + at_margin(kF9 + " A1") + " CR LF " +
                            lines({"A2", "A3"}) + at_margin("A4");
  EXPECT_BYTES(seq(sheet("", page1) + sheet(kTermsContinued, kF9)), job.out);
}

TEST(AddendumPages, ABlankRecordBehindCarriedLinesStoresTheNewPageCodesAsALine) {
  // The split page's font codes wait in the output line behind the carried lines. A blank
  // record stores them with its line feed, so the next block's start finds one line feed at
  // the end of the store to fold and adds its padding: two blank lines before the block.
  // Without the blank record the codes go with the block's header, behind the padding alone.
  const struct {
    const char* blank;
    std::string page2;
  } cases[] = {
      {". . 0 |\n", lines({"L8", "L9", "L10"}) + kF9 + " CR LF CR LF " +
                        at_margin(kF10 + " Next")},
      {"", lines({"L8", "L9", "L10"}) + "CR LF " + at_margin(kF9 + " " + kF10 + " Next")},
  };
  for (const auto& c : cases) {
    Job job = run_job(kSmallPages, std::string(kSplitDocument) + c.blank +
                                       "B . 2 |Next\n. E 0 |N1\nraw 00 00\n");
    ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
    const std::string page2 = c.page2 + " CR LF " + at_margin(kF9 + " N1") + " CR LF";
    EXPECT_BYTES(seq(sheet("", kSplitPage1) + sheet(kTermsContinued, page2)), job.out);
  }
}

TEST(AddendumPages, AHeaderAtTheFootOfTheLastPageGoesWithItsBlockToAPageThatIsSent) {
  // Six lines to a page. H3's line is the seventh: the paragraph it ends fits nowhere on this
  // page, and while a header is captured the break goes before the previous block, which
  // leaves the new page with no line counted on it. The document ends there; that page
  // holds block 2 and H3, and it is sent, ending with the codes of its start (font 10, bold).
  Job job = run_job(".STDPAGELEN(6)\n.MAXPAGELEN(6)\n.MIN_WIDOWS(2)\n.MIN_ORPHANS(2)\n"
                    ".PAD_HEADERS(1)\n",
                    R"(
    B . 2 |H1
    . E 0 |a1
    B . 2 |H2
    . E 0 |b1
    B E 2 |H3
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 =
      at_margin(kF9 + " " + kF10 + " H1") + " CR LF " + at_margin(kF9 + " a1") + " CR LF";
  // The padding line feed at the new page's top is not sent; the one before H3 is.
  const std::string page2 = at_margin(kF10 + " H2") + " CR LF " + at_margin(kF9 + " b1") +
                            " CR LF CR LF " + at_margin(kF10 + " H3") + " CR LF " + kF10;
  EXPECT_BYTES(seq(sheet("", page1) + sheet("", page2)), job.out);
}

TEST(AddendumPages, UnsplittableParagraphMovesButForItsFirstLine) {
  // Nine lines before a paragraph of five: room 1 is below the widow limit, the spare 3
  // holds the widows but leaves 2 orphans, and 5 lines exceed the spare, so the page breaks
  // before the paragraph. Its start is recorded behind its first line, so P1 stays.
  Job job = run_job(kSmallPages, R"(
    B . 2 |Terms
    . . 0 |A1
    . . 0 |A2
    . . 0 |A3
    . . 0 |A4
    . . 0 |A5
    . . 0 |A6
    . . 0 |A7
    . E 0 |A8
    . . 0 |P1
    . . 0 |P2
    . . 0 |P3
    . . 0 |P4
    . E 0 |P5
    . E 0 |End
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 = kTermsLine + " CR LF " + at_margin(kF9 + " A1") + " CR LF " +
                            lines({"A2", "A3", "A4", "A5", "A6", "A7", "A8", "P1"});
  const std::string page2 = lines({"P2", "P3", "P4", "P5"}) + at_margin(kF9 + " End") + " CR LF";
  EXPECT_BYTES(seq(sheet("", page1) + sheet(kTermsContinued, page2)), job.out);
}

TEST(AddendumPages, FirstParagraphOfABlockThatDoesNotFitTakesTheBlockAlong) {
  // Block Two starts on line 8 behind one padding line feed; its header and first paragraph
  // reach line 14 with the paragraph (5 lines) standing behind 9: it cannot stay, and as the
  // block's first paragraph it takes the block with it. No continued header: the block
  // starts afresh.
  Job job = run_job(kSmallPages, R"(
    B . 2 |One
    . . 0 |a1
    . . 0 |a2
    . . 0 |a3
    . . 0 |a4
    . . 0 |a5
    . E 0 |a6
    B . 2 |Two
    . . 0 |b1
    . . 0 |b2
    . . 0 |b3
    . . 0 |b4
    . E 0 |b5
    . E 0 |End
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 = at_margin(kF9 + " " + kF10 + " One") + " CR LF " +
                            at_margin(kF9 + " a1") + " CR LF " +
                            lines({"a2", "a3", "a4", "a5", "a6"});
  // The padding line feed opens page 2 and is not sent.
  const std::string page2 = at_margin(kF10 + " Two") + " CR LF " + at_margin(kF9 + " b1") +
                            " CR LF " + lines({"b2", "b3", "b4", "b5"}) + at_margin(kF9 + " End") +
                            " CR LF";
  EXPECT_BYTES(seq(sheet("", page1) + sheet("", page2)), job.out);
}

TEST(AddendumPages, BlocksAreSeparatedByThePaddingAlone) {
  // Blank records before a block start are folded into one line feed, then PAD_HEADERS adds
  // its own; the first block, at the top of the page, gets no padding. A blank text with a
  // tab counts as blank.
  Job job = run_job(".PAD_HEADERS(2)\n", R"(
    B . 2 |One
    . E 0 |a
    . . 0 |
    . . 0 |
    . . 0 |\t
    B . 2 |Two
    . E 0 |b
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page = at_margin(kF9 + " " + kF10 + " One") + " CR LF " +
                           at_margin(kF9 + " a") + " CR LF CR LF CR LF " +
                           at_margin(kF10 + " Two") + " CR LF " + at_margin(kF9 + " b") + " CR LF";
  EXPECT_BYTES(seq(sheet("", page)), job.out);
}

TEST(AddendumPages, HeaderLongerThanTheCaptureIsNotRepeated) {
  // Eight header lines of 60 characters outgrow the 511 characters of the capture: the page
  // after the split gets only the codes that restore the font in force.
  const std::string text60(60, 'H');
  std::string description = "B . 2 |" + text60 + "\n";
  std::string header_lines = at_margin(kF9 + " " + kF10 + " " + text60) + " CR LF ";
  for (int i = 1; i < 8; ++i) {
    description += ". . 2 |" + text60 + "\n";
    header_lines += at_margin(text60) + " CR LF ";
  }
  description +=
      ". . 0 |L1\n. . 0 |L2\n. . 0 |L3\n. . 0 |L4\n. . 0 |L5\n. . 0 |L6\n. E 0 |L7\n. E 0 "
      "|End\nraw 00 00\n";
  // 8 header lines and 7 paragraph lines on a page of 12: room 4, 3 orphans.
  Job job = run_job(".STDPAGELEN(12)\n.MAXPAGELEN(13)\n", description);
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 =
      header_lines + at_margin(kF9 + " L1") + " CR LF " + lines({"L2", "L3"}) + at_margin("L4");
  EXPECT_BYTES(seq(sheet("", page1) +
                   sheet(kF9, lines({"L5", "L6", "L7"}) + at_margin(kF9 + " End") + " CR LF")),
               job.out);
}

TEST(AddendumPages, PendingBreakSkipsBlankLinesAndRepeatsTheHeader) {
  // A paragraph that fits ends the page at line 10: the page breaks before the next text.
  // The blank record between is left out, and the next page starts with the continued
  // header.
  Job job = run_job(kSmallPages, R"(
    B . 2 |Terms
    . . 0 |A1
    . . 0 |A2
    . . 0 |A3
    . . 0 |A4
    . . 0 |A5
    . . 0 |A6
    . . 0 |A7
    . . 0 |A8
    . E 0 |A9
    . . 0 |
    . E 0 |Z
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 = kTermsLine + " CR LF " + at_margin(kF9 + " A1") + " CR LF " +
                            lines({"A2", "A3", "A4", "A5", "A6", "A7", "A8"}) + at_margin("A9");
  // The new page's font codes come with its first line.
  const std::string page2 = at_margin(kF9 + " Z") + " CR LF";
  EXPECT_BYTES(seq(sheet("", page1) + sheet(kTermsContinued, page2)), job.out);
}

TEST(AddendumPages, ParagraphNoPageHoldsWithinTheLimitsIsCutWherePagesAreFull) {
  // Pages of 5 lines: the paragraph of 10 behind the header is split 4 / 6; on page 2 the 6
  // lines behind the continued header leave 2 orphans and exceed the page, and the block
  // already starts on page 1. No page can hold them within the limits: 4 stay, 2 move.
  Job job = run_job(".STDPAGELEN(5)\n.MAXPAGELEN(5)\n", R"(
    B . 2 |Terms
    . . 0 |L1
    . . 0 |L2
    . . 0 |L3
    . . 0 |L4
    . . 0 |L5
    . . 0 |L6
    . . 0 |L7
    . . 0 |L8
    . . 0 |L9
    . E 0 |L10
    . E 0 |End
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 = kTermsLine + " CR LF " + at_margin(kF9 + " L1") + " CR LF " +
                            lines({"L2", "L3"}) + at_margin("L4");
  const std::string page2 = lines({"L5", "L6", "L7"}) + at_margin("L8");
  // Each new page selects the font again; both selections wait for the next line.
  const std::string page3 = lines({"L9", "L10"}) + at_margin(kF9 + " " + kF9 + " End") + " CR LF";
  EXPECT_BYTES(
      seq(sheet("", page1) + sheet(kTermsContinued, page2) + sheet(kTermsContinued, page3)),
      job.out);
}

TEST(AddendumPages, HeaderTallerThanThePageKeepsTheParagraphOnItsPage) {
  // Pages of 3 lines under a header of 4: not one line of the paragraph fits below the
  // header on any page, so the paragraph stays where it is and the page breaks before the
  // next text, which follows the (tall) continued header.
  Job job = run_job(".STDPAGELEN(3)\n.MAXPAGELEN(3)\n", R"(
    B . 2 |H1
    . . 2 |H2
    . . 2 |H3
    . . 2 |H4
    . . 0 |L1
    . . 0 |L2
    . . 0 |L3
    . . 0 |L4
    . E 0 |L5
    . E 0 |Next
    raw 00 00
  )");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  const std::string page1 = at_margin(kF9 + " " + kF10 + " H1") + " CR LF " +
                            lines({"H2", "H3", "H4"}) + at_margin(kF9 + " L1") + " CR LF " +
                            lines({"L2", "L3", "L4"}) + at_margin("L5");
  const std::string header = kF10 + " " + at_margin(kF9 + " " + kF10 + " H1") + " CR LF " +
                             lines({"H2", "H3"}) + at_margin("H4") + " " + kF9 +
                             " SP (continued) CR LF";
  EXPECT_BYTES(seq(sheet("", page1) + sheet(header, at_margin(kF9 + " Next") + " CR LF")), job.out);
}

TEST(AddendumPages, DocumentWithoutLinesLeavesItsPageOpen) {
  // Nothing counts as a line on the page, so the foreground's page is not ended: no sheet.
  Job job =
      run_job("", "B E 0 |\n. . 16 |skipped\n. . 20 |skipped too\n. E 0 |read on to\nraw 00 00\n");
  EXPECT_EQ(job.result.exit_code, 0) << job.result.err;
  EXPECT_BYTES("", job.out);
}

TEST(AddendumPages, UnreadableVersionIsReportedAndPrintsNothing) {
  Job job = run_job("", "version 0\nB . 2 |Terms\n. E 0 |text\nraw 00 00\n");
  EXPECT_EQ(job.result.exit_code, 0);
  EXPECT_EQ(job.result.err, "Can't process Addendum file version 00.\n");
  EXPECT_BYTES("", job.out);
}

TEST(AddendumPages, LinesOfEveryLengthAreSentWholeWithTheirLineEnds) {
  // Texts of 1 to 71 characters (71 fit between the margin and the right margin) put each
  // line feed at every place within the blocks the store is read in, twelve times over: more
  // than two of the blocks the sender hands on. Between them: blank records (an empty line), a text past
  // the right margin (cut), and a dot command that names no command (its name is printed as
  // text: the parse ends it at its '(').
  std::string description, expected = seq(kBackground + " CSI 250 0x60 " + kF9);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  auto text_line = [&](const std::string& printed) {
    if (expected.back() == '\n') expected += seq("CSI 250 0x60");
    expected += printed + "\r\n";
  };
  for (int round = 0; round < 12; ++round) {
    for (std::size_t n = 1; n <= 71; ++n) {
      std::string text;
      for (std::size_t i = 0; i < n; ++i) text += letters[(n + i) % letters.size()];
      description += ". E 0 |" + text + "\n";
      text_line(text);
      if (n % 7 == 0) {
        description += ". E 0 | \\t \n";
        expected += "\r\n";
      }
    }
    description += ". E 0 |" + std::string(100, 'w') + "\n. E 0 |.NOSUCH(1) x\n";
    text_line(std::string(71, 'w'));
    text_line(".NOSUCH");
  }
  Job job = run_job(".STDPAGELEN(1000)\n.MAXPAGELEN(1000)\n", description + "raw 00 00\n");
  ASSERT_EQ(job.result.exit_code, 0) << job.result.err;
  ASSERT_GT(job.out.size(), 2u * 16384);
  EXPECT_BYTES(expected + seq("FF"), job.out);
}

TEST(AddendumPages, LastRecordNeedsTwoBytesBehindIt) {
  // With one byte behind it the last record is not printed; with two it is.
  Job cut = run_job("", ". E 0 |first\n. E 0 |last\nraw 00\n");
  Job whole = run_job("", ". E 0 |first\n. E 0 |last\nraw 00 00\n");
  EXPECT_BYTES(seq(sheet("", at_margin(kF9 + " first") + " CR LF")), cut.out);
  EXPECT_BYTES(seq(sheet("", at_margin(kF9 + " first") + " CR LF " + at_margin("last") + " CR LF")),
               whole.out);
}

}  // namespace
