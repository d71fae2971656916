// The installer's screen: the main screen, texts and highlighting, windows, the Log window,
// the screen store, the prompts and the two error reports, against screens written by hand.
#include <gtest/gtest.h>

#include "install/control.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "tests/install/install_fixture.h"

namespace {

using install_test::attr_row;
using install_test::Bench;
using install_test::expect_rows;
using install_test::InstallTest;
using install_test::rep;
using install_test::Outcome;
using install_test::RunOptions;
using install_test::window_row;
using orba::DisplayKind;

// Runs short control scripts through the installer on a headless console and compares the text and
// attributes of its snapshots with rows written by hand. A script's snapshots come in the order of
// its waits, so the index into screens follows from the PAUSE lines, and the count is checked
// before indexing. The tests of long texts, problem reports and yes/no questions use a Bench
// instead and call the drawing and prompt functions directly. Snapshot vectors are indexed from 0,
// while Bench::row, window_row and attr_row count from 1, so screen row 7 is text[6].
TEST_F(InstallTest, RestoreScreenWithoutSaveGivesBackTheMainScreenInEitherAttributeSet) {
  for (DisplayKind display : {DisplayKind::Colour, DisplayKind::Mono}) {
    bool mono = display == DisplayKind::Mono;
    RunOptions o;
    o.display = display;
    Outcome r = run("PAUSE\r\nRESTORE_SCREEN\r\nPAUSE\r\n", o);
    ASSERT_GE(r.screens.size(), 2u);
    // The snapshot before the restore still holds the loading texts, so a match with the main
    // screen at the second PAUSE comes from RESTORE_SCREEN. The hand-written loaded screen is for
    // colour only, hence the condition.
    if (!mono) {
      expect_rows(r.screens[0].text, install_test::loaded_screen_text(), "before RESTORE_SCREEN");
      expect_rows(r.screens[0].attrs, install_test::loaded_screen_attrs(), "before RESTORE_SCREEN");
    }
    expect_rows(r.screens[1].text, install_test::main_screen_text(), mono ? "mono" : "colour");
    expect_rows(r.screens[1].attrs, install_test::main_screen_attrs(mono), mono ? "mono" : "colour");
  }
}

// The digit is a row within the window, whose inner rows are screen rows 5 to 9: "2" lands on row
// 6 and "5" on row 9. Without a digit the text goes on row 7, the third inner row.
TEST_F(InstallTest, InstructWithADigitWritesItsRowAloneWithoutOneClearsTheWindow) {
  Outcome r = run(
      "INSTRUCT \"Insert the first diskette now\"\r\n"
      "INSTRUCT \"2Second line\"\r\n"
      "PAUSE\r\n"
      "INSTRUCT \"No digit here\"\r\n"
      "INSTRUCT \"5Left and right stay\"\r\n"
      "INSTRUCT \"5middle\"\r\n"
      "PAUSE\r\n"
      "INSTRUCT \"\"\r\n"
      "PAUSE\r\n");
  ASSERT_GE(r.screens.size(), 3u);
  std::vector<std::string> frame = install_test::main_screen_text();
  frame[3] = "╔═Instructions" + rep("═", 65) + "╗";  // the Instructions window is active
  for (int row = 5; row <= 9; ++row) frame[row - 1] = window_row("║");
  frame[9] = "╚" + rep("═", 78) + "╝";
  frame[10] = "┌─Status" + rep("─", 71) + "┐";
  // This text was put up before the first control line. No INSTRUCT touches the Status window, so
  // it is expected in all three snapshots.
  frame[11] = window_row("│", "Setting up Install procedure", 26);
  frame[12] = window_row("│");
  frame[13] = "└" + rep("─", 78) + "┘";

  std::vector<std::string> first = frame;
  first[5] = window_row("║", "Second line", 34);
  // Centred texts start at column (80 - length) / 2, rounded down: 29 characters give 25, the 11
  // of "Second line" give 34.
  first[6] = window_row("║", "Insert the first diskette now", 25);
  expect_rows(r.screens[0].text, first, "a digit leaves the other rows");

  std::vector<std::string> second = frame;
  second[6] = window_row("║", "No digit here", 33);
  // The first text, 19 characters, starts at column 30. "middle" starts at column 37 and
  // overwrites only columns 37 to 42, the "d righ" of the longer line, because a digit does not
  // blank the row first.
  second[8] = window_row("║", "Left anmiddlet stay", 30);  // the ends of the longer line stay
  expect_rows(r.screens[1].text, second, "no digit clears first");

  expect_rows(r.screens[2].text, frame, "an empty text only clears");
  EXPECT_EQ(r.screens[1].attrs[3], attr_row(0x0F, {{1, 80, 0x0F}}));
  // Text cells and the two frame cells have separate attributes: the active window's frame is 0x0F
  // at columns 1 and 80, while the inactive Status border below is 0x02.
  EXPECT_EQ(r.screens[1].attrs[8], attr_row(0x07, {{1, 1, 0x0F}, {80, 80, 0x0F}}));
  EXPECT_EQ(r.screens[1].attrs[10], attr_row(0x02));
}

TEST_F(InstallTest, ByteTwoHighlightsBetweenItsPairTakesNoCellAndIsNotCentred) {
  struct Case {
    DisplayKind display;
    std::uint8_t log, log_highlight, text, text_highlight, frame;
  } cases[] = {{DisplayKind::Colour, 0x70, 0x0E, 0x07, 0x0A, 0x02},
               {DisplayKind::Mono, 0x70, 0x0C, 0x07, 0x1F, 0x07}};
  // The attributes differ between the displays but the columns do not, so one set of runs serves
  // both.
  for (const Case& c : cases) {
    RunOptions o;
    o.display = c.display;
    Outcome r = run("LOG \"Copy \x02ORBA\x02 files\"\r\nINSTRUCT \"\x02Hi\x02 there\"\r\nPAUSE\r\n", o);
    ASSERT_GE(r.screens.size(), 1u);
    const auto& s = r.screens[0];
    // A log text is not centred but starts at column 2. The highlighted word therefore covers
    // columns 7 to 10, with no cells left for the two marks around it.
    EXPECT_EQ(s.text[15], window_row("│", "Copy ORBA files"));
    EXPECT_EQ(s.attrs[15], attr_row(c.frame, {{2, 6, c.log}, {7, 10, c.log_highlight},
                                              {11, 16, c.log}}));
    // Eight visible characters are centred at column 36; counting the two marks as well would give
    // 35.
    EXPECT_EQ(s.text[6], window_row("║", "Hi there", 36));
    EXPECT_EQ(s.attrs[6], attr_row(c.text, {{1, 1, 0x0F}, {36, 37, c.text_highlight},
                                            {80, 80, 0x0F}}));
  }
}

TEST_F(InstallTest, TheNinthLogLineScrollsTheFirstOutAndTheStatusGoesOnRow23) {
  std::string ctl;
  for (int i = 1; i <= 9; ++i) ctl += "LOG \"Line " + std::to_string(i) + "\"\r\n";
  ctl += "LOG_UPDATE \"DONE\" \"9 files\"\r\nPAUSE\r\n";
  Outcome r = run(ctl);
  ASSERT_GE(r.screens.size(), 1u);
  const auto& s = r.screens[0];
  for (int row = 16; row <= 22; ++row)
    EXPECT_EQ(s.text[row - 1], window_row("│", "Line " + std::to_string(row - 14))) << row;
  EXPECT_EQ(s.text[22], "│Line 9" + std::string(32, ' ') + "DONE" + std::string(16, ' ') + "9 files" +
                            std::string(13, ' ') + "│");
  // Moved up with their cells; the new last row blanked in the colour then selected (4).
  EXPECT_EQ(s.attrs[21], attr_row(0x02, {{2, 7, 0x70}}));
  EXPECT_EQ(s.attrs[22], attr_row(0x07, {{1, 1, 0x02}, {2, 7, 0x70}, {40, 43, 0x70},
                                         {60, 66, 0x70}, {80, 80, 0x02}}));
}

TEST_F(InstallTest, LogUpdateBeforeAnyLogWritesOnTheLogWindowsTopBorder) {
  Outcome r = run("LOG_UPDATE \"IN PROCESS\" \"3\"\r\nPAUSE\r\n");
  ASSERT_GE(r.screens.size(), 1u);
  // With no log line yet, the row written to is the one above row 16, which is the border. Columns
  // 40 to 73 are blanked before the two texts go in, so the border's own text survives only from
  // column 74, as "ive C:".
  EXPECT_EQ(r.screens[0].text[14], "┌─Install Log" + rep("─", 26) + "IN PROCESS" +
                                       std::string(10, ' ') + "3" + std::string(13, ' ') + "ive C:┐");
  // The runs overlap on purpose: 40 to 73 is the blanked stretch, and the later runs for the two
  // texts lie on top of it.
  EXPECT_EQ(r.screens[0].attrs[14],
            attr_row(0x02, {{40, 73, 0x07}, {40, 49, 0x70}, {60, 60, 0x70}, {78, 79, 0x0F}}));
  EXPECT_EQ(r.screens[0].text[15], window_row("│"));
}

TEST_F(InstallTest, TitleStatusSaveAndClearScreen) {
  Outcome r = run(
      "TITLE \"ORBA Payroll\"\r\n"
      "STATUS \"Copying programs\" \"Please wait\"\r\n"
      "SAVE_SCREEN\r\n"
      "CLEAR_SCREEN\r\n"
      "PAUSE\r\n"
      "RESTORE_SCREEN\r\n"
      "PAUSE\r\n");
  ASSERT_GE(r.screens.size(), 3u);
  // SAVE_SCREEN comes before CLEAR_SCREEN, so the first PAUSE sees 25 blank rows and the second
  // must see the saved picture again, not the main screen that a restore without a save gives.
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(r.screens[0].text[row], "") << row;
    EXPECT_EQ(r.screens[0].attrs[row], attr_row(0x07)) << row;
  }
  const auto& s = r.screens[1];
  EXPECT_EQ(s.text[1], "ORBA Payroll");
  EXPECT_EQ(s.attrs[1], attr_row(0x02, {{1, 12, 0x70}}));
  EXPECT_EQ(s.text[11], window_row("║", "Copying programs", 32));
  EXPECT_EQ(s.text[12], window_row("║", "Please wait", 34));
  // The second STATUS text has an attribute of its own, 0x87, on its 11 cells only; the rest of
  // the row stays 0x07.
  EXPECT_EQ(s.attrs[12], attr_row(0x07, {{1, 1, 0x0F}, {34, 44, 0x87}, {80, 80, 0x0F}}));
  // The final message names the title.
  EXPECT_EQ(r.screens[2].text[11], window_row("│", "ORBA Payroll has been installed.", 24));
  EXPECT_EQ(r.screens[2].attrs[11], attr_row(0x07, {{1, 1, 0x02}, {24, 55, 0x1F}, {80, 80, 0x02}}));
}

