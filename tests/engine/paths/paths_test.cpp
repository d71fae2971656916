// The fast paths against the step-by-step build: the same forms must print the same bytes,
// pages, messages and exit codes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/paths/two_paths.h"
#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

using orba_paths::Case;
using orba_paths::Outcome;
using orba_test::seq;

constexpr int kBuilds = 3;

std::string kvf(const std::string& lines) {
  return std::string("KVF\x1a" "1\0\0", 7) + orba_test::crlf_lines(lines);
}

Case form(int build, const std::string& lines, const std::string& strings = "") {
  Case c;
  c.build = build;
  c.strings = orba_test::crlf_lines(strings);
  c.foreground = kvf(lines);
  c.background = kvf("");
  return c;
}

// Both engines on the case; they must agree. Gives the fast engine's outcome.
Outcome both(const Case& c) {
  orba_test::TempDir dir;
  const Outcome fast = kerv::run_case(c, dir.path());
  const Outcome steps = kerv_steps::run_case(c, dir.path());
  EXPECT_EQ(orba_paths::difference(fast, steps), "") << orba_paths::describe(c);
  return fast;
}

// What every run of these forms prints ahead of the form's own lines: the start-up codes (the
// background's page), the font codes again at the top of the page, and the line end of the
// form's first .CRLF.
const std::string kStart[kBuilds] = {
    "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G CSI 48; SP G CSI ;24 SP G "
    "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G CR LF ",
    "ESC (B CSI ?1154 SP K CSI 2 SP I CSI 91 SP C CSI 7 SP I CSI 23m CSI 22m CSI 0y CSI ;25 SP G "
    "CSI 48; SP G CSI ;24 SP G "
    "ESC (B CSI ?1154 SP K CSI 2 SP I CSI 91 SP C CSI 7 SP I CSI 23m CSI 22m CSI 0y CSI ;25 SP G "
    "CR LF ",
    "ESC &l0O ESC (0U ESC (s0p11.54h9.12v0s0b100T ESC &k10.00H ESC &l7.68C ESC &k9.60H "
    "ESC &l0O ESC (0U ESC (s0p11.54h9.12v0s0b100T ESC &k10.00H CR LF ",
};

// Forms whose bytes the speed work once changed. The start-up font measures 25 dots a
// character in every build, so "Total" is 125 dots wide.
TEST(TwoPaths, TheThreeFormsPrintAsTheStepsSay) {
  struct Fixture {
    const char* what;
    const char* strings;
    const char* lines;
    const char* canon;
    const char* pcl;
  };
  const Fixture fixtures[] = {
      // The move sets hpos and clears pending_width before its append commits the waiting
      // wrap text, whose width then counts: the rule starts at 300 + 125.
      {"an absolute move while wrap text waits", "",
       ".CRLF\n.WRAP_ON\n.AUTO_CRLF_OFF\nTotal\n.HABS(300)\n.HLINE(100,1)\n.CRLF\n",
       "CSI 250`Total CSI 300` CSI 425` CSI 48d CSI 1;0;9{ CSI 100a CSI 9} CSI 525` CSI 48d "
       "CR LF FF",
       "ESC *p250XTotal ESC *p300X ESC *p425X ESC *p48Y ESC *p-0Y ESC *c1b100a0P ESC *p+100X "
       "ESC *p525X ESC *p48Y CR LF FF"},
      // One character at an HMI of -1 is -1 wide in 16 bits: line_width 65535 is not 0, so the
      // line has its alignment code.
      {"a text of negative width", "", ".CRLF\n.HMI(-1)\nX\n",
       "CSI 250` CSI ;-1 SP GX CR LF FF", "ESC *p250X ESC &k-0.40HX CR LF FF"},
      // The field value the test read stays out of the line.
      {"SHADE behind an IF_ test", "3\n", ".CRLF\n.IF_WHITE(0,\"x\")\n.SHADE(100,200,50)\nEnd\n",
       "CSI 250` CSI 48d CSI 1;9s CSI 200a CSI 100e CSI 9r CSI 450` CSI 148d CSI 250`End CR LF FF",
       "ESC *p250X ESC *p48Y ESC *c200a100b20g2P ESC *p450X ESC *p148Y ESC *p250XEnd CR LF FF"},
      // Wrap text that ends the page's last line is gone when the new page starts: the
      // font codes of that page stay for a next line, and no sheet is sent for them.
      {"wrap text ending a page", "", ".CRLF\n.MAXPAGELEN(2)\n.WRAP_ON\n.AUTO_NEW_PAGE_ON\nXY\n",
       "CSI 250`XY CR LF FF", "ESC *p250XXY CR LF FF"},
  };
  for (const Fixture& f : fixtures)
    for (int b = 0; b < kBuilds; ++b) {
      const Outcome o = both(form(b, f.lines, f.strings));
      EXPECT_BYTES(seq(kStart[b] + (b == 2 ? f.pcl : f.canon)), o.output) << f.what << ", build " << b;
      EXPECT_EQ(o.code, 0) << f.what;
    }
}

// Generated forms: every keyword with its kind of arguments, texts and records of every
// length around the blocks, fields, conditions, wrap, justification, addenda, all three
// builds and their option letters.
TEST(TwoPaths, GeneratedFormsPrintAlike) {
  std::mt19937 random(20270103);
  orba_test::TempDir dir;
  int failures = 0;
  for (int i = 0; i < 1500 && failures < 3; ++i) {
    std::vector<std::uint8_t> bytes(64 + random() % 2048);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    const Case c = orba_paths::generate(bytes.data(), bytes.size());
    const std::string d = orba_paths::compare_paths(c, dir.path());
    if (d.empty()) continue;
    ++failures;
    ADD_FAILURE() << "case " << i << ": " << d << "\n" << orba_paths::describe(c);
  }
}

}  // namespace
