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
  kNul,       // holds a NUL byte, which no file name can
};

// The entry's path below the directory: '/' and '\' both separate, "." and empty components
// are dropped and ".." takes back the component before it. Empty for the directory itself.
NameFault entry_path(std::string_view name, std::string& path);
const char* name_fault_text(NameFault fault);

// How an entry's name is read, in this order: the Unicode Path extra field (its text, when
// the CRC it carries is that of the stored name); the stored name as UTF-8 when the UTF-8
// flag is set, or when it is valid UTF-8 and holds a byte of 0x80 or more (names in code
// page 437 with such bytes almost never are); else code page 437.
enum class NameSource { kUnicodePath, kUtf8Flag, kValidUtf8, kCodePage437 };
// stored: the name's bytes as the central directory holds them; unicode_path: the extra
// field's data (version, CRC, text), empty when there is none.
NameSource name_source(std::string_view stored, bool utf8_flag, std::string_view unicode_path);
bool valid_utf8(std::string_view bytes);
// The text of a Unicode Path extra field whose CRC matches the stored name, else empty.
std::string_view unicode_path_text(std::string_view stored, std::string_view unicode_path);

// The name as it may be shown on a terminal: control characters as '?'.
std::string printable(std::string_view name);

}  // namespace orba_unzip