TEST(ScreenTexts, LongTextsAreCutWithinTheirRowAndWindow) {
  Bench b;
  install::draw_main_screen(*b.in);
  const std::string x80(80, 'x'), x78(78, 'y');
  // The drawing functions use the colour last selected, so it is set before the texts are drawn.
  install::set_colour(*b.in, 4);
  install::centre_text(*b.in, x80, 12);  // 79 visible or more: columns 2 to 79
  EXPECT_EQ(b.row(12), "║" + std::string(78, 'x') + "║");
  // (80 - 78) / 2 is 1, so the text replaces the left frame character and ends at column 78;
  // column 79 stays blank and the right frame remains.
  install::centre_text(*b.in, x78, 13);  // 78 visible: from column 1, as specified
  EXPECT_EQ(b.row(13), x78 + " ║");
  install::log_line(*b.in, std::string(100, 'z'));
  EXPECT_EQ(b.row(16), "│" + std::string(78, 'z') + "│");
  // "a" goes to column 79 and "b" to column 80; "c" is dropped and does not wrap, which the empty
  // row 2 below confirms.
  install::put_text(*b.in, "abc", 79, 1, 81);  // limit 81 reaches column 80, never beyond
  EXPECT_EQ(b.row(1).substr(b.row(1).size() - 2), "ab");
  EXPECT_EQ(b.row(2), "");
}

