// Form selection, printer-ready copies, KVF headers and Outdev, through the programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/forms/form_select.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run.h"
#include "tests/support/sequence.h"
#include "tools/addendum.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::seq;
using orba_test::TempDir;

// The header from its end marker on: 0x1A, the version '1' and two zero bytes. The length is given
// because a plain C string would stop at the first zero, and the literal is split so that the 1
// isn't read as part of the hex escape.
const std::string kKvf("\x1A" "1\0\0", 4);
const std::string kInit8 =
    seq("CSI ?8h ESC ()0 CSI 2 SP K CSI 100;100 SP B CSI ;25 SP G CSI 48; SP G CSI ;24 SP G");

// Every seventh byte is a bare LF (i = 6, 13, 20 and so on), 1000 of them in 7000 bytes, so a copy
// that added a CR to line ends would differ at once.
std::string ready_bytes() {
  std::string s;
  for (int i = 0; i < 7000; ++i) s += static_cast<char>(i % 7 == 6 ? '\n' : 'a' + i % 26);
  return s;
}

TEST(PrinterReady, CopiedUnchangedInEveryBuild) {
  const std::string bytes = ready_bytes();
  for (const char* build : {"8ii", "cn2", "hp2"}) {
    TempDir dir;
    std::string ext = build;
    // The build name in upper case is the extension of its printer-ready files: "8ii" gives
    // FG3.8II.
    for (char& c : ext) c = static_cast<char>(toupper(c));
    dir.write("FG3." + ext, bytes);
    auto r = run_program(bin(std::string("kerv-") + build), {"nul", "3", "0", "OUT"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << build << r.err;
    std::string out = dir.read("OUT");
    // Must stay an ASSERT: with a shorter output the subtraction below would wrap around and
    // substr would throw. Only the tail is compared, since the program may send bytes of its own
    // ahead of the copy.
    ASSERT_GE(out.size(), bytes.size()) << build;
    EXPECT_EQ(out.substr(out.size() - bytes.size()), bytes) << build << ": no CR is added";
  }
}

// The two forms of one run are treated differently: the background loses its header and is
// interpreted, the foreground passes through. A CR put before the LF would break the searched
// string "ready\nbytes".
TEST(PrinterReady, KeepsItsBytesAfterAnInterpretedBackground) {
  TempDir dir;
  dir.write("BG2.KVF", kKvf + "back\r\n");
  dir.write("FG3.8II", "ready\nbytes");
  auto r = run_program(bin("kerv-8ii"), {"nul", "3", "2", "OUT"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string out = dir.read("OUT");
  EXPECT_NE(out.find("back\r\n"), std::string::npos) << "the background is interpreted";
  EXPECT_NE(out.find("ready\nbytes\f"), std::string::npos) << "the copy gets no CR";
}

// The background is named with its extension and in lower case, yet BACK.A is found. The form feed
// right behind the copied bytes shows that the page is ended although its content was not
// interpreted.
TEST(PrinterReady, AfterAnAddendumBackgroundItsPageIsSent) {
  TempDir dir;
  dir.write("BACK.A", orba_test::addendum_bytes("B E 1 |terms on the back\n. . 0 |\nraw 00 00"));
  dir.write("FG3.8II", "READY-BYTES");
  auto r = run_program(bin("kerv-8ii"), {"nul", "3", "back.a", "OUT"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string out = dir.read("OUT");
  EXPECT_NE(out.find("terms on the back"), std::string::npos);
  EXPECT_NE(out.find("READY-BYTES\f"), std::string::npos) << orba_test::notation(out);
}

// For a number, the CFG name goes before the FG name, and within each the printer-ready extension
// before KVF. "012" looks for 12, and an empty argument for 0. Other names try KVF before TXT, and
// a name with a period is taken as it stands. The result is in upper case even where the file on
// disk is not.
TEST(FindForm, CandidatesInTheirOrder) {
  struct Case {
    std::vector<std::string> files;
    const char* kind;
    const char* argument;
    const char* found;
  } cases[] = {
      {{"FG12.KVF"}, "FG", "12", "FG12.KVF"},
      {{"FG12.KVF", "FG12.8II"}, "FG", "012", "FG12.8II"},
      {{"FG12.KVF", "cfg12.kvf"}, "FG", "12", "CFG12.KVF"},
      {{"FG12.KVF", "CFG12.8II", "CFG12.KVF"}, "FG", "12", "CFG12.8II"},
      {{"BG7.KVF"}, "BG", "7", "BG7.KVF"},
      {{}, "BG", "", ""},
      {{"FG0.KVF"}, "FG", "", "FG0.KVF"},
      {{"Invoice.KVF", "INVOICE.TXT"}, "FG", "invoice", "INVOICE.KVF"},
      {{"invoice.txt"}, "FG", "invoice", "INVOICE.TXT"},
      {{"form.x"}, "FG", "form.x", "FORM.X"},
      {{}, "FG", "form.x", ""},
  };
  for (const auto& c : cases) {
    orba_test::EngineFixture f(kerv::profile_8ii());
    for (auto& name : c.files) f.dir().write(name, "x");
    kerv::Text<81> result;
    int code = f.run([&] { kerv::find_form(f.e(), c.kind, c.argument, result.ref()); });
    // The value run gives when find_form returned normally; a run that ended itself gives its exit
    // code instead, as the next test expects for one case.
    EXPECT_EQ(code, -1000) << c.argument;
    EXPECT_STREQ(result.d, c.found) << c.argument;
  }
}

// A period in a directory part, as in "./forms/dn" or "my.forms\dn", must not count as an
// extension, or the candidates would not be tried. A directory that has a candidate's name is
// passed over and the search goes on with the next one.
TEST(FindForm, DirectoriesAreNoCandidatesAndOnlyTheFileNameCanHaveThePeriod) {
  struct Case {
    std::vector<std::string> dirs, files;
    const char* argument;
    const char* found;  // nullptr: the run ends with code 0
  } cases[] = {
      {{"CFG1.8II"}, {"FG1.KVF"}, "1", "FG1.KVF"},
      {{"FG1.KVF"}, {}, "1", ""},
      {{"INVOICE.KVF"}, {"invoice.txt"}, "invoice", "INVOICE.TXT"},
      {{"sub.dir"}, {}, "sub.dir", ""},
      {{"forms"}, {"forms/dn.kvf"}, "./forms/dn", "./FORMS/DN.KVF"},
      {{"my.forms"}, {"my.forms/DN.8II"}, "my.forms/dn", "MY.FORMS/DN.8II"},
      {{"my.forms"}, {"my.forms/dn.txt"}, "my.forms\\dn", "MY.FORMS\\DN.TXT"},
      {{"my.forms"}, {}, "my.forms/dn", nullptr},
      {{"my.forms"}, {"my.forms/dn.x"}, "my.forms/dn.x", "MY.FORMS/DN.X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    orba_test::EngineFixture f(kerv::profile_8ii());
    // Directories come first because some of the files are written into them.
    for (auto& name : c.dirs) ASSERT_EQ(mkdir(f.dir().file(name).c_str(), 0755), 0);
    for (auto& name : c.files) f.dir().write(name, "x");
    kerv::Text<81> result;
    int code = f.run([&] { kerv::find_form(f.e(), "FG", c.argument, result.ref()); });
    // Null and "" are different outcomes: with "" find_form returns and leaves the name empty,
    // with null it doesn't return, so there is no result to look at.
    if (!c.found) {
      EXPECT_EQ(code, 0);
      continue;
    }
    EXPECT_EQ(code, -1000);
    EXPECT_STREQ(result.d, c.found);
  }
}

// The same preference as for 8II, here with another profile, a name instead of a number, and a
// background.
TEST(FindForm, TheHp2BuildPrefersItsPrinterReadyFile) {
  orba_test::EngineFixture f(kerv::profile_hp2());
  f.dir().write("LETTER.HP2", "x");
  f.dir().write("LETTER.KVF", "x");
  kerv::Text<81> result;
  f.run([&] { kerv::find_form(f.e(), "BG", "letter", result.ref()); });
  EXPECT_STREQ(result.d, "LETTER.HP2");
}

// Here the name has a period, so finding no file is not fatal: the run goes on with an empty
// foreground form. A name without one would end the run, as "my.forms/dn" does above.
TEST(FindForm, AMissingNameWithPeriodStillGivesAPage) {
  TempDir dir;
  dir.write("BG1.KVF", kKvf + "x\r\n");
  auto r = run_program(bin("kerv-8ii"), {"nul", "invoice.txt", "1", "OUT"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  std::string out = dir.read("OUT");
  // Page 1 holds the relative move of 0 only, then the form feed.
  EXPECT_TRUE(out.ends_with(seq("CSI 0 a FF"))) << orba_test::notation(out);
}

// The kind of a form comes from its file name, not from a directory named like a form.
TEST(FormKinds, ADirectoryNamedLikeAFormGivesItsFilesNoKind) {
  struct Case {
    const char* dir;
    const char* file;
    std::string bytes;
    const char* argument;
    std::string expected_tail;  // the foreground page and its form feed
  } cases[] = {
      // Interpreted as a KVF form (its header left out), not copied as printer bytes.
      {"forms.8ii", "DN.KVF", kKvf + "kvf\r\n", "forms.8ii/dn", "kvf\r\n\f"},
      // A text form of a .KVF directory has no header to skip: its first line prints.
      {"forms.kvf", "DN.TXT", "text\r\n", "forms.kvf/dn", "text\r\n\f"},
      // The file's own extension still decides: printer bytes are copied unchanged.
      {"forms.kvf", "DN.8II", "raw\n", "forms.kvf/dn", "raw\n\f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file(c.dir).c_str(), 0755), 0);
    dir.write(std::string(c.dir) + "/" + c.file, c.bytes);
    dir.write("BG1.KVF", kKvf + "back\r\n");
    auto r = run_program(bin("kerv-8ii"), {"nul", c.argument, "1", "OUT"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string out = dir.read("OUT");
    EXPECT_TRUE(out.ends_with(c.expected_tail))
        << orba_test::notation(out) << "\nexpected to end with " << orba_test::notation(c.expected_tail);
    // The background has a header too, so this covers both forms of the run.
    EXPECT_EQ(out.find('\x1A'), std::string::npos) << "no KVF header reaches the printer";
  }
}

// The 49 in the message is the character code of '1'. The cases are a marker followed by another
// version, a file without a marker, and a marker as the very last byte, where no version byte
// follows.
TEST(KvfForms, VersionAndMarkerFailuresAreFatal) {
  struct Case {
    std::string form;
    const char* message;
  } cases[] = {
      {std::string("\x1A" "2\0\0", 4) + "x\r\n", "Invalid KVF file version! Need 49."},
      {"no marker at all\r\n", "No KVF header end in \"FG1.KVF\"."},
      {"\x1A", "Invalid KVF file version! Need 49."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("JOB.STR", "v\r\n");
    dir.write("FG1.KVF", c.form);
    auto r = run_program(bin("kerv-8ii"), {"JOB.STR", "1", "0", "OUT"}, dir.path());
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
    // The directory holds just the two input files, so a run that fails on the header leaves no
    // OUT behind.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"FG1.KVF", "JOB.STR"}));
  }
}

TEST(Outdev, AnExistingFileIsAppendedTo) {
  TempDir dir;
  dir.write("FG1.KVF", kKvf + "new\r\n");
  dir.write("OUT.PRN", "earlier run\n");
  ASSERT_EQ(run_program(bin("kerv-8ii"), {"nul", "1", "0", "out.prn"}, dir.path()).exit_code, 0);
  std::string out = dir.read("OUT.PRN");
  EXPECT_EQ(out.rfind("earlier run\n", 0), 0u);
  // "earlier run\n" is 12 bytes long, so the printer's opening codes must start at offset 12,
  // directly behind the old content.
  EXPECT_EQ(out.substr(12, kInit8.size()), kInit8);
  // The argument was "out.prn"; the listing shows that OUT.PRN was used and no second file in
  // lower case was made.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"FG1.KVF", "OUT.PRN"}));
}

TEST(Outdev, AnOpeningFailureNamesTheReason) {
  const struct {
    const char* outdev;
    orba_test::Env env;
    const char* message;
  } cases[] = {
      {"LPT1", {}, "Can't open >LPT1< as Outdev: ORBA_LPT1 is not set."},
      {"LPT1", {{"ORBA_LPT1", "/nonexistent/printer"}},
       "Can't open >LPT1< as Outdev: No such file or directory (ORBA_LPT1)."},
      {"nodir/out.prn", {}, "Can't open >nodir/out.prn< as Outdev: No such file or directory."},
      {"SUB", {}, "Can't open >SUB< as Outdev: Is a directory."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("FG1.KVF", kKvf + "x\r\n");
    // Made for every case, though only the last one names it as Outdev.
    ASSERT_EQ(mkdir(dir.file("SUB").c_str(), 0755), 0);
    auto r = run_program(bin("kerv-8ii"), {"nul", "1", "0", c.outdev}, dir.path(), c.env);
    EXPECT_EQ(r.exit_code, 255) << c.outdev;
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
  }
}

TEST(Outdev, ADeviceWritesWhereItsSettingSays) {
  TempDir dir;
  dir.write("FG1.KVF", kKvf + "x\r\n");
  auto r = run_program(bin("kerv-8ii"), {"nul", "1", "0", "LPT1"}, dir.path(),
                       {{"ORBA_LPT1", dir.file("printer.out")}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(dir.read("printer.out").find("x\r\n"), std::string::npos);
}

// Each round of the loop adds a line of text and a page break. 99 of them end the run, 98 do not.
TEST(Pages, TheHundredthPageIsFatal) {
  TempDir dir;
  std::string body;
  for (int i = 0; i < 99; ++i) body += "p\r\n.PAGE\r\n";
  dir.write("FG1.KVF", kKvf + body);
  auto r = run_program(bin("kerv-8ii"), {"nul", "1", "0", "OUT"}, dir.path());
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "Max of 100 pages exceeded.\n");
  // One round is 10 bytes, "p\r\n" with 3 and ".PAGE\r\n" with 7, so cutting 10 bytes takes away
  // exactly the last page.
  dir.write("FG1.KVF", kKvf + body.substr(0, body.size() - 10));
  r = run_program(bin("kerv-8ii"), {"nul", "1", "0", "OUT"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << "98 foreground pages fit";
}

}  // namespace
