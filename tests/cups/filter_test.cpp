// orbatopdf run as CUPS runs it, and the media names it reads.
#include <gtest/gtest.h>

#include <string>

#include "cups/options.h"
#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_cups::Media;
using orba_test::bin;
using orba_test::run_program;
using orba_test::RunResult;
using orba_test::TempDir;

// One word on one page, in the HP2 build's start-up font.
const char* const kHello = "ESC &l0O ESC (0U ESC (s0p11.54h9.12v0s0b100T ESC *p100X ESC *p100Y Hello FF";

// A name counts only as a whole: "A4x" is no A4, while "tray-1,na_legal_8.5x14in" gives legal from
// the second entry of its comma list. An empty or unknown name, or a sheet not supported such as
// A5, gives Media::document instead of an error.
TEST(FilterOptions, MediaNamesTheSheetOrNone) {
  const struct {
    const char* value;
    Media media;
  } cases[] = {
      {"A4", Media::a4},           {"iso_a4_210x297mm", Media::a4}, {"letter", Media::letter},
      {"Legal", Media::legal},     {"tray-1,na_legal_8.5x14in", Media::legal},
      {"A5", Media::document},     {"", Media::document},           {"A4x", Media::document},
  };
  for (const auto& c : cases) EXPECT_EQ(c.media, orba_cups::media_named(c.value)) << c.value;
  const orba_cups::JobOptions o = orba_cups::read_job_options("orba-build=cn2 PageSize=A4 media=A5");
  EXPECT_EQ("cn2", o.build);
  EXPECT_EQ(Media::document, o.media);  // media wins over PageSize, and names no sheet of ours
  EXPECT_EQ("A5", o.ignored_media);
  // Without a media option PageSize does decide, so its loss above comes from media being present,
  // even though that media named no known sheet.
  EXPECT_EQ(Media::a4, orba_cups::read_job_options("PageSize=A4").media);

  // The queue's PPD gives the paper when the job names none.
  const std::string ppd = "*PPD-Adobe: \"4.3\"\r\n*OpenUI *PageSize: PickOne\r\n*DefaultPageSize:  A4 \r\n";
  // The value stands between two spaces and one space with a carriage return, so an exact "A4"
  // needs both ends trimmed.
  EXPECT_EQ("A4", orba_cups::ppd_default_page_size(ppd));
  // A similar keyword must not be taken for the page size; no match is an empty string.
  EXPECT_EQ("", orba_cups::ppd_default_page_size("*PPD-Adobe: \"4.3\"\n*DefaultPageRegion: A4\n"));
  EXPECT_EQ(Media::a4, orba_cups::read_job_options("", ppd).media);
  // The PPD is only the fallback: its A4 gives way to the job's legal.
  EXPECT_EQ(Media::legal, orba_cups::read_job_options("media=legal", ppd).media);
}

TEST(FilterProgram, PdfOnStandardOutputFromTheFileOrStandardInput) {
  TempDir d;
  const std::string doc = orba_test::seq(kHello);
  d.write("JOB", doc);
  // With a file there are six arguments and standard input is empty, so the pages can come only
  // from JOB; with five, the same bytes arrive on standard input.
  for (const bool from_stdin : {false, true}) {
    std::vector<std::string> args = {"7", "ann", "Invoice", "1", "media=A4"};
    if (!from_stdin) args.push_back("JOB");
    // TMPDIR is the test's own directory, so a work directory left behind would show up in the
    // listing below.
    const RunResult r = run_program(bin("orbatopdf"), args, d.path(), {{"TMPDIR", d.path()}},
                                    from_stdin ? doc : "");
    ASSERT_EQ(0, r.exit_code) << r.err;
    // Position 0, not merely found: anything written ahead of the header would spoil the PDF.
    EXPECT_EQ(0u, r.out.find("%PDF-")) << from_stdin;
    EXPECT_NE(std::string::npos, r.err.find("DEBUG: printer hp2, recognised from the bytes")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("INFO: printed as the hp2 build's printer prints it: 1 page, 1 text run"))
        << r.err;
    EXPECT_EQ((std::vector<std::string>{"JOB"}), d.list());  // its work directory is gone
  }
}

TEST(FilterProgram, EveryFailureIsAnErrorLineAndExitCodeOne) {
  TempDir d;
  d.write("EMPTY", "");
  d.write("JOB", "text");
  // 32 << 20 is 33554432 bytes, so this file is one byte over the limit.
  d.write("BIG", std::string((std::size_t{32} << 20) + 1, 'x'));
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"1", "ann", "t", "1", "", "MISSING"}, "ERROR: cannot read MISSING: No such file or directory"},
      {{"1", "ann", "t", "1", "", "EMPTY"}, "ERROR: the document prints no page (0 pages"},
      {{"1", "ann", "t", "1", "", "BIG"}, "ERROR: BIG is larger than 32 MiB, the most the filter reads"},
      {{"1", "ann", "t", "1", "orba-build=lbp", "JOB"}, "ERROR: no such build: lbp (8ii, cn2 or hp2)"},
      {{"1", "ann", "t", "x", "", "JOB"}, "ERROR: copies must be a number from 1 on, not \"x\""},
      {{"1", "ann", "t", "1"}, "usage: orbatopdf job-id user title copies options [file]"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_program(bin("orbatopdf"), c.args, d.path());
    EXPECT_EQ(1, r.exit_code) << c.says;
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    // A failed job must leave standard output empty, since whatever is there would be taken as the
    // document.
    EXPECT_EQ("", r.out);
  }
  // A PDF that cannot be written: the error, and no work directory left behind.
  d.write("HELLO", orba_test::seq(kHello));
  // The shell is needed for the redirection to /dev/full, where every write fails for lack of
  // space. The quoted '' keeps the empty options argument, so HELLO stays the sixth.
  const RunResult full = run_program("/bin/sh", {"-c", bin("orbatopdf") + " 1 ann t 1 '' HELLO >/dev/full"},
                                     d.path(), {{"TMPDIR", d.path()}});
  EXPECT_EQ(1, full.exit_code);
  EXPECT_NE(std::string::npos, full.err.find("ERROR: cannot write the PDF: No space left on device")) << full.err;
  EXPECT_EQ((std::vector<std::string>{"BIG", "EMPTY", "HELLO", "JOB"}), d.list());

  const RunResult v = run_program(bin("orbatopdf"), {"--version"}, d.path());
  EXPECT_EQ(0, v.exit_code);
  EXPECT_EQ(0u, v.out.find("orbatopdf ")) << v.out;
}

}  // namespace
