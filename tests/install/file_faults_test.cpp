// Copies that fail for real (a file-size limit, a directory the installer may not write, a
// file removed while the installer waits, a read error, signals) and the ways out of a drive
// (links, "..", names too long): the report is the specified one, nothing that was there
// before is changed, and no temporary file is left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "install/files.h"
#include "install/screen.h"
#include "tests/install/files_fixture.h"

namespace {

using install_test::final_log;
using install_test::first_report;
using install_test::InstallTest;
using install_test::log_row;
using install_test::Outcome;
using install_test::put;
using install_test::reports;
using install_test::RunOptions;
using install_test::temp_files;
using Files = std::map<std::string, std::string>;
using Report = std::pair<std::string, std::string>;

constexpr const char* kPrlimit = "/usr/bin/prlimit";
// The reason given for a symbolic link on the way or at a source's name.
constexpr const char* kLinkText = "errno : 40, Too many levels of symbolic links";

// The caller takes the first word as the program to start, so the path of setpriv must stand
// before the options.
std::vector<std::string> as_other_user() {
  std::vector<std::string> words = orba_test::as_other_user({});
  words.insert(words.begin(), orba_test::kSetpriv);
  return words;
}

// A report's line as the Status window shows it: cut after 78 characters.
std::string shown(const std::string& line) {
  return line.substr(0, 78);
}

// Runs the installer as a process of its own, so that file limits, another user or a signal act on
// it and not on the test. The fixture's directories serve as drives A and C.
class InstallProgramTest : public InstallTest {
 protected:
  // Runs the built program: the words before it (prlimit, setpriv) and its own.
  Outcome run_program(const std::vector<std::string>& before, const std::string& keys,
                      const std::vector<std::string>& words = {}) {
    const std::string log = work_.file("screen.log");
    // A test may run the program more than once. Without this, a run that wrote no log would be
    // judged by the screens of the run before.
    std::remove(log.c_str());
    std::vector<std::string> args = before;
    args.push_back(orba_test::bin("orba-install"));
    args.insert(args.end(), words.begin(), words.end());
    // The first word is the program and the rest are its arguments. With {prlimit, --fsize=65536,
    // --} prlimit is started and gets the installer's path after the "--"; with nothing before it,
    // the installer itself is started.
    const std::string program = args.front();
    args.erase(args.begin());
    orba_test::RunResult r = orba_test::run_program(
        program, args, work_.path(),
        {{"ORBA_DRIVE_A", source_.path()}, {"ORBA_DRIVE_C", dest_.path()}, {"ORBA_KEYS", keys},
         {"ORBA_SCREEN_LOG", log}, {"ORBA_SCREEN_ATTRS", "1"}},
        "", 60000);
    Outcome o;
    o.status = r.exit_code;
    o.out = r.out;
    o.err = r.err;
    // Without a log the list of screens stays empty, so a caller must not index it unchecked.
    if (std::filesystem::exists(log)) o.screens = orba_test::screens(orba_test::read_file(log));
    return o;
  }
};

std::string bytes(std::size_t n, char seed) {
  std::string s(n, '\0');
  // The pattern makes a cut, shifted or mixed-up copy visible. The i * 31 part alone repeats after
  // 256 bytes: for seed 97, index 256 gives 97 + 7936, which is 97 again as a byte. Adding i / 977
  // changes the sequence a little every 977 bytes. The sum is unsigned, so it cannot overflow
  // badly before the cast.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 31 + i / 977);
  return s;
}

TEST_F(InstallProgramTest, DrivesNamedFromTheStartingDirectoryStayWhereTheyWereAfterCdDest) {
  source_.write("F.TXT", "f");
  source_.write("INSTALL.CTL", "CD_DEST \"\\SUB\"\r\nCOPY \"\\F.TXT\" \"\\SUB\\F.TXT\"\r\n");
  // The drives are passed as bare directory names, which lead to them from the parent where the
  // program starts; this needs both directories to have the same parent. After CD_DEST has changed
  // the working directory, a name looked up afresh would miss its drive.
  const std::filesystem::path a(source_.path()), c(dest_.path());
  orba_test::RunResult r = orba_test::run_program(
      orba_test::bin("orba-install"), {}, a.parent_path().string(),
      {{"ORBA_DRIVE_A", a.filename().string()}, {"ORBA_DRIVE_C", c.filename().string()}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dest_.read("SUB/F.TXT"), "f");
}

TEST_F(InstallProgramTest, AFileSizeLimitIsAShortWriteThatLeavesTheOldFileWhole) {
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", "COPYSUBS \"DISK1\" \"Files\"\r\nLOG \"after\"\r\n");
  const std::string big = bytes(200000, 'a');
  put(source_, "SUB/A.BIG", big);
  put(source_, "SUB/B.TXT", "small");
  const std::string old = bytes(30000, 'o');
  put(dest_, "SUB/A.BIG", old);
  const Report report = {"failure BCOPYing >A:\\SUB\\A.BIG< to >C:\\SUB\\A.BIG<", "File too large"};

  Outcome r = run_program({kPrlimit, "--fsize=65536", "--"}, "C");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reports(r), std::vector<Report>{report});
  EXPECT_EQ(final_log(r)[0], log_row("Files", "INSTALLED", "One file copied"));
  EXPECT_EQ(final_log(r)[1], log_row("after"));
  EXPECT_EQ(install_test::files_under(dest_.path()),
            (Files{{"SUB/", ""}, {"SUB/A.BIG", old}, {"SUB/B.TXT", "small"}}));

