// orba-check run on small files that each hold one fault: what it finds, where, and how it
// says so; the examples and the sample product are clean.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "check/arguments.h"
#include "check/control_check.h"
#include "engine/forms/interpreter.h"
#include "install/commands_table.h"
#include "tests/support/run.h"

namespace {

using orba_test::crlf_lines;
using orba_test::RunResult;
using orba_test::TempDir;

std::string kvf(const std::string& lf_text) {
  return std::string("KVF\x1a" "1\0\0", 7) + crlf_lines(lf_text);
}

// "LINE:CODE" of every finding, from --json, with "+BUILDS" when it names builds.
std::multiset<std::string> codes(const std::string& json) {
  // A multiset, so that a finding reported twice does not pass for one that is expected once.
  std::multiset<std::string> out;
  static const std::regex line_re(R"re("line": (\d+).*"code": "([a-z-]+)")re");
  static const std::regex builds_re(R"re("builds": "([^"]*)")re");
  std::size_t at = 0;
  while (at < json.size()) {
    std::size_t nl = json.find('\n', at);
    // A last line without a newline is read too; at then becomes size + 1, which ends the loop.
    if (nl == std::string::npos) nl = json.size();
    const std::string line = json.substr(at, nl - at);
    std::smatch m, b;
    if (std::regex_search(line, m, line_re)) {
      std::string c = m[1].str() + ":" + m[2].str();
      if (std::regex_search(line, b, builds_re)) c += "+" + b[1].str();
      out.insert(c);
    }
    at = nl + 1;
  }
  return out;
}

// Runs orba-check from the test's own directory, so that the cases can name their files without a
// path and the messages show the bare names.
RunResult check(const TempDir& dir, const std::vector<std::string>& args) {
  return orba_test::run_program(orba_test::bin("orba-check"), args, dir.path());
}

// One row of the form table. An empty strings means that no --strings option is given at all, so a
// row cannot ask for an empty strings file.
struct FormCase {
  const char* what;
  const char* name;
  std::string bytes;
  std::multiset<std::string> expected;  // LINE:CODE
  std::vector<std::string> options = {};
  std::string strings = "";             // a strings file given with --strings
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string addendum(const std::vector<std::string>& texts, std::uint8_t version = 1) {
  std::string out(1, static_cast<char>(version));
  for (const std::string& t : texts) {
    out += std::string("\0\xff\xff\xff\xff", 5) + t + std::string("\0\0\0", 3);
  }
  return out + std::string("\0\0\0\0\0\0\0\0", 8);  // a last record, never printed
}

const std::string kLabel40(40, 'L');

std::vector<FormCase> form_cases() {
  return {
      {"a misspelt dot command", "F.KVF", kvf(".BOLD_ONN\nText\n"), {"1:unknown-command"}},
      {"a blank before the parenthesis", "F.KVF", kvf(".FONT (3)\n"), {"1:unknown-command"}},
      {"a keyword of the table in any case", "F.KVF", kvf(".font(3)\n.Crlf\n"), {}},
      {"an argument missing", "F.KVF", kvf(".DRAW_BOX(100,200)\n"), {"1:missing-argument"}},
      {"an argument too many", "F.KVF", kvf(".FONT(1,2)\n"), {"1:extra-argument"}},
      {"a text where a number is read", "F.KVF", kvf(".FONT(\"1\")\n"), {"1:not-a-number"}},
      {"a number where a label is read", "F.KVF", kvf(".GOTO(5)\n"),
       {"1:not-a-text", "1:missing-label"}},
      {"FILLCHAR with an empty text needs no more", "F.KVF", kvf(".FILLCHAR(\"\")\n"), {}},
      {"a jump to a label above it", "F.KVF", kvf(":TOP\n.GOTO(\"TOP\")\n"), {"2:missing-label"}},
      {"a jump to a label the form lacks", "F.KVF", kvf(".IF_ZERO(0,\"END\")\nx\n"),
       {"1:missing-label"}},
      {"a label defined twice", "F.KVF", kvf(".GOTO(\"A\")\n:A\n:a  \n"), {"3:duplicate-label"}},
      {"a label no jump reaches", "F.KVF", kvf(":ALONE\n"), {"1:unused-label"}},
      {"labels compared as LabelString holds them, cut to 31", "F.KVF",
       kvf(".GOTO(\"" + kLabel40 + "\")\n:" + kLabel40.substr(0, 35) + "\n"), {}},
      {"fields beyond the strings file, and a value no form reads", "F.KVF",
       kvf(".FIELD(1)\n.COMMA(2,2)\n"), {"2:field-beyond-strings", "1:unused-field"}, {},
       "one\r\ntwo\r\n"},
      {"more than 250 values, and fields no form reads", "F.KVF", kvf(".FIELD(1)\n"),
       {"1:unused-field", "3:unused-field", "251:strings-limit"}, {}, repeat("v\r\n", 260)},
      {"text cut at the right margin", "F.KVF", kvf(".LEFT_FROM(2300)\nPast the edge\n"),
       {"2:text-cut"}},
      {"a right-aligned line wider than its margin", "F.KVF",
       kvf(".RIGHT_TO(300)\nA rather long line of text\n.CRLF\n"),
       {"1:negative-move"}},
      {"a box after RIGHT_TO", "F.KVF", kvf(".VABS(500)\n.RIGHT_TO(2000)\n.DRAW_BOX(100,300,3)\n.CRLF\n"),
       {"2:negative-move"}},
      {"a move left of the page's edge", "F.KVF", kvf(".ABS(500,-40)\n"), {"1:negative-move"}},
      {"text held at the paper's bottom edge", "F.KVF", kvf(".VABS(3400)\nBelow\n.CRLF\n"),
       {"0:unprintable"}, {"-p", "8ii"}},
      {"text in the unprintable border", "F.KVF", kvf(".VABS(3110)\nLow\n.CRLF\n"),
       {"0:unprintable"}, {"-p", "hp2"}},
      {"text centred past the logical page's right edge", "F.KVF",
       kvf(".CENTER_ON(2390)\nab\n.CRLF\n"), {"0:past-logical-page"}, {"-p", "hp2"}},
      {"a rule below the paper's bottom edge", "F.KVF", kvf(".ABS(3150,500)\n.HLINE(300,3)\n"),
       {"0:off-paper"}, {"-p", "cn2"}},
      {"a shade value the printer lacks", "F.KVF", kvf(".SHADE(10,10,30)\n"), {"1:shade-value"}},
      {"a finding of one build names it", "F.KVF",
       kvf(".IF_NOT_EXT(\"HP2\",\"SKIP\")\n.SHADE(10,10,30)\n:SKIP\n"), {"2:shade-value+hp2"}},
      {"an 11th protect zone", "F.KVF", kvf(repeat(".PROTECT_ZONE(0,0,10,10)\n", 11)), {"11:limit"}},
      {"more than 98 foreground pages", "F.KVF", kvf(repeat("x\n.PAGE\n", 100)), {"198:limit"},
       {"-p", "8ii"}},
      {"a KVF form of another version", "F.KVF", std::string("KVF\x1a" "2\0\0x\r\n", 10),
       {"1:kvf-version"}},
      {"a line longer than ReadLineBuffer", "F.KVF", kvf(";" + std::string(300, 'x') + "\n"),
       {"1:line-too-long"}},
      {"LF line ends", "F.TXT", "Text\nMore\n", {"1:lf-line-ends"}},
      {"CR LF and LF mixed", "F.TXT", "One\r\nTwo\nThree\r\n", {"2:mixed-line-ends"}},
      // Long enough for the line ends to be counted in blocks, CR LF pairs split across them.
      {"CR LF and LF mixed far down", "F.TXT", repeat(";\r\n", 4999) + ";\n" + repeat(";\r\n", 900),
       {"5000:mixed-line-ends"}},
      {"text after a Ctrl-Z far down", "F.TXT", repeat(";\r\n", 6000) + "\x1aTwo\r\n",
       {"6001:text-after-ctrl-z"}},
      {"text after a Ctrl-Z", "F.TXT", "One\r\n\x1aTwo\r\n", {"2:text-after-ctrl-z"}},
      {"a dot command in an addendum record", "T.A", addendum({"Text", ".BOLD_ONN"}),
       {"2:unknown-command"}},
      {"an addendum of another version", "T.A", addendum({"Text"}, 0x40), {"1:addendum-version"}},
  };
}

TEST(CheckForms, EachFixtureGivesItsFindings) {
  for (const FormCase& c : form_cases()) {
    SCOPED_TRACE(c.what);
    // A new directory for each row, so that the count of files at the end sees nothing of the rows
    // before.
    TempDir dir;
    dir.write(c.name, c.bytes);
    std::vector<std::string> args = c.options;
    args.push_back("--json");
    // The strings file also raises the number of files expected in the directory from one to two.
    if (!c.strings.empty()) {
      dir.write("S.STR", c.strings);
      args.insert(args.end(), {"--strings", "S.STR"});
    }
    args.push_back(c.name);
    const RunResult r = check(dir, args);
    std::multiset<std::string> got = codes(r.out);
    // The whole set must match, so a row with nothing expected fails on any finding. The exit
    // status is left to ExitStatusTellsTheWorstFinding.
    EXPECT_EQ(got, c.expected) << r.out << r.err;
    // No file of the run is left beside the form.
    EXPECT_EQ(dir.list().size(), c.strings.empty() ? 1u : 2u);
  }
}

// Compares the complete text output, so wording, order and totals are all fixed here. The keyword
// .zebra is shown in upper case and gets no suggestion, unlike .BOLD_ONN, which is close to
// .BOLD_ON.
TEST(CheckForms, MessagesInTheFormCompilersUseAndTheCounts) {
  TempDir dir;
  dir.write("FORM.KVF", kvf(".BOLD_ONN\n.GOTO(\"TOP\")\n:ALONE\n.zebra(1)\n"));
  const RunResult r = check(dir, {"FORM.KVF"});
  EXPECT_EQ(r.out,
            "FORM.KVF:1: warning: unknown dot command .BOLD_ONN, printed as text (did you mean "
            ".BOLD_ON?)\n"
            "FORM.KVF:2: warning: label TOP is not in the form (jumps go forward only): when it "
            "jumps, every later line is skipped and the run shows \"Missing label \":TOP\".\"\n"
            "FORM.KVF:3: note: label ALONE is reached by no jump\n"
            "FORM.KVF:4: warning: unknown dot command .ZEBRA, printed as text\n"
            "0 errors, 3 warnings, 1 note\n");
  // Warnings without an error give status 1.
  EXPECT_EQ(r.exit_code, 1);
  const RunResult j = check(dir, {"--json", "FORM.KVF"});
  // The message holds quotes of its own, which must arrive escaped in the JSON. The newline at the
  // end of the expected text shows that the object closes its line, with no builds field after the
  // message.
  EXPECT_NE(j.out.find("{\"file\": \"FORM.KVF\", \"line\": 2, \"severity\": \"warning\", "
                       "\"code\": \"missing-label\", \"message\": \"label TOP is not in the "
                       "form (jumps go forward only): when it jumps, every later line is "
                       "skipped and the run shows \\\"Missing label \\\":TOP\\\".\\\"\"}\n"),
            std::string::npos)
      << j.out;
  EXPECT_EQ(j.exit_code, 1);
}

// Status 0 covers notes as well as no findings, 2 stands for an error and 3 for a file or
// directory that cannot be used; status 1 is covered by the test of the messages.
TEST(CheckForms, ExitStatusTellsTheWorstFinding) {
  TempDir dir;
  dir.write("CLEAN.KVF", kvf("Text\n"));
  dir.write("NOTE.KVF", kvf(":ALONE\n"));
  // Just a header with version digit 2, which is enough for an error.
  dir.write("BAD.KVF", std::string("KVF\x1a" "2\0\0", 7));
  struct {
    std::vector<std::string> args;
    // Where several files are given, the worst result decides: a clean form beside a missing one
    // still gives 3. An unknown build after -p gives 2, the same status as an error found in a
    // form.
    int status;
  } cases[] = {{{"CLEAN.KVF"}, 0},       {{"NOTE.KVF"}, 0},
               {{"CLEAN.KVF", "BAD.KVF"}, 2}, {{"CLEAN.KVF", "MISSING.KVF"}, 3},
               {{"--strings", "NONE.STR", "CLEAN.KVF"}, 3}, {{"."}, 3},
               {{"--drive", "A=NODIR", "CLEAN.KVF"}, 3}, {{"--help"}, 0},
               {{"--version"}, 0},         {{"-p", "xyz", "CLEAN.KVF"}, 2}};
  for (const auto& c : cases) {
    const RunResult r = check(dir, c.args);
    EXPECT_EQ(r.exit_code, c.status) << c.args.back() << "\n" << r.out << r.err;
  }
  // rfind from position 0 can match only at the start, so this asks whether the output begins with
  // the program's name.
  EXPECT_EQ(check(dir, {"--version"}).out.rfind("orba-check ", 0), 0u);
}

// A check ended by a signal leaves its run directory behind; the next check removes it, and
// none of a process that still runs.
TEST(CheckForms, RunDirectoriesOfEndedChecksAreRemoved) {
  // This has to be the directory where the checker keeps its runs; in another one the stale
  // directory would not be found and the test would fail.
  const std::string base =
      ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  // The child ends at once, by _exit so that it does not flush output buffers copied from the
  // test. It must also be waited for: until then it remains a zombie whose process number still
  // counts as in use.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The number in the name ties a run directory to its process: this one belongs to the ended
  // child, the next to the test itself, which is running while the check looks.
  const std::string stale = base + "/orba-check." + std::to_string(gone) + ".test";
  const std::string live = base + "/orba-check." + std::to_string(::getpid()) + ".test";
  // The inner directory makes the removal recursive; removing an empty directory would not be
  // enough.
  std::filesystem::create_directories(stale + "/inner");
  std::filesystem::create_directory(live);
  TempDir dir;
  dir.write("F.KVF", kvf("Text\n"));
  EXPECT_EQ(check(dir, {"-p", "8ii", "F.KVF"}).exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live));
  std::filesystem::remove_all(live);
  // Does nothing when the check has already removed it, and cleans up when the expectation above
  // failed.
  std::filesystem::remove_all(stale);
}

// The checker's own tables describe the programs' tables row for row, so that a keyword or a
// command added to a program shows here at once.
TEST(CheckTables, ArgumentsFollowTheEngineAndInstallerTables) {
  // ASSERT rather than EXPECT, because the loop indexes both tables by the same number and must
  // not run past the shorter one.
  ASSERT_EQ(orba_check::kKeywordArgumentRows, kerv::kKeywordCount);
  for (std::size_t i = 0; i < kerv::kKeywordCount; ++i) {
    EXPECT_EQ(orba_check::kKeywordArguments[i].name, kerv::kKeywords[i].name) << i;
    // The lookup by keyword number has to find a row for each keyword, besides the names agreeing.
    EXPECT_NE(orba_check::arguments_of(static_cast<int>(i)), nullptr) << i;
  }
  const auto commands = install::command_table();
  ASSERT_EQ(orba_check::kCommandArgumentRows, commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i)
    EXPECT_EQ(orba_check::kCommandArguments[i].name, commands[i].name) << i;
}

// One row of the control file table. Without diskette no --drive is passed, and a COPY from a path
// that exists nowhere then brings no source-missing, so rows about syntax and limits need no
// files.
struct ControlCase {
  const char* what;
  std::string text;  // LF lines, written with CR LF
  std::multiset<std::string> expected;
  bool diskette = false;  // checked against one diskette (VOLID "DISK1", A.TXT)
};

// The limits are tried on both sides where a row allows it: REM, a blank and 122 characters make
// exactly 126 and pass, while 130 make 134. The rest of that longer line is read as a line of its
// own, hence the unknown-command beside long-line. Each LOG line is 76 characters long, so 78 of
// them take 5928 bytes and the 79th reaches 6004, past 6000.
std::vector<ControlCase> control_cases() {
  // Labels match in any case, as GOTO "end" finds :END, but only further down. Before any ASK the
  // response counts as N, so an IFRESPONSE on "Nn" is no fault, while "Q" after an ASK that
  // accepts "Yy" is. In the volume row, DISK? matches the diskette's DISK1 because the question
  // mark stands for any character, and only DISK9 is reported.
  return {
      {"a misspelt command", "TITEL \"x\"\n", {"1:unknown-command"}},
      {"an empty line", "TITLE \"x\"\n\nEXIT\n", {"2:unknown-command"}},
      {"a semicolon without its blank", ";note\n; note\n", {"1:unknown-command"}},
      {"an argument without its closing quote", "TITLE \"x\n", {"1:unclosed-quote"}},
      {"a command without an argument it needs", "COPY \"\\A.TXT\"\n", {"1:missing-argument"}},
      {"a line of more than 126 characters", "REM " + std::string(130, 'x') + "\n",
       {"1:long-line", "1:unknown-command"}},
      {"a line of 126 characters", "REM " + std::string(122, 'x') + "\n", {}},
      {"more than 200 lines", repeat("REM\n", 201), {"201:too-many-lines"}},
      {"200 lines", repeat("REM\n", 200), {}},
      {"more than 6000 bytes of text", repeat("LOG \"" + std::string(70, 'x') + "\"\n", 100),
       {"79:text-store-full"}},
      {"a jump to a label above it", ":TOP\nGOTO \"TOP\"\n", {"2:missing-label"}},
      {"a jump forward", "GOTO \"end\"\nEXIT\n:END\n", {}},
      {"a label defined twice", "GOTO \"A\"\n:A\n:A\n", {"3:duplicate-label"}},
      {"an ASK that names no characters", "ASK \"Go?\" \"\"\n", {"1:ask-no-characters"}},
      {"an IFRESPONSE no ASK before it answers", "ASK \"Go?\" \"Yy\"\nIFRESPONSE \"Q\" \"E\"\n:E\n",
       {"2:response-never-given"}},
      {"an IFRESPONSE for the response before any ASK", "IFRESPONSE \"Nn\" \"E\"\n:E\n", {}},
      {"a destination path beyond its limit", "COPY \"\\A\" \"\\" + std::string(90, 'B') + "\"\n",
       {"1:path-too-long"}},
      {"REN holds its paths to no such limit", "REN \"\\A\" \"\\" + std::string(90, 'B') + "\"\n", {}},
      {"a tree beyond its limit", "COPY_CHILD \"\\" + std::string(80, 'T') + "\"\n",
       {"1:path-too-long"}},
      {"text after a Ctrl-Z", "EXIT\n\x1aJUNK\n", {"2:text-after-ctrl-z"}},
      {"a volume no diskette carries", "LOAD_VOL \"DISK9\" \"Disk 9\"\nLOAD_VOL \"DISK?\" \"Disk 1\"\n",
       {"1:no-such-volume"}, true},
      {"a COPY whose source is not on the diskette", "COPY \"\\A.TXT\" \"\\A.TXT\"\nCOPY \"\\B.TXT\" \"\\B.TXT\"\n",
       {"2:source-missing"}, true},
      {"an UNZIP without archive or extraction program", "UNZIP \"\\A.ZIP\"\n",
       {"1:source-missing", "1:no-extraction-program"}, true},
  };
}

TEST(CheckControlFile, EachFixtureGivesItsFindings) {
  for (const ControlCase& c : control_cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("INSTALL.CTL", crlf_lines(c.text));
    std::vector<std::string> args = {"--json"};
    // The diskette is a plain directory given to drive A. VOLID holds its name in quotes, and
    // A.TXT is the one file a COPY can find on it.
    if (c.diskette) {
      std::filesystem::create_directory(dir.file("disk"));
      dir.write("disk/VOLID", "\"DISK1\"\r\n");
      dir.write("disk/A.TXT", "a\r\n");
      args.push_back("--drive");
      args.push_back("A=" + dir.file("disk"));
    }
    args.push_back("INSTALL.CTL");
    const RunResult r = check(dir, args);
    EXPECT_EQ(codes(r.out), c.expected) << r.out << r.err;
  }
}

TEST(CheckControlFile, UnknownCommandNamesTheNearestAndTheInstallersLine) {
  TempDir dir;
  dir.write("INSTALL.CTL", crlf_lines("REM " + std::string(130, 'x') + "\nCOPYSUB \"D1\"\n"));
  const RunResult r = check(dir, {"INSTALL.CTL"});
  EXPECT_NE(r.out.find("INSTALL.CTL:2: error: unknown command COPYSUB: unless it is passed over "
                       "in a jump, the installer stops with \"Unrecognized INSTALL command on "
                       "line 3:\" (did you mean COPYSUBS?)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.exit_code, 2);
}

// The examples and the sample product: nothing to find.
TEST(CheckExamples, AreClean) {
  TempDir dir;
  const std::string ex = orba_test::source_dir() + "/examples";
  // Each run gives files that belong together, such as a form with its strings and background.
  // Drive A is named twice in the installer's run, once for each of the two diskettes.
  const std::vector<std::vector<std::string>> runs = {
      {"--strings", ex + "/INVOICE.STR", "--background", ex + "/FRAME.KVF", ex + "/INVOICE.KVF"},
      {"--background", ex + "/TERMSBG.KVF", ex + "/TERMS.A"},
      {ex + "/FRAME.KVF", ex + "/TERMSBG.KVF"},
      {"--drive", "A=" + ex + "/install/disk1", "--drive", "A=" + ex + "/install/disk2",
       ex + "/install/disk1/INSTALL.CTL"},
      {ex + "/install/disk2/ORBA.PRG/FORMS/LETTER.TXT", ex + "/install/disk2/ORBA.PRG/FORMS/MEMO.TXT",
       ex + "/install/disk2/ORBA.PRG/FORMS/@NEW/NOTICE.TXT"},
  };
  for (const auto& args : runs) {
    const RunResult r = check(dir, args);
    // The totals must be the whole output: status 0 alone would also let notes through.
    EXPECT_EQ(r.out, "0 errors, 0 warnings, 0 notes\n") << args.back() << r.err;
    EXPECT_EQ(r.exit_code, 0);
  }
}

}  // namespace
