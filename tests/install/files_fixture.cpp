/*
 * Prepares files for the installer tests and reads back what a run left behind. Directory trees
 * come back as whole maps, so an unexpected extra file fails a comparison as surely as a missing
 * one. The screen helpers work as a pair: log_row builds the row a test expects, while final_log
 * and reports pick the real rows out of the snapshots in an Outcome by fixed row numbers.
 */
#include "tests/install/files_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace install_test {

namespace fs = std::filesystem;

void put(const orba_test::TempDir& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(fs::path(dir.file(name)).parent_path());
  dir.write(name, bytes);
}

std::map<std::string, std::string> files_under(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = e.path().lexically_relative(dir).string();
    // Links must be tested first: is_directory() follows a link, so a link to a directory would
    // otherwise be listed as a directory.
    if (e.is_symlink())
      out[rel] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      out[rel + "/"] = "";
    else
      out[rel] = orba_test::read_file(e.path().string());
  }
  return out;
}

std::vector<std::string> temp_files(const std::string& dir) {
  std::vector<std::string> found;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind(".orba-", 0) == 0) found.push_back(e.path().string());
  return found;
}

std::string log_row(const std::string& text, const std::string& first, const std::string& second) {
  std::string inner(78, ' ');
  inner.replace(0, text.size(), text);
  if (!first.empty() || !second.empty()) {
    // Index 0 is column 2, so 38 is column 40 and 58 is column 60. Blanking 34 places first keeps
    // a long text from showing through around the status texts.
    inner.replace(38, 34, std::string(34, ' '));
    inner.replace(38, first.size(), first);
    inner.replace(58, second.size(), second);
  }
  return "│" + inner + "│";
}

std::vector<std::string> final_log(const Outcome& r) {
  if (r.screens.size() < 2) return {"(no final message)"};
  // The last snapshot is the end of the run; the final message is the one before it.
  const auto& s = r.screens[r.screens.size() - 2];
  return std::vector<std::string>(s.text.begin() + 15, s.text.begin() + 23);
}

namespace {

std::string inner(std::string row) {
  row = row.substr(3, row.size() - 6);  // the frame characters take three bytes each
  // A row of blanks has no first character to find and gives an empty string.
  std::size_t a = row.find_first_not_of(' '), b = row.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : row.substr(a, b - a + 1);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> reports(const Outcome& r) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& s : r.screens)
    if (s.text[6].find("Please correct the problem") != std::string::npos)
      out.emplace_back(inner(s.text[11]), inner(s.text[12]));
  return out;
}

std::pair<std::string, std::string> first_report(const Outcome& r) {
  auto all = reports(r);
  return all.empty() ? std::pair<std::string, std::string>() : all.front();
}

void set_mtime(const std::string& path, long seconds, long nanoseconds) {
  const timespec t[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  utimensat(AT_FDCWD, path.c_str(), t, 0);
}

long long mtime_ns(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace install_test
