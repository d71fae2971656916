// INSTALL.CTL, read with the installer's own reader and command table, and held against the
// diskettes given.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"

namespace orba_check {

// --drive X=DIR: the directories (diskettes) given for each drive letter, in order.
using Drives = std::map<char, std::vector<std::string>>;

// What the checker knows of each command's arguments.
enum class Arg { none, text, optional, label, source_file, dest_file, tree, volume, chars, archive, dir };
struct CommandArguments {
  std::string_view name;
  Arg first, second;
};
// In the command table's order; a test holds them to the installer's table row for row.
extern const CommandArguments kCommandArguments[];
extern const std::size_t kCommandArgumentRows;

void check_control_file(const std::string& path, const std::string& bytes, const Drives& drives,
                        Findings& out);

}  // namespace orba_check
