// orba-unzip: extracts every entry of a ZIP archive into a directory, overwriting without
// asking, and ends with the exit codes of exit_codes.h.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "unzip/archive.h"

namespace orba_unzip {

// One extraction.
struct Unzip {
  std::FILE* out = nullptr;  // progress lines and messages; none when null
  Archive archive;
  std::vector<Entry> entries;
  std::uint64_t total_size = 0;

  int dest_fd = -1;       // the directory extracted into; closed with the rest
  std::string dest_path;  // its absolute path: a signal removes a temporary file by it
  std::map<std::string, int> dirs;  // directories opened below it, by path
  std::set<std::string> swept;      // those cleared of what killed runs left
  std::vector<char> buffer;
  unsigned temp_count = 0;

  int failure = 0;  // the exit code of the first failure
  std::size_t files = 0, directories = 0;
  std::uint64_t bytes = 0;

  Unzip() = default;
  ~Unzip();
  Unzip(const Unzip&) = delete;
  Unzip& operator=(const Unzip&) = delete;
};

// Writes a line to u.out.
void say(Unzip& u, const std::string& line);

// Reads the entries of the open archive and refuses it (3, each refused name shown) when one
// is unsafe, 11 when it has none, 50 when they do not fit into the free space. Writes nothing.
int check_archive(Unzip& u);
// Extracts the checked entries into u.dest_fd: each file written under a temporary name,
// renamed into place once its size and CRC are right. A damaged or unwritable entry is left
// out and the others go on; a full disk or lack of memory stops at once. Returns the first
// failure's code, or 0.
int extract_all(Unzip& u);

// The whole program on its arguments: orba-unzip -o ARCHIVE.
int unzip_main(int argc, char** argv);

}  // namespace orba_unzip
