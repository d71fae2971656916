// Reading a headless screen log (ORBA_SCREEN_LOG): its snapshots, each the lines it holds.
#pragma once
#include <string>
#include <vector>

namespace orba_test {

// The snapshots in a screen log, each as its lines ("=== screen", the 25 rows and, with
// attributes, "=== attributes" and 25 more).
std::vector<std::vector<std::string>> snapshots(const std::string& log);

// One snapshot taken with attributes: its 25 text rows and 25 attribute rows.
struct Screen {
  std::vector<std::string> text;
  std::vector<std::string> attrs;
};
// The snapshots of a log written with ORBA_SCREEN_ATTRS=1.
std::vector<Screen> screens(const std::string& log);

}  // namespace orba_test
