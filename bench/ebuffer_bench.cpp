// The page store byte by byte: 1 MiB put and read back, with the memory part that EBUFRAM
// unset gives and with EBUFRAM=0 (every byte in the spill file). Prints median times.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/run/ebuffer.h"
#include "engine/run/startup.h"

namespace {

constexpr std::uint32_t kBytes = 1 << 20;
// Odd, so that median has a true middle value, v[4] of the nine.
constexpr int kRounds = 9;

struct Times {
  double put_ms = 0;
  double get_ms = 0;
  double total() const { return put_ms + get_ms; }
};

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Builds a new engine for each round, so that none starts with the store of another. ebufram is
// the setting as text, nullptr for unset; the environment variable itself is not touched here.
Times one_round(orba::Console& console, const char* ebufram, unsigned& checksum) {
  kerv::Engine e(kerv::profile_8ii(), console);
  e.run.BufferFileName.set("BENCH.TM$");
  if (!kerv::ebuffer_open_spill(e)) {
    std::fprintf(stderr, "ebuffer_bench: cannot create the spill file\n");
    std::exit(1);
  }
  kerv::ebuffer_init(e, kerv::ebufram_paragraphs(ebufram));
  Times t;
  auto t0 = std::chrono::steady_clock::now();
  // As 31 is odd, the value cut to a byte takes all 256 values in every 256 positions: 7, 38, 69
  // and so on.
  for (std::uint32_t p = 0; p < kBytes; ++p)
    kerv::ebuffer_put(e, p, static_cast<std::uint8_t>(p * 31 + 7));
  t.put_ms = ms_since(t0);
  t0 = std::chrono::steady_clock::now();
  unsigned sum = 0;
  // The sum makes use of each byte read, so the compiler cannot drop the loop. Bytes that come
  // back as they were put add 4096 * 32640 = 133693440 a round.
  for (std::uint32_t p = 0; p < kBytes; ++p) sum += kerv::ebuffer_get(e, p);
  t.get_ms = ms_since(t0);
  checksum += sum;
  return t;  // the engine closes and removes its spill file
}

// Works on a copy, so sorting leaves the caller's order alone; v must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Times median_of(orba::Console& console, const char* ebufram, unsigned& checksum) {
  std::vector<double> put, get;
  for (int i = 0; i < kRounds; ++i) {
    Times t = one_round(console, ebufram, checksum);
    put.push_back(t.put_ms);
    get.push_back(t.get_ms);
  }
  // The two medians are taken separately, so put and get may come from different rounds.
  return Times{median(put), median(get)};
}

}  // namespace

int main() {
  // A writable array, as mkdtemp puts the final name over the X's. The spill file has a relative
  // name, hence the change into this directory.
  char dir[] = "/tmp/ebuffer_bench.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("ebuffer_bench");
    return 1;
  }
  orba::HeadlessSettings quiet;
  quiet.mirror_to_stderr = false;
  auto console = orba::open_headless_console(quiet);
  if (!console) {
    std::fprintf(stderr, "ebuffer_bench: no console\n");
    return 1;
  }

  unsigned checksum = 0;
  const Times memory = median_of(*console, nullptr, checksum);
  const Times spill = median_of(*console, "0", checksum);

  std::printf("ebuffer: %u bytes put then read back one at a time, median of %d rounds\n", kBytes,
              kRounds);
  std::printf("  %-34s put %7.2f ms  get %7.2f ms  total %7.2f ms\n",
              "EBUFRAM unset (640 KiB in memory):", memory.put_ms, memory.get_ms, memory.total());
  std::printf("  %-34s put %7.2f ms  get %7.2f ms  total %7.2f ms\n",
              "EBUFRAM=0 (all in the spill file):", spill.put_ms, spill.get_ms, spill.total());
  std::printf("  ratio spill/memory: %.2f (target: at most 3)\n", spill.total() / memory.total());
  std::printf("  (checksum %u)\n", checksum);

  // The process leaves the directory before removing it. rmdir takes only an empty one, so the
  // spill files must be gone by now; a failure is reported but the exit status stays 0.
  if (chdir("/") != 0 || rmdir(dir) != 0) std::perror("ebuffer_bench: removing the work directory");
  return 0;
}
