// KERV run as root in directories that others can write to, from jobs started with odd
// descriptors: links planted by another user, links out of a drive, closed standard
// descriptors, spill files as Outdev, FIFOs and devices as forms, a store over 4 GiB, and
// names that do not fit or that DOS refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/race.h"
#include "tests/support/run.h"
#include "tests/support/tmux.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::spill_files;
using orba_test::TempDir;

const std::string kKvf("\x1A" "1\0\0", 4);
constexpr int kTimeout = 20000;  // ms; a run that waits on itself is killed

std::string lines(int n, const std::string& text) {
  std::string body;
  for (int i = 0; i < n; ++i) body += text + " " + std::to_string(i) + "\r\n";
  return body;
}

// A file that only root may read, in a directory of its own.
struct Secret {
  TempDir dir;
  std::string path = dir.file("secret");
  Secret() {
    orba_test::write_file(path, "root only\n");
    chmod(path.c_str(), 0600);
  }
  std::string content() const { return orba_test::read_file(path); }
};

// A work directory that another user may write to, with a form and a strings file.
struct SharedDir {
  TempDir dir;
  SharedDir() {
    chmod(dir.path().c_str(), 0777);
    dir.write("FG1.KVF", kKvf + ".FIELD(0)\r\n" + lines(20, "line"));
    dir.write("JOB.STR", "value\r\n");
  }
  // A symbolic link made by another user.
  void plant_link(const std::string& target, const std::string& name) const {
    auto r = run_program(orba_test::kSetpriv, orba_test::as_other_user({"ln", "-s", target, name}),
                         dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(dir.file(name).c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, 65534u);
  }
  std::string link_target(const std::string& name) const {
    char buf[4096];
    ssize_t n = readlink(dir.file(name).c_str(), buf, sizeof buf);
    return n < 0 ? "" : std::string(buf, static_cast<std::size_t>(n));
  }
};

// The pages of a run in a directory of its own, without anything planted.
std::string reference_output(const std::vector<std::string>& args, const orba_test::Env& env = {}) {
  SharedDir clean;
  auto r = run_program(bin("kerv-8ii"), args, clean.dir.path(), env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return clean.dir.read("OUT");
}

TEST(PlantedLinks, NeverLeadTheRunToTheFileTheyPointTo) {
  struct Case {
    const char* what;
    const char* strings;
    const char* outdev;
    std::vector<std::string> links;  // symbolic links to the secret, by another user
    const char* hard_link;           // a second name of the secret, or null
    int code;
    const char* message;
  } cases[] = {
      {"the strings file's spill name", "JOB.STR", "OUT", {"JOB.ST$"}, nullptr, 0, ""},
      {"KERV.TMP and the next name", "nul", "OUT", {"KERV.TMP", "KERV0001.TMP"}, nullptr, 0, ""},
      // A regular file under the spill name is taken for one left behind: its name goes, the
      // file is never emptied.
      {"a hard link under the spill name", "JOB.STR", "OUT", {}, "JOB.ST$", 0, ""},
      {"Outdev", "JOB.STR", "OUT", {"OUT"}, nullptr, 255,
       "Can't open >OUT< as Outdev: Too many levels of symbolic links.\n"},
  };
  // The same inside a mapped drive, where the links lead out of it: a link at a name KERV
  // creates a file under is never followed, wherever it leads.
  for (const Case& c : cases)
    for (const bool drive : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (drive ? ", in drive C" : ""));
      Secret secret;
      SharedDir shared;
      for (const std::string& name : c.links) shared.plant_link(secret.path, name);
      if (c.hard_link) {
        ASSERT_EQ(link(secret.path.c_str(), shared.dir.file(c.hard_link).c_str()), 0);
      }
      orba_test::Env env = {{"EBUFRAM", "0"}};
      if (drive) env.push_back({"ORBA_DRIVE_C", shared.dir.path()});
      auto r =
          run_program(bin("kerv-8ii"), {c.strings, "1", "0", c.outdev}, shared.dir.path(), env);
      EXPECT_EQ(r.exit_code, c.code) << r.err;
      EXPECT_EQ(r.err, c.message);
      EXPECT_EQ(secret.content(), "root only\n");
      for (const std::string& name : c.links)
        EXPECT_EQ(shared.link_target(name), secret.path) << name;
      if (c.code == 0) {
        EXPECT_EQ(shared.dir.read("OUT"), reference_output({c.strings, "1", "0", "OUT"}));
        std::vector<std::string> left = spill_files(shared.dir);
        EXPECT_EQ(left, std::vector<std::string>(c.links.begin(), c.links.end()));
      }
    }
}

// Drive C is a directory beside one outside it; links inside C lead out.
TEST(DriveRoot, ALinkOutOfTheDriveIsNoWayOut) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      // FG1.KVF is a link to a form outside: no such form, nothing is printed.
      {"a form", {"nul", "1", "0", "C:\\OUT"}, 0,
       "No form to print: tried CBG0.8II, CBG0.KVF, BG0.8II, BG0.KVF, CFG1.8II, CFG1.KVF, "
       "FG1.8II, FG1.KVF.\n"},
      {"Outdev", {"nul", "2", "0", "C:\\AWAY\\PAGES.PRN"}, 255,
       "Can't open >C:\\AWAY\\PAGES.PRN< as Outdev: Too many levels of symbolic links.\n"},
      // The strings file is not found there either, and its spill file cannot go there (the
      // message is cut to its 80 characters).
      {"the spill file", {"C:\\AWAY\\JOB.STR", "2", "0", "C:\\OUT"}, 255,
       "Can't open ebuffer disk file >C:\\AWAY\\JOB.ST$<: Too many levels of symbolic lin\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("drive").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0755), 0);
    dir.write("outside/FG1.KVF", kKvf + "the form outside\r\n");
    dir.write("outside/JOB.STR", "value outside\r\n");
    dir.write("drive/FG2.KVF", kKvf + "the form inside\r\n");
    ASSERT_EQ(symlink(dir.file("outside/FG1.KVF").c_str(), dir.file("drive/FG1.KVF").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("drive/AWAY").c_str()), 0);
    const std::string drive = dir.file("drive");
    auto r = run_program(bin("kerv-8ii"), c.args, drive, {{"ORBA_DRIVE_C", drive}});
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(dir.exists("drive/OUT")) << "nothing printed";
    EXPECT_EQ(orba_test::list_dir(dir.file("outside")),
              (std::vector<std::string>{"FG1.KVF", "JOB.STR"}));
  }
}

