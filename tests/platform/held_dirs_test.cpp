#include "platform/held_dirs.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

// A name looked up in a directory large enough to be probed spelling by spelling is found as
// the reading of all its names finds it: the exact name, else the first match in byte order.
TEST(FindNameAt, ProbedSpellingsFindWhatReadingTheNamesFinds) {
  orba_test::TempDir dir;
  std::mt19937 random(7);
  const char* stems[] = {"s1.st$", "o2.prn", "ab", "x-9", "Forms.KVF", "a.b.c", "1234", "q"};
  std::vector<std::string> asked;
  for (const char* stem : stems) {
    for (int k = 0; k < 12; ++k) {
      std::string name = stem;
      for (char& c : name)
        if (std::isalpha(static_cast<unsigned char>(c)) && random() % 2)
          c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
      if (k % 3 != 0) orba_test::write_file(dir.path() + "/" + name, "x");
      asked.push_back(name);
    }
  }
  // Enough other names to make the directory a large one.
  for (int i = 0; i < 600; ++i) {
    char filler[32];
    std::snprintf(filler, sizeof filler, "FILLER%04d.DAT", i);
    orba_test::write_file(dir.path() + "/" + filler, "x");
  }
  asked.push_back("NONE.TXT");
  asked.push_back("filler0001.dat");

  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::vector<std::string> names = orba::names_at(fd);
  for (const std::string& name : asked) {
    SCOPED_TRACE(name);
    EXPECT_EQ(orba::find_name_at(fd, name, &names), orba::find_name_at(fd, name));
  }
  // The probe takes the first spelling in byte order, not the first one it tries.
  orba_test::write_file(dir.path() + "/cD", "x");
  orba_test::write_file(dir.path() + "/Cd", "x");
  EXPECT_EQ("Cd", orba::find_name_at(fd, "cd"));
  ::close(fd);
}

}  // namespace
