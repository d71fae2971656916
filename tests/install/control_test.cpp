// The control file: reading it into the table, the dispatch loop with labels and jumps,
// the command line, and the main sequence from the main screen to the closing box.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "install/commands_table.h"
#include "install/control.h"
#include "install/screen.h"
#include "tests/install/install_fixture.h"

namespace {

using install::ReadResult;
using install_test::attr_row;
using install_test::InstallTest;
using install_test::Outcome;
using install_test::RunOptions;
using install_test::window_row;

// The empty defaults let a case name only what it expects: {"REM"} stands for a word with two
// empty arguments. A missing argument and an empty one therefore compare as equal.
struct Entry {
  std::string word{}, arg1{}, arg2{};
  bool operator==(const Entry&) const = default;
};

// googletest prints entries through this when a comparison fails. The bars make blanks and empty
// texts visible: a line read as word x alone prints as {x||}.
std::ostream& operator<<(std::ostream& o, const Entry& e) {
  return o << "{" << e.word << "|" << e.arg1 << "|" << e.arg2 << "}";
}

// Copies the table out as strings that compare by content. Only the first line_count slots are
// read; what lies behind them is no part of the result.
std::vector<Entry> entries(const install::ControlState& c) {
  std::vector<Entry> out;
  for (int i = 0; i < c.line_count; ++i) {
    const install::ControlLine& l = c.lines[static_cast<std::size_t>(i)];
    out.push_back({std::string(l.word), std::string(l.arg1), std::string(l.arg2)});
  }
  return out;
}

// Repeats the text as it stands, so the caller's line must carry its own line end.
std::string lines(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

TEST(ReadControlText, LinesAreReadAsTheFileWouldBe) {
  // These lengths fill pieces of 127 characters exactly. In the 300 case "REM " and 123 a's make
  // 127, "LOG" and 124 b's make 127, and TITLE "third" with 33 c's makes the last 46.
  const std::string a(123, 'a'), b(124, 'b'), c(33, 'c');
  struct Case {
    const char* name;
    // A std::string and not a C string, because one case holds a NUL. That case passes its length,
    // 19, since the text would otherwise end at the NUL and EXIT would never reach the reader.
    std::string bytes;
    std::vector<Entry> want;
  } cases[] = {
      {"126 characters", "REM " + std::string(122, 'x') + "\r\nLOG\r\n", {{"REM"}, {"LOG"}}},
      {"127: the line end is the next line", "REM " + std::string(123, 'x') + "\r\nLOG\r\n",
       {{"REM"}, {""}, {"LOG"}}},
      {"128", "REM " + std::string(124, 'x') + "\r\nLOG\r\n", {{"REM"}, {"x"}, {"LOG"}}},
      {"300", "REM " + a + "LOG" + b + "TITLE \"third\"" + c + "\r\n",
       {{"REM"}, {"LOG" + b}, {"TITLE", "third"}}},
      {"Ctrl-Z ends the file", "TITLE \"A\"\r\nLOG \"x\x1A\"\r\nBOGUS\r\n",
       {{"TITLE", "A"}, {"LOG", "x"}}},
      {"LF alone", "TITLE \"A\"\nLOG \"b\" \"c\"\n", {{"TITLE", "A"}, {"LOG", "b", "c"}}},
      {"a lone CR is a character", "REM\rX\r\n", {{"REM\rX"}}},
      {"no line end at the end", "EXIT", {{"EXIT"}}},
      {"empty file", "", {}},
      {"words between and after the arguments, a third argument",
       "COPY junk \"\\SRC\" mid \"\\DST\" \"third\" tail\r\n", {{"COPY", "\\SRC", "\\DST"}}},
      {"a last argument without its closing quote ends with its line",
       "COPY \"a\" \"b c\r\nTITLE \"t\r\n", {{"COPY", "a", "b c"}, {"TITLE", "t"}}},
      {"arguments as they stand", "LOG \"  Mixed Case \x02hi\x02 \"\r\n",
       {{"LOG", "  Mixed Case \x02hi\x02 "}}},
      {"a tab is part of the word", "REM\tx \"a\"\r\n", {{"REM\tx", "a"}}},
      {"empty line and leading blank", "\r\n TITLE \"x\"\r\n", {{""}, {"", "x"}}},
      {"a NUL ends the line's text", std::string("LOG \"ab\0cd\"\r\nEXIT\r\n", 19),
       {{"LOG", "ab"}, {"EXIT"}}},
  };
  for (const Case& k : cases) {
    install::ControlState c;
    EXPECT_EQ(install::read_control_text(c, k.bytes), ReadResult::Ok) << k.name;
    // Shows where a long line breaks. With 126 characters the line end still fits in the piece;
    // with 127 it is left over and reads as an empty line; with 128 the last x becomes a line of
    // its own.
    EXPECT_EQ(entries(c), k.want) << k.name;
  }
}

TEST(ReadControlText, TwoHundredLinesAndSixThousandBytesAreTheLimits) {
  // One state serves all the reads below, so the counts also show that each read starts from an
  // empty table: 6000 bytes are in use after the fifth section of reads only if nothing earlier
  // was kept.
  install::ControlState c;
  EXPECT_EQ(install::read_control_text(c, lines("REM\r\n", 200)), ReadResult::Ok);
  EXPECT_EQ(c.line_count, 200);
  EXPECT_EQ(install::read_control_text(c, lines("REM\r\n", 201)), ReadResult::TooManyLines);
  // The line that is one too many is refused and not counted.
  EXPECT_EQ(c.line_count, 200);

  // Each line stores its word, its two arguments and their terminators: 4 + 55 + 1 bytes.
  const std::string sixty = "REM \"" + std::string(54, 's') + "\"\r\n";
  EXPECT_EQ(install::read_control_text(c, lines(sixty, 100)), ReadResult::Ok);
  EXPECT_EQ(c.store.used, 6000u);
  EXPECT_EQ(install::read_control_text(c, lines(sixty, 100) + "X\r\n"), ReadResult::StoreFull);
  EXPECT_EQ(c.line_count, 100);
  // A file far longer than 200 lines is refused without being read whole.
  EXPECT_EQ(install::read_control_text(c, lines("REM\r\n", 100000)), ReadResult::TooManyLines);
}

// The two lines of the error report on the first screen that waited, without frames.
std::pair<std::string, std::string> report(const Outcome& r) {
  // A run without any screen gives two empty texts, so the caller's comparison fails instead of
  // indexing an empty vector.
  if (r.screens.empty()) return {};
  auto inner = [](std::string row) {
    row = row.substr(3, row.size() - 6);  // the frame characters take three bytes each
    std::size_t a = row.find_first_not_of(' '), b = row.find_last_not_of(' ');
    // A row of blanks has no first character to start from; it becomes an empty string. Blanks
    // inside the text are kept, only those around it go.
    return a == std::string::npos ? std::string() : row.substr(a, b - a + 1);
  };
  // Indexes count from 0: these are rows 12 and 13 of the screen.
  return {inner(r.screens[0].text[11]), inner(r.screens[0].text[12])};
}

TEST_F(InstallTest, LinesRunInOrderLabelsAndJumpsAsTheFileSays) {
  const std::string unknown = "Unrecognized INSTALL command on line ";
  const std::string piece = "REM " + std::string(123, 'a') + "LOG" + std::string(124, 'b') + "tail";
  struct Case {
    const char* name;
    std::string control;
    // An empty first decides three things below: the expected status, which rows are compared, and
    // that the final message must appear.
    std::string first, second;  // the fatal report, or empty for a normal end
    std::string logged{};       // the first log line: what ran before the end
  } cases[] = {
      {"after 126 characters", "REM " + std::string(122, 'x') + "\r\nBOGUS\r\n", unknown + "2:",
       "\"BOGUS\""},
      {"after 127 characters the line end is line 2", "REM " + std::string(123, 'x') + "\r\nBOGUS\r\n",
       unknown + "2:", "\"\""},
      {"after 128 characters", "REM " + std::string(124, 'x') + "\r\nBOGUS\r\n", unknown + "2:",
       "\"x\""},
      {"a 300-character line is three lines", "GOTO \"END\"\r\n" + piece + "\r\n:END\r\nBOGUS\r\n",
       unknown + "6:", "\"BOGUS\""},
      {"Ctrl-Z", "LOG \"one\"\r\n\x1A" "BOGUS\r\n", "", "", "one"},
      {"LF alone", "LOG \"one\"\nBOGUS\n", unknown + "2:", "\"BOGUS\"", "one"},
      {"200 lines are read", lines("REM\r\n", 199) + "BOGUS\r\n", unknown + "200:", "\"BOGUS\""},
      {"201 lines: nothing runs", "LOG \"one\"\r\n" + lines("REM\r\n", 200),
       "Invalid INSTALL.CTL file.", "Too many control lines."},
      {"more text than the store holds: nothing runs",
       "LOG \"one\"\r\n" + lines("REM \"" + std::string(60, 's') + "\"\r\n", 100),
       "Invalid INSTALL.CTL file.", "The control lines hold more than 6000 bytes of text."},
      {"an empty line", "LOG \"one\"\r\n\r\n", unknown + "2:", "\"\"", "one"},
      {"a leading blank", " LOG \"one\"\r\n", unknown + "1:", "\"\""},
      {"empty lines, blanks and unknown words in a skipped stretch",
       "GOTO \"L\"\r\n\r\n   indented\r\nBOGUS\r\n;x\r\n:L\r\nLOG \"after\"\r\n", "", "", "after"},
      {"';' and a blank is a comment", "; x\r\n;\r\nREM \"y\"\r\nLOG \"one\"\r\n", "", "", "one"},
      {"';x' is no command", ";x\r\n", unknown + "1:", "\";x\""},
      {"command words in any case", "lOg \"one\"\r\n", "", "", "one"},
      {"labels in any case, with words after them",
       "GOTO \"done\"\r\nBOGUS\r\n:DONE extra words\r\nLOG \"found\"\r\n", "", "", "found"},
      {"a target written with a colon is never found",
       "GOTO \":DONE\"\r\nLOG \"skipped\"\r\n:DONE\r\nLOG \"never\"\r\n", "", "", ""},
      {"a label above is never found again",
       ":TOP\r\nLOG \"once\"\r\nGOTO \"TOP\"\r\nLOG \"never\"\r\n:TOP\r\n", "", "", "once"},
      {"a missing label passes over the rest", "GOTO \"NOWHERE\"\r\nBOGUS\r\n", "", "", ""},
      {"a target of 80 characters", "GOTO \"" + std::string(80, 'L') + "\"\r\n:" +
       std::string(80, 'l') + "\r\nLOG \"found\"\r\n", "", "", "found"},
      {"a target of 81 characters", "GOTO \"" + std::string(81, 'L') + "\"\r\n",
       "Invalid INSTALL.CTL file.", "A jump target is longer than 80 characters."},
  };
  // Each case is a whole run of the installer. The refusals at reading time are told from those at
  // run time by the log: a file that is too long logs nothing, although its first line is a LOG.
  for (const Case& c : cases) {
    Outcome r = run(c.control);
    EXPECT_EQ(r.status, c.first.empty() ? 0 : 2) << c.name;  // a fatal report, or the end
    ASSERT_FALSE(r.screens.empty()) << c.name;
    if (!c.first.empty())
      EXPECT_EQ(report(r), std::make_pair(c.first, c.second)) << c.name;
    else
      EXPECT_EQ(r.screens[0].text[6], window_row("║", "Press any key to leave INSTALL", 25)) << c.name;
    EXPECT_EQ(r.screens[0].text[15], window_row("│", c.logged)) << c.name;
    // The second log row must stay empty, so no case logs more than one line. This is what catches
    // a LOG "never" behind a jump, or a label above that was wrongly found again.
    EXPECT_EQ(r.screens[0].text[16], window_row("│")) << c.name;
    EXPECT_EQ(r.out, install_test::closing_box()) << c.name;
  }
}

// The drives change only when there are at least two words: B alone leaves A and C. Then the first
// character of each of the first two is taken in upper case, whatever it is, so "/M" gives the
// drive '/' and an empty word gives a blank.
TEST(CommandLine, DriveWordsComeFirstOptionWordsAnywhere) {
  struct Case {
    std::vector<std::string> words;
    char source, dest;
    // An option counts wherever its slash and letter stand: "/r/P" sets two, and "x/rx" sets r
    // from the middle of a third word.
    bool r, o, p;
    // -1 when no word chose a mode, 0 after /m, 1 after /C.
    int mode;
  } cases[] = {
      {{}, 'A', 'C', false, false, false, -1},
      {{"B"}, 'A', 'C', false, false, false, -1},
      {{"B", "D", "/p"}, 'B', 'D', false, false, true, -1},
      {{"/r/P"}, 'A', 'C', true, false, true, -1},
      {{"/M", "/C"}, '/', '/', false, false, false, 1},  // /C wins; the words took the drives
      {{"b:", "d:\\x", "/o", "/m"}, 'B', 'D', false, true, false, 0},
      {{"a", "c", "x/rx"}, 'A', 'C', true, false, false, -1},
      {{"", "d"}, ' ', 'D', false, false, false, -1},
  };
  for (const Case& c : cases) {
    install::Options o;
    install::read_command_line(o, c.words);
    std::string what = ::testing::PrintToString(c.words);
    EXPECT_EQ(o.source_drive, c.source) << what;
    EXPECT_EQ(o.dest_drive, c.dest) << what;
    // The path must follow the drive letter, also when the letter is an odd one such as '/' or a
    // blank.
    EXPECT_EQ(o.source_path, std::string(1, c.source) + ":\\") << what;
    EXPECT_EQ(o.root_files, c.r) << what;
    EXPECT_EQ(o.always_copy, c.o) << what;
    EXPECT_EQ(o.confirm_overwrite, c.p) << what;
    EXPECT_EQ(o.config_colour_mode, c.mode) << what;
  }
}

TEST_F(InstallTest, TheDriveWordsNameTheDrivesReadAndShown) {
  orba_test::TempDir b, d;
  setenv("ORBA_DRIVE_B", b.path().c_str(), 1);
  setenv("ORBA_DRIVE_D", d.path().c_str(), 1);
  // Both drives hold a control file with a different line, so the log row tells which of them was
  // read.
  b.write("INSTALL.CTL", "LOG \"from B\"\r\n");
  source_.write("INSTALL.CTL", "LOG \"from A\"\r\n");
  RunOptions o;
  o.words = {"B", "D", "/p"};
  Outcome r = run_as_it_is(o);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens[0].text[14], "┌─Install Log" + install_test::rep("─", 30) +
                                       "Installing FROM drive B: TO drive D:┐");
  EXPECT_EQ(r.screens[0].text[15], window_row("│", "from B"));
  // A single word names no drive, so the same setup now reads the file on A.
  o.words = {"B"};
  r = run_as_it_is(o);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens[0].text[15], window_row("│", "from A"));
}

