// The commands that steer a control file: the IF commands, ASK and IFRESPONSE, PAUSE, EXIT.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include "tests/install/install_fixture.h"

namespace {

using install_test::InstallTest;
using install_test::Outcome;
using install_test::RunOptions;
using install_test::window_row;
using orba::DisplayKind;

// A control file that logs YES when the command jumps to its label and NO when it does not.
std::string jumps(const std::string& command) {
  // The command has to name "J" as its label. Without the jump NO is logged and the GOTO skips the
  // other LOG, so exactly one of the two words reaches the Log window.
  return command + "\r\nLOG \"NO\"\r\nGOTO \"END\"\r\n:J\r\nLOG \"YES\"\r\n:END\r\n";
}

// The first log line on the final message's screen (the last wait; the closing screen,
// blank, follows it).
std::string logged(const Outcome& r) {
  // With a single screen there is no wait to look at, and taking the one before the last would
  // reach outside the list; the text returned instead matches neither YES nor NO.
  if (r.screens.size() < 2) return "(no final message)";
  std::string row = r.screens[r.screens.size() - 2].text[15];
  // The frame characters at both ends take three bytes each in UTF-8, so 3 are skipped and 6 taken
  // off the length. What is left is cut at the first blank, which turns a padded row into "YES".
  row = row.substr(3, row.size() - 6);
  return row.substr(0, row.find(' '));
}

// Sets the access and the modification time to a whole second. It returns nothing because the
// assertion inside needs a function without a result; a failure leaves this function but not the
// test that called it.
void set_mtime(const std::string& path, long seconds) {
  timeval t[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimes(path.c_str(), t), 0) << path;
}

// The options /C and /M choose the colours, but the question here is about the display itself, so
// the last two cases give the same answers as the first two.
TEST_F(InstallTest, IfMonoFollowsTheDisplayWhateverTheColourOptionsSay) {
  struct Case {
    DisplayKind display;
    std::vector<std::string> words;
    const char* want;
  } cases[] = {{DisplayKind::Mono, {}, "YES"},
               {DisplayKind::Colour, {}, "NO"},
               {DisplayKind::Mono, {"A", "C", "/C"}, "YES"},
               {DisplayKind::Colour, {"A", "C", "/M"}, "NO"}};
  for (const Case& c : cases) {
    RunOptions o;
    o.display = c.display;
    o.words = c.words;
    EXPECT_EQ(logged(run(jumps("IFMONO \"J\""), o)), c.want) << ::testing::PrintToString(c.words);
  }
}

// Each path is put to both commands, which must give opposite answers. Either slash and either
// case finds a file. A directory does not count as one, a file on the source drive is not looked
// at, and a path that climbs with ".." is taken as absent.
TEST_F(InstallTest, IfExistAsksWhetherTheDestinationFileCanBeOpenedForReading) {
  dest_.write("FILE.TXT", "x");
  mkdir(dest_.file("DIR").c_str(), 0755);
  mkdir(dest_.file("SUB").c_str(), 0755);
  dest_.write("SUB/Inner.Dat", "y");
  source_.write("ONLY.SRC", "z");
  struct Case {
    const char* path;
    bool exists;
  } cases[] = {{"\\FILE.TXT", true}, {"\\file.txt", true}, {"\\SUB\\INNER.DAT", true},
               {"/sub/inner.dat", true}, {"\\DIR", false},   {"\\NONE.TXT", false},
               {"\\ONLY.SRC", false},     {"\\..\\FILE.TXT", false}};
  for (const Case& c : cases) {
    std::string p = c.path;
    EXPECT_EQ(logged(run(jumps("IFEXIST \"" + p + "\" \"J\""))), c.exists ? "YES" : "NO") << p;
    EXPECT_EQ(logged(run(jumps("IF_NOT_EXIST \"" + p + "\" \"J\""))), c.exists ? "NO" : "YES") << p;
  }
}

// Name, size and time must agree, and the content is not read. Each case differs from the first in
// one respect, so a NO points to the one rule that caused it.
TEST_F(InstallTest, IfCurrentJumpsOnlyForTheSameEntryOnBothDrives) {
  // DOS keeps times in steps of two seconds. From an even start t and t + 1 fall into the same
  // step, while t + 2 is in the next.
  const long t = 1000000000;  // an even second
  struct Case {
    const char* name;
    std::string source_name, dest_name, source_bytes, dest_bytes;
    long source_time, dest_time;
    std::string argument;
    std::vector<std::string> words;
    bool jumps;
  } cases[] = {
      {"identical", "PROG.EXE", "PROG.EXE", "abc", "abc", t, t, "\\PROG.EXE", {}, true},
      {"names shown as DOS shows them", "prog.exe", "PROG.EXE", "abc", "abc", t, t, "\\Prog.Exe", {}, true},
      {"within DOS's two seconds", "PROG.EXE", "PROG.EXE", "abc", "abc", t, t + 1, "\\PROG.EXE", {}, true},
      {"contents are not compared", "PROG.EXE", "PROG.EXE", "abc", "xyz", t, t, "\\PROG.EXE", {}, true},
      {"another time", "PROG.EXE", "PROG.EXE", "abc", "abc", t, t + 2, "\\PROG.EXE", {}, false},
      {"another size", "PROG.EXE", "PROG.EXE", "abc", "abcd", t, t, "\\PROG.EXE", {}, false},
      {"/O: never", "PROG.EXE", "PROG.EXE", "abc", "abc", t, t, "\\PROG.EXE", {"A", "C", "/O"}, false},
      {"no destination copy", "PROG.EXE", "OTHER.EXE", "abc", "abc", t, t, "\\PROG.EXE", {}, false},
      {"a hidden file is not found", ".PROG", ".PROG", "abc", "abc", t, t, "\\.PROG", {}, false},
      {"a wildcard compares the first match", "A.EXE", "A.EXE", "abc", "abc", t, t, "\\*.EXE", {}, true},
  };
  for (const Case& c : cases) {
    // Each case gets two fresh drives, since a file left by another would be a further match for
    // the wildcard or a destination copy that should be absent.
    orba_test::TempDir a, d;
    setenv("ORBA_DRIVE_A", a.path().c_str(), 1);
    setenv("ORBA_DRIVE_C", d.path().c_str(), 1);
    a.write(c.source_name, c.source_bytes);
    d.write(c.dest_name, c.dest_bytes);
    if (std::string(c.name) == "a wildcard compares the first match") {
      // B.EXE has no partner on the destination and a time of its own, so a comparison that went
      // on past A.EXE would not jump.
      a.write("B.EXE", "other");  // later in the order on the source only
      set_mtime(a.file("B.EXE"), t + 100);
    }
    // The times are set after the files are written, because writing would renew them.
    set_mtime(a.file(c.source_name), c.source_time);
    set_mtime(d.file(c.dest_name), c.dest_time);
    a.write("INSTALL.CTL", jumps("IFCURRENT \"" + c.argument + "\" \"J\""));
    RunOptions o;
    o.words = c.words;
    EXPECT_EQ(logged(run_as_it_is(o)), c.jumps ? "YES" : "NO") << c.name;
  }
}

// Size and time are equal throughout, so the mode alone decides: with one file read-only there is
// no jump, and with both there is. Changing the mode leaves the modification time as it was.
TEST_F(InstallTest, IfCurrentComparesTheReadOnlyAttribute) {
  source_.write("P.EXE", "abc");
  dest_.write("P.EXE", "abc");
  set_mtime(source_.file("P.EXE"), 1000000000);
  set_mtime(dest_.file("P.EXE"), 1000000000);
  chmod(source_.file("P.EXE").c_str(), 0444);
  EXPECT_EQ(logged(run(jumps("IFCURRENT \"\\P.EXE\" \"J\""))), "NO");
  chmod(dest_.file("P.EXE").c_str(), 0444);
  EXPECT_EQ(logged(run(jumps("IFCURRENT \"\\P.EXE\" \"J\""))), "YES");
}

// A drive that is not set up counts as not remote; the control file goes on without a report.
TEST_F(InstallTest, IfRemoteDoesNotJumpForALocalOrUnknownDrive) {
  EXPECT_EQ(logged(run(jumps("IFREMOTE \"J\""))), "NO");
  RunOptions o;
  o.words = {"A", "D"};  // no ORBA_DRIVE_D
  EXPECT_EQ(logged(run(jumps("IFREMOTE \"J\""), o)), "NO");
}

// ASK waits until one of its characters comes and passes over other keys with a bell. With "x F1
// N" the first two are refused and N is taken: three bells before the keys and one at the end make
// 4. IFRESPONSE then compares the answer letter for letter, so N does not match "n".
TEST_F(InstallTest, AskTakesOnlyItsCharactersAndIfResponseJumpsOnThem) {
  struct Case {
    const char* keys;
    const char* accepted;
    const char* characters;  // of IFRESPONSE
    bool jumps;
    unsigned bells;  // one before each key, one at the end
  } cases[] = {
      {"y", "YyNn", "Yy", true, 2},
      {"x F1 N", "YyNn", "Nn", true, 4},
      {"n Y", "YN", "Y", true, 3},  // the letter case counts
      {"N", "YN", "n", false, 2},
      {"0x3B00 2", "123", "2", true, 3},  // a function key is never accepted
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.keys = c.keys;
    Outcome r = run(jumps("ASK \"Go on?\" \"" + std::string(c.accepted) + "\"\r\nIFRESPONSE \"" +
                          c.characters + "\" \"J\""),
                    o);
    EXPECT_EQ(logged(r), c.jumps ? "YES" : "NO") << c.keys;
    EXPECT_EQ(r.bells, c.bells) << c.keys;
    EXPECT_EQ(r.screens[0].text[6], window_row("║", "Go on?", 37)) << c.keys;
  }
}

// No key could ever answer it: the control file is refused at that line instead of
// beeping at every key for ever.
TEST_F(InstallTest, AnAskWithoutCharactersToAcceptIsAFatalReport) {
  // The missing argument and the empty one are refused alike.
  for (const char* ask : {"ASK \"Go on?\"", "ASK \"Go on?\" \"\""}) {
    RunOptions o;
    o.keys = "y";
    Outcome r = run("LOG \"one\"\r\n" + std::string(ask) + "\r\nLOG \"never\"\r\n", o);
    EXPECT_EQ(r.status, 2) << ask;
    EXPECT_EQ(r.out, install_test::closing_box()) << ask;
    ASSERT_EQ(r.screens.size(), 2u) << ask;  // the report, the end
    const auto& s = r.screens[0];
    EXPECT_EQ(s.text[6],
              window_row("║", "Please correct the problem or call your supplier for assistance.", 8));
    EXPECT_EQ(s.text[7], window_row("║", "Press any key to exit to DOS", 26)) << ask;
    EXPECT_EQ(s.text[11], window_row("│", "Invalid INSTALL.CTL file.", 27)) << ask;
    EXPECT_EQ(s.text[12], window_row("│", "ASK on line 2 names no characters to accept.", 18)) << ask;
    EXPECT_EQ(s.text[15], window_row("│", "one")) << ask;
    EXPECT_EQ(s.text[16], window_row("│")) << ask;
    EXPECT_EQ(r.bells, 2u) << ask;  // the report's two; the question never asked
  }
}

// The two runs show the answer from both sides: a capital or small N jumps, Y does not.
TEST_F(InstallTest, BeforeAnyAskTheResponseIsN) {
  EXPECT_EQ(logged(run(jumps("IFRESPONSE \"Nn\" \"J\""))), "YES");
  EXPECT_EQ(logged(run(jumps("IFRESPONSE \"Yy\" \"J\""))), "NO");
}

// A digit that begins the text chooses the line of the Instructions window and is not shown: 2 is
// row 5 of the screen and 4 is row 7, while a text without a digit goes to row 6. The double frame
// marks the active window, and the third screen shows it back at the Status window.
TEST_F(InstallTest, AskAndPauseLeaveTheStatusWindowActive) {
  RunOptions o;
  o.keys = "Y";
  Outcome r = run("ASK \"2Go on?\" \"Y\"\r\nPAUSE \"4Insert disk 2\"\r\nPAUSE\r\n", o);
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[0].text[5], window_row("║", "Go on?", 37));
  EXPECT_EQ(r.screens[1].text[5], window_row("║", "Go on?", 37));  // no digit 2 line cleared
  EXPECT_EQ(r.screens[1].text[7], window_row("║", "Insert disk 2", 33));
  EXPECT_EQ(r.screens[1].text[3].substr(0, 3), "╔");  // shown as INSTRUCT shows it
  EXPECT_EQ(r.screens[2].text[3].substr(0, 3), "┌");  // after PAUSE: the Status window
  EXPECT_EQ(r.screens[2].text[10].substr(0, 3), "╔");
  EXPECT_EQ(r.screens[2].text[7], window_row("│", "Insert disk 2", 33));  // empty: shows nothing
}

// A control file that runs to its end waits on the final message and leaves two screens; EXIT
// leaves the closing one alone, without a bell. The status is 0, since this is a regular end.
TEST_F(InstallTest, ExitEndsAtOnceWithTheClosingBox) {
  Outcome r = run("LOG \"before\"\r\nEXIT\r\nLOG \"after\"\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, install_test::closing_box());
  ASSERT_EQ(r.screens.size(), 1u);  // no final message was waited on
  EXPECT_EQ(r.bells, 0u);
}

}  // namespace
