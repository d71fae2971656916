// Directories of a program's own for its working files: PREFIX, its process id and a unique
// part in their names, in memory (/dev/shm) where it can be, else under TMPDIR or /tmp.
#pragma once
#include <string>
#include <string_view>

namespace orba {

// A new directory of our own ("/dev/shm/orba-check.1234.AbC123"), by its real path; empty
// when none can be made.
std::string make_private_directory(std::string_view prefix);
// Removes the directories of that prefix that a run whose process no longer exists left
// behind (a signal ended it), and only those: ours, and no link.
void remove_stale_private_directories(std::string_view prefix);

}  // namespace orba
