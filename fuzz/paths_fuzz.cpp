// Generated forms run by the fast engine and by the step-by-step build: the bytes, the pages,
// the messages and the exit code must be the same. The input is the generator's choice bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/engine/paths/two_paths.h"

namespace {

std::string work_dir;

void remove_work_dir() {
  for (const char* name : {"S.STR", "F.KVF", "F.TXT", "F.ADA", "B.KVF", "OUT.BIN", "SCREEN.LOG"})
    ::unlink((work_dir + "/" + name).c_str());
  ::rmdir(work_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/paths_fuzz.XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "paths_fuzz: no work directory\n");
    std::abort();
  }
  work_dir = pattern;
  std::atexit(remove_work_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const orba_paths::Case c = orba_paths::generate(data, size);
  const std::string d = orba_paths::compare_paths(c, work_dir);
  if (!d.empty()) {
    std::fprintf(stderr, "paths_fuzz: the two engines differ: %s\n%s\n", d.c_str(),
                 orba_paths::describe(c).c_str());
    std::abort();
  }
  return 0;
}
