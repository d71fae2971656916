/*
 * Checks how an output name is resolved and written: first whether it names a device, then where
 * open_output sends the bytes. Files and printer paths are appended to, NUL discards, and a
 * setting that begins with a bar is run as a command fed through a pipe. Errors can surface late,
 * so the tests look at write, flush and close separately. The fixture keeps relative names inside
 * a temporary directory.
 */
#include "platform/devices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "tests/support/run.h"

namespace {

// Drive, directory, extension, closing colon and case are ignored, but the remaining name must
// match in full: PRN.TXT is PRN, PRNX is nothing. Only the last path part counts, so LPT1\X is an
// ordinary file. The numbers stop at LPT3 and COM4.
TEST(DeviceName, RecognisedInAnyFormOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"CON", "CON"},     {"con", "CON"},
      {"Nul", "NUL"},     {"lpt1:", "LPT1"},
      {"PRN.TXT", "PRN"}, {"C:\\DIR\\LPT1", "LPT1"},
      {"c:lpt2", "LPT2"}, {"../LPT3.x", "LPT3"},
      {"aux", "AUX"},     {"COM4:", "COM4"},
      {"LPT4", ""},       {"COM5", ""},
      {"CONFIG.SYS", ""}, {"NULL", ""},
      {"LPT1\\X", ""},    {"", ""},
      {"C:", ""},         {"PRNX", ""},
  };
  for (auto [name, dev] : cases) EXPECT_EQ(orba::device_name(name), dev) << name;
}

// Runs in a temporary directory with no device settings.
class Outputs : public ::testing::Test {
 protected:
  // Inherited settings could send output elsewhere, so they are removed before each test.
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    unsetenv("ORBA_DRIVE_C");
    for (const char* v : {"ORBA_LPT1", "ORBA_PRN", "ORBA_COM1"}) unsetenv(v);
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time that is removed.
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    for (const char* v : {"ORBA_LPT1", "ORBA_PRN", "ORBA_COM1"}) unsetenv(v);
  }
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failure here still returns
  // null and the callers must check the stream.
  std::unique_ptr<orba::OutputStream> open(const char* name) {
    std::string why;
    auto s = orba::open_output(name, why);
    EXPECT_TRUE(s) << name << ": " << why;
    return s;
  }
  static bool put(orba::OutputStream& s, const std::string& bytes) {
    return s.write(bytes.data(), bytes.size());
  }

  orba_test::TempDir dir_;
  std::string old_cwd_;
};

// OUT.PRN finds the existing Out.Prn whatever its case, and each new opening adds at the end. A
// file that does not exist yet is created in capitals.
TEST_F(Outputs, FileIsAppendedNeverTruncated) {
  dir_.write("Out.Prn", "old\n");
  for (const char* part : {"abc", "def"}) {
    auto s = open("OUT.PRN");
    ASSERT_TRUE(s);
    EXPECT_GE(s->fd(), 0);
    EXPECT_TRUE(put(*s, part));
    EXPECT_TRUE(s->close());
  }
  EXPECT_EQ(dir_.read("Out.Prn"), "old\nabcdef");
  auto s = open("new.prn");
  ASSERT_TRUE(s);
  s.reset();  // closing on destruction creates the file all the same
  EXPECT_EQ(dir_.list(), (std::vector<std::string>{"NEW.PRN", "Out.Prn"}));
}

TEST_F(Outputs, WritesLargerThanTheBufferArriveInOrder) {
  std::string expected;
  auto s = open("BIG.OUT");
  ASSERT_TRUE(s);
  for (int i = 0; i < 400; ++i) {
    // Sizes run from 0 to 3000 in uneven steps (i = 81 gives 2997, i = 82 gives 33), so chunks end
    // at changing places in the buffer. The changing letters make a swapped or lost chunk visible.
    std::string chunk(static_cast<std::size_t>(i * 37 % 3001), static_cast<char>('a' + i % 26));
    if (i == 200) chunk.assign(150000, '#');
    expected += chunk;
    ASSERT_TRUE(put(*s, chunk));
  }
  ASSERT_TRUE(s->close());
  EXPECT_EQ(dir_.read("BIG.OUT"), expected);
}

TEST_F(Outputs, NulSwallowsEverything) {
  auto s = open("nul:");
  ASSERT_TRUE(s);
  EXPECT_TRUE(put(*s, std::string(100000, 'x')));
  EXPECT_TRUE(s->close());
  EXPECT_TRUE(dir_.list().empty());
}

TEST_F(Outputs, PrinterSettingAsPathAppends) {
  dir_.write("printer", "start\n");
  setenv("ORBA_LPT1", dir_.file("printer").c_str(), 1);
  auto s = open("lpt1:");
  ASSERT_TRUE(s);
  EXPECT_TRUE(put(*s, "page"));
  EXPECT_TRUE(s->close());
  EXPECT_EQ(dir_.read("printer"), "start\npage");
}

TEST_F(Outputs, PrinterSettingAsCommandPipes) {
  setenv("ORBA_PRN", "|cat > piped", 1);
  auto s = open("PRN");
  ASSERT_TRUE(s);
  // A command has no descriptor to offer, unlike a file.
  EXPECT_EQ(s->fd(), -1);
  std::string bytes(200000, 'p');
  EXPECT_TRUE(put(*s, bytes));
  EXPECT_TRUE(s->close());  // waits for the command
  EXPECT_EQ(dir_.read("piped"), bytes);
}

// The write succeeds, so the command's exit status can be seen only when close collects it.
TEST_F(Outputs, FailingCommandIsReportedByClose) {
  setenv("ORBA_LPT1", "|cat > /dev/null; exit 3", 1);
  auto s = open("LPT1");
  ASSERT_TRUE(s);
  EXPECT_TRUE(put(*s, "x"));
  EXPECT_FALSE(s->close());
}

TEST_F(Outputs, CommandThatStopsReadingGivesAWriteErrorNotASignal) {
  setenv("ORBA_LPT1", "|exec true", 1);
  auto s = open("LPT1");
  ASSERT_TRUE(s);
  bool ok = true;
  std::string block(65536, 'z');
  // The first blocks may still fit in the pipe before the command ends, so writing goes on until
  // one fails, up to 100 blocks of 64 KiB. The flush makes each block reach the pipe. Without
  // protection from SIGPIPE the test process itself would die here.
  for (int i = 0; i < 100 && ok; ++i) ok = put(*s, block) && s->flush();
  EXPECT_FALSE(ok);
  EXPECT_EQ(s->error(), EPIPE);
  EXPECT_FALSE(put(*s, "more"));  // the error stays
  EXPECT_FALSE(s->close());
}

TEST_F(Outputs, RefusedWithAReason) {
  for (const char* name : {"COM1", "NOSUCH\\OUT.PRN"}) {
    std::string why;
    EXPECT_FALSE(orba::open_output(name, why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  // A bar with no command after it is refused at opening and not left to fail at close.
  setenv("ORBA_PRN", "|", 1);
  std::string why;
  EXPECT_FALSE(orba::open_output("PRN", why));
}

}  // namespace
