/*
 * Answers DOS file searches from the host's file system. A search path is split into directory and
 * pattern, the directory is resolved to a host path, and names that match are turned into entries
 * with DOS attributes, packed date and time and a 32-bit size. The search attributes then decide
 * which entries are returned. A name without wildcards skips the directory scan and is resolved
 * directly. Two further functions open a DOS path for reading or test that it can be opened.
 */
#include "platform/dos_entries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dos_fs.h"
#include "platform/files.h"
#include "platform/held_dirs.h"

namespace orba {

namespace {

constexpr int kNoMoreFiles = 18;

std::string upper_name(std::string s) {
  for (char& c : s) c = dos_upper(c);
  return s;
}

bool has_wildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// One part (name or extension) against its pattern part.
bool part_matches(std::string_view pattern, std::string_view part) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= part.size()) {
      if (p != '?') return false;  // '?' also takes "nothing" at the end
      continue;
    }
    if (p != '?' && dos_upper(p) != dos_upper(part[i])) return false;
  }
  return i >= part.size();
}

// The last dot divides, so "A.B.C" gives "A.B" and "C".
void split_extension(std::string_view s, std::string_view& name, std::string_view& ext) {
  std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    name = s;
    ext = {};
  } else {
    name = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

// Follows symbolic links; false when the target cannot be examined, as with a dangling link.
bool entry_of(const std::string& host_path, const std::string& name, DosEntry& out) {
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return false;
  out.name = upper_name(name);
  out.host_path = host_path;
  out.attr = dos_attributes(name, st.st_mode);
  dos_date_time(static_cast<long long>(st.st_mtime), out.date, out.time);
  std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  // Sizes of 4 GiB and more are held at the largest 32-bit value instead of wrapping.
  out.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
  return true;
}

// Hidden, system and directory entries need their bit in the search, a hidden directory both of
// its bits. Read-only and archive never exclude an entry.
bool searched(std::uint8_t attr, std::uint8_t search) {
  constexpr std::uint8_t special = dosattr::kHidden | dosattr::kSystem | dosattr::kDirectory;
  return (attr & special & ~search) == 0;
}

}  // namespace

// Only the owner's write permission counts: a regular file of mode 0444 is read-only and archive.
// The system bit is never set.
std::uint8_t dos_attributes(const std::string& name, unsigned mode) {
  std::uint8_t a = 0;
  if (!(mode & S_IWUSR)) a |= dosattr::kReadOnly;
  if (!name.empty() && name[0] == '.') a |= dosattr::kHidden;
  if (S_ISDIR(mode)) a |= dosattr::kDirectory;
  if (S_ISREG(mode)) a |= dosattr::kArchive;
  return a;
}

void dos_date_time(long long seconds, std::uint16_t& date, std::uint16_t& time) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // A failed conversion leaves the year at 1900, which the next test turns into 1 January 1980.
  if (!localtime_r(&t, &tm)) tm = std::tm{};
  int year = tm.tm_year + 1900;
  if (year < 1980) {
    date = (1 << 5) | 1;  // 1 January 1980
    time = 0;
    return;
  }
  // Seven bits hold the year, so 1980 + 127 is the last.
  if (year > 2107) {
    date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds are stored halved: 13:45:30 packs as 13, 45 and 15.
  time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// "*.*" also takes "README", as '*' accepts an empty extension, while "*" alone takes only names
// with an empty extension.
bool dos_name_matches(std::string_view pattern, std::string_view name) {
  std::string_view pn, pe, nn, ne;
  split_extension(pattern, pn, pe);
  split_extension(name, nn, ne);
  return part_matches(pn, nn) && part_matches(pe, ne);
}

std::vector<DosEntry> find_entries(std::string_view dos_path, std::uint8_t search, int& error) {
  std::vector<DosEntry> out;
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  std::size_t cut = dos_path.find_last_of("\\/");
  // In "C:*.TXT" the colon ends the directory part, leaving "C:" and "*.TXT".
  if (cut == std::string_view::npos && dos_path.size() >= 2 && dos_path[1] == ':') cut = 1;
  std::string dir = cut == std::string_view::npos ? "." : std::string(dos_path.substr(0, cut + 1));
  std::string_view pattern =
      cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
  if (pattern.empty() || pattern == "." || pattern == "..") {
    error = kNoMoreFiles;
    return out;
  }

  if (!has_wildcard(pattern)) {
    HostPath p = resolve_existing(dos_path);
    DosEntry e;
    std::size_t slash = p.path.rfind('/');
    if (p.ok() && entry_of(p.path, p.path.substr(slash + 1), e) && searched(e.attr, search))
      out.push_back(e);
    // A name that exists but is excluded by its attributes gives "no more files"; one that does
    // not resolve keeps the resolver's error.
    error = !out.empty() ? doserr::kNone : p.ok() ? kNoMoreFiles : p.error;
    return out;
  }

  HostPath d = resolve_existing(dir);
  if (!d.ok()) {
    error = doserr::kPathNotFound;
    return out;
  }
  std::vector<std::string> names;
  if (DIR* h = opendir(d.path.c_str())) {
    while (dirent* e = readdir(h)) {
      std::string n = e->d_name;
      if (n != "." && n != ".." && dos_name_matches(pattern, n)) names.push_back(n);
    }
    closedir(h);
  } else {
    error = dos_error(errno);
    return out;
  }
  // readdir promises no order; sorting by host name makes results repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    DosEntry e;
    std::string full = d.path == "/" ? "/" + n : d.path + "/" + n;
    if (entry_of(full, n, e) && searched(e.attr, search)) out.push_back(e);
  }
  error = out.empty() ? kNoMoreFiles : doserr::kNone;
  return out;
}

// The caller owns the descriptor and must close it.
int open_for_reading(std::string_view dos_path) {
  HostPath p = resolve_existing(dos_path);
  if (!p.ok()) return -1;
  FileKind found;
  return open_regular_file(p.path, found);
}

bool can_open_for_reading(std::string_view dos_path) {
  const int fd = open_for_reading(dos_path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace orba
