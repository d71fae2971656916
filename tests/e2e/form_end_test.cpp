// The end of a form: its last page is always ended and sent, with the font codes that the
// page began with, unless the form ended right after a page break of its own.
#include <gtest/gtest.h>

#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::crlf_lines;
using orba_test::seq;

const std::string kKvf("KVF\x1A" "1\0\0", 7);
// Background 5 names no file: page 0 holds the printer defaults (font 4 = physical 8 with its
// HMI 25, VMI 48, HMI 24) and the relative move of 0 that makes it a page.
const std::string kPage0 =
    "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G CSI 48; SP G CSI ;24 SP G "
    "CSI 0 a ";
// The font that end_page sends again at the start of every foreground page.
const std::string kCodes = "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G ";

TEST(FormEnd, TheLastPageIsSentWithItsFontCodes) {
  const struct {
    const char* what;
    const char* file;
    std::string bytes;
    const char* argument;
    std::string expected;
  } cases[] = {
      {"an empty body", "FG1.KVF", kKvf, "1", kPage0 + kCodes + "FF"},
      {"comments only", "FG1.KVF", kKvf + crlf_lines("; one\n;two\n"), "1", kPage0 + kCodes + "FF"},
      {"text all skipped by a jump", "FG1.KVF",
       kKvf + crlf_lines(".GOTO(\"END\")\nskipped\n:END\n"), "1", kPage0 + kCodes + "FF"},
      {"a text form of dot commands only", "FORM.TXT", crlf_lines(".PAGE\n.FONT(3)\n"),
       "form.txt", kPage0 + kCodes + "FF"},
      // Text waiting for its wrap is stored behind the margin move with the codes ahead of it.
      {"wrap text waiting", "FG1.KVF", kKvf + crlf_lines(".AUTO_CRLF_OFF\n.WRAP_ON\nabc\n"), "1",
       kPage0 + "CSI 250 0x60 " + kCodes + "abc FF"},
      {"wrap text waiting after a page break", "FG1.KVF",
       kKvf + crlf_lines("x\n.PAGE\n.AUTO_CRLF_OFF\n.WRAP_ON\nabc\n"), "1",
       kPage0 + "CSI 250 0x60 " + kCodes + "x CR LF FF " + kPage0 + "CSI 250 0x60 " + kCodes +
           "abc FF"},
      // The case the codes are held back for: nothing but a comment follows the form's break.
      {"a page break, then only a comment", "FG1.KVF", kKvf + crlf_lines("x\n.PAGE\n; end\n"),
       "1", kPage0 + "CSI 250 0x60 " + kCodes + "x CR LF FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    orba_test::TempDir dir;
    dir.write(c.file, c.bytes);
    auto r = orba_test::run_program(orba_test::bin("kerv-8ii"), {"nul", c.argument, "5", "OUT"},
                                    dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_BYTES(seq(c.expected), dir.exists("OUT") ? dir.read("OUT") : "");
  }
}

}  // namespace
