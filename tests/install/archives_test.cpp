// UNZIP and SYSTEM through the installer program: which extraction program is found, the
// command text and its words, standard output silenced for the extraction alone, the
// fatal reports, and the command interpreter.
#include "install/archives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/install/files_fixture.h"
#include "tests/support/run.h"
#include "tests/support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using install_test::final_log;
using install_test::first_report;
using install_test::log_row;
using install_test::Outcome;
using install_test::window_row;
using Report = std::pair<std::string, std::string>;
using orba_test::RunResult;
using orba_test::TempDir;

constexpr const char* kMz = "MZ\x90\x00\x03\x00\x00\x00";  // the start of a program for DOS
constexpr const char* kProductUnzip = "C:\\ORBA.PRG\\PKUNZIP.EXE";

// A host program: a shell script with its mode.
void script(const TempDir& dir, const std::string& name, const std::string& body,
            mode_t mode = 0755) {
  install_test::put(dir, name, "#!/bin/sh\n" + body);
  chmod(dir.file(name).c_str(), mode);
}

// The blocked and the ignored signals among the standard ones (1 to 31) in the lines
// "SigBlk:" and "SigIgn:" of a /proc/PID/status. The C library's own two real-time signals
// are left out: its spawn ignores them in every program it starts.
std::string standard_signals(const std::string& status) {
  std::string out;
  for (const char* field : {"SigBlk:", "SigIgn:"}) {
    std::size_t at = status.find(field);
    if (at == std::string::npos) return "no " + std::string(field);
    unsigned long long bits = std::stoull(status.substr(at + 8), nullptr, 16);
    out += std::string(field) + std::to_string(bits & 0x7FFFFFFFull) + " ";
  }
  return out;
}

class Archives : public ::testing::Test {
 protected:
  // Runs orba-install (or the program given) in the work directory on drives A and C.
  Outcome install(const std::string& control, orba_test::Env env = {},
                  const std::string& program = orba_test::bin("orba-install"),
                  const std::vector<std::string>& args = {}) {
    a_.write("INSTALL.CTL", control);
    const std::string log = logs_.file("screen.log");
    fs::remove(log);
    env.push_back({"ORBA_DRIVE_A", a_.path()});
    env.push_back({"ORBA_DRIVE_C", c_.path()});
    env.push_back({"ORBA_SCREEN_LOG", log});
    env.push_back({"ORBA_SCREEN_ATTRS", "1"});
    RunResult r = orba_test::run_program(program, args, work_.path(), env, "", 60000);
    Outcome o;
    o.status = r.exit_code;
    o.out = r.out;
    o.err = r.err;
    o.screens = orba_test::screens(orba_test::read_file(log));
    // Every failure here is a fatal report, which ends with status 2; the rest run to the end.
    EXPECT_EQ(o.status, first_report(o).first.empty() ? 0 : 2) << r.err;
    return o;
  }

  // An archive made by zip on drive A: a.txt and sub/b.txt.
  void archive(const std::string& name) {
    TempDir src;
    src.write("a.txt", "hello\n");
    fs::create_directory(src.file("sub"));
    src.write("sub/b.txt", "deep\n");
    RunResult z = orba_test::run_program("/usr/bin/zip", {"-qr", a_.file(name), "."}, src.path());
    ASSERT_EQ(z.exit_code, 0) << z.err;
  }

  // A host-program candidate in the product directory: it notes its arguments and its signal
  // state in C:\ARGS, writes to standard output, and exits with the code.
  void recording_candidate(int code) {
    script(c_, "ORBA.PRG/PKUNZIP.EXE",
           "printf '%s\\n' \"$@\" > \"$ORBA_DRIVE_C/ARGS\"\n"
           "grep -E '^Sig(Blk|Ign)' /proc/self/status >> \"$ORBA_DRIVE_C/ARGS\"\n"
           "echo candidate noise\n"
           "exit " +
               std::to_string(code) + "\n");
  }

  TempDir a_, c_, work_, logs_;
};