TEST_F(InstallTest, ALongTitleIsCutOnItsRowAndInTheFinalMessage) {
  std::string title;
  for (int i = 0; i < 10; ++i) title += "Title" + std::to_string(i) + "...";  // 90 characters
  Outcome r = run("TITLE \"" + title + "\"\r\n");
  ASSERT_GE(r.screens.size(), 1u);
  // The script has no PAUSE, so the first snapshot is the wait at the end, with the title row and
  // the final message both on it.
  const auto& s = r.screens[0];
  EXPECT_EQ(s.text[1], title.substr(0, 79));
  // 61 characters of the title and the suffix fill the final message's 81; shown from
  // column 2, cut at column 79.
  std::string message = title.substr(0, 61) + " has been installed.";
  EXPECT_EQ(s.text[11], "│" + message.substr(0, 78) + "│");
}

TEST_F(InstallTest, AKeyPressedBetweenLinesAsksAndTheScreenComesBack) {
  // question_snapshots counts the waits inside the question, so it is also the index of the PAUSE
  // snapshot. "+x C" gives four screens with PAUSE at index 1; "+C" gives three with PAUSE at
  // index 0.
  struct Case {
    const char* keys;
    std::size_t question_snapshots;
    unsigned bells;
  } cases[] = {{"+x C", 1, 3}, {"+C", 0, 2}, {"+c", 0, 2}};
  for (const Case& c : cases) {
    RunOptions o;
    o.keys = c.keys;
    Outcome r = run("TITLE \"Demo\"\r\nPAUSE\r\n", o);
    ASSERT_EQ(r.screens.size(), c.question_snapshots + 3) << c.keys;  // PAUSE, end wait, end
    EXPECT_EQ(r.bells, c.bells) << c.keys;  // the other key beeps; C answers at once
    if (c.question_snapshots == 1) {
      const auto& q = r.screens[0];
      EXPECT_EQ(q.text[6], window_row("│", "A key was pressed.  Press C to Continue or Q to Quit", 14));
      EXPECT_EQ(q.attrs[6], attr_row(0x07, {{1, 1, 0x02}, {14, 65, 0x4F}, {80, 80, 0x02}}));
      EXPECT_EQ(q.text[1], "");  // before the first line
    }
    // The question appears before TITLE has run. Once answered, the loaded screen must be back
    // whole, and the title is then the only difference from it.
    std::vector<std::string> back = install_test::loaded_screen_text();
    back[1] = "Demo";
    expect_rows(r.screens[c.question_snapshots].text, back, c.keys);
  }
}

