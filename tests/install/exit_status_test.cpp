// How an installation ends: its exit status, the closing box on every way out, and the one
// line on standard error after it when the end was not the normal one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/install/install_fixture.h"

namespace {

using install_test::InstallTest;
using install_test::Outcome;
using install_test::RunOptions;

// Runs each control text with its scripted keys and checks three things: the exit status, standard
// output, and standard error. Status 0 covers a jump that finds no label below it, since the rest
// is merely passed over; 2 is a fatal report, and 3 is Q or running out of keys.
TEST_F(InstallTest, EveryWayOutHasItsStatusAndSaysHowItEnded) {
  // The report on this name is 119 characters: 25 up to the >, then A:, the 91 here and the <.
  // That is more than the 78 a Status window row shows, so the case proves that standard error
  // gets the name uncut.
  const std::string long_name = "\\" + std::string(90, 'D');
  struct Case {
    const char* name;
    std::string control;
    // Empty where no question may come up. Both q and Q occur, so the answer's case must not
    // matter.
    const char* keys;
    int status;
    // The whole of standard error, final newline included; empty demands silence. Line numbers
    // count from 1, and an error while loading has none.
    std::string err;
  } cases[] = {
      {"the control file runs to its end", "LOG \"one\"\r\n", "", 0, ""},
      {"EXIT in the middle", "LOG \"one\"\r\nEXIT\r\nBOGUS\r\n", "", 0, ""},
      {"a jump to a label below", "GOTO \"L\"\r\nBOGUS\r\n:L\r\n", "", 0, ""},
      {"an answered question", "ASK \"Go on?\" \"YN\"\r\nLOG \"one\"\r\n", "Y", 0, ""},
      {"C at the key-pressed question goes on", "LOG \"one\"\r\n", "+c", 0, ""},
      {"a jump to a label that is not there", "LOG \"one\"\r\nGOTO \"NOWHERE\"\r\nLOG \"never\"\r\n",
       "", 0,
       "orba-install: GOTO NOWHERE on line 2 finds no label below it: the rest of INSTALL.CTL "
       "was passed over.\n"},
      {"a jump to a label above", ":TOP\r\nIFEXIST \"\\\" \"TOP\"\r\nIF_NOT_EXIST \"\\NONE\" \"TOP\"\r\n",
       "", 0,
       "orba-install: IF_NOT_EXIST TOP on line 3 finds no label below it: the rest of "
       "INSTALL.CTL was passed over.\n"},
      {"a fatal report", "LOG \"one\"\r\nBOGUS \"x\"\r\n", "", 2,
       "orba-install: ended by an error on line 2: Unrecognized INSTALL command on line 2: "
       "\"BOGUS\".\n"},
      {"a fatal report while loading", std::string(201, '\n'), "", 2,
       "orba-install: ended by an error: Too many control lines.\n"},
      {"Q at the prompt for a diskette", "LOG \"one\"\r\nLOAD_VOL \"DISK2\" \"Sample forms\"\r\n",
       "q", 3,
       "orba-install: stopped by Q at the prompt for the diskette \"Sample forms\" (INSTALL.CTL "
       "line 2): the installation is not complete.\n"},
      {"Q at the key-pressed question", "LOG \"one\"\r\n", "+Q", 3,
       "orba-install: stopped by Q at the question \"A key was pressed.  Press C to Continue or Q "
       "to Quit\" (INSTALL.CTL line 1): the installation is not complete.\n"},
      {"Q after a problem report", "COPY \"" + long_name + "\" \"\\X\"\r\nLOG \"never\"\r\n", "q",
       3,
       "orba-install: stopped by Q at the report \"Can't read bcopy source >A:" + long_name +
           "<\" (INSTALL.CTL line 1): the installation is not complete.\n"},
      {"no key left at the prompt for a diskette", "ASK \"Go on?\" \"YN\"\r\nLOAD_VOL \"DISK2\" \"Forms\"\r\n",
       "Y", 3,
       "orba-install: no key left to answer the prompt for the diskette \"Forms\" (INSTALL.CTL "
       "line 2); the installation ends as Q does: it is not complete.\n"},
  };
  // The diskette calls itself DISK1, so LOAD_VOL "DISK2" has to prompt.
  source_.write("VOLID", "\"DISK1\"\r\n");
  for (const Case& c : cases) {
    RunOptions o;
    o.keys = c.keys;
    Outcome r = run(c.control, o);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, install_test::closing_box()) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

TEST_F(InstallTest, AnUnmappedDriveIsNamedAndQBeforeTheControlFileHasNoLine) {
  RunOptions o;
  o.words = {"B", "C"};  // drive B is not mapped: its diskette is never readable
  o.keys = "Q";
  Outcome r = run("LOG \"never\"\r\n", o);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, install_test::closing_box());
  EXPECT_EQ(r.err,
            "orba-install: drive B: is not mapped: set ORBA_DRIVE_B to the diskette's directory\n"
            "orba-install: stopped by Q at the prompt \"CANNOT read the diskette in drive B:\": the "
            "installation is not complete.\n");

  // Mapped to nothing that exists (a directory, an image, or a list of them).
  const std::string none = work_.file("NONE") + ":" + work_.file("NONE.IMG");
  // The environment belongs to the whole process, so the variable is unset right after the run,
  // before it can reach another test.
  setenv("ORBA_DRIVE_B", none.c_str(), 1);
  r = run("LOG \"never\"\r\n", o);
  unsetenv("ORBA_DRIVE_B");
  EXPECT_EQ(r.status, 3);
  // Keeps only the first line with its newline. Without a newline, npos + 1 wraps to 0 and the
  // empty string fails the comparison.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "orba-install: drive B: ORBA_DRIVE_B names " + none + ", which is not found\n");
}

}  // namespace
