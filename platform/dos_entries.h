// Directory entries as DOS shows them: attribute byte, packed date and time, size, and the
// search by name pattern with wildcards and search attributes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orba {

namespace dosattr {
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kVolume = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::uint8_t kArchive = 0x20;
}  // namespace dosattr

struct DosEntry {
  std::string name;       // as DOS shows it: upper case
  std::string host_path;  // the file on the host
  std::uint8_t attr = 0;
  std::uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  std::uint32_t size = 0;  // bytes, at most 4 GiB - 1
};

// The DOS attributes of a host file: read-only when the owner may not write, hidden when the
// name begins with a period, directory, archive on every regular file; never system or volume.
std::uint8_t dos_attributes(const std::string& name, unsigned mode);
// A modification time as DOS's packed local date and time (two-second resolution; clamped to
// the years 1980 to 2107).
void dos_date_time(long long seconds, std::uint16_t& date, std::uint16_t& time);

// Whether a name matches a DOS pattern: name and extension (split at the last period) are
// matched apart, '?' takes one character or none at the end, '*' the rest of its part;
// letters match without regard to case.
bool dos_name_matches(std::string_view pattern, std::string_view name);

// The entries that a DOS search for the path (its last component may hold wildcards) finds
// with the search attribute: normal files always, hidden, system and directory entries only
// when their bits are in `search`. In the order of the host names' bytes; without a wildcard,
// the entry that resolving the name gives. "." and ".." are never found. Error: the DOS code
// (3 when the directory does not exist, 18 "no more files" when nothing matches).
std::vector<DosEntry> find_entries(std::string_view dos_path, std::uint8_t search, int& error);

// Opens the file a DOS path names for reading: a descriptor, or -1 when it cannot be opened.
// Only an existing regular file the process may read can: a directory cannot, nor a device
// name, a FIFO or a device (it would be waited on or read without end).
int open_for_reading(std::string_view dos_path);
// Whether the DOS path names a file that open_for_reading opens.
bool can_open_for_reading(std::string_view dos_path);

}  // namespace orba
