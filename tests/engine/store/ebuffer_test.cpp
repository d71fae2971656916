#include "engine/run/ebuffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/run/startup.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run.h"

namespace {

using kerv::ebuffer_append;
using kerv::ebuffer_close;
using kerv::ebuffer_get;
using kerv::ebuffer_init;
using kerv::ebuffer_open_spill;
using kerv::ebuffer_put;


std::uint8_t pattern(std::uint64_t p) {
  return static_cast<std::uint8_t>(p * 7 + 0x31);
}

class Store : public orba_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    e_->run.BufferFileName.set("STORE.TM$");
  }

  // A store with the spill file open and a memory part of the given paragraphs.
  kerv::Engine& open(std::uint16_t paragraphs) {
    EXPECT_TRUE(ebuffer_open_spill(*e_));
    ebuffer_init(*e_, paragraphs);
    return *e_;
  }
  // The spill file's bytes, after closing it.
  std::string spill_after_close() {
    std::string path = e_->store.spill_path;
    ebuffer_close(*e_);
    return orba_test::read_file(path);
  }
  // Runs f, which must end the run; returns the exit code.
  template <typename F>
  int run_end_code(F f) {
    try {
      f();
    } catch (const kerv::RunEnd& end) {
      return end.code;
    }
    ADD_FAILURE() << "the run did not end";
    return -1;
  }

};

TEST(Ebufram, ReadsLeadingDecimalDigitsInSixteenBits) {
  const struct {
    const char* value;
    std::uint16_t paragraphs;
  } cases[] = {
      {nullptr, 65535}, {"0", 0},     {"1", 1},        {"2048", 2048}, {"12abc", 12},
      {"abc", 0},       {"", 0},      {"  40", 40},    {"+7", 7},      {"-1", 65535},
      {"65535", 65535}, {"65536", 0}, {"70000", 4464}, {"x12", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kerv::ebufram_paragraphs(c.value), c.paragraphs) << (c.value ? c.value : "(unset)");
}

// Free conventional memory is modelled as 640 KiB: a larger request gets all of it.
TEST_F(Store, MemoryPartIsTheRequestOrTheLargestFreeBlock) {
  const struct {
    std::uint16_t request;
    bool has;
    std::uint32_t size;
  } cases[] = {{0, false, 0},         {1, true, 16},         {2048, true, 32768},
               {40960, true, 655360}, {40961, true, 655360}, {65535, true, 655360}};
  kerv::Engine& e = open(0);
  for (const auto& c : cases) {
    ebuffer_init(e, c.request);
    EXPECT_EQ(e.store.has_memory, c.has) << c.request;
    EXPECT_EQ(e.store.memory_size, c.size) << c.request;
  }
}

TEST_F(Store, OpeningTheSpillFileEmptiesItAndFailsWithoutItsDirectory) {
  orba_test::write_file(dir_.file("STORE.TM$"), "left from an earlier run");
  kerv::Engine& e = open(0);
  EXPECT_EQ(spill_after_close(), "");

  e.run.BufferFileName.set("NODIR\\X.TM$");
  EXPECT_FALSE(ebuffer_open_spill(e));
  EXPECT_LT(e.store.spill_fd, 0);
}

// Written from the highest position down, so that the file first grows with a hole.
TEST_F(Store, WithoutMemoryEveryByteLandsAtItsOwnFileOffset) {
  kerv::Engine& e = open(0);
  constexpr std::uint32_t n = 5 * kerv::kSpillPageSize + 123;
  for (std::uint32_t p = n; p-- > 0;) ebuffer_put(e, p, pattern(p));
  for (std::uint32_t p = 0; p < n; p += 4099) ASSERT_EQ(ebuffer_get(e, p), pattern(p)) << p;
  std::string file = spill_after_close();
  ASSERT_EQ(file.size(), n);
  for (std::uint32_t p = 0; p < n; ++p)
    ASSERT_EQ(static_cast<std::uint8_t>(file[p]), pattern(p)) << p;
}

TEST_F(Store, OneParagraphHoldsPositionsZeroToFifteen) {
  kerv::Engine& e = open(1);
  for (std::uint32_t p = 0; p <= 40; ++p) ebuffer_put(e, p, 0x80 | p);
  std::string file = spill_after_close();
  ASSERT_EQ(file.size(), 41u);
  for (std::uint32_t p = 0; p < 16; ++p) {
    EXPECT_EQ(file[p], 0) << "file byte " << p << " written";
    EXPECT_EQ(e.store.memory[p], 0x80 | p);
    EXPECT_EQ(ebuffer_get(e, p), 0x80 | p);
  }
  for (std::uint32_t p = 16; p <= 40; ++p) EXPECT_EQ(static_cast<std::uint8_t>(file[p]), 0x80 | p);
}

// 32768 bytes has bit 15 set: a 16-bit signed comparison would send everything to the file.
TEST_F(Store, MemoryOf2048ParagraphsHoldsEveryPositionBelow32768) {
  kerv::Engine& e = open(2048);
  for (std::uint32_t p = 0; p <= 32768; ++p) ebuffer_put(e, p, pattern(p) | 1);
  std::string file = spill_after_close();
  ASSERT_EQ(file.size(), 32769u);
  EXPECT_EQ(file.find_first_not_of('\0'), 32768u);
  EXPECT_EQ(static_cast<std::uint8_t>(file[32768]), pattern(32768) | 1);
  EXPECT_EQ(ebuffer_get(e, 32767), pattern(32767) | 1);
  EXPECT_EQ(ebuffer_get(e, 0), pattern(0) | 1);
}

TEST_F(Store, RandomOrderRoundTripsThroughMemoryAndFile) {
  kerv::Engine& e = open(100);  // 1600 bytes of memory
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::uint32_t> near(0, 24 * kerv::kSpillPageSize);
  std::map<std::uint32_t, std::uint8_t> written;
  auto put = [&](std::uint32_t p) {
    std::uint8_t b = static_cast<std::uint8_t>(rng());
    ebuffer_put(e, p, b);
    written[p] = b;
  };
  // The last positions of the 32-bit range live far out in the file.
  for (std::uint32_t p : {0u, 1599u, 1600u, 0xFFFFFFFEu, 0xFFFFFFFFu}) put(p);
  for (int i = 0; i < 2500; ++i) put(near(rng));

  std::vector<std::uint32_t> order;
  for (auto& [p, b] : written) order.push_back(p);
  std::shuffle(order.begin(), order.end(), rng);
  for (std::uint32_t p : order) ASSERT_EQ(ebuffer_get(e, p), written[p]) << p;

  const std::string path = e.store.spill_path;
  ebuffer_close(e);
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  for (auto& [p, b] : written) {
    if (p < 1600) continue;
    std::uint8_t got = 0;
    ASSERT_EQ(pread(fd, &got, 1, static_cast<off_t>(p)), 1) << p;
    EXPECT_EQ(got, b) << p;
  }
  std::uint8_t low[1600];
  ASSERT_EQ(pread(fd, low, sizeof low, 0), static_cast<ssize_t>(sizeof low));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(low), sizeof low), std::string(1600, '\0'));
  ::close(fd);
}

