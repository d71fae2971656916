// The form authors' tools, run as programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::TempDir;

TEST(KervNotation, ShowsSizeFormFeedsAndTheBytesInTheNotation) {
  TempDir dir;
  // The literal is split after \x9B because a hex escape takes every hex digit that follows, so it
  // would swallow the 12. CR, LF, FF, ESC and the rest bring the total to 15 bytes.
  dir.write("P.PRN", "\x9B" "12`ab \r\n\f\x1B(0\x01\xE9");
  auto r = run_program(bin("kerv-notation"), {"P.PRN", "0"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "15 bytes, 1 form feed\nCSI 12`ab SP CR LF FF ESC (0 0x01 0xE9\n");
  // The first bytes only, from standard input.
  r = run_program(bin("kerv-notation"), {"-", "4"}, dir.path(), {}, "\x9B" "12`ab");
  // The count covers the whole input, while the limit cuts only the listing: 0x9B, 1, 2 and ` are
  // the 4 bytes shown, and the dots stand for a and b.
  EXPECT_EQ(r.out, "6 bytes, 0 form feeds\nCSI 12` ...\n");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{}, {"P.PRN", "many"}, {"P.PRN", "1", "2"}}) {
    r = run_program(bin("kerv-notation"), bad, dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_EQ(run_program(bin("kerv-notation"), {"NONE.PRN"}, dir.path()).exit_code, 1);
}

TEST(KervAddendum, ReplacesItsOutputWholeAndLeavesNothingOnAFault) {
  TempDir dir;
  // In the expected bytes B gives a first word of 0xFFFF, E a second word of 0xFFFF, and a dot
  // gives 0 in either place. The raw line adds its two bytes as they are.
  dir.write("T.DESC", "B . 2 |Terms\n. E 0 |Paid in full.\nraw 00 00\n");
  dir.write("ELSEWHERE", "kept");
  ASSERT_EQ(symlink(dir.file("ELSEWHERE").c_str(), dir.file("T.A").c_str()), 0);
  auto r = run_program(bin("kerv-addendum"), {"T.DESC", "T.A"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Version 1, then each record: reserved 0, the marks as words, the text and NUL, flags, 0.
  EXPECT_BYTES(orba_test::seq("0x01 0x00 0xFF 0xFF 0x00 0x00 Terms 0x00 0x02 0x00 "
                              "0x00 0x00 0x00 0xFF 0xFF Paid SP in SP full. 0x00 0x00 0x00 "
                              "0x00 0x00"),
               dir.read("T.A"));
  EXPECT_EQ(dir.read("ELSEWHERE"), "kept") << "the link is replaced, not written through";

  // A mistyped record is reported, never written as some other record.
  for (const char* bad : {"B . 2 no bar\n", "B . l |flags mistyped\n", "B . 2x |\n",
                          "B . 256 |\n", "B 70000 0 |\n", "B . 2 3 |one word too many\n"}) {
    // 256 is too big for the single flags byte, and 70000 for a 16-bit mark.
    dir.write("BAD.DESC", bad);
    r = run_program(bin("kerv-addendum"), {"BAD.DESC", "NEW.A"}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << bad;
    EXPECT_NE(r.err.find("BAD.DESC"), std::string::npos) << r.err;
    // The exact list catches a partial NEW.A as well as a stray temporary file.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"BAD.DESC", "ELSEWHERE", "T.A", "T.DESC"}));
  }
}

}  // namespace
