// Runs every fixture folder and compares Outdev with the bytes written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

namespace fs = std::filesystem;
using orba_test::read_file;

// Joins the lines of a notation file with blanks, so that the last token of one line and the first
// of the next stay apart. Empty lines and lines starting with # add nothing.
std::string expected_bytes(const fs::path& file) {
  std::ifstream in(file);
  std::string line, notation;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') notation += line + " ";
  return orba_test::seq(notation);
}

class Fixture : public ::testing::TestWithParam<std::string> {};

// The cmd file of a fixture has three kinds of line: "env NAME=VALUE", "exit N" for the expected
// exit code (0 without it), and the command's own words, which may be spread over several lines.
TEST_P(Fixture, OutdevHoldsTheExpectedBytes) {
  const fs::path src = fs::path(orba_test::source_dir()) / "tests/e2e/fixtures" / GetParam();
  orba_test::TempDir dir;
  std::vector<std::string> words;
  orba_test::Env env;
  int exit_code = 0;
  std::istringstream cmd(read_file((src / "cmd").string()));
  std::string line;
  while (std::getline(cmd, line)) {
    std::istringstream w(line);
    std::string first;
    w >> first;
    if (first == "env") {
      std::string kv;
      w >> kv;
      // Splits at the first '=', so "A=b=c" sets A to "b=c". The >> above stops at white space, so
      // a value can't contain a blank.
      env.emplace_back(kv.substr(0, kv.find('=')), kv.substr(kv.find('=') + 1));
    } else if (first == "exit") {
      w >> exit_code;
    } else if (!first.empty()) {
      words.push_back(first);
      for (std::string s; w >> s;) words.push_back(s);
    }
  }
  for (auto& entry : fs::directory_iterator(src)) {
    std::string name = entry.path().filename();
    if (name == "cmd" || name == "expected.seq") continue;
    std::string bytes = read_file(entry.path().string());
    const std::string kvf = ".KVF.body", txt = ".txt.body";
    // "FG1.KVF.body" becomes FG1.KVF: the five characters of ".body" go, and the header is put
    // ahead. The literal is split so that the hex escape doesn't take in the digit 1, and its
    // length is given because it contains zero bytes.
    if (name.size() > kvf.size() && name.ends_with(kvf)) {
      dir.write(name.substr(0, name.size() - 5),
                std::string("KVF\x1A" "1\0\0", 7) + orba_test::crlf_lines(bytes));
    } else if (name.ends_with(txt)) {
      // Nine characters is the length of ".txt.body", so "form.txt.body" becomes "form.TXT".
      dir.write(name.substr(0, name.size() - 9) + ".TXT", orba_test::crlf_lines(bytes));
    } else {
      dir.write(name, bytes);
    }
  }
  ASSERT_GE(words.size(), 4u);
  std::vector<std::string> args(words.begin() + 1, words.end());
  auto r = orba_test::run_program(orba_test::bin(words[0]), args, dir.path(), env);
  EXPECT_EQ(r.exit_code, exit_code) << r.err;
  // words[0] is the program, so words[4] is its fourth argument, the Outdev. A command of just
  // four words names none, and its standard output is compared instead.
  const std::string outdev = words.size() >= 5 ? words[4] : "";
  std::string actual = outdev.empty() ? r.out : dir.read(outdev);
  EXPECT_BYTES(expected_bytes(src / "expected.seq"), actual);
}

std::vector<std::string> fixtures() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(fs::path(orba_test::source_dir()) / "tests/e2e/fixtures"))
    if (e.is_directory()) names.push_back(e.path().filename());
  // A directory iterator promises no order; sorting keeps the order of the tests the same
  // everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

// The folder name becomes the test name, and GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Runs, Fixture, ::testing::ValuesIn(fixtures()),
                         [](const auto& info) { return info.param; });

}  // namespace