// A read at or beyond the file's end gives the byte the previous put or get moved; a hole
// below the end reads as 0.
TEST_F(Store, ReadBeyondTheEndGivesTheLastByteMoved) {
  kerv::Engine& e = open(1);
  ebuffer_put(e, 20, 'A');
  EXPECT_EQ(ebuffer_get(e, 21), 'A');
  EXPECT_EQ(ebuffer_get(e, 1000000), 'A');
  ebuffer_put(e, 3, 'M');  // memory
  EXPECT_EQ(ebuffer_get(e, 500), 'M');
  EXPECT_EQ(ebuffer_get(e, 18), 0);
  EXPECT_EQ(ebuffer_get(e, 21), 0);
  EXPECT_EQ(ebuffer_get(e, 20), 'A');
  EXPECT_EQ(ebuffer_get(e, 0xFFFFFFFFu), 'A');

  // The end is the furthest byte written, also after its page has gone back to the file.
  const std::string far(6 * kerv::kSpillPageSize, 'f');
  e.store.ebuffer_end = 30;
  ebuffer_append(e, far.data(), far.size() - 1);
  ebuffer_append(e, "z", 1);
  EXPECT_EQ(ebuffer_get(e, 30), 'f');
  EXPECT_EQ(ebuffer_get(e, e.store.ebuffer_end), 'f');
  EXPECT_EQ(ebuffer_get(e, e.store.ebuffer_end - 1), 'z');
  EXPECT_EQ(ebuffer_get(e, e.store.ebuffer_end + 70000), 'z');
}

