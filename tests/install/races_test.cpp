// The installer run as root again and again while another user (uid 65534) swaps the
// directories and files it works with for links, or resizes a file it copies, for a few
// seconds: nothing is written outside the drive, no file that is not on the diskette is
// copied, no torn file is installed, and no temporary file is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/install/files_fixture.h"
#include "tests/support/race.h"

namespace {

using install_test::InstallTest;
using install_test::Outcome;
using install_test::put;
using install_test::temp_files;

constexpr const char* kRaceMs = "3000";
constexpr uid_t kOther = 65534;

class InstallRace : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // The other user may walk into the drives, and write only where a test lets it.
    for (const orba_test::TempDir* d : {&source_, &dest_, &work_, &outside_})
      chmod(d->path().c_str(), 0755);
  }
  // The built installer with drives A and C, answering C to every report.
  Outcome install() {
    const std::string log = work_.file("screen.log");
    std::remove(log.c_str());
    std::string keys;
    for (int i = 0; i < 300; ++i) keys += "C ";
    const orba_test::RunResult r = orba_test::run_program(
        orba_test::bin("orba-install"), {}, work_.path(),
        {{"ORBA_DRIVE_A", source_.path()}, {"ORBA_DRIVE_C", dest_.path()}, {"ORBA_KEYS", keys},
         {"ORBA_SCREEN_LOG", log}},
        "", 60000);
    Outcome o;
    o.status = r.exit_code;
    o.err = r.err;
    if (std::filesystem::exists(log)) o.screens = orba_test::screens(orba_test::read_file(log));
    return o;
  }
  void give_to_other_user(const std::string& path) const {
    ASSERT_EQ(lchown(path.c_str(), kOther, kOther), 0) << path;
  }

  orba_test::TempDir outside_;  // a root-owned directory outside the drives
};

TEST_F(InstallRace, ADestinationDirectorySwappedForALinkNeverLeadsACopyOutOfTheDrive) {
  outside_.write("VICTIM.TXT", "root's own file");
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", "COPYSUBS \"DISK1\" \"Files\"\r\n");
  for (int i = 0; i < 200; ++i) put(source_, "DATA/SUB/F" + std::to_string(100 + i) + ".TXT", "f");
  put(source_, "DATA/SUB/VICTIM.TXT", "from the diskette");
  // The other user may rename the entries of C:\DATA, and has a link there to outside.
  ASSERT_EQ(mkdir(dest_.file("DATA").c_str(), 0755), 0);
  give_to_other_user(dest_.file("DATA"));
  ASSERT_EQ(mkdir(dest_.file("DATA/SUB").c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside_.path().c_str(), dest_.file("DATA/LINK").c_str()), 0);

  orba_test::Race race({"swap", kRaceMs, dest_.file("DATA/SUB"), dest_.file("DATA/LINK")});
  int runs = 0;
  while (race.running()) {
    const Outcome r = install();
    ++runs;
    ASSERT_EQ(outside_.list(), std::vector<std::string>{"VICTIM.TXT"}) << "run " << runs << r.err;
  }
  EXPECT_EQ(race.status(), 0) << "the swaps did not run";
  EXPECT_GT(runs, 1);
  // Looked at once the swaps are over: a walk of the drive meanwhile would trip over them.
  EXPECT_EQ(temp_files(dest_.path()), std::vector<std::string>{});
  EXPECT_EQ(outside_.read("VICTIM.TXT"), "root's own file");
  // What was copied is in the directory, wherever the swaps left it.
  EXPECT_EQ(dest_.read("DATA/SUB/VICTIM.TXT"), "from the diskette");
}

