#include "platform/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/support/run.h"

namespace {

// In a child: a signal at its default action ends the process cleanly, one the process
// handles itself (as a fuzzer does its SIGALRM) stays with that handler.
TEST(SignalHandlers, TakeOverOnlySignalsAtTheirDefault) {
  orba_test::TempDir dir;
  for (int own_handler : {0, 1}) {
    dir.write("spill", "x");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (own_handler) std::signal(SIGALRM, [](int) { _exit(7); });
      orba::register_cleanup_file(dir.file("spill").c_str());
      raise(SIGALRM);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), own_handler ? 7 : 128 + SIGALRM);
    EXPECT_EQ(dir.exists("spill"), own_handler == 1);
  }
}

}  // namespace