TEST_F(InstallTest, ANormalEndShowsTheFinalMessageAndWaitsForAnyKey) {
  Outcome r = run("REM\r\n");
  // One screen is recorded at the wait for a key and one at the end.
  ASSERT_EQ(r.screens.size(), 2u);
  const auto& s = r.screens[0];
  EXPECT_EQ(s.text[3], "╔═Instructions" + install_test::rep("═", 65) + "╗");
  EXPECT_EQ(s.text[6], window_row("║", "Press any key to leave INSTALL", 25));
  EXPECT_EQ(s.attrs[6], attr_row(0x07, {{1, 1, 0x0F}, {80, 80, 0x0F}}));
  EXPECT_EQ(s.text[11], window_row("│", "Installation Complete", 29));
  // Each triple is first column, last column and attribute. The message has 21 characters from
  // column 29, hence 29 to 49; columns 1 and 80 are the frame.
  EXPECT_EQ(s.attrs[11], attr_row(0x07, {{1, 1, 0x02}, {29, 49, 0x1F}, {80, 80, 0x02}}));
  EXPECT_EQ(r.bells, 1u);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, install_test::closing_box());
  EXPECT_EQ(r.err, "");
}

TEST_F(InstallTest, AControlFileThatCannotBeReadIsAskedForUntilQ) {
  mkdir(source_.file("install.ctl").c_str(), 0755);  // a directory cannot be opened
  RunOptions o;
  o.keys = "C x q";
  Outcome r = run_as_it_is(o);
  // Leaving by Q has its own status, apart from 0 for a normal end and 2 for a fatal report.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, install_test::closing_box());
  ASSERT_EQ(r.screens.size(), 4u);  // C, then x (beeps) and q at the second prompt, the end
  // The first prompt and the one after C must look the same, since trying again met the same
  // directory.
  for (int i : {0, 1}) {
    const auto& s = r.screens[static_cast<std::size_t>(i)];
    EXPECT_EQ(s.text[5], window_row("║", "CANNOT read A:\\INSTALL.CTL", 26)) << i;
    EXPECT_EQ(s.attrs[5], attr_row(0x07, {{1, 1, 0x0F}, {26, 51, 0x1F}, {80, 80, 0x0F}})) << i;
    EXPECT_EQ(s.text[6], window_row("║", "Make sure that you have loaded the correct diskette.", 14));
    EXPECT_EQ(s.text[7], window_row("║", "Press C to continue or Q to quit", 24));
    EXPECT_EQ(s.text[11], window_row("│", "Setting up Install procedure", 26));
  }
}