TEST_F(InstallTest, QAtTheKeyPressedQuestionEndsWithTheClosingBox) {
  RunOptions o;
  o.keys = "+q";
  Outcome r = run("TITLE \"Demo\"\r\nPAUSE\r\n", o);
  // Quitting has its own exit status, 3, distinct from the 2 of a fatal report, but the closing
  // box is printed in both cases.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, install_test::closing_box());
  ASSERT_EQ(r.screens.size(), 1u);  // the blank screen at the end: nothing waited
  EXPECT_EQ(r.screens[0].text[1], "");
}

TEST_F(InstallTest, TheColourInUseComesBackAfterTheKeyPressedQuestion) {
  std::string ctl;
  for (int i = 1; i <= 9; ++i) ctl += "LOG \"Line " + std::to_string(i) + "\"\r\n";
  ctl += "PAUSE\r\n";
  // The empty key string is the run without a question; both runs must end with the same
  // attributes on row 23.
  for (const char* keys : {"+C", ""}) {
    RunOptions o;
    o.keys = keys;
    Outcome r = run(ctl, o);
    ASSERT_GE(r.screens.size(), 1u);
    // The scrolled row is blanked in colour 4, not in the question's colour 6.
    EXPECT_EQ(r.screens[0].attrs[22], attr_row(0x07, {{1, 1, 0x02}, {2, 7, 0x70}, {80, 80, 0x02}}))
        << keys;
  }
}