  std::remove(dest_.file("SUB/B.TXT").c_str());
  r = run_program({kPrlimit, "--fsize=65536", "--"}, "Q");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(reports(r), std::vector<Report>{report});
  EXPECT_EQ(r.out, install_test::closing_box());
  EXPECT_EQ(install_test::files_under(dest_.path()), (Files{{"SUB/", ""}, {"SUB/A.BIG", old}}));
}

TEST_F(InstallProgramTest, ALowLimitOfOpenFilesStillCopiesEveryFile) {
  // The copies that wait to be put in place hold a descriptor each: they must not take the
  // ones the next copies need.
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", "COPYSUBS \"DISK1\" \"Files\"\r\n");
  Files want = {{"SUB/", ""}};
  for (int i = 0; i < 60; ++i) {
    // The numbers 100 to 159 give sixty names of equal length. Each file contains its own name, so
    // a copy put in place under the wrong name would show.
    const std::string name = "SUB/F" + std::to_string(100 + i) + ".TXT";
    put(source_, name, name);
    want[name] = name;
  }
  // Each limit is below the number of files, so holding one descriptor for each waiting copy would
  // run out.
  for (const char* limit : {"--nofile=20", "--nofile=32", "--nofile=48"}) {
    // An empty destination makes every round copy the sixty files anew.
    std::filesystem::remove_all(dest_.file("SUB"));
    Outcome r = run_program({kPrlimit, limit, "--"}, "C C C");
    EXPECT_EQ(reports(r), std::vector<Report>{}) << limit;
    EXPECT_EQ(final_log(r)[0], log_row("Files", "INSTALLED", "60 files copied")) << limit;
    EXPECT_EQ(install_test::files_under(dest_.path()), want) << limit;
  }
}