// The other file commands in a directory swapped for a link to a directory of root's: none
// makes, renews, renames or removes anything there.
TEST_F(InstallRace, NoOtherFileCommandReachesThroughADirectorySwappedForALink) {
  outside_.write("KEEP.TXT", "root's own file");
  outside_.write("UPDATE", "root's marker");
  install_test::set_mtime(outside_.file("UPDATE"), 1000000000);
  source_.write("F.TXT", "f");
  source_.write("INSTALL.CTL",
                "CD_DEST \"\\ORBA.PRG\\DEEP\"\r\n"
                "TOUCH_FILE\r\n"
                "COPY \"\\F.TXT\" \"\\ORBA.PRG\\C.TXT\"\r\n"
                "CLONE \"\\ORBA.PRG\\C.TXT\" \"\\ORBA.PRG\\D.TXT\"\r\n"
                "REN \"\\ORBA.PRG\\D.TXT\" \"\\ORBA.PRG\\E.TXT\"\r\n"
                "DEL \"\\ORBA.PRG\\E.TXT\"\r\n"
                "DEL \"\\ORBA.PRG\\KEEP.TXT\"\r\n"
                "DEL \"\\ORBA.PRG\\C.TXT\"\r\n");
  // The other user may rename the entries of the drive's root.
  give_to_other_user(dest_.path());
  ASSERT_EQ(mkdir(dest_.file("ORBA.PRG").c_str(), 0755), 0);
  ASSERT_EQ(symlink(outside_.path().c_str(), dest_.file("LINK").c_str()), 0);

  orba_test::Race race({"swap", kRaceMs, dest_.file("ORBA.PRG"), dest_.file("LINK")});
  int runs = 0;
  while (race.running()) {
    const Outcome r = install();
    ++runs;
    ASSERT_EQ(outside_.list(), (std::vector<std::string>{"KEEP.TXT", "UPDATE"}))
        << "run " << runs << r.err;
    ASSERT_EQ(install_test::mtime_ns(outside_.file("UPDATE")), 1000000000LL * 1000000000LL)
        << "run " << runs;
  }
  EXPECT_EQ(race.status(), 0) << "the swaps did not run";
  EXPECT_GT(runs, 1);
  EXPECT_EQ(outside_.read("KEEP.TXT"), "root's own file");
  EXPECT_EQ(outside_.read("UPDATE"), "root's marker");
  EXPECT_EQ(temp_files(dest_.path()), std::vector<std::string>{});
}

TEST_F(InstallRace, ADisketteFileSwappedForALinkToAFileOfRootsIsNeverCopied) {
  outside_.write("SECRET", "root only");
  chmod(outside_.file("SECRET").c_str(), 0600);
  source_.write("INSTALL.CTL", "COPY \"\\SUB\\F.TXT\" \"\\ONE.TXT\"\r\nCOPY_CHILD \"\\SUB\\\" \"Files\"\r\n");
  put(source_, "SUB/F.TXT", "public");
  give_to_other_user(source_.file("SUB"));
  give_to_other_user(source_.file("SUB/F.TXT"));
  ASSERT_EQ(symlink(outside_.file("SECRET").c_str(), source_.file("SUB/L").c_str()), 0);

  orba_test::Race race({"swap", kRaceMs, source_.file("SUB/F.TXT"), source_.file("SUB/L")});
  int runs = 0;
  while (race.running()) {
    const Outcome r = install();
    ++runs;
    for (const auto& [name, bytes] : install_test::files_under(dest_.path()))
      ASSERT_EQ(bytes.find("root only"), std::string::npos) << name << " in run " << runs;
    ASSERT_EQ(temp_files(dest_.path()), std::vector<std::string>{}) << r.err;
  }
  EXPECT_EQ(race.status(), 0) << "the swaps did not run";
  EXPECT_GT(runs, 1);
}

TEST_F(InstallRace, ASourceCutAndGrownWhileItIsCopiedIsNeverInstalledTorn) {
  constexpr std::size_t kSmall = 1 << 20, kBig = 32 << 20;
  const std::string small(kSmall, 'a');
  const std::string big = small + std::string(kBig - kSmall, '\0');
  put(source_, "SUB/BIG.DAT", big);
  give_to_other_user(source_.file("SUB/BIG.DAT"));
  source_.write("INSTALL.CTL", "COPY \"\\SUB\\BIG.DAT\" \"\\BIG.DAT\"\r\n");
  dest_.write("BIG.DAT", "the old file");

  orba_test::Race race({"resize", kRaceMs, source_.file("SUB/BIG.DAT"), std::to_string(kSmall),
                        std::to_string(kBig)});
  int runs = 0, changed = 0;
  while (race.running()) {
    const Outcome r = install();
    ++runs;
    const std::string now = dest_.read("BIG.DAT");
    // The old file, or the source as it stood whole at one moment.
    ASSERT_TRUE(now == "the old file" || now == small || now == big)
        << now.size() << " bytes installed in run " << runs;
    for (const auto& report : install_test::reports(r)) {
      ASSERT_EQ(report, std::make_pair(std::string("failure BCOPYing >A:\\SUB\\BIG.DAT< to >C:\\BIG.DAT<"),
                                       std::string("the source changed while it was copied")));
      ++changed;
    }
    ASSERT_EQ(temp_files(dest_.path()), std::vector<std::string>{});
  }
  EXPECT_EQ(race.status(), 0) << "the resizes did not run";
  EXPECT_GT(changed, 0) << "no copy of " << runs << " saw its source change";
}

}  // namespace