TEST(DriveRoot, ALinkThatStaysInsideTheDriveIsFollowed) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("forms").c_str(), 0755), 0);
  dir.write("forms/FG1.KVF", kKvf + "the form\r\n");
  ASSERT_EQ(symlink(dir.file("forms/FG1.KVF").c_str(), dir.file("FG1.KVF").c_str()), 0);
  auto r = run_program(bin("kerv-8ii"), {"nul", "1", "0", "C:\\OUT"}, dir.path(),
                       {{"ORBA_DRIVE_C", dir.path()}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(dir.read("OUT").find("the form\r\n"), std::string::npos);
}

TEST(ClosedDescriptors, NoFileOfTheRunTakesTheirPlace) {
  // Pages enough that the first part of the spill file is written back and read again, and a
  // message at the very end: with standard error closed it would land in the spill file.
  const std::string form =
      kKvf + lines(20000, "a line of the long form") + ".GOTO(\"NOWHERE\")\r\n";
  struct Case {
    const char* redirect;
    const char* outdev;  // empty: CON
    int code;
    const char* message;
  } cases[] = {
      {">&-", "", 255,
       "Missing label \":NOWHERE\".\nCan't open >CON< as Outdev: standard output is closed.\n"},
      {">&-", "OUT", 0, "Missing label \":NOWHERE\".\n"},
      {"2>&-", "OUT", 0, ""},
      {"<&-", "OUT", 0, "Missing label \":NOWHERE\".\n"},
  };
  std::string expected;
  {
    TempDir ref;
    ref.write("FG1.KVF", form);
    ASSERT_EQ(run_program(bin("kerv-8ii"), {"nul", "1", "0", "OUT"}, ref.path()).exit_code, 0);
    expected = ref.read("OUT");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.redirect) + " " + c.outdev);
    TempDir dir;
    dir.write("FG1.KVF", form);
    const std::string line = "exec \"$0\" nul 1 0 " + std::string(c.outdev) + " " + c.redirect;
    auto r = run_program("/bin/sh", {"-c", line, bin("kerv-8ii")}, dir.path(), {{"EBUFRAM", "0"}});
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.err, c.message);
    if (c.code == 0) {
      EXPECT_TRUE(dir.read("OUT") == expected) << "the pages differ";
    }
    EXPECT_TRUE(spill_files(dir).empty());
  }
}

