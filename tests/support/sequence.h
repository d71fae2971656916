// Printer bytes in the sequence notation, and a comparison that prints both sides in it.
#pragma once
#include "tools/addendum.h"
#include "tools/sequence.h"

namespace orba_test {
using orba_tools::addendum_bytes;
using orba_tools::notation;
using orba_tools::seq;
}  // namespace orba_test

// Compares bytes, printing both sides in the notation when they differ.
#define EXPECT_BYTES(expected_bytes, actual_bytes)                                  \
  EXPECT_EQ(orba_test::notation(expected_bytes), orba_test::notation(actual_bytes))
