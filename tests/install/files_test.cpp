// The file commands: tree copies, single copies and clones, configuration colours, DEL, REN,
// TOUCH_FILE, CD_DEST and the diagnosis of files that cannot be used.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <cstdlib>

#include "install/file_problems.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"
#include "tests/install/files_fixture.h"

namespace {

using install_test::final_log;
using install_test::first_report;
using install_test::InstallTest;
using install_test::log_row;
using install_test::Outcome;
using install_test::put;
using install_test::RunOptions;
using install_test::window_row;
using Files = std::map<std::string, std::string>;

// The tests that run this line alone or append it to other commands also write a VOLID of "DISK1",
// which the pattern "DISK?" has to match. The second string is the text at the start of the Log
// window row they look for. The closing line end lets the command stand last in a longer control
// file.
const std::string kCopySubs = "COPYSUBS \"DISK?\" \"Product files\"\r\n";

// The same diskette is installed twice, first without options and then with a lower-case /r, and
// the whole drive is compared each time, so a file too many fails as surely as a missing one. The
// first count is SUB/A.TXT, SUB/DEEP/B.TXT and TOOLS/U.TXT, 3 files; /r adds ROOT.TXT, VOLID and
// INSTALL.CTL, which makes 6.
TEST_F(InstallTest, CopySubsMirrorsTheDisketteTreeAndItsRootFilesOnlyWithR) {
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", kCopySubs);
  put(source_, "ROOT.TXT", "root");
  put(source_, "SUB/A.TXT", "a");
  put(source_, "SUB/DEEP/B.TXT", "b");
  put(source_, "SUB/.SECRET", "hidden");
  put(source_, "SUB/.HIDDIR/X.TXT", "hidden directory");
  put(source_, "@TOOLS/T.TXT", "kept on the diskette");
  put(source_, "TOOLS/U.TXT", "u");
  // An empty directory is still made on the drive, though it adds nothing to the count of files.
  mkdir(source_.file("EMPTY").c_str(), 0755);
  // The hidden file, the hidden directory with its content and the directory whose name begins
  // with @ are left out here because a tree copy passes over them, with or without /R.
  const Files tree = {{"EMPTY/", ""},      {"SUB/", ""},       {"SUB/A.TXT", "a"},
                      {"SUB/DEEP/", ""},   {"SUB/DEEP/B.TXT", "b"}, {"TOOLS/", ""},
                      {"TOOLS/U.TXT", "u"}};
  Files with_root = tree;
  with_root["ROOT.TXT"] = "root";
  with_root["VOLID"] = "\"DISK1\"\r\n";
  with_root["INSTALL.CTL"] = kCopySubs;

  struct Case {
    std::vector<std::string> words;
    Files want;
    const char* count;
  } cases[] = {{{}, tree, "3 files copied"}, {{"A", "C", "/r"}, with_root, "6 files copied"}};
  for (const Case& c : cases) {
    // The directory is removed and made again at the same path, so the drive setting stays good
    // and what the first case installed cannot pass for the work of the second.
    std::filesystem::remove_all(dest_.path());
    mkdir(dest_.path().c_str(), 0700);
    RunOptions o;
    o.words = c.words;
    Outcome r = run_as_it_is(o);
    EXPECT_EQ(install_test::files_under(dest_.path()), c.want) << c.count;
    EXPECT_EQ(final_log(r)[0], log_row("Product files", "INSTALLED", c.count));
  }
}

// SUB/A.TXT is the one file copied without /R. With it VOLID and INSTALL.CTL join, which makes 3,
// and the long name costs a report that C answers, after which the copy goes on. The drive is not
// emptied between the cases, so SUB/A.TXT is also written over itself.
TEST_F(InstallTest, ARootFileWithALongNameIsPassedOverWithoutRAndRefusedWithIt) {
  // Only a file that is copied is held to the limit of a tree path.
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("INSTALL.CTL", kCopySubs);
  // The name has 84 characters. The report puts 28 before it and one after it, 113 in all, and the
  // expected line is cut at 78, so 50 of the L's are left and the closing "<" is lost.
  const std::string name = std::string(80, 'L') + ".TXT";
  source_.write(name, "long");
  put(source_, "SUB/A.TXT", "a");
  struct Case {
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> reports;
    const char* count;
  } cases[] = {{{}, {}, "One file copied"},
               {{"A", "C", "/R"},
                {{("Can't read bcopy source >A:\\" + name + "<").substr(0, 78),
                  "errno : 36, File name too long"}},
                "3 files copied"}};
  for (const Case& c : cases) {
    RunOptions o;
    o.words = c.words;
    o.keys = "C";
    Outcome r = run_as_it_is(o);
    EXPECT_EQ(install_test::reports(r), c.reports) << c.count;
    EXPECT_EQ(final_log(r)[0], log_row("Product files", "INSTALLED", c.count));
    EXPECT_FALSE(dest_.exists(name));
  }
}

// The Log window row has three wordings: none, one and a number. Each case builds the expected
// tree from its own list of names and checks it together with the count, so a right number over
// wrong files still fails.
TEST_F(InstallTest, TreeCopiesCountTheFilesTheyCopied) {
  struct Case {
    std::vector<std::string> files;
    const char* count;
  };
  // ONLY.TXT lies in the root and there is no /R, so nothing is copied and the command still ends
  // as INSTALLED.
  std::vector<Case> cases = {{{"ONLY.TXT"}, "No files copied"},
               {{"SUB/ONE.TXT"}, "One file copied"},
               {{"S/F01", "S/F02", "S/F03", "S/F04", "S/F05", "S/F06", "S/F07", "S/F08", "S/F09",
                 "S/F10", "S/F11", "S/F12"},
                "12 files copied"}};
  // More than one group of the copies that wait together (250 files), the first put in place
  // while the second is copied.
  std::vector<std::string> groups;
  // Counting from 1000 gives every name the same width, T/F1000 to T/F1259, so the order by name
  // is also the order by number.
  for (int i = 0; i < 260; ++i) groups.push_back("T/F" + std::to_string(1000 + i));
  cases.push_back({groups, "260 files copied"});
  for (const Case& c : cases) {
    // Each case has a diskette and a drive of its own, so files left by one list cannot show up in
    // the tree expected for the next.
    orba_test::TempDir disk, drive;
    disk.write("VOLID", "\"DISK1\"\r\n");
    disk.write("INSTALL.CTL", kCopySubs);
    Files want;
    for (const std::string& f : c.files) {
      put(disk, f, f);
      // A name without a slash is a root file and is not expected on the drive. For "S/F01" the
      // part up to and including the slash, "S/", is the entry of its directory, set again for
      // each of its files without harm.
      if (f.find('/') != std::string::npos) want[f] = f, want[f.substr(0, f.find('/') + 1)] = "";
    }
    // The drive is redirected through the environment, while the diskette is passed in the options
    // below; both have to point to this case's directories before the run.
    setenv("ORBA_DRIVE_C", drive.path().c_str(), 1);
    RunOptions o;
    o.diskettes = {disk.path()};
    EXPECT_EQ(final_log(run_as_it_is(o))[0], log_row("Product files", "INSTALLED", c.count));
    EXPECT_EQ(install_test::files_under(drive.path()), want) << c.count;
  }
}

// The names run from T/F1000 to T/F1299, so index 279 is T/F1279, the read-only file in the way.
// The state of the drive is read at the moment the report waits for its key and again after the
// run, once for Q and once for C.
TEST_F(InstallTest, AReportInATreeCopyFindsEveryEarlierCopyInPlaceAndQLeavesNothingHalfDone) {
  // The 280th file cannot be written: while its report waits, the 279 before it (a group put
  // in place behind the copying and part of the next) are in place; Q ends with those alone.
  source_.write("VOLID", "\"DISK1\"\r\n");
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("T/F" + std::to_string(1000 + i));
  for (const std::string& n : names) put(source_, n, n);
  put(dest_, names[279], "read-only");
  chmod(dest_.file(names[279]).c_str(), 0444);
  for (const char* keys : {"Q", "C"}) {
    // The copies of the Q run must go before the C run, or they would be counted as its own. The
    // read-only file stays, since it is what brings up the report.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (i != 279) std::remove(dest_.file(names[i]).c_str());
    RunOptions o;
    o.keys = keys;
    std::vector<std::size_t> in_place;
    const std::string dest = dest_.path();
    // The callback is run before a key is handed over, so its first entry describes the drive
    // while the report is still on the screen.
    o.before_key = [&] {
      std::size_t n = 0;
      for (std::size_t i = 0; i < 279; ++i) n += orba_test::read_file(dest + "/" + names[i]) == names[i];
      // One number carries two facts: the low part counts the earlier files in place and each
      // waiting temporary file adds 1000. With two copies still waiting the value would be at
      // least 2000, which can't be mistaken for 279.
      in_place.push_back(n + install_test::temp_files(dest).size() * 1000);
    };
    Outcome r = run(kCopySubs, o);
    ASSERT_FALSE(in_place.empty()) << keys;
    // The later entries belong to other waits, such as that of the final message, so the first one
    // is the one that counts here.
    EXPECT_EQ(in_place[0], 279u) << keys << ": the copies before the report, none waiting";
    EXPECT_EQ(install_test::first_report(r).first, "Can't write bcopy destination >C:\\T\\F1279<");
    EXPECT_TRUE(install_test::temp_files(dest).empty()) << keys;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (i != 279) copied += dest_.exists(names[i]) && dest_.read(names[i]) == names[i];
    // Q leaves the 279 files before the report. C goes on with the 20 after it, and 279 + 20 makes
    // 299; the read-only file is counted in neither.
    EXPECT_EQ(copied, keys[0] == 'Q' ? 279u : 299u) << keys;
    if (keys[0] == 'C')
      EXPECT_EQ(final_log(r)[0], log_row("Product files", "INSTALLED", "299 files copied"));
    else
      EXPECT_EQ(r.out, install_test::closing_box());
  }
}

// Both A/B/F.TXT and A/C/F.TXT go one level higher and so meet at A/F.TXT. COPY_CHILD overwrites
// and counts both copies, while ADOPT_CHILD takes the one from B as existing when it comes to C
// and counts one.
TEST_F(InstallTest, TwoFilesForOneNameInAChildCopyTheLaterWinsOrTheFirstIsKept) {
  put(source_, "A/B/F.TXT", "from B");
  put(source_, "A/C/F.TXT", "from C");
  mkdir(dest_.file("A").c_str(), 0755);
  Outcome r = run("COPY_CHILD \"\\A\\\" \"Child\"\r\n");
  EXPECT_EQ(dest_.read("A/F.TXT"), "from C");
  EXPECT_EQ(final_log(r)[0], log_row("Child", "COMPLETED", "2 files copied"));
  // A/F.TXT must be gone before ADOPT_CHILD runs, since that command would keep it and the result
  // would say nothing about two files of the same run.
  std::filesystem::remove_all(dest_.file("A"));
  mkdir(dest_.file("A").c_str(), 0755);
  r = run("ADOPT_CHILD \"\\A\\\" \"Adopted\"\r\n");
  // The first copy has to count as existing even though it came from this same command. A check
  // that overlooked copies still waiting under temporary names would let C through.
  EXPECT_EQ(dest_.read("A/F.TXT"), "from B");
  EXPECT_EQ(final_log(r)[0], log_row("Adopted", "COMPLETED", "One file copied"));
  EXPECT_TRUE(install_test::temp_files(dest_.path()).empty());
}

TEST_F(InstallTest, CopyChildPutsEveryFileOneLevelHigherAndItsDirectoriesWhereTheyAre) {
  put(source_, "ORBA.PRG/NEW/F1.TXT", "one");
  put(source_, "ORBA.PRG/NEW/SUB/F2.TXT", "two");
  put(source_, "ORBA.PRG/OTHER.TXT", "not in NEW");
  put(source_, "ORBA.PRG/NEWS.TXT", "a name that begins with NEW");
  // The argument means the same with and without the closing backslash. Without it NEWS.TXT begins
  // with the same letters as the directory, so a plain comparison of prefixes would copy it as
  // well.
  for (const char* arg : {"\\ORBA.PRG\\NEW\\", "\\ORBA.PRG\\NEW"}) {
    std::filesystem::remove_all(dest_.file("ORBA.PRG"));
    std::filesystem::create_directories(dest_.file("ORBA.PRG/NEW"));
    Outcome r = run("COPY_CHILD \"" + std::string(arg) + "\" \"New files\"\r\n");
    // The parentheses around the braced list keep its commas from being read by the preprocessor
    // as further arguments of the macro.
    EXPECT_EQ(install_test::files_under(dest_.path()),
              (Files{{"ORBA.PRG/", ""}, {"ORBA.PRG/F1.TXT", "one"}, {"ORBA.PRG/NEW/", ""},
                     {"ORBA.PRG/NEW/F2.TXT", "two"}, {"ORBA.PRG/NEW/SUB/", ""}}))
        << arg;
    EXPECT_EQ(final_log(r)[0], log_row("New files", "COMPLETED", "2 files copied")) << arg;
  }
}

// The files of P go one level higher, to the root of the drive, where A.TXT exists and B.TXT does
// not. So there is a single question at most, and B.TXT is copied whatever the answer. Without /P
// the existing file is kept and no question appears.
TEST_F(InstallTest, AdoptChildKeepsExistingFilesOrAsksWithP) {
  put(source_, "P/A.TXT", "new a");
  put(source_, "P/B.TXT", "new b");
  const std::string question = "Overwrite existing \"C:\\A.TXT\" (Y/N)?";
  struct Case {
    std::vector<std::string> words;
    std::string keys;
    const char* a;
    const char* count;
  } cases[] = {{{}, "", "old a", "One file copied"},
               {{"A", "C", "/P"}, "Y", "new a", "2 files copied"},
               {{"A", "C", "/P"}, "n", "old a", "One file copied"}};
  for (const Case& c : cases) {
    // A.TXT gets its old content back and B.TXT is removed for each case; the copy of B.TXT from
    // the case before would otherwise count as existing and change both the questions and the
    // count.
    dest_.write("A.TXT", "old a");
    std::remove(dest_.file("B.TXT").c_str());
    RunOptions o;
    o.words = c.words;
    o.keys = c.keys;
    Outcome r = run("ADOPT_CHILD \"\\P\\\" \"Adopted\"\r\n", o);
    EXPECT_EQ(dest_.read("A.TXT"), c.a) << c.keys;
    EXPECT_EQ(dest_.read("B.TXT"), "new b") << c.keys;
    EXPECT_EQ(final_log(r)[0], log_row("Adopted", "COMPLETED", c.count)) << c.keys;
    if (c.keys.empty()) {
      // The two screens are the final message and the end; a question adds a third.
      EXPECT_EQ(r.screens.size(), 2u) << "no question without /P";
      continue;
    }
    ASSERT_EQ(r.screens.size(), 3u);
    // The question is shown without making the Instructions window active.
    EXPECT_EQ(r.screens[0].text[6], window_row("│", question, 22));
    // The question has 36 characters, which fill columns 22 to 57 exactly; the cells around it
    // keep the window's own attribute.
    EXPECT_EQ(r.screens[0].attrs[6],
              install_test::attr_row(0x07, {{1, 1, 0x02}, {22, 57, 0x4F}, {80, 80, 0x02}}));
  }
}

// The overwrite question gives a fixed moment in the middle of the copy at which a further key can
// be pressed. Two files are needed, because the key is asked about between the copy of A.TXT and
// that of B.TXT.
TEST_F(InstallTest, AKeyPressedDuringATreeCopyIsAskedAboutBeforeTheNextFileWithNothingWaiting) {
  put(source_, "P/A.TXT", "new a");
  put(source_, "P/B.TXT", "new b");
  dest_.write("A.TXT", "old a");
  RunOptions o;
  o.words = {"A", "C", "/P"};
  o.keys = "Y +x C";  // x is pressed after the overwrite question: it is not C or Q
  std::vector<std::string> seen;
  const std::string a = dest_.file("A.TXT");
  const std::string dest = dest_.path();
  o.before_key = [&] {
    // A temporary file left at the time of a key lengthens the text, so the comparison below
    // checks the content of A.TXT and the absence of waiting copies at once.
    seen.push_back(orba_test::read_file(a) + (install_test::temp_files(dest).empty() ? "" : " and a copy waits"));
  };
  Outcome r = run("ADOPT_CHILD \"\\P\\\" \"Adopted\"\r\n", o);
  ASSERT_EQ(r.screens.size(), 4u);  // the overwrite question, the key question, final, end
  EXPECT_EQ(r.screens[1].text[6],
            window_row("│", "A key was pressed.  Press C to Continue or Q to Quit", 14));
  // The row is on the screen from the start of the command, without a count; the same row is
  // completed later, as the final log shows.
  EXPECT_EQ(r.screens[1].text[15], log_row("Adopted", "IN PROCESS"));
  // While the key question waits (its two keys), the copy of A is in place; then the key
  // that leaves the final message.
  EXPECT_EQ(seen, (std::vector<std::string>{"old a", "new a", "new a", "new a"}));
  EXPECT_EQ(final_log(r)[0], log_row("Adopted", "COMPLETED", "2 files copied"));
}

// The block of a configuration file with the 12 colour bytes of a mode.
std::string patched(std::string block, bool mono) {
  // Both tables hold 12 bytes in the order in which they stand in the file, with no zero byte
  // among them.
  const char* bytes = mono ? "\x0E\x0F\x70\x0F\x07\x70\x0F\x0F\x70\x70\x4F\x0F"
                           : "\x1E\x17\x30\x1F\x13\x3F\x1B\x1F\x0F\x71\x4F\x1F";
  // Bytes 1227 to 1238 are exchanged for the same number, so the block keeps its length. The block
  // is a copy, and the caller's string stays as it was for use in later comparisons.
  block.replace(1227, 12, bytes, 12);
  return block;
}

// Three things must hold before the colours are written: a length of exactly 1536 bytes, a first
// byte of 1Ah and a source name ending in .CFG in upper case. Each near miss breaks one of them
// and must arrive unchanged. The destination's name plays no part, so P5.BIN gets the colours and
// P4.CFG does not.
TEST_F(InstallTest, AConfigurationFileGetsTheColoursOfTheChosenModeAndNearMissesStayAsTheyAre) {
  std::string cfg(1536, '\0');
  // Neighbouring bytes differ by 7, so a patch at a wrong place or a shifted block shows up. Byte
  // 1227, for example, is 8Eh here, which is neither of the values the two modes put there.
  for (std::size_t i = 0; i < cfg.size(); ++i) cfg[i] = static_cast<char>(i * 7 + 1);
  cfg[0] = '\x1A';
  std::string other_mark = cfg;
  other_mark[0] = '\x1B';
  source_.write("PROD.CFG", cfg);
  source_.write("BIG.CFG", cfg + "x");
  source_.write("MARK.CFG", other_mark);
  source_.write("VOLID", "\"DISK1\"\r\n");
  put(source_, "SUB/conf.cfg", cfg);  // a tree copy names it as DOS does: CONF.CFG
  // The fourth command finds the same file as the first but spells it in lower case, and this
  // spelling alone makes the difference. The destination \p5.bin is read back as P5.BIN, because
  // new names are made in upper case.
  const std::string control = "COPY \"\\PROD.CFG\" \"\\P1.CFG\"\r\nCOPY \"\\BIG.CFG\" \"\\P2.CFG\"\r\n"
                              "COPY \"\\MARK.CFG\" \"\\P3.CFG\"\r\nCOPY \"\\prod.cfg\" \"\\P4.CFG\"\r\n"
                              "COPY \"\\PROD.CFG\" \"\\p5.bin\"\r\n" + kCopySubs;
  // An option outweighs the display, and of /M/C the last one counts. Without an option the
  // display decides.
  struct Case {
    std::vector<std::string> words;
    orba::DisplayKind display;
    bool mono;
  } cases[] = {{{"A", "C", "/M"}, orba::DisplayKind::Colour, true},
               {{"A", "C", "/C"}, orba::DisplayKind::Mono, false},
               {{"A", "C", "/M/C"}, orba::DisplayKind::Mono, false},
               {{}, orba::DisplayKind::Mono, true},
               {{}, orba::DisplayKind::Colour, false}};
  for (const Case& c : cases) {
    RunOptions o;
    o.words = c.words;
    o.display = c.display;
    run(control, o);
    const std::string what = ::testing::PrintToString(c.words);
    EXPECT_EQ(dest_.read("P1.CFG"), patched(cfg, c.mono)) << what;
    EXPECT_EQ(dest_.read("P2.CFG"), cfg + "x") << what << ", 1537 bytes";
    EXPECT_EQ(dest_.read("P3.CFG"), other_mark) << what << ", first byte 1Bh";
    EXPECT_EQ(dest_.read("P4.CFG"), cfg) << what << ", .cfg in lower case";
    EXPECT_EQ(dest_.read("P5.BIN"), patched(cfg, c.mono)) << what << ", the source's name counts";
    EXPECT_EQ(dest_.read("SUB/CONF.CFG"), patched(cfg, c.mono)) << what;
  }
  EXPECT_EQ(source_.read("PROD.CFG"), cfg) << "the diskette is not changed";
}

// The two sources carry the attributes in different ways, one by its mode and one by the dot that
// begins its name, so both ways are tried. Each copy must end up with the archive attribute alone.
TEST_F(InstallTest, ACopyKeepsTheSourceTimeButNoneOfItsAttributes) {
  source_.write("RO.TXT", "read-only");
  source_.write(".HID", "hidden");
  // Both times have odd seconds and a part in nanoseconds. A copy that went through DOS's
  // two-second times would lose them.
  install_test::set_mtime(source_.file("RO.TXT"), 1000000001, 123456789);
  install_test::set_mtime(source_.file(".HID"), 1100000003, 5);
  chmod(source_.file("RO.TXT").c_str(), 0444);
  run("COPY \"\\RO.TXT\" \"\\RO.TXT\"\r\nCOPY \"\\.HID\" \"\\SEEN.TXT\"\r\n");
  for (auto [from, to] : {std::pair{"RO.TXT", "RO.TXT"}, std::pair{".HID", "SEEN.TXT"}}) {
    EXPECT_EQ(install_test::mtime_ns(dest_.file(to)), install_test::mtime_ns(source_.file(from)))
        << to;
    struct stat st;
    ASSERT_EQ(stat(dest_.file(to).c_str(), &st), 0);
    // The name is passed along with the mode because the hidden attribute comes from the leading
    // dot; SEEN.TXT has none, and so is visible.
    EXPECT_EQ(orba::dos_attributes(to, st.st_mode), orba::dosattr::kArchive) << to;
  }
  EXPECT_EQ(dest_.read("SEEN.TXT"), "hidden");
}

// Of the four copies two meet a read-only file, one in a single COPY and one in the tree copy, and
// each report is answered with C. NEW.TXT reaches W.TXT after the first report, and SUB/W.TXT is
// written after the second, so that the tree copy counts one file.
TEST_F(InstallTest, AReadOnlyDestinationIsNotWrittenAndTheCopyGoesOnWithTheNextFile) {
  // DOS opens no read-only file for writing: the report names the attribute that keeps it.
  source_.write("VOLID", "\"DISK1\"\r\n");
  source_.write("NEW.TXT", "new");
  put(source_, "SUB/RO.TXT", "new ro");
  put(source_, "SUB/W.TXT", "new w");
  dest_.write("RO.TXT", "old");
  put(dest_, "SUB/RO.TXT", "old ro");
  put(dest_, "SUB/W.TXT", "old w");
  dest_.write("W.TXT", "old w");
  for (const char* f : {"RO.TXT", "SUB/RO.TXT"}) chmod(dest_.file(f).c_str(), 0444);
  RunOptions o;
  o.keys = "C C";
  Outcome r = run("COPY \"\\NEW.TXT\" \"\\RO.TXT\"\r\nCOPY \"\\NEW.TXT\" \"\\W.TXT\"\r\n" + kCopySubs, o);
  const std::string attributes = "FILE attributes: \"READ ONLY\" \"ARCHIVE\"";
  EXPECT_EQ(install_test::reports(r),
            (std::vector<std::pair<std::string, std::string>>{
                {"Can't write bcopy destination >C:\\RO.TXT<", attributes},
                {"Can't write bcopy destination >C:\\SUB\\RO.TXT<", attributes}}));
  EXPECT_EQ(install_test::files_under(dest_.path()),
            (Files{{"RO.TXT", "old"}, {"SUB/", ""}, {"SUB/RO.TXT", "old ro"}, {"SUB/W.TXT", "new w"},
                   {"W.TXT", "new"}}));
  struct stat st;
  ASSERT_EQ(stat(dest_.file("RO.TXT").c_str(), &st), 0);
  // The mode is checked as well as the content: the attribute must not be taken off, nor the file
  // replaced by a fresh one.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(final_log(r)[0], log_row("Product files", "INSTALLED", "One file copied"));
}

// One control file holds the three outcomes. C.TXT is new and is made; B.TXT exists and keeps its
// "b"; NONE.TXT is absent, so D.TXT must not appear, not even empty. Each writes a Log window row
// of its own, and none needs a key.
TEST_F(InstallTest, CloneCopiesOnTheDestinationOnlyOntoANewName) {
  dest_.write("A.TXT", "a");
  dest_.write("B.TXT", "b");
  Outcome r = run("CLONE \"\\A.TXT\" \"\\C.TXT\"\r\nCLONE \"\\A.TXT\" \"\\B.TXT\"\r\n"
                  "CLONE \"\\NONE.TXT\" \"\\D.TXT\"\r\n");
  EXPECT_EQ(install_test::files_under(dest_.path()),
            (Files{{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "a"}}));
  const std::vector<std::string> log = final_log(r);
  EXPECT_EQ(log[0], log_row("Cloned C:\\A.TXT", "", "One file cloned"));
  EXPECT_EQ(log[1], log_row("Pre-existing C:\\B.TXT", "", "No file cloned"));
  EXPECT_EQ(log[2], log_row("Source C:\\NONE.TXT absent", "", "No file cloned"));
  // A blank fourth row shows that three commands wrote three rows and no more.
  EXPECT_EQ(log[3], window_row("│"));
}

// Of the nine DEL and REN commands two take effect: GONE.TXT is deleted through its lower-case
// name, and OLD.TXT moves into DIR. The others fail without a word, and the control file goes on
// to its LOG.
TEST_F(InstallTest, DelAndRenChangeOnlyWhatDosWouldAndSayNothing) {
  dest_.write("GONE.TXT", "x");
  dest_.write("KEEP.RO", "read-only");
  chmod(dest_.file("KEEP.RO").c_str(), 0444);
  mkdir(dest_.file("DIR").c_str(), 0755);
  dest_.write("STAR.TXT", "*");
  dest_.write("OLD.TXT", "moved");
  dest_.write("A.TXT", "a");
  dest_.write("B.TXT", "b");
  // What stops each of the others: KEEP.RO is read-only, DIR is a directory, *.TXT is not
  // expanded, NONE is absent, b.txt is already taken by B.TXT, and NODIR does not exist. Had the
  // wildcard been expanded, OLD.TXT would be gone before its REN.
  Outcome r = run(
      "DEL \"\\gone.txt\"\r\nDEL \"\\KEEP.RO\"\r\nDEL \"\\DIR\"\r\nDEL \"\\*.TXT\"\r\n"
      "DEL \"\\NONE\"\r\n"
      "REN \"\\OLD.TXT\" \"\\DIR\\MOVED.TXT\"\r\nREN \"\\A.TXT\" \"\\b.txt\"\r\n"
      "REN \"\\NONE\" \"\\X\"\r\nREN \"\\STAR.TXT\" \"\\NODIR\\X\"\r\nLOG \"done\"\r\n");
  EXPECT_EQ(install_test::files_under(dest_.path()),
            (Files{{"A.TXT", "a"}, {"B.TXT", "b"}, {"DIR/", ""}, {"DIR/MOVED.TXT", "moved"},
                   {"KEEP.RO", "read-only"}, {"STAR.TXT", "*"}}));
  // The first row belongs to LOG, so the commands before it wrote none.
  EXPECT_EQ(final_log(r)[0], log_row("done"));
  EXPECT_TRUE(install_test::reports(r).empty());
}

// The first run finds no marker and makes it. The loop then starts from a blank, other content and
// an empty file: the first two must keep their bytes, while the empty one gets the blank.
TEST_F(InstallTest, TouchFileCreatesTheMarkerWithABlankAndLaterOnlyRenewsItsTime) {
  mkdir(dest_.file("ORBA.PRG").c_str(), 0755);
  const std::string marker = dest_.file("ORBA.PRG/UPDATE");
  run("TOUCH_FILE\r\n");
  EXPECT_EQ(orba_test::read_file(marker), " ");
  for (const char* bytes : {" ", "XYZ", ""}) {
    orba_test::write_file(marker, bytes);
    // The old time lies far in the past, so any renewal gives a later one, whatever the resolution
    // of the file system's clock.
    install_test::set_mtime(marker, 1000000000);
    // Two commands in one run show that the second one leaves alone what the first has written,
    // and that arguments are ignored.
    Outcome r = run("TOUCH_FILE\r\nTOUCH_FILE \"ignored\" \"arguments\"\r\n");
    EXPECT_EQ(orba_test::read_file(marker), *bytes ? bytes : " ") << bytes;
    EXPECT_GT(install_test::mtime_ns(marker), 1000000000LL * 1000000000LL + 1) << bytes;
    EXPECT_TRUE(install_test::reports(r).empty());
  }
  EXPECT_EQ(dest_.list(), std::vector<std::string>{"ORBA.PRG"});
}

// Four obstacles follow one another on the same drive, and each step prepares the next. The second
// line of the report is filled where attributes explain the refusal, and empty for a missing path
// or a lock.
TEST_F(InstallTest, TouchFileReportsWhatKeepsItFromTheMarker) {
  const std::string marker = "TOUCH_FILE can't open >C:\\ORBA.PRG\\UPDATE.< : ";
  // No product directory.
  RunOptions o;
  o.keys = "C";
  Outcome r = run("TOUCH_FILE\r\nLOG \"after\"\r\n", o);
  EXPECT_EQ(first_report(r), std::make_pair(marker + "Path not found", std::string()));
  EXPECT_EQ(final_log(r)[0], log_row("after"));
  // A directory in its place.
  mkdir(dest_.file("ORBA.PRG").c_str(), 0755);
  mkdir(dest_.file("ORBA.PRG/UPDATE").c_str(), 0755);
  r = run("TOUCH_FILE\r\n", o);
  EXPECT_EQ(first_report(r),
            std::make_pair(marker + "Access denied", std::string("FILE attributes: \"SUBDIRECTORY\"")));
  // Held by another with a lock of its own.
  rmdir(dest_.file("ORBA.PRG/UPDATE").c_str());
  dest_.write("ORBA.PRG/UPDATE", "held");
  // A flock lock belongs to the opened file and not to the process, so it stands in the way of
  // another opening of the marker even within this program. It lasts until the descriptor is
  // closed, which is why that happens after the run.
  int fd = open(dest_.file("ORBA.PRG/UPDATE").c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  install_test::set_mtime(dest_.file("ORBA.PRG/UPDATE"), 1000000000);
  r = run("TOUCH_FILE\r\n", o);
  close(fd);
  EXPECT_EQ(first_report(r), std::make_pair(marker + "Sharing violation", std::string()));
  // A refused command must not renew the time either, or the marker would tell of an update that
  // did not take place.
  EXPECT_EQ(install_test::mtime_ns(dest_.file("ORBA.PRG/UPDATE")), 1000000000LL * 1000000000LL);
  // Read-only: DOS opens it for reading only, whoever runs the installer.
  chmod(dest_.file("ORBA.PRG/UPDATE").c_str(), 0444);
  r = run("TOUCH_FILE\r\n", o);
  EXPECT_EQ(first_report(r), std::make_pair(marker + "Access denied",
                                            std::string("FILE attributes: \"READ ONLY\" \"ARCHIVE\"")));
  EXPECT_EQ(install_test::mtime_ns(dest_.file("ORBA.PRG/UPDATE")), 1000000000LL * 1000000000LL);
  EXPECT_EQ(dest_.read("ORBA.PRG/UPDATE"), "held");
}

// Resolves links and relative parts, so that the working directory and a path under the temporary
// directory compare equal when they are the same place. The C library allocates the result, which
// is freed here; a path that does not resolve gives an empty string.
std::string real(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  std::string s = r ? r : "";
  std::free(r);
  return s;
}

// A exists, B and C are made on the way, and the directory reached becomes the current one,
// together with the drive. The working directory can be read as "." after the run because the
// installer works within this process.
TEST_F(InstallTest, CdDestEntersTheDirectoryMakingTheLevelsThatAreMissing) {
  mkdir(dest_.file("A").c_str(), 0755);
  dest_.write("FILE", "");
  Outcome r = run("CD_DEST \"\\A\\B\\C\"\r\nLOG \"first\"\r\n");
  EXPECT_EQ(real("."), real(dest_.file("A/B/C")));
  EXPECT_EQ(orba::current_drive(), 'C');
  EXPECT_EQ(final_log(r)[0], log_row("first"));
  // The names in lower case find the existing A and B, and the walk stops there: the tree checked
  // below has neither a second spelling nor a directory named IGNORED.
  run("CD_DEST \"\\a\\b\\\\ignored\"\r\n");  // an empty component ends the walk
  EXPECT_EQ(real("."), real(dest_.file("A/B")));
  EXPECT_EQ(install_test::files_under(dest_.path()),
            (Files{{"A/", ""}, {"A/B/", ""}, {"A/B/C/", ""}, {"FILE", ""}}));
  // A file in the way ends the installation: the LOG after it is not reached, and the closing box
  // is what remains.
  r = run("CD_DEST \"\\FILE\\X\"\r\nLOG \"never\"\r\n");
  EXPECT_EQ(first_report(r), std::make_pair(std::string("CD_DEST \\FILE\\X"), std::string("Not a directory")));
  EXPECT_EQ(r.out, install_test::closing_box());
}

// The expected tree is built from the example files themselves, so a change to their content needs
// no change here. What the installer alters or makes is set apart: the colours of the
// configuration file, its second copy, the marker and the places of files that move.
TEST_F(InstallTest, TheExampleProductInstallsFromItsTwoDiskettes) {
  const std::string examples = orba_test::source_dir() + "/examples/install/";
  RunOptions o;
  o.diskettes = {examples + "disk1", examples + "disk2"};
  o.keys = "Enter y C";
  Outcome r = run_as_it_is(o);
  std::string cfg = orba_test::read_file(examples + "disk1/ORBA.PRG/ORBA.CFG");
  const std::string colours = "\x1E\x17\x30\x1F\x13\x3F\x1B\x1F\x0F\x71\x4F\x1F";
  Files want;
  for (const char* f : {"ORBA.PRG/README.TXT", "ORBA.PRG/HELP/FORMS.HLP"})
    want[f] = orba_test::read_file(examples + "disk1/" + f);
  for (const char* f : {"ORBA.PRG/FORMS/LETTER.TXT", "ORBA.PRG/FORMS/MEMO.TXT"})
    want[f] = orba_test::read_file(examples + "disk2/" + f);
  // The file leaves the directory @NEW and lands one level higher, in FORMS; no directory of that
  // name is expected on the drive.
  want["ORBA.PRG/FORMS/NOTICE.TXT"] = orba_test::read_file(examples + "disk2/ORBA.PRG/FORMS/@NEW/NOTICE.TXT");
  // The replacement changes cfg and yields it, so the two names get the same patched content.
  want["ORBA.PRG/ORBA.CFG"] = want["ORBA.PRG/ORBA.BAK"] = cfg.replace(1227, 12, colours);
  want["ORBA.PRG/UPDATE"] = " ";
  // The archive on disk 2 holds the example invoice's files as examples/ has them.
  for (const char* f : {"INVOICE.STR", "INVOICE.KVF", "FRAME.KVF", "TERMS.A", "TERMSBG.KVF"}) {
    const std::string installed = "ORBA.PRG/FORMS/INVOICE/" + std::string(f);
    want[installed] = orba_test::read_file(orba_test::source_dir() + "/examples/" + f);
    // The content is compared inside a plain truth test, so a failure prints the advice below
    // instead of the bytes of both files. The check for existence comes first, so that a missing
    // file is not read.
    EXPECT_TRUE(dest_.exists(installed) && dest_.read(installed) == want[installed])
        << "disk2/INVOICE.ZIP does not hold examples/" << f
        << " as it is now: make the archive again with scripts/example-archive";
  }
  for (const char* d : {"ORBA.PRG/", "ORBA.PRG/FORMS/", "ORBA.PRG/FORMS/INVOICE/", "ORBA.PRG/HELP/"})
    want[d] = "";
  EXPECT_EQ(install_test::files_under(dest_.path()), want);
  EXPECT_EQ(final_log(r)[2], log_row("Program files", "INSTALLED", "3 files copied"));
  EXPECT_EQ(final_log(r)[5], log_row("New forms", "COMPLETED", "One file copied"));
  EXPECT_EQ(final_log(r)[6], log_row("Example invoice", "COMPLETED"));
}

// The text is chosen by the first thing that is wrong: a drive that is not set, then a path that
// cannot be found, and for an entry that exists its attributes. Drive letters and names are taken
// in either case, and the drive is shown in upper case.
TEST_F(InstallTest, FileProblemsAreDescribedByDriveSpaceAndAttributes) {
  dest_.write("RO.TXT", "");
  chmod(dest_.file("RO.TXT").c_str(), 0444);
  dest_.write(".HIDDEN", "");
  mkdir(dest_.file("DIR").c_str(), 0755);
  // The attribute texts begin and end with a blank, which the tests that read reports do not see,
  // since centring is taken away there.
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"q:\\X", "Q: is not a valid Drive"},
      {"c:\\none.txt", "errno : 2, No such file or directory"},
      {"c:\\NODIR\\X", "errno : 2, No such file or directory"},
      {"c:\\ro.txt", " FILE attributes: \"READ ONLY\" \"ARCHIVE\" "},
      {"C:\\.HIDDEN", " FILE attributes: \"HIDDEN\" \"ARCHIVE\" "},
      {"C:\\DIR", " FILE attributes: \"SUBDIRECTORY\" "},
  };
  for (const Case& c : cases) EXPECT_EQ(install::describe_file_problem(c.path), c.text) << c.path;
  // Code 0 gives no text at all, and a code without a text of its own, such as 50, falls back to
  // its number.
  EXPECT_EQ(install::dos_error_text(0), "");
  EXPECT_EQ(install::dos_error_text(26), "Unkown media type");
  EXPECT_EQ(install::dos_error_text(31), "General failure");
  EXPECT_EQ(install::dos_error_text(32), "Sharing violation");
  EXPECT_EQ(install::dos_error_text(50), "DOS error 50");
}

