/*
 * Turns one line of readable control notation into bytes and back; 0x60 returns as a backtick, so
 * it is the bytes that round-trip exactly.
 */
#include "tests/support/sequence.h"

#include <gtest/gtest.h>

namespace {

TEST(SequenceNotation, RoundTrips) {
  const std::string bytes = orba_test::seq("CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI 600 0x60 LF");
  EXPECT_EQ(bytes, "\x9B?8h\x1B()0\x9B" "2 K\x9B" "100;100 B\x9B" "600`\n");
  EXPECT_EQ(orba_test::notation(bytes), "CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI 600` LF");
  EXPECT_EQ(orba_test::seq(orba_test::notation(bytes)), bytes);
}

}  // namespace
