// Runs dot commands straight through the parser and the keyword table, without a form file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/engine_fixture.h"

namespace orba_test {

// Runs each line (dot commands and text lines, separated by '\n') as the interpreter would,
// and returns the bytes the output line gained; the line is emptied first.
std::string line_after(EngineFixture& f, const std::string& lines);
// Runs the lines the same way and returns the exit code, or -1000 when the run goes on.
int command(EngineFixture& f, const std::string& lines);

// The moves and spacings that nearly every line sends.
enum class Move { HAbs, VAbs, HRel, VRel, Hmi, Vmi };
// Sends each move with every 16-bit value and compares the line's bytes with those the
// rules give; the first difference as "MOVE VALUE: bytes, not bytes", or the empty text.
std::string first_wrong_move(EngineFixture& f,
                             const std::function<std::string(Move, std::int16_t)>& rule);

}  // namespace orba_test
