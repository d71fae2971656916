// --help and --version of every program: the usage or the version line on standard output,
// exit 0, and nothing else: no screen, no key waited for, no file touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/version.h"
#include "tests/support/run.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::TempDir;

const char* const kPrograms[] = {"kerv-8ii",     "kerv-cn2",   "kerv-hp2",
                                 "orba-install", "install-operator", "orba-unzip",
                                 "orba-render",  "kerv-notation",    "kerv-addendum"};

TEST(Help, EveryProgramAnswersHelpAndVersionAndDoesNothingElse) {
  for (const char* program : kPrograms) {
    TempDir dir, drive;
    // Were a screen drawn, its snapshot would land in the log; were a key waited for, the
    // run would not end (no key is given); the drives and the directory stay empty.
    const orba_test::Env env = {{"ORBA_SCREEN_LOG", dir.file("screen.log")},
                                {"ORBA_DRIVE_A", drive.path()},
                                {"ORBA_DRIVE_C", drive.path()}};
    const std::string path =
        std::string(program) == "install-operator" ? ORBA_INSTALL_OPERATOR : bin(program);
    auto r = run_program(path, {"--help"}, dir.path(), env, "", 20000);
    EXPECT_EQ(r.exit_code, 0) << program << ": " << r.err;
    EXPECT_EQ(r.out.rfind("usage: " + std::string(program) + " ", 0), 0u) << program << ": " << r.out;
    EXPECT_GT(r.out.size(), 200u) << program << ": the usage and the main settings";
    EXPECT_EQ(r.err, "") << program;

    r = run_program(path, {"--version"}, dir.path(), env, "", 20000);
    EXPECT_EQ(r.exit_code, 0) << program;
    EXPECT_EQ(r.out, std::string(program) + " " + orba::kVersion + "\n");
    EXPECT_EQ(r.err, "") << program;
    EXPECT_TRUE(dir.list().empty()) << program;
    EXPECT_TRUE(drive.list().empty()) << program;
  }
  EXPECT_STRNE(orba::kVersion, "unknown") << "the version comes from the build";
}

// Only the one word is an answer: every other short KERV command line keeps its syntax
// message and 255, and orba-unzip's wrong arguments keep their 10.
TEST(Help, OtherShortCommandLinesKeepTheirOwnEnds) {
  TempDir dir;
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"x"}, {"--help", "x"}, {"--version", "x"}, {"-h"}}) {
    auto r = run_program(bin("kerv-hp2"), words, dir.path(), {}, "", 20000);
    EXPECT_EQ(r.exit_code, 255) << words[0];
    EXPECT_EQ(r.err, "Syntax: KERV&LTYPE& (stringsfile) (fg) (bg) <outdev>\n") << words[0];
    EXPECT_EQ(r.out, "") << words[0];
  }
  auto r = run_program(bin("orba-unzip"), {"--help", "-o"}, dir.path());
  EXPECT_EQ(r.exit_code, 10);
  EXPECT_TRUE(dir.list().empty());
}

}  // namespace
