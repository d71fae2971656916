// A drive letter mapped to a directory while the programs' own file rules look at it.
#pragma once
#include <cstdlib>
#include <string>

namespace orba_check {

// Sets ORBA_DRIVE_X to the directory; puts the setting back as it was when it goes.
class DriveAs {
 public:
  DriveAs(char drive, const std::string& dir) : var_("ORBA_DRIVE_X") {
    var_[var_.size() - 1] = drive;
    if (const char* old = std::getenv(var_.c_str())) {
      old_ = old;
      had_ = true;
    }
    ::setenv(var_.c_str(), dir.c_str(), 1);
  }
  ~DriveAs() {
    if (had_)
      ::setenv(var_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(var_.c_str());
  }
  DriveAs(const DriveAs&) = delete;
  DriveAs& operator=(const DriveAs&) = delete;

 private:
  std::string var_, old_;
  bool had_ = false;
};

}  // namespace orba_check
