/*
 * Checks that opening a path yields a descriptor just for a regular file and otherwise reports
 * what was found, and that closed standard descriptors are filled so that a file opened later
 * cannot take their numbers.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/run.h"

namespace {

TEST(RegularFile, OpenedForReadingWithoutWaitingOnAnythingElse) {
  orba_test::TempDir dir;
  dir.write("file", "bytes");
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);  // no writer: a plain open waits
  ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0755), 0);
  const struct {
    std::string path;
    orba::FileKind found;
  } cases[] = {
      {dir.file("file"), orba::FileKind::Regular}, {dir.file("fifo"), orba::FileKind::Other},
      {"/dev/zero", orba::FileKind::Other},        {dir.file("dir"), orba::FileKind::Directory},
      {dir.file("none"), orba::FileKind::None},
  };
  for (const auto& c : cases) {
    orba::FileKind found;
    const int fd = orba::open_regular_file(c.path, found);
    EXPECT_EQ(found, c.found) << c.path;
    EXPECT_EQ(fd >= 0, c.found == orba::FileKind::Regular) << c.path;
    if (fd >= 0) {
      char buf[8];
      EXPECT_EQ(read(fd, buf, sizeof buf), 5);
      close(fd);
    }
  }
}

TEST(StandardDescriptors, ClosedOnesAreHeldOnDevNull) {
  orba_test::TempDir dir;
  // The descriptors are closed in a child, so the test runner keeps its own output; the child can
  // report back just through its exit status.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(1);
    close(2);
    // The result has one bit for each descriptor found closed: 1 and 2 give 2 + 4 = 6. The new
    // file must then land above 2, or text printed to stdout or stderr would end up in it.
    const unsigned closed = orba::reserve_standard_descriptors();
    const int fd = orba::create_new_file(dir.file("new"));
    struct stat null_st, out_st;
    const bool on_null = stat("/dev/null", &null_st) == 0 && fstat(1, &out_st) == 0 &&
                         out_st.st_rdev == null_st.st_rdev && S_ISCHR(out_st.st_mode);
    _exit(closed == 6 && fd > 2 && on_null ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
