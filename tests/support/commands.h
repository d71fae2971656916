// Runs dot commands straight through the parser and the keyword table, without a form file.
#pragma once
#include <string>

#include "tests/support/engine_fixture.h"

namespace orba_test {

// Runs each line (dot commands and text lines, separated by '\n') as the interpreter would,
// and returns the bytes the output line gained; the line is emptied first.
std::string line_after(EngineFixture& f, const std::string& lines);
// Runs the lines the same way and returns the exit code, or -1000 when the run goes on.
int command(EngineFixture& f, const std::string& lines);

}  // namespace orba_test
