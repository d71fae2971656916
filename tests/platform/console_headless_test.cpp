/*
 * Checks the console that runs without a terminal: a key script answers read_key, and writes go to
 * an 80 by 25 grid of characters and attributes. Tests look at that grid directly through the cell
 * calls or write it to a log file and split the log into snapshots. Reading a key can itself add a
 * snapshot, so the order of writes and reads decides what the log holds. Opening by environment
 * variable is covered last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/support/run.h"
#include "tests/support/screen_log.h"

namespace {

// Mirroring is off so that messages do not mix with the test output; the one test that needs it
// fills in its own settings.
std::unique_ptr<orba::Console> headless(const std::string& keys, const std::string& log = "",
                                        bool attrs = false) {
  orba::HeadlessSettings s;
  s.keys = keys;
  s.screen_log = log;
  s.screen_attrs = attrs;
  s.mirror_to_stderr = false;
  return orba::open_headless_console(s);
}

using orba::KeyWait;
using orba_test::snapshots;

// A plus marks a key as typed ahead, so key_waiting sees it; a key without one appears only when
// read_key waits. Codes hold the scan code in the high byte and the character in the low one:
// 0x2D78 is scan code 2D and x.
TEST(HeadlessKeys, TypedAheadKeysWaitOthersAreTypedAtAWait) {
  auto c = headless("+x +P y");
  EXPECT_TRUE(c->key_waiting());
  EXPECT_EQ(c->read_key(KeyWait::Acknowledge), 0x2D78);
  EXPECT_TRUE(c->key_waiting());
  EXPECT_EQ(c->read_key(KeyWait::Acknowledge), 0x1950);
  EXPECT_FALSE(c->key_waiting());
  EXPECT_EQ(c->read_key(KeyWait::StopQuestion), 0x1579);
  EXPECT_FALSE(c->key_waiting());

  // The script keeps its order: the typed-ahead Y stays hidden behind C until C has been read.
  auto d = headless("C +Y");
  EXPECT_FALSE(d->key_waiting());  // C is typed at the first wait only
  EXPECT_EQ(d->read_key(KeyWait::Decision), 0x2E43);
  EXPECT_TRUE(d->key_waiting());  // Y waits once C has been read
  EXPECT_EQ(d->read_key(KeyWait::Decision), 0x1559);
  EXPECT_FALSE(d->keys_exhausted());
}

// With no keys left the kind of wait picks the answer: Enter to acknowledge, N to the stop
// question, and 0 for a decision. Only the last counts as exhausted, since it has no default
// answer.
TEST(HeadlessKeys, AnswersWhenTheScriptHasRunOut) {
  auto c = headless("");
  EXPECT_FALSE(c->key_waiting());
  EXPECT_EQ(c->read_key(KeyWait::Acknowledge), 0x1C0D);
  EXPECT_EQ(c->read_key(KeyWait::StopQuestion), 0x314E);
  EXPECT_FALSE(c->keys_exhausted());
  EXPECT_EQ(c->read_key(KeyWait::Decision), 0);
  EXPECT_TRUE(c->keys_exhausted());
}

TEST(HeadlessScreen, StartsBlankAndWritesCellsAtTheCursor) {
  auto c = headless("");
  int row = -1, col = -1;
  c->get_cursor(row, col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(c->cell_char(12, 40), ' ');
  EXPECT_EQ(c->cell_attr(12, 40), 0x07);
  // Ten characters from column 69 fill up to 78 and leave the cursor at 79, so only the m of the
  // next write has a cell. The screen neither scrolls nor wraps to the top, and the cursor stays
  // on the last cell.
  c->set_cursor(24, 69);
  c->set_attribute(0x70);
  c->write("-Hit a key\a");  // the bell takes no cell
  EXPECT_EQ(c->bells_rung(), 1u);
  EXPECT_EQ(c->cell_char(24, 69), '-');
  EXPECT_EQ(c->cell_char(24, 78), 'y');
  EXPECT_EQ(c->cell_attr(24, 78), 0x70);
  EXPECT_EQ(c->cell_char(24, 79), ' ');
  c->write("more");  // what goes past the last cell is dropped
  EXPECT_EQ(c->cell_char(24, 79), 'm');
  EXPECT_EQ(c->cell_char(0, 0), ' ');
  c->get_cursor(row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 79);
  c->set_cursor(3, 78);
  c->write("abc");  // runs on into the next row
  EXPECT_EQ(c->cell_char(4, 0), 'c');
  // Positions outside the grid are brought to the nearest edge: row 99 becomes 24 and column -5
  // becomes 0.
  c->set_cursor(99, -5);
  c->get_cursor(row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 0);
}

TEST(HeadlessScreen, MessagesGoToStandardErrorWhenMirrored) {
  orba::HeadlessSettings s;
  s.mirror_to_stderr = true;
  auto c = orba::open_headless_console(s);
  testing::internal::CaptureStderr();
  c->log_message("File not found");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File not found\n");
}

TEST(HeadlessScreen, LogHoldsTheScreenBeforeEveryWaitAndOnceAtTheEnd) {
  orba_test::TempDir dir;
  std::string log = dir.file("screen.log");
  {
    auto c = headless("a", log);
    c->set_cursor(0, 2);
    c->write("\xC9\xCD\xBB \xDA\xC4\xBF \xB0\xB3  ");  // box characters, trailing blanks
    c->read_key(KeyWait::Acknowledge);
    c->set_cursor(24, 0);
    c->write("Do you want to stop. Y/N <Y> _");
    c->read_key(KeyWait::StopQuestion);  // also logged when the script has run out
    // Only the first restore writes the closing snapshot.
    c->restore();
    c->restore();
  }  // the destructor logs no more
  auto snaps = snapshots(orba_test::read_file(log));
  ASSERT_EQ(snaps.size(), 3u);
  for (const auto& s : snaps) {
    // One marker line and 25 rows, so screen row r is at index r + 1. Code page 437 bytes come out
    // as Unicode and trailing blanks are cut.
    ASSERT_EQ(s.size(), 26u);
    EXPECT_EQ(s[0], "=== screen");
    EXPECT_EQ(s[1], "  \u2554\u2550\u2557 \u250C\u2500\u2510 \u2591\u2502");
    for (int r = 2; r < 25; ++r) EXPECT_EQ(s[r], "");
  }
  // Row 24 was still empty at the first wait, which shows that the snapshot is taken at that
  // moment.
  EXPECT_EQ(snaps[0][25], "");
  EXPECT_EQ(snaps[1][25], "Do you want to stop. Y/N <Y> _");
}

// Three keys are read but only y needs a wait, so the log holds that snapshot and the closing one.
TEST(HeadlessScreen, ReadingAKeyTypedAheadIsNoWaitAndTakesNoSnapshot) {
  orba_test::TempDir dir;
  std::string log = dir.file("screen.log");
  auto c = headless("+x +P y", log);
  EXPECT_EQ(c->read_key(KeyWait::Acknowledge), 0x2D78);  // waiting already
  EXPECT_EQ(c->read_key(KeyWait::Acknowledge), 0x1950);
  c->set_cursor(24, 0);
  c->write("Do you want to stop. Y/N <Y> _");
  EXPECT_EQ(c->read_key(KeyWait::StopQuestion), 0x1579);  // typed at the wait
  c->restore();
  auto snaps = snapshots(orba_test::read_file(log));
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(snaps[0][25], "Do you want to stop. Y/N <Y> _");
}

TEST(HeadlessScreen, LogWithAttributes) {
  orba_test::TempDir dir;
  std::string log = dir.file("screen.log");
  auto c = headless("", log, true);
  c->set_cursor(1, 1);
  c->set_attribute(0x1F);
  c->write("x");
  c->set_attribute(0x8C);
  c->write("y");
  c->restore();
  auto snaps = snapshots(orba_test::read_file(log));
  ASSERT_EQ(snaps.size(), 1u);
  // 26 lines of text and 26 of attributes, each with its marker, so attribute row 1 is at index
  // 28.
  ASSERT_EQ(snaps[0].size(), 52u);
  EXPECT_EQ(snaps[0][2], " xy");
  EXPECT_EQ(snaps[0][26], "=== attributes");
  std::string row1 = snaps[0][28];
  ASSERT_EQ(row1.size(), 160u);
  // Two hex digits a cell: column 0 is untouched, columns 1 and 2 hold 1F and 8C, column 3 is
  // untouched again.
  EXPECT_EQ(row1.substr(0, 8), "071F8C07");
  std::string blank_row;
  for (int i = 0; i < 80; ++i) blank_row += "07";
  EXPECT_EQ(snaps[0][27], blank_row);
  EXPECT_EQ(snaps[0][51], blank_row);
}

// ORBA_DISPLAY in any case; a word it does not know leaves the kind to the console (colour
// when headless).
TEST(HeadlessScreen, DisplaySettingInAnyCase) {
  struct Case {
    const char* value;
    orba::DisplayKind kind;
  } cases[] = {{"mono", orba::DisplayKind::Mono},     {"MONO", orba::DisplayKind::Mono},
               {"Mono", orba::DisplayKind::Mono},     {"COLOUR", orba::DisplayKind::Colour},
               {"Color", orba::DisplayKind::Colour},  {"monochrome", orba::DisplayKind::Colour}};
  const char* console = std::getenv("ORBA_CONSOLE");
  // Copied because a later setenv may invalidate the pointer from getenv. The pointer is
  // afterwards only tested for null, to tell an unset variable from an empty one.
  const std::string was = console ? console : "";
  setenv("ORBA_CONSOLE", "headless", 1);
  for (const Case& c : cases) {
    setenv("ORBA_DISPLAY", c.value, 1);
    EXPECT_EQ(orba::open_console(orba::ConsoleUse::FullScreen)->display_kind(), c.kind) << c.value;
  }
  unsetenv("ORBA_DISPLAY");
  if (console)
    setenv("ORBA_CONSOLE", was.c_str(), 1);
  else
    unsetenv("ORBA_CONSOLE");
}

}  // namespace
