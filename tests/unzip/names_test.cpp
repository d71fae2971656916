// Where entry names land, and the exit code table as the manual page shows it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/run.h"
#include "unzip/exit_codes.h"
#include "unzip/names.h"

namespace {

using orba_unzip::NameFault;

// A ".." takes back the part before it and is refused once none is left: in a/../../x the first
// drops a, the second would leave. Backslashes separate as slashes do. "a/.." is no fault yet
// gives an empty path, unlike the empty name.
TEST(EntryPath, SeparatorsDotsAndUnsafeNames) {
  const struct {
    const char* name;
    NameFault fault;
    const char* path;
  } cases[] = {
      {"a/b.txt", NameFault::kNone, "a/b.txt"},
      {"./a//b/", NameFault::kNone, "a/b"},
      {"a\\b\\c.txt", NameFault::kNone, "a/b/c.txt"},
      {"a/../b.txt", NameFault::kNone, "b.txt"},
      {"a/b/../../c", NameFault::kNone, "c"},
      {"a/..", NameFault::kNone, ""},
      {"..a/b..", NameFault::kNone, "..a/b.."},
      {"C", NameFault::kNone, "C"},
      {"x:y", NameFault::kDrive, ""},
      {"../x", NameFault::kLeaves, ""},
      {"..", NameFault::kLeaves, ""},
      {"a/../../x", NameFault::kLeaves, ""},
      {"a\\..\\..\\x", NameFault::kLeaves, ""},
      {"./../x", NameFault::kLeaves, ""},
      {"/etc/x", NameFault::kAbsolute, ""},
      {"\\x", NameFault::kAbsolute, ""},
      {"C:\\x", NameFault::kDrive, ""},
      {"c:x", NameFault::kDrive, ""},
      {"", NameFault::kEmpty, ""},
  };
  for (const auto& c : cases) {
    // A name with an empty result must overwrite this, so a path left alone or appended to shows
    // up.
    std::string path = "stale";
    EXPECT_EQ(orba_unzip::entry_path(c.name, path), c.fault) << c.name;
    if (c.fault == NameFault::kNone) {
      EXPECT_EQ(path, c.path) << c.name;
    }
  }
}

// The EXIT STATUS section of docs/orba-unzip.1 holds the code's table, row for row.
TEST(ExitCodes, ManualPageHoldsTheTable) {
  std::istringstream page(orba_test::read_file(orba_test::source_dir() + "/docs/orba-unzip.1"));
  std::string line;
  // If the heading is missing, this reads to the end of the page and rows stays empty.
  while (std::getline(page, line) && line != ".SH EXIT STATUS") {
  }
  std::string rows;  // "code: text" lines
  while (std::getline(page, line) && line.rfind(".SH", 0) != 0) {
    if (line == ".TP") continue;
    // A .B line opens a row and the lines after it join on with a space: ".B 9", "some", "text"
    // give "9: some text".
    if (line.rfind(".B ", 0) == 0) rows += (rows.empty() ? "" : "\n") + line.substr(3) + ":";
    else rows += " " + line;
  }
  std::string table;
  for (const orba_unzip::ExitCode& e : orba_unzip::kExitCodes)
    table += (table.empty() ? "" : "\n") + std::to_string(e.code) + ": " + e.when;
  // Compared as one string, so the order of the rows counts as well as their wording.
  EXPECT_EQ(rows, table);
}

}  // namespace
