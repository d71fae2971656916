// The screen log of a KERV run: a snapshot before each wait for a key, none for keys that
// were typed ahead.
#include <gtest/gtest.h>

#include "tests/support/run.h"
#include "tests/support/screen_log.h"

namespace {

using orba_test::TempDir;

TEST(ScreenLog, AStopKeyTypedAheadAddsOnlyTheQuestionsSnapshot) {
  TempDir dir;
  dir.write("JOB.STR", "v\r\n");
  dir.write("FG1.KVF", std::string("\x1A" "1\0\0", 4) + "line one\r\nline two\r\n");
  auto r = orba_test::run_program(orba_test::bin("kerv-8ii"), {"JOB.STR", "1", "0", "OUT.PRN"},
                                  dir.path(),
                                  {{"ORBA_KEYS", "+x +P y"}, {"ORBA_SCREEN_LOG", dir.file("s.log")}});
  EXPECT_EQ(r.exit_code, 112);
  auto snaps = orba_test::snapshots(dir.read("s.log"));
  ASSERT_EQ(snaps.size(), 2u);  // the stop question, and the end
  EXPECT_EQ(snaps[0][25], "Do you want to stop. Y/N <Y> _     STOP PRINTING KEY HIT");
}

}  // namespace
