// Number formatting (COMMA) and amounts in words (TXTNUM).
#pragma once
#include <cstdint>

#include "engine/text.h"

namespace kerv {

struct Engine;

struct NumberState {
  Text<31> w;  // the formatter's work buffer: 30 digit positions and a terminator
};

// Keyword operations.
void op_comma(Engine& e);
void op_txtnum(Engine& e);

}  // namespace kerv
