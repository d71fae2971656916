// build/bin holds just the programs that make install installs: the test programs, the
// benchmarks and install-operator are built elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(Install, BuildBinHoldsWhatIsInstalledAndNothingElse) {
  orba_test::TempDir prefix;
  const fs::path build = fs::path(ORBA_BIN_DIR).parent_path();
  auto r = orba_test::run_program("/usr/bin/env",
                                  {"cmake", "--install", build.string(), "--prefix", prefix.path()},
                                  prefix.path());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::set<std::string> installed = names_in(fs::path(prefix.path()) / "bin");
  EXPECT_TRUE(installed.count("orba-install")) << "the installed programs are where they were";
  EXPECT_EQ(names_in(ORBA_BIN_DIR), installed);
}

}  // namespace