// A file system of 256 KiB of its own, filled to its last block (skipped where the tests may
// not mount one).
class FullDisk {
 public:
  // Mounts over an existing directory, whose earlier contents are hidden until the unmount. A
  // refusal is remembered and not thrown, so the test can skip itself.
  explicit FullDisk(const std::string& dir) : dir_(dir) {
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  // Unmounts just what was mounted here. MNT_DETACH takes the file system out of the tree even if
  // something still has a file open on it. The object is local to the test, so this happens before
  // the fixture is destroyed.
  ~FullDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  void fill() const {
    std::ofstream f(dir_ + "/FILL", std::ios::binary);
    const std::string block(4096, 'f');
    // The loop has no body because the write is the condition: it ends when the stream reports a
    // failed write.
    while (f.write(block.data(), block.size())) {
    }
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(InstallTest, AFullDiskKeepsTheOldFileAndIsNamedWhenADestinationCannotBeWritten) {
  FullDisk disk(dest_.path());
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string old = bytes(20000, 'o');
  dest_.write("OLD.DAT", old);
  disk.fill();
  source_.write("OLD.DAT", bytes(100000, 'n'));
  source_.write("NEW.TXT", "new");
  RunOptions o;
  o.keys = "C C";
  Outcome r = run("COPY \"\\OLD.DAT\" \"\\OLD.DAT\"\r\nCOPY \"\\NEW.TXT\" \"\\NODIR\\NEW.TXT\"\r\n"
                  "LOG \"after\"\r\n",
                  o);
  EXPECT_EQ(reports(r), (std::vector<Report>{
                            {"failure BCOPYing >A:\\OLD.DAT< to >C:\\OLD.DAT<",
                             "Out of disk space on drive C:"},
                            {"Can't write bcopy destination >C:\\NODIR\\NEW.TXT<",
                             "Out of disk space on drive C:"}}));
  EXPECT_EQ(dest_.read("OLD.DAT"), old);
  EXPECT_TRUE(temp_files(dest_.path()).empty());
  EXPECT_EQ(final_log(r)[0], log_row("after"));
}

TEST_F(InstallProgramTest, ADirectoryTheInstallerMayNotWriteKeepsItsFile) {
  for (const orba_test::TempDir* d : {&source_, &dest_, &work_}) chmod(d->path().c_str(), 0755);
  chmod(work_.path().c_str(), 0777);
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", "COPYSUBS \"DISK1\" \"Files\"\r\nLOG \"after\"\r\n");
  put(source_, "A_RO/F.TXT", "new");
  put(source_, "A_RO/NEW.TXT", "new");
  put(source_, "B_OPEN/G.TXT", "g");
  put(dest_, "A_RO/F.TXT", "old");
  mkdir(dest_.file("B_OPEN").c_str(), 0777);
  chmod(dest_.file("B_OPEN").c_str(), 0777);
  const Report report = {"Can't write bcopy destination >C:\\A_RO\\F.TXT<",
                         "FILE attributes: \"ARCHIVE\""};
  // A file that is not there yet: the reason is the directory's, not a missing file's.
  const Report new_file = {"Can't write bcopy destination >C:\\A_RO\\NEW.TXT<",
                           "errno : 13, Permission denied"};
  Outcome r = run_program(as_other_user(), "C C");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reports(r), (std::vector<Report>{report, new_file}));
  EXPECT_EQ(final_log(r)[0], log_row("Files", "INSTALLED", "One file copied"));
  EXPECT_EQ(dest_.read("A_RO/F.TXT"), "old");
  EXPECT_EQ(dest_.read("B_OPEN/G.TXT"), "g");

  r = run_program(as_other_user(), "Q");
  EXPECT_EQ(reports(r), std::vector<Report>{report});
  EXPECT_EQ(r.out, install_test::closing_box());
  EXPECT_EQ(dest_.read("A_RO/F.TXT"), "old");
  EXPECT_FALSE(dest_.exists("A_RO/NEW.TXT"));
  EXPECT_TRUE(temp_files(dest_.path()).empty());
}

TEST_F(InstallProgramTest, AnUpdateMarkerTheInstallerMayNotCreateIsReportedWithTheReason) {
  for (const orba_test::TempDir* d : {&source_, &dest_, &work_}) chmod(d->path().c_str(), 0755);
  chmod(work_.path().c_str(), 0777);
  mkdir(dest_.file("ORBA.PRG").c_str(), 0755);
  source_.write("INSTALL.CTL", "TOUCH_FILE\r\n");
  Outcome r = run_program(as_other_user(), "C");
  EXPECT_EQ(reports(r), (std::vector<Report>{{"TOUCH_FILE can't create >C:\\ORBA.PRG\\UPDATE.< : Access denied",
                                              "errno : 13, Permission denied"}}));
  EXPECT_FALSE(dest_.exists("ORBA.PRG/UPDATE"));
}

TEST_F(InstallTest, AFileRemovedBetweenTheWalkAndItsCopyIsReportedAndItsDestinationKept) {
  for (const char* keys : {"Y Y C", "Y Y Q"}) {
    // Both rounds need the files put back: the round before has removed B from the diskette and
    // replaced A at the destination.
    put(source_, "P/A.TXT", "new a");
    put(source_, "P/B.TXT", "new b");
    dest_.write("A.TXT", "old a");
    dest_.write("B.TXT", "old b");
    RunOptions o;
    o.words = {"A", "C", "/P"};
    o.keys = keys;
    // While the first overwrite question waits, B goes from the diskette.
    const std::string b = source_.file("P/B.TXT");
    // The hook holds its own copy of the path. It may run again at later waits, where removing a
    // file that is already gone does nothing.
    o.before_key = [b] { std::remove(b.c_str()); };
    Outcome r = run("ADOPT_CHILD \"\\P\\\" \"Adopted\"\r\nLOG \"after\"\r\n", o);
    EXPECT_EQ(reports(r), (std::vector<Report>{{"Can't read bcopy source >A:\\P\\B.TXT<",
                                                "errno : 2, No such file or directory"}}))
        << keys;
    // Both overwrites were answered with Y, yet B keeps its old text: the answer alone does not
    // touch the destination.
    EXPECT_EQ(install_test::files_under(dest_.path()), (Files{{"A.TXT", "new a"}, {"B.TXT", "old b"}}))
        << keys;
    // Position 4 of "Y Y C" is the last key, the answer to the report: after C the next command
    // runs, after Q the installation closes.
    if (keys[4] == 'C')
      EXPECT_EQ(final_log(r)[1], log_row("after"));
    else
      EXPECT_EQ(r.out, install_test::closing_box());
  }
}

TEST_F(InstallTest, AReadErrorIsReportedAndTheCutCopyNeverInstalled) {
  // Reading the start of a process's memory file fails with EIO: a read error for real.
  setenv("ORBA_DRIVE_P", "/proc/self", 1);
  dest_.write("OUT.TXT", "old");
  install_test::Bench b("C");
  install::draw_main_screen(*b.in);
  // The copy is called directly, without a control file. The name MEM reaches the file "mem", so
  // the lookup on a drive does not depend on case.
  install::bcopy(*b.in, "P:\\MEM", "C:\\OUT.TXT", install::CopyMode::Copy);
  // A copy may still be waiting to be put in place when bcopy returns. Settling first makes the
  // unchanged destination below mean something.
  install::settle_copies(*b.in);
  // The variable belongs to the whole test process and would otherwise give later tests a drive P.
  unsetenv("ORBA_DRIVE_P");
  ASSERT_FALSE(b.screens().empty());
  EXPECT_EQ(b.screens()[0].text[11].find("failure BCOPYing >P:\\MEM< to >C:\\OUT.TXT<") !=
                std::string::npos,
            true)
      << b.screens()[0].text[11];
  EXPECT_NE(b.screens()[0].text[12].find("Input/output error"), std::string::npos);
  EXPECT_EQ(b.in->files.files_copied, 0);
  EXPECT_EQ(install_test::files_under(dest_.path()), (Files{{"OUT.TXT", "old"}}));
}

// Whether the process has a handler for the signal (SigCgt in /proc/PID/status).
bool catches(int pid, int sig) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The value is a hexadecimal mask in which signal n has bit n - 1: SIGTERM, 15, is bit 14 or
  // 0x4000. If the process is gone, the file cannot be read and the answer is false.
  while (std::getline(f, line))
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

TEST_F(InstallProgramTest, ASignalWhileCopyingLeavesNoTemporaryFileAndTheOldFileWhole) {
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", "COPYSUBS \"DISK1\" \"Files\"\r\n");
  // 32 << 20 is 33554432 bytes, enough to keep the copy busy while the loop below looks for its
  // temporary file.
  const std::string big = bytes(32 << 20, 'b');
  put(source_, "SUB/BIG.DAT", big);
  const std::string old = "the old file";
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    put(dest_, "SUB/BIG.DAT", old);
    const int pid = orba_test::start_program(
        orba_test::bin("orba-install"), {}, work_.path(),
        {{"ORBA_DRIVE_A", source_.path()}, {"ORBA_DRIVE_C", dest_.path()}});
    // Stop it while its copy is written under the temporary name, with its handlers set.
    bool caught = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!caught && std::chrono::steady_clock::now() < deadline) {
      if (temp_files(dest_.path()).empty()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      // The first look was taken while the program ran, so the copy may have ended since. It is
      // therefore stopped and looked at again, and goes on if the moment was missed.
      kill(pid, SIGSTOP);
      caught = !temp_files(dest_.path()).empty() && catches(pid, SIGTERM);
      if (!caught) kill(pid, SIGCONT);
    }
    ASSERT_TRUE(caught) << "the copy was never seen under its temporary name";
    // A stopped process keeps SIGINT, SIGTERM and SIGHUP pending until it continues, so the
    // SIGCONT below is what lets the handler run. SIGKILL needs no such help.
    kill(pid, sig);
    kill(pid, SIGCONT);
    // A death by signal is expected as 128 plus its number, for example 130 for SIGINT and 137 for
    // SIGKILL.
    EXPECT_EQ(orba_test::wait_program(pid), 128 + sig) << sig;
    EXPECT_EQ(dest_.read("SUB/BIG.DAT"), old) << sig;
    // SIGKILL cannot be caught, so no handler gets to remove the temporary file; what must still
    // hold is that the old file is whole.
    if (sig != SIGKILL) {
      EXPECT_TRUE(temp_files(dest_.path()).empty()) << sig;
    }
    for (const std::string& t : temp_files(dest_.path())) std::remove(t.c_str());
  }
}