TEST_F(Archives, AnMzCandidateOnTheDisketteExtractsIntoTheStartDirectoryWithItsOutputSilenced) {
  archive("DATA.ZIP");
  a_.write("PKUNZIP.EXE", kMz);
  Outcome i = install(
      "SYSTEM \"echo before\"\r\n"
      "UNZIP \"\\DATA.ZIP\" \"Sample data\"\r\n"
      "SYSTEM \"echo after\"\r\n");
  EXPECT_EQ(work_.read("a.txt"), "hello\n");
  EXPECT_EQ(work_.read("sub/b.txt"), "deep\n");
  EXPECT_FALSE(c_.exists("a.txt"));
  // orba-unzip's progress lines went to NUL; SYSTEM's output, before and after, did not.
  EXPECT_EQ(i.out, "before\nafter\n" + install_test::closing_box());
  ASSERT_EQ(i.screens.size(), 2u);
  const auto& s = i.screens[0].text;
  EXPECT_EQ(final_log(i)[0], log_row("Sample data", "COMPLETED"));
  EXPECT_EQ(s[11], window_row("│", "Installation Complete", 29)) << "the Status window was cleared";
}

TEST_F(Archives, AfterCdDestBothCommandsRunInItsDirectory) {
  archive("DATA.ZIP");
  a_.write("PKUNZIP.EXE", kMz);
  Outcome i = install(
      "CD_DEST \"\\ORBA.PRG\\FORMS\"\r\n"
      "UNZIP \"\\DATA.ZIP\" \"Forms\"\r\n"
      "SYSTEM \"pwd > WHERE.TXT\"\r\n");
  const std::string forms = c_.file("ORBA.PRG/FORMS");
  EXPECT_EQ(orba_test::read_file(forms + "/a.txt"), "hello\n");
  EXPECT_EQ(orba_test::read_file(forms + "/sub/b.txt"), "deep\n");
  EXPECT_EQ(orba_test::read_file(forms + "/WHERE.TXT"), fs::canonical(forms).string() + "\n");
  EXPECT_TRUE(work_.list().empty());
  EXPECT_EQ(final_log(i)[0], log_row("Forms", "COMPLETED"));
}

