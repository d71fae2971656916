// The message row and the stop key on the console model.
#include <gtest/gtest.h>

#include "engine/run/messages.h"
#include "tests/support/engine_fixture.h"

namespace {

using orba_test::EngineFixture;

TEST(ShowMessage, StandsOnTheLastRowWithHitAKeyAndLeavesTheCursor) {
  EngineFixture f(kerv::profile_8ii());
  f.console().set_cursor(5, 7);
  std::string row_during;
  // The row is read during the wait, because it is blanked once the key has come. The text has 28
  // characters, so 41 blanks put the key hint at columns 69 to 78.
  f.console().on_wait = [&] { row_during = f.console().row(24); };
  kerv::show_message(f.e(), "Can't open >LPT9< as Outdev.", true);
  EXPECT_EQ(row_during, std::string("Can't open >LPT9< as Outdev.") + std::string(41, ' ') +
                            "-Hit a key");
  EXPECT_EQ(f.console().row(24), "");
  EXPECT_EQ(f.console().bells, 1);
  int r, c;
  f.console().get_cursor(r, c);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(c, 7);
}

// Without the wait there is no key to blank the row after, so the note stays on it.
TEST(ShowMessage, WithoutWaitTheTextStays) {
  EngineFixture f(kerv::profile_8ii());
  kerv::show_message(f.e(), "note", false);
  EXPECT_EQ(f.console().row(24), "note");
  EXPECT_EQ(f.console().waits, 0);
}

TEST(StopKey, QuestionBellsForOtherKeysAndNGoesOn) {
  EngineFixture f(kerv::profile_8ii(), "+x +P a b n");
  f.start();
  std::string question;
  f.console().on_wait = [&] { question = f.console().row(24); };
  // x is dropped and P brings up the question. a and b are no answers and ring the bell once each;
  // n returns to the caller, which gives -1000.
  EXPECT_EQ(f.run([&] { kerv::check_stop_key(f.e()); }), -1000);
  EXPECT_EQ(question, "Do you want to stop. Y/N <Y> _     STOP PRINTING KEY HIT");
  EXPECT_EQ(f.console().bells, 2);
  EXPECT_EQ(f.console().row(24), "");
}

TEST(StopKey, ConfirmedStopEndsWith112) {
  // Enter takes the offered Y, and F3 confirms as well. A small p asks like a capital one.
  for (const char* keys : {"+P Y", "+P y", "+P Enter", "+P F3", "+p +q Enter"}) {
    EngineFixture f(kerv::profile_8ii(), keys);
    f.start();
    EXPECT_EQ(f.run([&] { kerv::check_stop_key(f.e()); }), 112) << keys;
  }
}

TEST(StopKey, OtherKeysAreDropped) {
  EngineFixture f(kerv::profile_8ii(), "+a +b");
  f.start();
  EXPECT_EQ(f.run([&] { kerv::check_stop_key(f.e()); }), -1000);
  EXPECT_FALSE(f.console().key_waiting());
  // One call reads all waiting keys, here two, and asks nothing.
  EXPECT_EQ(f.console().waits, 2);
}

}  // namespace