TEST_F(InstallTest, NoCopyLeavesTheDriveThroughLinksOrDotDot) {
  orba_test::TempDir outside;
  outside.write("SECRET", "outside");
  mkdir(outside.file("DIR").c_str(), 0755);
  source_.write("VOLID", "\"DISK1\"\r\n");
  put(source_, "OTHER/REAL.TXT", "inside");
  put(source_, "A.TXT", "a");
  mkdir(source_.file("SUB").c_str(), 0755);
  symlink(source_.file("OTHER/REAL.TXT").c_str(), source_.file("SUB/IN.TXT").c_str());
  symlink(outside.file("SECRET").c_str(), source_.file("SUB/OUT.TXT").c_str());
  symlink(outside.file("DIR").c_str(), source_.file("SUB/OUTDIR").c_str());
  put(outside, "DIR/F.TXT", "outside directory");
  symlink(outside.file("SECRET").c_str(), dest_.file("LINK.TXT").c_str());
  symlink(outside.file("DIR").c_str(), dest_.file("DIRLINK").c_str());
  RunOptions o;
  o.keys = "C C C C";
  Outcome r = run("COPYSUBS \"DISK1\" \"Files\"\r\n"
                  "COPY \"\\A.TXT\" \"\\LINK.TXT\"\r\n"
                  "COPY \"\\..\\" + std::filesystem::path(outside.path()).filename().string() +
                      "\\SECRET\" \"\\X.TXT\"\r\n"
                  "COPY \"\\A.TXT\" \"\\..\\ESCAPE.TXT\"\r\n"
                  "COPY \"\\A.TXT\" \"\\DIRLINK\\A.TXT\"\r\n"
                  "COPY \"\\SUB\\OUT.TXT\" \"\\Y.TXT\"\r\n",
                  o);
  const std::string up = "A:\\..\\" + std::filesystem::path(outside.path()).filename().string();
  EXPECT_EQ(reports(r),
            (std::vector<Report>{
                {"Can't read bcopy source >" + up + "\\SECRET<", "errno : 2, No such file or directory"},
                {"Can't write bcopy destination >C:\\..\\ESCAPE.TXT<", "errno : 2, No such file or directory"},
                {"Can't write bcopy destination >C:\\DIRLINK\\A.TXT<", kLinkText},
                {"Can't read bcopy source >A:\\SUB\\OUT.TXT<", kLinkText}}));
  // No link is followed, wherever it leads: a tree copy passes them over; the link at the
  // destination name is replaced by the copy, its target untouched.
  EXPECT_EQ(install_test::files_under(dest_.path()),
            (Files{{"DIRLINK", "-> " + outside.file("DIR")}, {"LINK.TXT", "a"}, {"OTHER/", ""},
                   {"OTHER/REAL.TXT", "inside"}, {"SUB/", ""}}));
  EXPECT_EQ(install_test::files_under(outside.path()),
            (Files{{"DIR/", ""}, {"DIR/F.TXT", "outside directory"}, {"SECRET", "outside"}}));
  EXPECT_EQ(final_log(r)[0], log_row("Files", "INSTALLED", "One file copied"));
}

