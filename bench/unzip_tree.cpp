// unzip_tree FILES BYTES DIR [LARGE]: writes FILES files of BYTES bytes in all into DIR, in
// subdirectories of 50 files each, for the extraction and tree-copy benchmarks. Sizes vary
// from file to file; with LARGE, that many files spread over the tree hold half the bytes
// between them. Most files are text, every tenth is binary that does not compress. The same
// arguments always give the same files.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kWords[] = {"invoice", "amount", "total", "customer", "order", "delivery",
                              "payment", "due", "within", "days", "of", "the", "date", "net",
                              "tax", "item", "quantity", "price", "discount", "account"};

struct Random {
  std::uint64_t s = 0x9E3779B97F4A7C15u;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 16);
  }
};

std::string contents(Random& r, std::size_t size, bool binary) {
  std::string s;
  s.reserve(size + 16);
  while (s.size() < size) {
    if (binary) {
      s += static_cast<char>(r.next());
      continue;
    }
    s += kWords[r.next() % (sizeof kWords / sizeof *kWords)];
    s += (r.next() % 12 == 0) ? '\n' : ' ';
    if (r.next() % 9 == 0) s += std::to_string(r.next() % 100000);
  }
  s.resize(size);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: unzip_tree FILES BYTES DIR [LARGE]\n");
    return 2;
  }
  const long files = std::atol(argv[1]);
  long long bytes = std::atoll(argv[2]);
  const std::string dir = argv[3];
  const long large = argc == 5 ? std::atol(argv[4]) : 0;
  if (files <= 0 || bytes < 0 || large < 0 || large >= files) return 2;
  // Every (files / large)th file is a large one.
  auto is_large = [&](long i) { return large > 0 && i % (files / large) == 0 && i / (files / large) < large; };
  const long long large_size = large > 0 ? bytes / 2 / large : 0;
  bytes -= large_size * large;
  Random r;
  // Weights from 1 to 64, scaled so that the sizes add up to BYTES exactly.
  std::vector<long long> sizes(static_cast<std::size_t>(files));
  long long weight = 0;
  for (long i = 0; i < files; ++i)
    if (!is_large(i)) weight += (sizes[static_cast<std::size_t>(i)] = 1 + r.next() % 64);
  long long given = 0;
  for (long i = 0; i < files; ++i) {
    long long& w = sizes[static_cast<std::size_t>(i)];
    if (!is_large(i)) given += (w = w * bytes / weight);
  }
  sizes.back() += bytes - given;
  for (long i = 0; i < files; ++i)
    if (is_large(i)) sizes[static_cast<std::size_t>(i)] = large_size;
  mkdir(dir.c_str(), 0755);
  for (long i = 0; i < files; ++i) {
    const std::string sub = dir + "/d" + std::to_string(i / 50);
    if (i % 50 == 0) mkdir(sub.c_str(), 0755);
    const std::string name = sub + "/f" + std::to_string(i) + (i % 10 == 9 ? ".bin" : ".txt");
    const std::string data = contents(r, static_cast<std::size_t>(sizes[i]), i % 10 == 9);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
      std::perror(name.c_str());
      return 1;
    }
  }
  return 0;
}