TEST(SpillFileAsOutdev, IsRefusedAtOnce) {
  TempDir dir;
  dir.write("JOB.STR", "value\r\n");
  dir.write("FG1.KVF", kKvf + ".FIELD(0)\r\n");
  // This run's own: it would wait for its own lock.
  auto r = run_program(bin("kerv-8ii"), {"JOB.STR", "1", "0", "JOB.ST$"}, dir.path(), {}, "",
                       kTimeout);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "Can't open >JOB.ST$< as Outdev: it is this run's spill file.\n");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"FG1.KVF", "JOB.STR"}));

  // Another run's, while that run still holds it: it is removed at that run's end, and the
  // pages with it. The other run writes into a pipe whose reader waits first.
  dir.write("FG2.KVF", kKvf + lines(3000, "line"));
  int other = orba_test::start_program(bin("kerv-8ii"), {"JOB.STR", "2", "0", "LPT1"}, dir.path(),
                                       {{"ORBA_LPT1", "|sleep 2; cat > printed.out"}});
  ASSERT_TRUE(orba_test::wait_for([&] { return dir.exists("JOB.ST$"); }));
  r = run_program(bin("kerv-8ii"), {"nul", "1", "0", "job.st$"}, dir.path(), {}, "", kTimeout);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "Can't open >job.st$< as Outdev: another run's spill file.\n");
  EXPECT_EQ(orba_test::wait_program(other), 0);
  EXPECT_NE(dir.read("printed.out").find("line 2999\r\n"), std::string::npos);
  EXPECT_TRUE(spill_files(dir).empty());
}

// True when a process waits in /proc/locks for a lock on the file.
bool lock_waited_for(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const std::string locks = orba_test::read_file("/proc/locks");
  std::size_t at = 0;
  while ((at = locks.find("->", at)) != std::string::npos) {
    const std::size_t end = locks.find('\n', at);
    if (locks.substr(at, end - at).find(inode) != std::string::npos) return true;
    at = end;
  }
  return false;
}

TEST(OutdevLock, AFileRemovedWhileTheRunWaitsForItIsNotWrittenInto) {
  TempDir dir;
  dir.write("FG1.KVF", kKvf + "the page\r\n");
  dir.write("OUT", "");
  // Another writer holds the file; it is removed before that writer lets go.
  int holder = open(dir.file("OUT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  int pid = orba_test::start_program(bin("kerv-8ii"), {"nul", "1", "0", "OUT"}, dir.path());
  ASSERT_TRUE(orba_test::wait_for([&] { return lock_waited_for(dir.file("OUT")); }));
  ASSERT_EQ(unlink(dir.file("OUT").c_str()), 0);
  close(holder);
  EXPECT_EQ(orba_test::wait_program(pid), 0);
  ASSERT_TRUE(dir.exists("OUT")) << "the pages went into the removed file";
  EXPECT_NE(dir.read("OUT").find("the page\r\n"), std::string::npos);
}

TEST(NotRegularFiles, FormsAndStringsFilesAreRefusedWithoutWaiting) {
  struct Case {
    const char* name;
    const char* device;  // linked to, or null for a FIFO
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"FG1.KVF", nullptr, {"nul", "1", "0", "OUT"},
       "Can't open \"FG1.KVF\" for input: not a regular file.\n"},
      {"FG1.8II", "/dev/urandom", {"nul", "1", "0", "OUT"},
       "Can't open \"FG1.8II\" for input: not a regular file.\n"},
      {"JOB.STR", nullptr, {"JOB.STR", "2", "0", "OUT"},
       "Can't open \"JOB.STR\" for input: not a regular file.\n"},
      {"JOB.STR", "/dev/zero", {"JOB.STR", "2", "0", "OUT"},
       "Can't open \"JOB.STR\" for input: not a regular file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.device ? c.device : "FIFO"));
    TempDir dir;
    dir.write("FG2.KVF", kKvf + "x\r\n");
    if (c.device)
      ASSERT_EQ(symlink(c.device, dir.file(c.name).c_str()), 0);
    else
      ASSERT_EQ(mkfifo(dir.file(c.name).c_str(), 0666), 0);
    auto r = run_program(bin("kerv-8ii"), c.args, dir.path(), {}, "", kTimeout);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(dir.exists("OUT"));
    EXPECT_TRUE(spill_files(dir).empty());
  }
}

TEST(StoreLimit, APrinterReadyFormOver4GiBIsRefusedBeforeItIsCopied) {
  TempDir dir;
  dir.write("FG1.8II", "");
  ASSERT_EQ(truncate(dir.file("FG1.8II").c_str(), (std::int64_t{1} << 32) + 1), 0);  // sparse
  auto r = run_program(bin("kerv-8ii"), {"nul", "1", "0", "OUT"}, dir.path(), {}, "", kTimeout);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "Page store full: the pages pass 4 GiB.\n");
  EXPECT_FALSE(dir.exists("OUT"));
  EXPECT_TRUE(spill_files(dir).empty());
}

// Outdev and the spill file in a directory of a drive that another user swaps for a link to a
// directory of root's, again and again while KERV runs: nothing is ever written there.
TEST(DriveRace, ADirectorySwappedForALinkNeverTakesOutdevOrTheSpillFileOutOfTheDrive) {
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  for (const char* d : {"drive", "drive/W", "drive/W/DIR", "outside"})
    ASSERT_EQ(mkdir(dir.file(d).c_str(), 0755), 0);
  ASSERT_EQ(chown(dir.file("drive/W").c_str(), 65534, 65534), 0);
  dir.write("outside/KEEP", "root's own");
  ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("drive/W/LINK").c_str()), 0);
  dir.write("drive/FG1.KVF", kKvf + ".FIELD(0)\r\n" + lines(20, "line"));
  dir.write("drive/W/DIR/JOB.STR", "value\r\n");
  const std::string drive = dir.file("drive");

  orba_test::Race race({"swap", "3000", dir.file("drive/W/DIR"), dir.file("drive/W/LINK")});
  int runs = 0;
  while (race.running()) {
    auto r = run_program(bin("kerv-8ii"), {"C:\\W\\DIR\\JOB.STR", "1", "0", "C:\\W\\DIR\\OUT"},
                         drive, {{"ORBA_DRIVE_C", drive}}, "", kTimeout);
    ++runs;
    ASSERT_EQ(orba_test::list_dir(dir.file("outside")), std::vector<std::string>{"KEEP"})
        << "run " << runs << ": " << r.err;
  }
  EXPECT_EQ(race.status(), 0) << "the swaps did not run";
  EXPECT_GT(runs, 1);
  EXPECT_EQ(dir.read("outside/KEEP"), "root's own");
  EXPECT_EQ(spill_files(dir), std::vector<std::string>{});
}