TEST_F(InstallTest, ADirectoryMadeALinkOutBetweenTwoCommandsIsSeenByTheNextCopy) {
  // A CLONE that copies nothing looks at the directory too; the next command must find the
  // directory as it is then, not as the CLONE saw it.
  orba_test::TempDir outside;
  source_.write("F.TXT", "new");
  for (const char* clone : {"CLONE \"\\D\\A.TXT\" \"\\D\\B.TXT\"",    // B is there already
                            "CLONE \"\\D\\NONE.TXT\" \"\\D\\C.TXT\""}) {  // no source
    std::filesystem::remove_all(dest_.file("D"));
    std::filesystem::remove_all(dest_.file("D.OLD"));
    put(dest_, "D/A.TXT", "a");
    put(dest_, "D/B.TXT", "b");
    RunOptions o;
    o.keys = "x C";
    // While the PAUSE waits, D becomes a link to a directory outside the drive.
    const std::string d = dest_.file("D");
    const std::string out = outside.path();
    o.before_key = [d, out] {
      if (std::filesystem::is_symlink(d)) return;
      std::filesystem::rename(d, d + ".OLD");
      std::filesystem::create_directory_symlink(out, d);
    };
    Outcome r = run(std::string(clone) + "\r\nPAUSE \"\"\r\nCOPY \"\\F.TXT\" \"\\D\\F.TXT\"\r\n", o);
    EXPECT_EQ(reports(r),
              (std::vector<Report>{{"Can't write bcopy destination >C:\\D\\F.TXT<", kLinkText}}))
        << clone;
    EXPECT_EQ(outside.list(), std::vector<std::string>{}) << clone;
  }
}

