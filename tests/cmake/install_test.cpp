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
  // Programs may be installed elsewhere than bin/ (a filter of the print system).
  std::set<std::string> programs;
  for (const auto& e : fs::recursive_directory_iterator(prefix.path()))
    if (e.is_regular_file() && (e.status().permissions() & fs::perms::owner_exec) != fs::perms::none)
      programs.insert(e.path().filename().string());
  const std::set<std::string> in_bin = names_in(fs::path(prefix.path()) / "bin");
  EXPECT_TRUE(in_bin.count("orba-install")) << "the installed programs are where they were";
  const std::set<std::string> built = names_in(ORBA_BIN_DIR);
  for (const std::string& name : built) EXPECT_TRUE(programs.count(name)) << name << " is not installed";
  for (const std::string& name : in_bin) EXPECT_TRUE(built.count(name)) << name << " is not in build/bin";
}

}  // namespace
