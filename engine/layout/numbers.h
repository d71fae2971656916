// Number formatting (COMMA) and amounts in words (TXTNUM).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/text.h"

namespace kerv {

struct Engine;

// The formatter's work buffer: 30 digit positions and a terminator.
using NumberWork = Text<31>;

struct NumberState {
  NumberWork w;
};

// Longest normalised number; longer forms are cut to their first kNumberMax characters.
constexpr std::size_t kNumberMax = 49;

// Writes the normalised form of src (optional sign, integer digits, "." and exactly
// decimals fraction digits when decimals > 0) into dest and returns its length.
// A negative decimals sets that many trailing integer digits to zero. dest may be src.
std::size_t normalize_number(TextRef dest, const char* src, std::int8_t decimals, bool rounding);
// Rewrites a normalised number with "," between groups of three integer digits; a zero
// amount becomes the empty text. The digits being grouped are held in w.
void group_thousands(TextRef text, std::int8_t decimals, NumberWork& w);
// The words for 1 to 999 into out; the empty text for any other value.
void group_words(int v, TextRef out);
// Rewrites the text as the words for its whole part.
void amount_in_words(TextRef text);

// Keyword operations.
void op_comma(Engine& e);
void op_txtnum(Engine& e);

}  // namespace kerv