// A FIFO is no control file: with a writer that never writes it would be read for ever,
// without one it would read as an empty file. Either way it cannot be read, as a directory.
TEST_F(InstallTest, AControlFileThatIsAFifoCannotBeRead) {
  const std::string fifo = source_.file("INSTALL.CTL");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (bool writer : {true, false}) {
    // O_RDWR opens at once and keeps the FIFO with a writer that writes nothing.
    int held = writer ? ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_EQ(held >= 0, writer);
    const std::string log = work_.file("fifo.log");
    // The log of the previous round must go, or its screens could be taken for this round's.
    std::remove(log.c_str());
    orba_test::RunResult r = orba_test::run_program(
        orba_test::bin("orba-install"), {}, work_.path(),
        {{"ORBA_DRIVE_A", source_.path()}, {"ORBA_DRIVE_C", dest_.path()}, {"ORBA_KEYS", "q"},
         {"ORBA_SCREEN_LOG", log}},
        "", 20000);
    // Held until the program has ended: closing it earlier would turn the first case into the one
    // without a writer.
    if (held >= 0) ::close(held);
    EXPECT_EQ(r.exit_code, 3) << "writer " << writer << ": " << r.err;
    EXPECT_EQ(r.out, install_test::closing_box()) << writer;
    ASSERT_TRUE(work_.exists("fifo.log")) << writer;
    auto s = orba_test::snapshots(orba_test::read_file(log));
    ASSERT_EQ(s.size(), 2u) << writer;  // the prompt answered with q, the end
    // These snapshots count rows from 1: index 6 is the row that text[5] names in the directory
    // test.
    EXPECT_EQ(s[0][6], window_row("║", "CANNOT read A:\\INSTALL.CTL", 26)) << writer;
    EXPECT_EQ(s[0][8], window_row("║", "Press C to continue or Q to quit", 24)) << writer;
  }
}

