#include "platform/signals.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/replace.h"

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

// In a child: every file registered and not dropped goes when a signal ends the process, the
// spill file's and the others alike; a full list refuses more.
TEST(SignalHandlers, RemoveEveryFileStillRegistered) {
  orba_test::TempDir dir;
  for (const char* f : {"spill", "a", "b", "kept"}) dir.write(f, "x");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    orba::register_cleanup_file(dir.file("spill").c_str());
    orba::add_cleanup_file(dir.file("a").c_str());
    const int kept = orba::add_cleanup_file(dir.file("kept").c_str());
    orba::add_cleanup_file(dir.file("b").c_str());
    orba::drop_cleanup_file(kept);
    int more = 2;  // a and b
    while (orba::add_cleanup_file(dir.file("none").c_str()) >= 0) ++more;
    if (more != orba::kCleanupSlots) _exit(1);
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"kept"});
}

// A signal that comes while a file to replace another is being started, at any moment, leaves
// no file behind: the file is made and registered for removal as one step.
TEST(SignalHandlers, NoFileIsLeftByASignalWhileOneIsStarted) {
  orba_test::TempDir dir;
  orba::Place target;
  target.dir = std::make_shared<orba::HeldDir>(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
  target.dir_path = dir.path() + "/";
  target.name = "TARGET";
  int left = 0;
  for (int round = 0; round < 80; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      { orba::SignalsHeld handlers_installed; }
      if (write(ready[1], "r", 1) != 1) _exit(1);
      orba::Replacements files;
      for (;;) {
        const int fd = files.start(target);
        if (fd >= 0) files.discard(fd);
      }
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    usleep(static_cast<useconds_t>(500 + (round * 397) % 2500));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    for (const std::string& name : dir.list()) {
      ++left;
      unlink(dir.file(name).c_str());
    }
  }
  EXPECT_EQ(left, 0) << "files left behind by 80 signals";
}

}  // namespace
