// What the file commands leave on a drive, and the Log window rows they write.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/install/install_fixture.h"

namespace install_test {

// Writes a file under the directory, making the directories on its way.
void put(const orba_test::TempDir& dir, const std::string& name, const std::string& bytes);
// Every file under a directory, by its path from there, with its bytes; a directory is an
// entry ending in '/' with no bytes. Links are listed as "-> target".
std::map<std::string, std::string> files_under(const std::string& dir);
// The temporary files of unfinished copies left anywhere under a directory.
std::vector<std::string> temp_files(const std::string& dir);
// A Log window row: the text at column 2, the status texts at columns 40 and 60.
std::string log_row(const std::string& text, const std::string& first = "",
                    const std::string& second = "");
// The eight Log window rows of the screen that shows the final message.
std::vector<std::string> final_log(const Outcome& r);
// The two lines of the first report (Status window rows 12 and 13) among the snapshots, its
// frame and centring taken away; empty when there was none.
std::pair<std::string, std::string> first_report(const Outcome& r);
// All reports, in order.
std::vector<std::pair<std::string, std::string>> reports(const Outcome& r);
// Sets a file's modification time (seconds and nanoseconds).
void set_mtime(const std::string& path, long seconds, long nanoseconds = 0);
// A file's modification time, in nanoseconds.
long long mtime_ns(const std::string& path);

}  // namespace install_test
