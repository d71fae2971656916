#include "install/archives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <cstdlib>
#include <cstring>

#include "install/control.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"
#include "platform/files.h"
#include "platform/programs.h"

namespace install {

namespace {

constexpr std::string_view kUnzipName = "orba-unzip";

// The exit codes of the extraction program and what they mean, code ranges inclusive.
struct FailureText {
  int first, last;
  std::string_view text;
};
constexpr FailureText kFailureTexts[] = {
    {1, 1, "Invalid ZIP checksum"},
    {2, 3, "Invalid ZIP file"},
    {4, 8, "Insufficient memory"},
    {9, 9, "No ZIP files found"},
    {10, 10, "Illegal ZIP parameters"},
    {11, 11, "No files found to extract"},
    {50, 50, "Disk full"},
    {51, 51, "Unexpected EOF in ZIP file"},
};
constexpr std::string_view kUnknownFailure = "Unknown PKUNZIP failure";

// A candidate for the extraction program, as found on its drive.
struct Candidate {
  orba::Place place;
  bool found = false;    // a regular file that can be read
  bool dos = false;      // a program for DOS: its file begins with the bytes MZ
  bool trusted = false;  // it and the directories above it may be run (held_dirs.h)
  std::string why;       // why it may not be
};

Candidate look_at(std::string_view dos_path) {
  Candidate c;
  c.place = orba::find_place(dos_path, false);
  if (!c.place.ok() || !c.place.exists) return c;
  struct stat st;
  const int fd = orba::open_regular_at(c.place.fd(), c.place.name.c_str(), st);
  if (fd < 0) return c;
  c.found = true;
  char head[2] = {};
  c.dos = ::read(fd, head, sizeof head) == 2 && head[0] == 'M' && head[1] == 'Z';
  ::close(fd);
  c.trusted = orba::trusted_program(c.place, c.why);
  return c;
}

// A host program that may not be run is taken for absent, with a line that says why.
bool passed_over(const Installer& in, const Candidate& c, std::string_view dos_path) {
  if (!c.found || c.dos || c.trusted) return false;
  error_line(in, "orba-install: " + std::string(dos_path) + " is not run (taken for absent): " + c.why);
  return true;
}

// orba-unzip beside the running program, else along PATH; empty when neither has it.
std::string find_unzip() {
  const std::string dir = orba::program_directory();
  if (!dir.empty()) {
    std::string beside = dir + (dir.back() == '/' ? "" : "/") + std::string(kUnzipName);
    if (orba::is_executable_file(beside)) return beside;
  }
  return orba::find_on_path(kUnzipName);
}

// Starts the program the first word names, or orba-unzip in place of a program for DOS, and
// waits for it. why: a failure to say in place of the program's end.
orba::ProgramEnd run_unzip(const Installer& in, const std::vector<std::string>& words,
                           std::string& why) {
  const Candidate program = look_at(words[0]);
  if (!program.found || passed_over(in, program, words[0])) {
    const orba::Place& p = program.place;
    return orba::ProgramEnd{!p.ok() ? (p.reason != 0 ? p.reason : orba::host_error(p.error)) : ENOENT};
  }
  if (!program.dos) return orba::run_and_wait(program.place.host_path(), words);
  std::vector<std::string> args = words;
  args[0] = find_unzip();
  if (args[0].empty()) {
    why = "orba-unzip is not installed beside orba-install or on PATH";
    return {};
  }
  return orba::run_and_wait(args[0], args);
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// The command interpreter COMSPEC names: a DOS path when it carries a drive, else a path of
// this system as it stands. Empty when COMSPEC is not set.
std::string comspec_program() {
  const char* value = std::getenv("COMSPEC");
  if (!value || !*value) return {};
  std::string_view v = value;
  if (v.size() >= 2 && v[1] == ':') {
    orba::HostPath p = orba::resolve_existing(v);
    return p.ok() ? p.path : std::string();
  }
  return std::string(v);
}

}  // namespace

std::string unzip_program(const Installer& in) {
  const std::string product = dest_path(in, "\\ORBA.PRG\\PKUNZIP.EXE");
  const Candidate c = look_at(product);
  if (c.found && !passed_over(in, c, product)) return product;
  return source_path(in, "\\PKUNZIP.EXE");
}

std::string unzip_command_text(const Installer& in, std::string_view archive) {
  if (!archive.empty() && archive[0] == '\\') archive.remove_prefix(1);
  return unzip_program(in) + " -o " + in.options.source_path + std::string(archive);
}

std::vector<std::string> command_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

std::string_view unzip_failure_text(int code) {
  for (const FailureText& f : kFailureTexts)
    if (code >= f.first && code <= f.last) return f.text;
  return kUnknownFailure;
}

void cmd_unzip(Installer& in) {
  const ControlLine& l = current_line(in);
  const int saved = in.screen.colour;
  select_window(in, kStatus);
  clear_window(in, kStatus);
  set_colour(in, 4);
  put_text(in, "Extracting from ", 8, 12, 80);
  set_colour(in, 3);
  put_text(in, l.arg1, 24, 12, 80);
  log_line(in, l.arg2);
  log_status(in, "EXTRACTING", "");

  const std::string text = unzip_command_text(in, l.arg1);
  // Never cut into another command: a longer text is refused whole.
  if (text.size() > kMaxCommandText)
    report_fatal(in, text.substr(0, kMaxCommandText), "Command line too long");
  const std::vector<std::string> words = command_words(text);
  std::string why;
  orba::ProgramEnd end;
  {
    orba::StdoutToNull silence;
    end = run_unzip(in, words, why);
  }
  if (!why.empty()) report_fatal(in, joined(words), why);
  if (end.start_error != 0) report_fatal(in, joined(words), std::strerror(end.start_error));
  // A program ended by a signal gave no exit code: an unknown failure.
  if (!end.exited) report_fatal(in, joined(words), kUnknownFailure);
  if (end.status != 0) report_fatal(in, joined(words), unzip_failure_text(end.status));
  log_status(in, "COMPLETED", "");
  clear_window(in, kStatus);
  set_colour(in, saved);
}

void cmd_system(Installer& in) {
  const std::string line(current_line(in).arg1);
  in.console.hand_over();
  // An interpreter that cannot be started (missing, not executable, a program for DOS)
  // gives way to the shell.
  const std::string comspec = comspec_program();
  bool ran = !comspec.empty() &&
             orba::run_and_wait(comspec, {std::getenv("COMSPEC"), "/c", line}).start_error == 0;
  if (!ran) orba::run_and_wait("/bin/sh", {"/bin/sh", "-c", line});
  in.console.take_back();
}

}  // namespace install
