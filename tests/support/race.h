// Another user's hand in a race: the race helper (tests/helpers/race.cpp) run as uid 65534
// through setpriv, for a bounded time, while a test runs the programs again and again.
#pragma once
#include <string>
#include <vector>

namespace orba_test {

class Race {
 public:
  // args: the helper's words, e.g. {"swap", "3000", path_a, path_b}. Starts it at once.
  explicit Race(const std::vector<std::string>& args);
  ~Race();
  Race(const Race&) = delete;
  Race& operator=(const Race&) = delete;
  // Whether it is still at work.
  bool running();
  // Its exit status once it has ended (waits for it): 0 when every swap or resize it tried
  // was done.
  int status();

 private:
  int pid_ = -1;
  int status_ = -1;
};

}  // namespace orba_test
