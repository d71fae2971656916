// The exit codes of orba-unzip: one table, which the manual page repeats.
#pragma once

namespace orba_unzip {

namespace code {
// Must stay 0: entry_failed stores a code only while u.failure is 0, and extract_all returns that
// field, so 0 means no entry failed.
constexpr int kDone = 0;
constexpr int kDamagedData = 1;
constexpr int kBadArchive = 3;
constexpr int kNoMemory = 4;
constexpr int kNoArchive = 9;
constexpr int kBadArguments = 10;
constexpr int kNoEntries = 11;
// Like kNoMemory, ends extraction at once through stops_all; after other codes extract_all goes on
// to the next entry.
constexpr int kDiskFull = 50;
constexpr int kEndsEarly = 51;
constexpr int kCannotWrite = 52;
}  // namespace code

// The text is a string literal, so the pointer that exit_code_text hands out stays valid for the
// whole run.
struct ExitCode {
  int code;
  const char* when;
};

// Give each new code a row here, or exit_code_text reports it as an unknown failure.
inline constexpr ExitCode kExitCodes[] = {
    {code::kDone, "every entry extracted"},
    {code::kDamagedData, "an entry's data is damaged (its CRC does not match, or it cannot be inflated)"},
    {code::kBadArchive,
     "not a ZIP archive, a damaged central directory, an unsafe entry name, a symbolic-link "
     "entry, an encrypted entry, a compression method that cannot be read, or an entry whose "
     "data is bigger than its header says"},
    {code::kNoMemory, "out of memory"},
    {code::kNoArchive, "the archive does not exist or cannot be opened"},
    {code::kBadArguments, "wrong arguments"},
    {code::kNoEntries, "an archive with no entries"},
    {code::kDiskFull, "the disk is full (no space, quota or file-size limit reached)"},
    {code::kEndsEarly,
     "the archive ends early: it begins as a ZIP archive (a local header) but its central "
     "directory is missing or cut"},
    {code::kCannotWrite,
     "a file or directory cannot be written for another reason (no permission, something else "
     "or a symbolic link in its place), or the archive cannot be read"},
};

// The table's text for a code.
constexpr const char* exit_code_text(int c) {
  // The first matching row wins, so a second row for the same code would never be shown.
  for (const ExitCode& e : kExitCodes)
    if (e.code == c) return e.when;
  return "unknown failure";
}

}  // namespace orba_unzip