// The same control file is run twice. C passes over the failed COPY and goes on to LOG; Q ends
// without the final message.
TEST_F(InstallTest, ASourceThatCannotBeReadIsReportedAndNothingIsWritten) {
  dest_.write("OUT.TXT", "old");
  const auto report = std::make_pair(std::string("Can't read bcopy source >A:\\NONE.TXT<"),
                                     std::string("errno : 2, No such file or directory"));
  const std::string control = "COPY \"\\NONE.TXT\" \"\\OUT.TXT\"\r\nLOG \"after\"\r\n";
  RunOptions o;
  o.keys = "C";
  Outcome r = run(control, o);
  EXPECT_EQ(first_report(r), report);
  EXPECT_EQ(final_log(r)[0], log_row("after"));
  o.keys = "Q";
  r = run(control, o);
  EXPECT_EQ(first_report(r), report);
  EXPECT_EQ(r.screens.size(), 2u);  // the report and the end
  EXPECT_EQ(r.out, install_test::closing_box());
  // The old content survives both runs, so the source has to be opened before the destination is
  // touched.
  EXPECT_EQ(install_test::files_under(dest_.path()), (Files{{"OUT.TXT", "old"}}));
}

// Unlike a single source that is missing, a directory that cannot be searched leaves no choice to
// go on: no key is set, LOG is not reached, and the screens are the report and the end. The path
// in the report has *.* added, as the search was made.
TEST_F(InstallTest, ADirectoryThatCannotBeSearchedEndsTheInstallation) {
  Outcome r = run("COPY_CHILD \"\\NOWHERE\\\" \"Missing\"\r\nLOG \"never\"\r\n");
  EXPECT_EQ(first_report(r),
            std::make_pair(std::string("Error in copying directory \"A:\\NOWHERE\\*.*\""),
                           std::string("DOS error : \"Path not found\" returned by _dos_findfirst")));
  EXPECT_EQ(r.out, install_test::closing_box());
  EXPECT_EQ(r.screens.size(), 2u);
}

}  // namespace