TEST(Reports, ProblemShowsItsLinesAndTheHelpRequestAndCGoesOn) {
  // The phone number and "your supplier" are both 13 characters long, so either sentence has 64
  // and starts at column 8.
  struct Case {
    const char* phone;
    const char* sentence;
    int col;
  } cases[] = {{"", "Please correct the problem or call your supplier for assistance.", 8},
               {"0800 555 0199", "Please correct the problem or call 0800 555 0199 for assistance.", 8}};
  for (const Case& c : cases) {
    Bench b("x C", DisplayKind::Colour, c.phone);
    install::draw_main_screen(*b.in);
    // Colour 3 is selected only so that the check after the report can tell whether report_problem
    // put it back.
    install::set_colour(*b.in, 3);
    install::report_problem(*b.in, "Cannot copy FILE.EXE", "Disk full");
    auto s = b.screens();
    ASSERT_EQ(s.size(), 2u);  // x beeps and the wait goes on
    EXPECT_EQ(s[1].text[3], "╔═Instructions" + rep("═", 65) + "╗");
    EXPECT_EQ(s[1].text[6], window_row("║", c.sentence, c.col));
    EXPECT_EQ(s[1].text[7], window_row("║", "Press C to continue or Q to quit", 24));
    EXPECT_EQ(s[1].text[11], window_row("│", "Cannot copy FILE.EXE", 30));
    EXPECT_EQ(s[1].text[12], window_row("│", "Disk full", 35));
    EXPECT_EQ(s[1].attrs[11], attr_row(0x07, {{1, 1, 0x02}, {30, 49, 0x4F}, {80, 80, 0x02}}));
    EXPECT_EQ(s[1].attrs[12], attr_row(0x07, {{1, 1, 0x02}, {35, 43, 0x4F}, {80, 80, 0x02}}));
    // Only the frame cells differ here: the line about C and Q is in the plain text attribute,
    // unlike the exit line of a fatal report, which is in 0x4F.
    EXPECT_EQ(s[1].attrs[7], attr_row(0x07, {{1, 1, 0x0F}, {80, 80, 0x0F}}));
    // C: both windows blanked, the colour as it was.
    for (int row : {5, 6, 7, 8, 9}) EXPECT_EQ(b.row(row), window_row("║")) << row;
    for (int row : {12, 13}) EXPECT_EQ(b.row(row), window_row("│")) << row;
    EXPECT_EQ(b.in->screen.colour, 3);
    EXPECT_EQ(b.console->bells_rung(), 1u);
  }
}

TEST_F(InstallTest, AnUnknownCommandIsAFatalReportThatEndsAfterAnyKey) {
  Outcome r = run("TITLE \"Demo\"\r\nBOGUS \"x\"\r\nLOG \"never\"\r\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, install_test::closing_box());
  // One snapshot is from the wait in the report and one from the closing screen. There is no final
  // "installed" wait, since the run stops at the bad line.
  ASSERT_EQ(r.screens.size(), 2u);
  const auto& s = r.screens[0];
  EXPECT_EQ(s.text[6],
            window_row("║", "Please correct the problem or call your supplier for assistance.", 8));
  EXPECT_EQ(s.text[7], window_row("║", "Press any key to exit to DOS", 26));
  EXPECT_EQ(s.attrs[7], attr_row(0x07, {{1, 1, 0x0F}, {26, 53, 0x4F}, {80, 80, 0x0F}}));
  // Lines of the control file are counted from 1, and BOGUS follows TITLE. The next row names the
  // command alone, in quotes and without its argument.
  EXPECT_EQ(s.text[11], window_row("│", "Unrecognized INSTALL command on line 2:", 20));
  EXPECT_EQ(s.text[12], window_row("│", "\"BOGUS\"", 36));
  EXPECT_EQ(s.text[15], window_row("│"));  // nothing after the report ran
  EXPECT_EQ(r.bells, 2u);
  // The closing screen: every cell blank in light grey on black.
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(r.screens[1].text[row], "");
    EXPECT_EQ(r.screens[1].attrs[row], attr_row(0x07));
  }
}

TEST(Prompts, YesNoTakesOnlyTheUsualKeysOfYAndN) {
  // A key is given as a character or as a hexadecimal word with the scan code in the high byte and
  // the character in the low one: 0x1559 is Y with the scan code of the Y key. There is one bell
  // even when the first key is accepted, and one more for each key refused.
  struct Case {
    const char* keys;
    bool answer;
    unsigned bells;
  } cases[] = {{"y", true, 1}, {"Y", true, 1}, {"x 0x1559", true, 2}, {"n", false, 1},
               {"0x2C59 N", false, 2}};  // 0x2C59: a Y whose scan code is another key's
  for (const Case& c : cases) {
    Bench b(c.keys);
    install::draw_main_screen(*b.in);
    EXPECT_EQ(install::ask_yes_no(*b.in, "Overwrite existing \"C:\\F\" (Y/N)?"), c.answer) << c.keys;
    EXPECT_EQ(b.console->bells_rung(), c.bells) << c.keys;
    // The question is still on the screen after the answer: ask_yes_no does not blank its row,
    // whereas report_problem clears both windows.
    EXPECT_EQ(b.row(7), window_row("│", "Overwrite existing \"C:\\F\" (Y/N)?", 24)) << c.keys;
  }
}

}  // namespace