TEST_F(Archives, TheProductDirectorysCandidateWinsAndFailuresEndTheInstallation) {
  struct Case {
    const char* name;
    bool product, diskette;  // where an MZ PKUNZIP.EXE lies
    const char* archive;     // DATA.ZIP on the diskette: a zip, a text, or nothing
    const char* argument;
    Report report;
  } cases[] = {
      {"both places: the product directory's",
       true,
       true,
       "text",
       "\\DATA.ZIP",
       {"C:\\ORBA.PRG\\PKUNZIP.EXE -o A:\\DATA.ZIP", "Invalid ZIP file"}},
      {"the diskette's, without a leading backslash",
       false,
       true,
       "text",
       "DATA.ZIP",
       {"A:\\PKUNZIP.EXE -o A:\\DATA.ZIP", "Invalid ZIP file"}},
      {"no archive",
       true,
       false,
       "",
       "\\DATA.ZIP",
       {"C:\\ORBA.PRG\\PKUNZIP.EXE -o A:\\DATA.ZIP", "No ZIP files found"}},
      {"no candidate anywhere",
       false,
       false,
       "zip",
       "\\DATA.ZIP",
       {"A:\\PKUNZIP.EXE -o A:\\DATA.ZIP", "No such file or directory"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(c_.file("ORBA.PRG"));
    fs::remove(a_.file("PKUNZIP.EXE"));
    fs::remove(a_.file("DATA.ZIP"));
    if (k.product) {
      fs::create_directory(c_.file("ORBA.PRG"));
      c_.write("ORBA.PRG/PKUNZIP.EXE", kMz);
    }
    if (k.diskette) a_.write("PKUNZIP.EXE", kMz);
    if (std::string(k.archive) == "text") a_.write("DATA.ZIP", "not an archive\n");
    if (std::string(k.archive) == "zip") archive("DATA.ZIP");
    Outcome i = install(std::string("UNZIP \"") + k.argument +
                        "\" \"Sample data\"\r\n"
                        "LOG \"never\"\r\n");
    ASSERT_EQ(i.screens.size(), 2u);
    EXPECT_EQ(first_report(i), k.report);
    EXPECT_TRUE(i.err.ends_with("\norba-install: ended by an error on line 1: " + k.report.second +
                                ".\n"))
        << i.err;
    EXPECT_EQ(final_log(i)[0], log_row("Sample data", "EXTRACTING"));
    EXPECT_EQ(i.screens[0].text[16], window_row("│")) << "nothing ran after the report";
    EXPECT_EQ(i.out, install_test::closing_box()) << "orba-unzip's own message stays unseen";
    EXPECT_TRUE(work_.list().empty());
  }
}

TEST_F(Archives, AHostCandidateIsStartedAsItIsAndItsExitCodeIsReported) {
  struct Case {
    const char* body;
    mode_t mode;
    const char* text;
  } cases[] = {
      {"exit 3\n", 0755, "Invalid ZIP file"},
      {"exit 7\n", 0755, "Insufficient memory"},
      {"exit 12\n", 0755, "Unknown PKUNZIP failure"},
      {"kill -9 $$\n", 0755, "Unknown PKUNZIP failure"},
      {"exit 0\n", 0644, "Permission denied"},  // not executable: it cannot be started
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    script(c_, "ORBA.PRG/PKUNZIP.EXE", k.body, k.mode);
    a_.write("PKUNZIP.EXE", kMz);
    archive("DATA.ZIP");
    Outcome i = install("UNZIP \"\\DATA.ZIP\" \"Data\"\r\n");
    EXPECT_EQ(first_report(i), Report(std::string(kProductUnzip) + " -o A:\\DATA.ZIP", k.text));
    EXPECT_TRUE(work_.list().empty()) << "orba-unzip did not run in its place";
  }
}

// A host program on the destination runs as the installer's user only when no one else could
// have put it there or changed it: it and every directory above it on its drive belong to
// root (or that user) and no one else may write them. Else it is taken for absent, with a line
// that says why. A program for DOS is never run itself: orba-unzip runs in its place.
TEST_F(Archives, AHostCandidateOthersCouldHaveWrittenIsTakenForAbsent) {
  const std::string root = fs::canonical(c_.path()).string();
  const std::string others = " is owned by another user or writable by others";
  struct Case {
    const char* what;
    uid_t owner;
    mode_t file, dir, drive;  // the candidate's, ORBA.PRG's and the drive root's modes
    std::string why;          // empty: it runs
  } cases[] = {
      {"root's, in root's directories", 0, 0755, 0755, 0755, ""},
      {"another user's", 65534, 0755, 0755, 0755, "it" + others},
      {"writable by its group", 0, 0775, 0755, 0755, "it" + others},
      {"in a directory others may write to", 0, 0755, 0777, 0755,
       "the directory " + root + "/ORBA.PRG/" + others},
      {"on a drive whose root others may write to", 0, 0755, 0755, 0757,
       "the directory " + root + "/" + others},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(c_.file("RAN"));
    script(c_, "ORBA.PRG/PKUNZIP.EXE", "touch \"$ORBA_DRIVE_C/RAN\"\n", k.file);
    ASSERT_EQ(chown(c_.file("ORBA.PRG/PKUNZIP.EXE").c_str(), k.owner, k.owner), 0);
    chmod(c_.file("ORBA.PRG/PKUNZIP.EXE").c_str(), k.file);
    chmod(c_.file("ORBA.PRG").c_str(), k.dir);
    chmod(c_.path().c_str(), k.drive);
    archive("DATA.ZIP");
    Outcome i = install("UNZIP \"\\DATA.ZIP\" \"Data\"\r\n");
    EXPECT_EQ(c_.exists("RAN"), k.why.empty());
    if (k.why.empty()) {
      EXPECT_EQ(first_report(i), Report());
      EXPECT_EQ(i.err, "");
    } else {
      EXPECT_EQ(first_report(i), Report("A:\\PKUNZIP.EXE -o A:\\DATA.ZIP", "No such file or directory"));
      EXPECT_EQ(i.err, std::string("orba-install: C:\\ORBA.PRG\\PKUNZIP.EXE is not run (taken for "
                                   "absent): ") + k.why + "\n" +
                           "A:\\PKUNZIP.EXE -o A:\\DATA.ZIP No such file or directory\n"
                           "orba-install: ended by an error on line 1: No such file or directory.\n");
    }
  }
  // A program for DOS that another user put there: orba-unzip extracts in its place.
  chmod(c_.path().c_str(), 0777);
  c_.write("ORBA.PRG/PKUNZIP.EXE", kMz);
  ASSERT_EQ(chown(c_.file("ORBA.PRG/PKUNZIP.EXE").c_str(), 65534, 65534), 0);
  Outcome i = install("UNZIP \"\\DATA.ZIP\" \"Data\"\r\n");
  EXPECT_EQ(first_report(i), Report());
  EXPECT_EQ(orba_test::read_file(work_.file("a.txt")), "hello\n");
}

TEST_F(Archives, TheCandidateGetsTheWordsTheEnvironmentAndPlainSignals) {
  recording_candidate(0);
  Outcome i = install("UNZIP \"\\MY DATA.ZIP\" \"Data\"\r\n");
  // A blank in the archive's name splits it, as on the diskettes' own system.
  EXPECT_EQ(c_.read("ARGS").substr(0, 18), "-o\nA:\\MY\nDATA.ZIP\n");
  EXPECT_EQ(standard_signals(c_.read("ARGS")), "SigBlk:0 SigIgn:0 ");
  EXPECT_EQ(final_log(i)[0], log_row("Data", "COMPLETED"));
  EXPECT_EQ(i.out, install_test::closing_box());

  // Runs of blanks separate like one; the report joins the words with single blanks.
  recording_candidate(3);
  i = install("UNZIP \"\\A  B.ZIP\" \"Data\"\r\n");
  EXPECT_EQ(c_.read("ARGS").substr(0, 14), "-o\nA:\\A\nB.ZIP\n");
  EXPECT_EQ(first_report(i),
            Report(std::string(kProductUnzip) + " -o A:\\A B.ZIP", "Invalid ZIP file"));
}

TEST_F(Archives, ACommandTextOf127CharactersRunsAndALongerOneIsRefusedWhole) {
  recording_candidate(0);
  // 23 + 4 + 3 characters before the archive's name.
  const std::string fits = "\\" + std::string(93, 'D') + ".ZIP";  // 97 without the backslash
  Outcome i = install("UNZIP \"" + fits + "\" \"Data\"\r\n");
  EXPECT_TRUE(c_.exists("ARGS"));
  EXPECT_EQ(final_log(i)[0], log_row("Data", "COMPLETED"));

  fs::remove(c_.file("ARGS"));
  const std::string longer = "\\" + std::string(94, 'D') + ".ZIP";
  i = install("UNZIP \"" + longer + "\" \"Data\"\r\n");
  EXPECT_FALSE(c_.exists("ARGS")) << "nothing was started";
  const std::string text = std::string(kProductUnzip) + " -o A:\\" + longer.substr(1);
  ASSERT_EQ(text.size(), 128u);
  EXPECT_EQ(first_report(i), Report(text.substr(0, 78), "Command line too long"))
      << "as much of the text as the row holds";
  // The whole first line, the text's first 127 characters, is in the log on standard error.
  EXPECT_NE(i.err.find(text.substr(0, 127) + " Command line too long"), std::string::npos) << i.err;
}

TEST_F(Archives, OrbaUnzipIsFoundBesideTheInstallerElseOnPath) {
  archive("DATA.ZIP");
  a_.write("PKUNZIP.EXE", kMz);
  TempDir bin;
  fs::copy_file(orba_test::bin("orba-install"), bin.file("orba-install"));
  chmod(bin.file("orba-install").c_str(), 0755);
  const std::string control = "UNZIP \"\\DATA.ZIP\" \"Data\"\r\n";
  // env sets PATH for the copy, which has no orba-unzip beside it.
  const std::string on_path = fs::path(orba_test::bin("orba-unzip")).parent_path().string();
  Outcome i = install(control, {}, "/usr/bin/env",
                      {"PATH=/usr/bin:/bin:.:" + on_path, bin.file("orba-install")});
  EXPECT_EQ(work_.read("a.txt"), "hello\n");
  EXPECT_EQ(final_log(i)[0], log_row("Data", "COMPLETED"));

  // A relative directory on PATH does not count, even when it holds one.
  fs::remove_all(work_.file("sub"));
  fs::remove(work_.file("a.txt"));
  fs::copy_file(orba_test::bin("orba-unzip"), work_.file("orba-unzip"));
  i = install(control, {}, "/usr/bin/env", {"PATH=/usr/bin:/bin:.", bin.file("orba-install")});
  EXPECT_EQ(first_report(i), Report("A:\\PKUNZIP.EXE -o A:\\DATA.ZIP",
                                    "orba-unzip is not installed beside orba-install or on PATH"));
  EXPECT_FALSE(work_.exists("a.txt"));
}

TEST_F(Archives, SystemRunsTheLineThroughComspecWhenItCanBeRunElseThroughSh) {
  const std::string interpreter = "echo \"interpreter $1 $2\" > ran.txt\n";
  script(c_, "BIN/SHELL.SH", interpreter);
  script(c_, "BIN/PLAIN.SH", interpreter, 0644);
  c_.write("BIN/DOS.EXE", kMz);
  chmod(c_.file("BIN/DOS.EXE").c_str(), 0755);
  const std::string by_interpreter = "interpreter /c echo shell > ran.txt\n";
  struct Case {
    const char* name;
    std::string comspec;  // empty: not set
    std::string ran;
  } cases[] = {
      {"not set", "", "shell\n"},
      {"a host path", c_.file("BIN/SHELL.SH"), by_interpreter},
      {"a DOS path", "C:\\bin\\shell.sh", by_interpreter},
      {"not executable", c_.file("BIN/PLAIN.SH"), "shell\n"},
      {"a program for DOS", c_.file("BIN/DOS.EXE"), "shell\n"},
      {"missing", c_.file("BIN/NONE"), "shell\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove(work_.file("ran.txt"));
    orba_test::Env env;
    if (!k.comspec.empty()) env.push_back({"COMSPEC", k.comspec});
    install("SYSTEM \"echo shell > ran.txt\"\r\n", env);
    // The command ran in the directory current at the start.
    EXPECT_EQ(work_.read("ran.txt"), k.ran);
  }
}

TEST_F(Archives, SystemsResultIsIgnoredAndItsCommandStartsWithPlainSignals) {
  Outcome i = install(
      "SYSTEM \"grep -E '^Sig(Blk|Ign)' /proc/self/status > sig.txt; exit 9\"\r\n"
      "SYSTEM \"kill -9 $$\"\r\n"
      "LOG \"after\"\r\n");
  EXPECT_EQ(standard_signals(work_.read("sig.txt")), "SigBlk:0 SigIgn:0 ");
  ASSERT_EQ(i.screens.size(), 2u);
  EXPECT_EQ(final_log(i)[0], log_row("after"));
}

TEST_F(Archives, StartedWithItsStandardDescriptorsClosedTheInstallerHoldsThemOnNull) {
  // No file the installer opens can take their numbers (and receive what is meant for
  // standard output or error), and the programs it starts find them open.
  const std::string fds = logs_.file("fds");
  a_.write("INSTALL.CTL",
           "SYSTEM \"readlink /proc/$PPID/fd/0 /proc/$PPID/fd/1 /proc/$PPID/fd/2 > " + fds + "\"\r\n");
  const int pid = orba_test::start_closed_program(
      orba_test::bin("orba-install"), {}, work_.path(),
      {{"ORBA_DRIVE_A", a_.path()}, {"ORBA_DRIVE_C", c_.path()}});
  EXPECT_EQ(orba_test::wait_program(pid), 0);
  EXPECT_EQ(orba_test::read_file(fds), "/dev/null\n/dev/null\n/dev/null\n");
}

TEST(UnzipFailureText, CodeRangesEndWhereTheTableSays) {
  const std::pair<int, const char*> cases[] = {
      {1, "Invalid ZIP checksum"},
      {2, "Invalid ZIP file"},
      {4, "Insufficient memory"},
      {8, "Insufficient memory"},
      {9, "No ZIP files found"},
      {10, "Illegal ZIP parameters"},
      {11, "No files found to extract"},
      {13, "Unknown PKUNZIP failure"},
      {50, "Disk full"},
      {51, "Unexpected EOF in ZIP file"},
      {52, "Unknown PKUNZIP failure"},
  };
  for (auto [code, text] : cases) EXPECT_EQ(install::unzip_failure_text(code), text) << code;
}

}  // namespace
