// Entry names: where an entry lands below the directory it is extracted into.
#pragma once
#include <string>
#include <string_view>

namespace orba_unzip {

enum class NameFault {
  kNone,
  kEmpty,     // no name, or only "." components for a file
  kAbsolute,  // begins with '/' or '\'
  kDrive,     // begins with a drive letter, "C:"
  kLeaves,    // ".." climbs above the directory
};

// The entry's path below the directory: '/' and '\' both separate, "." and empty components
// are dropped and ".." takes back the component before it. Empty for the directory itself.
NameFault entry_path(std::string_view name, std::string& path);
const char* name_fault_text(NameFault fault);

// The name as it may be shown on a terminal: control characters as '?'.
std::string printable(std::string_view name);

}  // namespace orba_unzip
