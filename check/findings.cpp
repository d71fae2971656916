/*
 * Collects findings in one list, orders it and drops repeats, and turns it into an exit status,
 * readable lines with totals, or JSON. The printers take the list as it stands, so sort has to run
 * after the last add, or repeats are printed and counted in the totals.
 */
#include "check/findings.h"

#include <algorithm>
#include <tuple>

#include "platform/counts.h"

namespace orba_check {

const char* severity_name(Severity s) {
  switch (s) {
    case Severity::note:
      return "note";
    case Severity::warning:
      return "warning";
    case Severity::error:
      return "error";
  }
  // Reached only by a value outside the enumerators; callers still get a printable string.
  return "error";
}

void Findings::add(Finding f) { list_.push_back(std::move(f)); }

void Findings::add(const std::string& file, int line, Severity s, std::string code,
                   std::string message) {
  list_.push_back(Finding{file, line, 0, s, std::move(code), std::move(message), {}});
}

namespace {
// Severity is not part of the key: of two findings that differ only in it, sort keeps the one
// added first. The tuple holds references, so it must not outlive f.
auto key(const Finding& f) {
  return std::tie(f.file, f.line, f.page, f.code, f.message, f.builds);
}
}  // namespace

void Findings::sort() {
  std::stable_sort(list_.begin(), list_.end(),
                   [](const Finding& a, const Finding& b) { return key(a) < key(b); });
  // unique drops only neighbours, so it relies on the sort just done by the same key.
  list_.erase(std::unique(list_.begin(), list_.end(),
                          [](const Finding& a, const Finding& b) { return key(a) == key(b); }),
              list_.end());
}

int Findings::exit_status() const {
  if (unreadable) return 3;
  int status = 0;
  for (const Finding& f : list_) {
    if (f.severity == Severity::error) return 2;
    // No return yet: an error may still follow, and it outranks a warning.
    if (f.severity == Severity::warning) status = 1;
  }
  return status;
}

namespace {
std::string text_of(const Finding& f) {
  std::string m = f.message;
  if (!f.builds.empty()) m += " [" + f.builds + "]";
  return m;
}
}  // namespace

void Findings::print_text(std::FILE* out) const {
  std::size_t counts[3] = {0, 0, 0};
  for (const Finding& f : list_) {
    std::string where = f.file;
    if (f.line > 0) where += ":" + std::to_string(f.line);
    if (f.page > 0) where += ": page " + std::to_string(f.page);
    std::fprintf(out, "%s: %s: %s\n", where.c_str(), severity_name(f.severity),
                 text_of(f).c_str());
    // The enumerators' order, note 0 to error 2, gives the index.
    ++counts[static_cast<int>(f.severity)];
  }
  std::fprintf(out, "%s, %s, %s\n", count_of(counts[2], "error").c_str(),
               count_of(counts[1], "warning").c_str(), count_of(counts[0], "note").c_str());
}

std::string count_of(std::size_t n, const char* word) {
  return orba::count_text(n, word, std::string(word) + "s");
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Bytes of the files, which need not be UTF-8, as code points of Latin-1.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void Findings::print_json(std::FILE* out) const {
  // Each finding is an object on its own line, with no array around them; line is written even
  // when 0, page and builds only when set.
  for (const Finding& f : list_) {
    std::string line = "{\"file\": " + json_string(f.file) + ", \"line\": " +
                       std::to_string(f.line);
    if (f.page > 0) line += ", \"page\": " + std::to_string(f.page);
    line += ", \"severity\": \"" + std::string(severity_name(f.severity)) + "\", \"code\": " +
            json_string(f.code) + ", \"message\": " + json_string(f.message);
    if (!f.builds.empty()) line += ", \"builds\": " + json_string(f.builds);
    std::fprintf(out, "%s}\n", line.c_str());
  }
}

}  // namespace orba_check
