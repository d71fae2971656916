/*
 * Cuts a screen log into snapshots at its "=== screen" lines, then sorts each snapshot's lines
 * into text and attribute rows by position.
 */
#include "tests/support/screen_log.h"

namespace orba_test {

std::vector<std::vector<std::string>> snapshots(const std::string& log) {
  std::vector<std::vector<std::string>> out;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t nl = log.find('\n', at);
    std::string line = log.substr(at, nl - at);
    at = nl == std::string::npos ? log.size() : nl + 1;
    if (line == "=== screen") out.emplace_back();
    if (out.empty()) out.emplace_back();
    out.back().push_back(line);
  }
  return out;
}

std::vector<Screen> screens(const std::string& log) {
  std::vector<Screen> out;
  for (const auto& s : snapshots(log)) {
    Screen screen;
    // 1 + 25 + 1 + 25 lines make 52, with the second marker at index 26; a snapshot of another
    // shape keeps whatever follows its first line as text.
    if (s.size() == 52 && s[26] == "=== attributes") {
      screen.text.assign(s.begin() + 1, s.begin() + 26);
      screen.attrs.assign(s.begin() + 27, s.end());
    } else if (s.size() > 1) {
      screen.text.assign(s.begin() + 1, s.end());
    }
    out.push_back(screen);
  }
  return out;
}

}  // namespace orba_test