// The reason a destination cannot be written is the true one: a missing directory, a name
// DOS refuses, a link planted where a directory should be.
TEST_F(InstallTest, AReportSaysWhyADestinationCannotBeWritten) {
  source_.write("A.TXT", "a");
  orba_test::TempDir outside;
  symlink(outside.path().c_str(), dest_.file("PLANTED").c_str());
  RunOptions o;
  o.keys = "C C C";
  Outcome r = run("COPY \"\\A.TXT\" \"\\NODIR\\A.TXT\"\r\n"
                  "COPY \"\\A.TXT\" \"\\A\x01" "B.TXT\"\r\n"
                  "COPY \"\\A.TXT\" \"\\PLANTED\\A.TXT\"\r\n",
                  o);
  EXPECT_EQ(reports(r),
            (std::vector<Report>{
                {"Can't write bcopy destination >C:\\NODIR\\A.TXT<", "errno : 2, No such file or directory"},
                {"Can't write bcopy destination >C:\\A\u263A" "B.TXT<", "errno : 22, Invalid argument"},
                {"Can't write bcopy destination >C:\\PLANTED\\A.TXT<", kLinkText}}));
  EXPECT_EQ(outside.list(), std::vector<std::string>{});
}

TEST_F(InstallTest, PathsLongerThanTheirLimitsAreRefusedNeverCut) {
  source_.write("S.TXT", "fits");
  // Path B holds 80 characters: C:\ and 77. (A control line is too short for a path A of more
  // than 127.)
  const std::string b77(77, 'B');
  // This is the name that remains if the destination with 78 characters is cut to fit. Its
  // contents must survive, which shows that the long path was refused.
  dest_.write(b77, "a name the long one would be cut to");
  // A tree path holds 79: A:\D\ and 74 characters, or a directory of 73 with its backslash.
  const std::string f74(74, 'F');
  put(source_, "D/" + f74, "tree fits");
  put(source_, "D/" + f74 + "X", "tree too long");
  std::filesystem::create_directories(source_.file("D/" + std::string(73, 'S')));
  put(source_, "D/" + std::string(74, 'T') + "/IN.TXT", "in a directory too long");
  mkdir(dest_.file("D").c_str(), 0755);
  RunOptions o;
  o.keys = "C C C";
  Outcome r = run("COPY \"\\S.TXT\" \"\\" + std::string(76, 'B') + "Z\"\r\n"
                  "COPY \"\\S.TXT\" \"\\" + b77 + "X\"\r\n"
                  "COPY_CHILD \"\\D\\\" \"Tree\"\r\n",
                  o);
  const std::string too_long = "errno : 36, File name too long";
  // The Status window cuts these lines before the name ends. In the first, 31 characters stand
  // before the path and 3 are "C:\", so 44 of the 77 B's are left and the X is not seen.
  EXPECT_EQ(reports(r),
            (std::vector<Report>{
                {shown("Can't write bcopy destination >C:\\" + b77 + "X<"), too_long},
                {shown("Can't read bcopy source >A:\\D\\" + f74 + "X<"), too_long},
                {shown("Can't read bcopy source >A:\\D\\" + std::string(74, 'T') + "\\<"), too_long}}));
  // 76 B's and a Z are 77 characters, which with "C:\" make exactly 80, the longest path that is
  // accepted.
  EXPECT_EQ(dest_.read(std::string(76, 'B') + "Z"), "fits");
  EXPECT_EQ(dest_.read(b77), "a name the long one would be cut to");
  EXPECT_EQ(dest_.read(f74), "tree fits");  // one level up, from COPY_CHILD
  EXPECT_TRUE(std::filesystem::is_directory(dest_.file("D/" + std::string(73, 'S'))));
  EXPECT_EQ(install_test::files_under(dest_.path()).size(), 5u);  // and D/, D/SSS.../
}

}  // namespace