TEST(Names, ThatDoNotFitOrThatDosRefusesAreRefusedNotCut) {
  // Names of 80 characters fit the name buffers, with the terminator; one more does not.
  const std::string form80 = std::string(76, 'F') + ".KVF";
  const std::string bare77 = std::string(77, 'G');  // with .8II, the cut candidate: G...G.8I
  const std::string strings80 = std::string(76, 'S') + ".STR";
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int code;
    std::string message;
    std::string not_created;  // a file that must not come to be, or empty
  };
  std::vector<Case> cases = {
      {"a form name one longer than the one it would be cut to",
       {"nul", form80 + "X", "0", "OUT"}, 255,
       "Form name too long: " + (form80 + "X").substr(0, 50) + "\n", "OUT"},
      {"a form name whose candidate would be cut", {"nul", bare77, "0", "OUT"}, 255,
       "Form name too long: " + bare77.substr(0, 50) + "\n", "OUT"},
      {"a strings file name one too long", {strings80 + "X", "1", "0", "OUT"}, 255,
       "Strings file name too long: " + (strings80 + "X").substr(0, 50) + "\n", "OUT"},
      {"a strings file name that fits", {strings80, "1", "0", "OUT"}, 0, "", ""},
      {"a spill name with >", {"J>B.STR", "1", "0", "OUT"}, 255,
       "Can't open ebuffer disk file >J>B.ST$<: Invalid argument.\n", "J>B.ST$"},
  };
  // A control character in the name is written as '?' on standard error.
  for (const std::string outdev : {"A|B", "A<B", "A\"B", "A\tB"})
    cases.push_back({"Outdev " + outdev, {"nul", "1", "0", outdev}, 255,
                     "Can't open >" + (outdev == "A\tB" ? "A?B" : outdev) +
                         "< as Outdev: Invalid argument.\n",
                     outdev});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("FG1.KVF", kKvf + ".FIELD(0)\r\n");
    dir.write(form80, kKvf + "the form cut to\r\n");
    dir.write(bare77 + ".8I", "printer-ready bytes cut to");
    dir.write(strings80, "value\r\n");
    dir.write("J>B.STR", "value\r\n");
    auto r = run_program(bin("kerv-8ii"), c.args, dir.path());
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_EQ(r.err, c.message);
    if (!c.not_created.empty()) {
      EXPECT_FALSE(dir.exists(c.not_created));
    }
    if (c.code == 0) {
      EXPECT_NE(dir.read("OUT").find("value\r\n"), std::string::npos);
    }
    EXPECT_TRUE(spill_files(dir).empty());
  }
}

}  // namespace
