// The Debian package as a user gets it: made by CPack from this build, its contents, lintian
// without errors, installed with dpkg -i, its programs and the CUPS filter run from where
// they were installed, and removed with dpkg -r leaving nothing behind. It installs on this
// machine, so it runs alone (RUN_SERIAL: other tests look along PATH and into CUPS's
// filter directory), refuses to run where the package is installed already, and removes what
// it installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/version.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;
using orba_test::bin;
using orba_test::run_program;
using orba_test::RunResult;
using orba_test::TempDir;

// Every program the package puts into /usr/bin; each answers --version with "NAME VERSION".
const std::vector<std::string> kPrograms = {"kerv-8ii", "kerv-cn2", "kerv-hp2", "kerv-notation",
                                            "kerv-addendum", "orba-install", "orba-unzip", "orba-render",
                                            "orba-check"};
const std::vector<std::string> kOtherFiles = {
    "/usr/lib/cups/filter/orbatopdf",    "/usr/share/cups/mime/orba.types",
    "/usr/share/cups/mime/orba.convs",   "/usr/share/doc/orba/forms.md",
    "/usr/share/doc/orba/copyright",     "/usr/share/doc/orba/changelog.gz",
    "/usr/share/doc/orba/printing.md",
    "/usr/share/man/man1/kerv.1.gz",     "/usr/share/man/man1/kerv-hp2.1.gz",
    "/usr/share/man/man1/orba-install.1.gz", "/usr/share/man/man1/orba-unzip.1.gz",
    "/usr/share/man/man1/orba-render.1.gz", "/usr/share/man/man1/orba-check.1.gz"};

RunResult sh(const std::string& command, const std::string& cwd = "/") {
  return run_program("/bin/sh", {"-c", command}, cwd);
}

bool installed() {
  return sh("dpkg-query -W -f='${Status}' orba 2>/dev/null").out == "install ok installed";
}

// Removes the package when a failed check leaves it installed.
struct RemoveAtEnd {
  ~RemoveAtEnd() {
    if (installed()) sh("dpkg -r orba");
  }
};

// The paths in the package, from its listing ("./usr/bin/kerv-8ii" as "/usr/bin/kerv-8ii").
std::vector<std::string> contents(const std::string& deb) {
  const RunResult r = run_program("/usr/bin/dpkg-deb", {"--fsys-tarfile", deb}, "/");
  EXPECT_EQ(0, r.exit_code) << r.err;
  TempDir d;
  d.write("fs.tar", r.out);
  std::vector<std::string> paths;
  std::istringstream list(run_program("/bin/tar", {"-tf", d.file("fs.tar")}, "/").out);
  for (std::string line; std::getline(list, line);) {
    if (line.starts_with(".")) line.erase(0, 1);
    if (line.size() > 1 && line.back() == '/') line.pop_back();
    if (line != "/" && !line.empty()) paths.push_back(line);
  }
  return paths;
}

TEST(DebianPackage, BuildsPassesLintianInstallsRunsAndRemovesCleanly) {
  for (const char* tool : {"/usr/bin/cpack", "/usr/bin/dpkg-shlibdeps", "/usr/bin/lintian"})
    ASSERT_EQ(0, ::access(tool, X_OK)) << tool << " is not installed: scripts/deps test installs it";
  ASSERT_EQ(0, ::geteuid()) << "dpkg -i needs root";
  ASSERT_FALSE(installed()) << "the package orba is installed on this machine already; the test "
                               "installs and removes it, so remove it first (dpkg -r orba)";
  RemoveAtEnd remove_at_end;

  TempDir d;
  const RunResult made = run_program("/usr/bin/cpack", {"-G", "DEB", "--config",
                                     ORBA_BINARY_DIR "/CPackConfig.cmake", "-B", d.path()}, d.path());
  ASSERT_EQ(0, made.exit_code) << made.out << made.err;
  std::string arch = sh("dpkg --print-architecture").out;
  arch.erase(arch.find_last_not_of('\n') + 1);
  const std::string deb = d.file("orba_" + std::string(orba::kVersion) + "_" + arch + ".deb");
  ASSERT_TRUE(fs::exists(deb)) << made.out;

  const std::vector<std::string> paths = contents(deb);
  const std::set<std::string> in_package(paths.begin(), paths.end());
  for (const std::string& p : kPrograms) EXPECT_TRUE(in_package.count("/usr/bin/" + p)) << p;
  for (const std::string& p : kOtherFiles) EXPECT_TRUE(in_package.count(p)) << p;
  // dpkg-shlibdeps found the libraries the programs link.
  const std::string depends = run_program("/usr/bin/dpkg-deb", {"-f", deb, "Depends"}, "/").out;
  for (const char* lib : {"libc6", "libcairo2", "libcups2", "libzip4"})
    EXPECT_NE(std::string::npos, depends.find(lib)) << depends;

  const RunResult lint = run_program("/usr/bin/lintian", {deb}, d.path());
  EXPECT_EQ(0, lint.exit_code) << lint.out << lint.err;
  EXPECT_EQ(std::string::npos, lint.out.find("E: ")) << lint.out;

  // What stood before, so that removal can be seen to take exactly what the package brought.
  std::set<std::string> there_before;
  for (const std::string& p : paths)
    if (fs::exists(fs::symlink_status(p))) there_before.insert(p);

  const RunResult in = run_program("/usr/bin/dpkg", {"-i", deb}, d.path());
  ASSERT_EQ(0, in.exit_code) << in.out << in.err;
  ASSERT_TRUE(installed());
  for (const std::string& p : kPrograms) EXPECT_EQ(0, ::access(("/usr/bin/" + p).c_str(), X_OK)) << p;
  for (const std::string& p : kPrograms) {
    const RunResult v = run_program("/usr/bin/" + p, {"--version"}, d.path());
    EXPECT_EQ(0, v.exit_code) << p << ": " << v.err;
    EXPECT_EQ(p + " " + orba::kVersion + "\n", v.out);
  }

  // The filter from CUPS's filter directory, as CUPS starts it, on the HP2 build's invoice.
  orba_test::copy_examples(d);
  ASSERT_EQ(0, run_program("/usr/bin/kerv-hp2", {"INVOICE.STR", "invoice", "frame", "INV.HP2"}, d.path()).exit_code);
  const std::string filter = "/usr/lib/cups/filter/orbatopdf";
  const RunResult v = run_program(filter, {"--version"}, d.path());
  EXPECT_EQ(std::string("orbatopdf ") + orba::kVersion + "\n", v.out);
  const RunResult pdf = run_program(filter, {"1", "ann", "invoice", "1", "", "INV.HP2"}, d.path());
  EXPECT_EQ(0, pdf.exit_code) << pdf.err;
  EXPECT_EQ(0u, pdf.out.find("%PDF-"));
  EXPECT_NE(std::string::npos, pdf.err.find("INFO: printed as the hp2 build's printer prints it: 1 page"))
      << pdf.err;

  const RunResult out = run_program("/usr/bin/dpkg", {"-r", "orba"}, d.path());
  ASSERT_EQ(0, out.exit_code) << out.out << out.err;
  EXPECT_FALSE(installed());
  // dpkg keeps no record of it (no configuration files were left to remember it by).
  EXPECT_NE(0, sh("dpkg-query -W orba 2>/dev/null").exit_code) << sh("dpkg-query -W orba").out;
  for (const std::string& p : paths) {
    if (there_before.count(p)) continue;
    EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p << " is left behind";
  }
}

}  // namespace
