// Printer bytes in the sequence notation, and a comparison that prints both sides in it.
#pragma once
#include "tools/sequence.h"

// Compares bytes, printing both sides in the notation when they differ.
#define EXPECT_BYTES(expected_bytes, actual_bytes)                                  \
  EXPECT_EQ(orba_test::notation(expected_bytes), orba_test::notation(actual_bytes))
