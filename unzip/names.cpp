#include "unzip/names.h"

#include "platform/printable.h"

namespace orba_unzip {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

NameFault entry_path(std::string_view name, std::string& path) {
  path.clear();
  if (name.empty()) return NameFault::kEmpty;
  if (is_separator(name[0])) return NameFault::kAbsolute;
  if (name.size() >= 2 && is_letter(name[0]) && name[1] == ':') return NameFault::kDrive;
  std::size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && is_separator(name[i])) ++i;
    std::size_t start = i;
    while (i < name.size() && !is_separator(name[i])) ++i;
    std::string_view part = name.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (path.empty()) return NameFault::kLeaves;
      std::size_t slash = path.rfind('/');
      path.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    if (!path.empty()) path += '/';
    path += part;
  }
  return NameFault::kNone;
}

const char* name_fault_text(NameFault fault) {
  switch (fault) {
    case NameFault::kNone: return "safe";
    case NameFault::kEmpty: return "no name";
    case NameFault::kAbsolute: return "an absolute path";
    case NameFault::kDrive: return "a drive letter";
    case NameFault::kLeaves: return "leaves the current directory through ..";
  }
  return "unsafe";
}

std::string printable(std::string_view name) {
  return orba::printable(name);
}

}  // namespace orba_unzip
