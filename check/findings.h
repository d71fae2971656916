// What orba-check finds: one finding per line, in the form compilers use, or as JSON.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace orba_check {

enum class Severity { note, warning, error };

struct Finding {
  std::string file;
  int line = 0;  // 1 on; 0 for the file as a whole (or a sheet, with page)
  int page = 0;  // a sheet finding: the page it is on, 1 on
  Severity severity = Severity::warning;
  std::string code;     // stable: unknown-command, missing-label, ...
  std::string message;
  std::string builds;   // the builds it holds for when not all of those checked: "8ii, hp2"
};

const char* severity_name(Severity s);

// The findings of all files: each added once, sorted by file, line and page for printing.
class Findings {
 public:
  void add(Finding f);
  void add(const std::string& file, int line, Severity s, std::string code, std::string message);
  std::vector<Finding>& all() { return list_; }
  const std::vector<Finding>& all() const { return list_; }
  // Sorted, and those found alike for several builds told once.
  void sort();
  bool unreadable = false;  // a file could not be read

  // 0 nothing above a note, 1 only warnings, 2 any error, 3 a file could not be read.
  int exit_status() const;
  void print_text(std::FILE* out) const;
  void print_json(std::FILE* out) const;

 private:
  std::vector<Finding> list_;
};

// "1 error", "3 errors": a count and its word.
std::string count_of(std::size_t n, const char* word);

// A text as a JSON string, quotes included.
std::string json_string(const std::string& s);

}  // namespace orba_check
