// Archives of random bytes through orba-unzip's reading, its refusal rules and its extraction
// into a directory of its own: no fault, a code from the table, nothing written when the
// archive is refused, and after an extraction only entries of the archive, at their stated
// size, no temporary file, no link, and nothing beside the directory.
//
// Input: the archive's bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "unzip/exit_codes.h"
#include "unzip/unzip.h"

namespace {

namespace fs = std::filesystem;
namespace code = orba_unzip::code;

constexpr const char* kTarget = "unzip_fuzz";
// Archives that say they hold more than this are checked but not extracted.
constexpr std::uint64_t kMaxExtracted = 1 << 20;

struct Sandbox {
  std::string root;  // holds only dest
  std::string dest;  // extracted into
};
Sandbox* sandbox = nullptr;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kTarget, what.c_str());
  std::abort();
}

void remove_sandbox() {
  std::error_code ec;
  if (sandbox) fs::remove_all(sandbox->root, ec);
}

bool in_table(int c) {
  for (const orba_unzip::ExitCode& e : orba_unzip::kExitCodes)
    if (e.code == c) return true;
  return false;
}

// Aborts unless the sandbox holds only the destination directory.
void check_nothing_beside() {
  for (auto& p : fs::directory_iterator(sandbox->root))
    if (p.path() != sandbox->dest) fail("written beside the directory: " + p.path().string());
}

// Aborts unless every name the rules let through stays below the directory.
void check_paths(const orba_unzip::Unzip& u) {
  for (const orba_unzip::Entry& e : u.entries) {
    const std::string& p = e.path;
    if (!p.empty() && (p.front() == '/' || p.back() == '/' || p.find("//") != std::string::npos))
      fail("a path with an empty component: " + p);
    if (p.find('\\') != std::string::npos) fail("a backslash left in a path: " + p);
    for (std::size_t at = 0; at <= p.size();) {
      std::size_t end = p.find('/', at);
      if (end == std::string::npos) end = p.size();
      const std::string part = p.substr(at, end - at);
      if (part == ".." || part == ".") fail("a dot component in a path: " + p);
      at = end + 1;
    }
    if (e.path.empty() && !e.directory) fail("a file without a path: " + e.name);
  }
}

// Aborts unless the directory holds only entries of the archive and their parents, files at
// a stated size of theirs, and neither temporary files nor links.
void check_extracted(const orba_unzip::Unzip& u) {
  std::set<std::string> dirs, files;
  for (const orba_unzip::Entry& e : u.entries) {
    (e.directory ? dirs : files).insert(e.path);
    for (std::size_t at = e.path.find('/'); at != std::string::npos; at = e.path.find('/', at + 1))
      dirs.insert(e.path.substr(0, at));
  }
  for (auto& p : fs::recursive_directory_iterator(sandbox->dest)) {
    const std::string rel = fs::relative(p.path(), sandbox->dest).string();
    if (rel.find(".orba-unzip-") != std::string::npos) fail("a temporary file left: " + rel);
    if (p.is_symlink()) fail("a symbolic link: " + rel);
    if (p.is_directory()) {
      if (!dirs.count(rel)) fail("a directory not in the archive: " + rel);
      continue;
    }
    if (!files.count(rel)) fail("a file not in the archive: " + rel);
    bool size_stated = false;
    for (const orba_unzip::Entry& e : u.entries)
      size_stated |= !e.directory && e.path == rel && e.size == p.file_size();
    if (!size_stated) fail("a file of another size than its entry states: " + rel);
  }
}

void empty_dest() {
  for (auto& p : fs::directory_iterator(sandbox->dest)) fs::remove_all(p.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + kTarget + ".XXXXXX";
  if (!mkdtemp(pattern.data())) fail("no work directory");
  sandbox = new Sandbox{pattern, pattern + "/dest"};
  if (mkdir(sandbox->dest.c_str(), 0755) != 0) fail("no destination directory");
  std::atexit(remove_sandbox);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int c;
  {
    orba_unzip::Unzip u;
    u.dest_path = sandbox->dest;
    u.dest_fd = open(sandbox->dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (u.dest_fd < 0) fail("cannot open the destination");
    std::string message;
    c = u.archive.open_bytes(data, size, message);
    if (c == code::kDone) c = orba_unzip::check_archive(u);
    if (c == code::kDone) {
      check_paths(u);
      if (u.total_size <= kMaxExtracted) {
        c = orba_unzip::extract_all(u);
        check_extracted(u);
      }
    } else if (!fs::is_empty(sandbox->dest)) {
      fail("written although refused with code " + std::to_string(c));
    }
  }
  if (!in_table(c) || c == code::kNoArchive || c == code::kBadArguments)
    fail("exit code " + std::to_string(c));
  check_nothing_beside();
  empty_dest();
  return 0;
}