TEST_F(InstallTest, ASourceDriveThatCannotBeReadIsWaitedForUntilQ) {
  RunOptions o;
  o.words = {"B", "C"};  // no ORBA_DRIVE_B
  o.keys = "C Q";
  Outcome r = run("LOG \"never\"\r\n", o);
  EXPECT_EQ(r.out, install_test::closing_box());
  // C looks again and meets the same prompt, then Q ends it: two prompts and the end.
  ASSERT_EQ(r.screens.size(), 3u);
  const auto& s = r.screens[1];
  EXPECT_EQ(s.text[5], window_row("║", "CANNOT read the diskette in drive B:", 22));
  // The text has 36 characters from column 22. Its last two, "B:" in columns 56 and 57, have a
  // colour of their own.
  EXPECT_EQ(s.attrs[5], attr_row(0x07, {{1, 1, 0x0F}, {22, 55, 0x1F}, {56, 57, 0x4F},
                                        {80, 80, 0x0F}}));
  EXPECT_EQ(s.text[6], window_row("║", "Make sure that the drive door is properly latched", 15));
  EXPECT_EQ(s.text[11], window_row("│", "Waiting for a diskette", 29));
}

TEST_F(InstallTest, KeysRunningOutAtADecisionEndAsQAndNameTheQuestion) {
  // The literal is split after \x02 because the e of "extras" is a hexadecimal digit and would be
  // taken into the escape.
  Outcome r = run("ASK \"3Install the \x02" "extras\x02?\" \"YN\"\r\nLOG \"never\"\r\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, install_test::closing_box());
  // The question is named as the user reads it, without the leading 3 and the \x02 marks.
  EXPECT_EQ(r.err, "orba-install: no key left to answer ASK \"Install the extras?\" (INSTALL.CTL "
                   "line 1); the installation ends as Q does: it is not complete.\n");
  ASSERT_EQ(r.screens.size(), 2u);  // the question, the end: no final message
  EXPECT_EQ(r.screens[0].text[6], window_row("║", "Install the extras?", 30));
  EXPECT_EQ(r.screens[0].text[15], window_row("│"));

  // Control characters of the control file reach neither standard error nor the screen log.
  r = run("ASK \"3Clear \x1B[2J\x07now?\" \"YN\"\r\n");
  // ESC and BEL each become one question mark; the printable rest of the sequence, "[2J", stays.
  EXPECT_EQ(r.err, "orba-install: no key left to answer ASK \"Clear ?[2J?now?\" (INSTALL.CTL line 1); "
                   "the installation ends as Q does: it is not complete.\n");
  // The cast matters where char is signed: the bytes of the frame characters would be negative
  // there and fail the comparison.
  for (char c : orba_test::read_file(work_.file("screen.log")))
    ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << static_cast<int>(c);

  mkdir(source_.file("INSTALL.CTL").c_str(), 0755);
  std::remove(source_.file("INSTALL.CTL").c_str());
  // No line of a control file is running here, so the message quotes the prompt instead of an ASK
  // and its line number.
  r = run_as_it_is({});
  EXPECT_EQ(r.err, "orba-install: no key left to answer the prompt \"CANNOT read A:\\INSTALL.CTL\"; "
                   "the installation ends as Q does: it is not complete.\n");
  EXPECT_EQ(r.out, install_test::closing_box());
}

// A command table with one more row: CHAIN loads the diskette's control file in place of the
// running one, a thousand times, and notes where its stack frame lies each time.
int chains = 0;
std::vector<const void*> frames;

// Calls 1 to 1000 load the file again; call 1001 simply returns, which lets that file run on to
// its last line. The address of the local stands for the depth of the stack; it is compared later,
// never followed.
void cmd_chain(install::Installer& in) {
  int here = 0;
  frames.push_back(&here);
  if (++chains <= 1000) install::chain_control_file(in);
}

TEST_F(InstallTest, ChainingReplacesTheRunningControlFileAndNeverNests) {
  std::vector<install::Command> table(install::command_table().begin(),
                                      install::command_table().end());
  table.push_back({"CHAIN", cmd_chain});
  // The command receives nothing but the installer, so its counts are globals and must be reset
  // for a repeated run.
  chains = 0;
  frames.clear();
  install_test::Bench b;
  install::draw_main_screen(*b.in);
  b.in->control.commands = table;
  // The line after CHAIN must never run, because the table it stands in has been replaced by then.
  ASSERT_EQ(install::read_control_text(b.in->control, "CHAIN\r\nLOG \"old file\"\r\n"), ReadResult::Ok);
  source_.write("INSTALL.CTL", "LOG \"run\"\r\nCHAIN\r\nLOG \"after\"\r\n");
  try {
    install::run_control_file(*b.in);
  } catch (const install::InstallEnd&) {
    FAIL() << "the installation ended: " << b.row(12) << " / " << b.row(13);
  }
  // One call comes from the text read above and one from each of the 1000 loads.
  EXPECT_EQ(chains, 1001);
  // Each call must find the stack as deep as the first did. If chaining ran the new file inside
  // the command, every load would add frames and the address would move.
  for (const void* f : frames) EXPECT_EQ(f, frames.front()) << "a chained run nested";
  // The log has scrolled: of its 1001 lines the window shows the last eight, seven "run" and then
  // "after".
  for (int row = 16; row <= 22; ++row) EXPECT_EQ(b.row(row), window_row("│", "run")) << row;
  EXPECT_EQ(b.row(23), window_row("│", "after"));
  // The count is that of the loaded file alone, not added to the two lines it replaced.
  EXPECT_EQ(b.in->control.line_count, 3);
}

}  // namespace
