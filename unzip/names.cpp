/*
 * Decides where an archive entry lands and in which encoding its name is read. entry_path reduces
 * a name to a relative path with '/' between components, or reports why it is refused, and
 * name_fault_text words that reason. name_source only picks the encoding, leaving conversion to
 * its caller, and rests on unicode_path_text and valid_utf8. The functions share no state, so they
 * can be called in any order.
 */
#include "unzip/names.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/printable.h"

namespace orba_unzip {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The CRC-32 of ZIP archives, a bit at a time: names are short.
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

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
      // Every fault returns with path empty. "a/../.." fails here: the first ".." has already used
      // up "a".
      if (path.empty()) return NameFault::kLeaves;
      std::size_t slash = path.rfind('/');
      // For "a/b/../c", "a/b" is cut back to "a" and the result is "a/c".
      path.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    if (!path.empty()) path += '/';
    path += part;
  }
  return NameFault::kNone;
}

bool valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t code;
    const int len = orba::decode_utf8(bytes.data() + i, bytes.size() - i, code);
    if (len <= 0) return false;
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    if ((len == 2 && code < 0x80) || (len == 3 && code < 0x800) || (len == 4 && code < 0x10000) ||
        code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

std::string_view unicode_path_text(std::string_view stored, std::string_view field) {
  // Version 1, the CRC-32 of the stored name, then the name in UTF-8.
  if (field.size() < 5 || field[0] != 1) return {};
  std::uint32_t crc = 0;
  // The CRC is stored low byte first, so it is read backwards: 78 56 34 12 gives 0x12345678. The
  // cast keeps bytes from 0x80 up from being sign-extended.
  for (int k = 4; k >= 1; --k) crc = crc << 8 | static_cast<unsigned char>(field[k]);
  if (crc32(stored) != crc) return {};
  return field.substr(5);
}

NameSource name_source(std::string_view stored, bool utf8_flag, std::string_view unicode_path) {
  const std::string_view text = unicode_path_text(stored, unicode_path);
  // Empty or malformed text falls through to the stored name, even when its CRC matches.
  if (!text.empty() && valid_utf8(text)) return NameSource::kUnicodePath;
  if (utf8_flag) return NameSource::kUtf8Flag;
  bool high = false;
  for (const char c : stored) high |= static_cast<unsigned char>(c) >= 0x80;
  if (high && valid_utf8(stored)) return NameSource::kValidUtf8;
  return NameSource::kCodePage437;
}

const char* name_fault_text(NameFault fault) {
  switch (fault) {
    case NameFault::kNone: return "safe";
    case NameFault::kEmpty: return "no name";
    case NameFault::kAbsolute: return "an absolute path";
    case NameFault::kDrive: return "a drive letter";
    case NameFault::kLeaves: return "leaves the current directory through ..";
    case NameFault::kNul: return "a NUL byte in it";
  }
  return "unsafe";
}

std::string printable(std::string_view name) {
  return orba::printable(name);
}

}  // namespace orba_unzip
