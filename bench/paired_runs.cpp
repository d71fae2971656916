// paired_runs RUNS "COMMAND A" "COMMAND B": runs A and B in turn RUNS times each (after five
// warm-up pairs), standard output and error to /dev/null, and prints the median wall time of
// each in milliseconds and the median of the ratios B/A of the pairs. Taking the two in turn
// lets both meet the same load of a shared machine; a command is its words, parted by blanks,
// run without a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::vector<std::string> words;
  std::vector<char*> argv;
};

Command parse(const char* text) {
  Command c;
  std::istringstream in(text);
  for (std::string w; in >> w;) c.words.push_back(w);
  for (std::string& w : c.words) c.argv.push_back(w.data());
  c.argv.push_back(nullptr);
  return c;
}

// The wall time of one run in milliseconds; exits when the command cannot be started or fails.
double run(Command& c) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, c.argv[0], &files, nullptr, c.argv.data(), environ) != 0) {
    std::fprintf(stderr, "paired_runs: cannot start %s\n", c.argv[0]);
    std::exit(1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&files);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "paired_runs: %s failed\n", c.argv[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: paired_runs RUNS \"COMMAND A\" \"COMMAND B\"\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  Command a = parse(argv[2]), b = parse(argv[3]);
  if (a.words.empty() || b.words.empty()) return 2;
  for (int i = 0; i < 5; ++i) {
    run(a);
    run(b);
  }
  std::vector<double> ta, tb, ratio;
  for (int i = 0; i < runs; ++i) {
    // Which goes first alternates, so that neither always follows the other.
    double x, y;
    if (i % 2) {
      y = run(b);
      x = run(a);
    } else {
      x = run(a);
      y = run(b);
    }
    ta.push_back(x);
    tb.push_back(y);
    ratio.push_back(y / x);
  }
  std::printf("%.2f %.2f %.2f\n", median(ta), median(tb), median(ratio));
  return 0;
}