namespace {

// What runs killed before this one left in a directory it copies into goes, and only that: no
// temporary file of a live run, of another program or of another directory, and no name of the
// user's that merely looks like one.
TEST_F(InstallTest, TemporaryFilesOfKilledRunsGoFromTheDirectoriesCopiedIntoAndNothingElse) {
  const std::string dead = std::to_string(orba_test::dead_pid());
  const std::vector<std::string> kept = {
      ".orba-1-3.tmp",                // pid 1 lives
      ".orba-unzip-" + dead + "-1",   // orba-unzip's
      ".orba-" + dead + "-1.tmp.old", // the user's
      ".orba-" + dead + ".tmp",
      ".orba-x" + dead + "-1.tmp",
  };
  for (const std::string& n : kept) put(dest_, "SUB/" + n, "keep");
  put(dest_, "SUB/.orba-" + dead + "-1.tmp", "left by kill -9");
  put(dest_, "SUB/.orba-" + dead + "-17.tmp", "left by kill -9");
  symlink("/etc/passwd", dest_.file("SUB/.orba-" + dead + "-2.tmp").c_str());
  put(dest_, ".orba-" + dead + "-1.tmp", "in a directory nothing is copied into");
  source_.write("F.TXT", "f");
  run("COPY \"\\F.TXT\" \"\\SUB\\F.TXT\"\r\n");
  std::vector<std::string> want = kept;
  want.push_back(".orba-" + dead + "-2.tmp");  // a link: no file of ours
  want.push_back("F.TXT");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(orba_test::list_dir(dest_.file("SUB")), want);
  EXPECT_TRUE(dest_.exists(".orba-" + dead + "-1.tmp"));
}

}  // namespace