TEST_F(Store, AppendStoresAtTheEndAcrossMemoryAndPageBoundaries) {
  kerv::Engine& e = open(1);
  std::string all;
  for (std::size_t n : {10u, 100000u, 70000u, 1u, 131072u}) {
    std::string chunk;
    for (std::size_t i = 0; i < n; ++i) chunk.push_back(static_cast<char>(pattern(all.size() + i)));
    ebuffer_append(e, chunk.data(), chunk.size());
    all += chunk;
    ASSERT_EQ(e.store.ebuffer_end, all.size());
  }
  for (std::uint32_t p = 0; p < all.size(); ++p)
    ASSERT_EQ(ebuffer_get(e, p), static_cast<std::uint8_t>(all[p])) << p;
  std::string file = spill_after_close();
  ASSERT_EQ(file.size(), all.size());
  EXPECT_EQ(file.substr(0, 16), std::string(16, '\0'));
  EXPECT_TRUE(file.compare(16, std::string::npos, all, 16) == 0);
}

// Positions are 32 bits: the store fills up to its last position and refuses more, rather
// than start again at position 0 (in memory here). The file only gets a hole up to there.
TEST_F(Store, AppendsStopAtTheLastPositionInsteadOfWrapping) {
  kerv::Engine& e = open(1);
  ebuffer_append(e, "abc", 3);
  e.store.ebuffer_end = 0xFFFFFFFCu;
  ebuffer_append(e, "xyz", 3);
  EXPECT_EQ(e.store.ebuffer_end, 0xFFFFFFFFu);
  EXPECT_EQ(ebuffer_get(e, 0xFFFFFFFEu), 'z');
  EXPECT_EQ(run_end_code([&] { ebuffer_append(e, "!", 1); }), 255);
  EXPECT_EQ(console_.messages, std::vector<std::string>{"Page store full: the pages pass 4 GiB."});
  EXPECT_EQ(ebuffer_get(e, 0), 'a') << "the first bytes are not overwritten";
}

TEST_F(Store, SpillFileThatCannotBeReadBackIsFatal) {
  kerv::Engine& e = open(0);
  const std::string bytes(6 * kerv::kSpillPageSize, 'r');
  ebuffer_append(e, bytes.data(), bytes.size());  // the first pages are back in the file
  const std::string path = e.store.spill_path;
  int write_only = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(write_only, 0);
  ASSERT_EQ(dup2(write_only, e.store.spill_fd), e.store.spill_fd);
  ::close(write_only);

  EXPECT_EQ(run_end_code([&] { ebuffer_get(e, 0); }), 255);
  EXPECT_EQ(console_.messages, std::vector<std::string>{"Can't read ebuffer disk file."});
  EXPECT_LT(e.store.spill_fd, 0);
  EXPECT_FALSE(dir_.exists("STORE.TM$"));
}

// The file size limit makes the spill file refuse bytes for real. A page that must go back
// to the file in the middle of the run is fatal; what the cache still holds when the run
// ends is not needed any more (the pages are out, the file is removed), so the end is quiet.
// The child prints what was shown and ends with the run's exit code.
TEST_F(Store, SpillFileThatCannotBeWrittenIsFatalDuringTheRun) {
  const struct {
    const char* what;
    std::size_t bytes;
    bool end_normally;
    int code;
    const char* shown;
  } cases[] = {
      {"page written back", 6 * kerv::kSpillPageSize, false, 255,
       "shown=\\[Can't write ebuffer disk file\\.\\] spill=0"},
      {"end of the run", 3000, true, 0, "shown= spill=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto child = [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlim_t most = c.end_normally ? 1000 : 100000;
      struct rlimit limit = {most, most};
      setrlimit(RLIMIT_FSIZE, &limit);
      kerv::Engine& e = open(0);
      const std::string bytes(c.bytes, 'w');
      int code = run_end_code([&] {
        ebuffer_append(e, bytes.data(), bytes.size());
        if (c.end_normally) kerv::end_run(e, 0);
      });
      std::string shown;
      for (auto& m : console_.messages) shown += "[" + m + "]";
      std::fprintf(stderr, "shown=%s spill=%d\n", shown.c_str(), dir_.exists("STORE.TM$"));
      std::_Exit(code);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(c.code), c.shown);
  }
}

}  // namespace
