// One run of a generated case, in-process, by whichever engine this file is compiled with
// (the fast one, or the step-by-step build under its own namespace).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/run/startup.h"
#include "platform/console.h"
#include "tests/engine/paths/two_paths.h"

namespace kerv {

namespace {

// Any number other than 1 and 2 falls to the 8II profile, so a stray build value still runs.
const BuildProfile& profile_of(int build) {
  switch (build) {
    case 1:
      return profile_cn2();
    case 2:
      return profile_hp2();
    default:
      return profile_8ii();
  }
}

// A short write counts as failure and ends the whole test process, because a truncated form would
// give both engines a case nobody generated.
void write_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) std::abort();
}

// A file that can't be opened reads as empty, so a run that made no output compares as one with no
// bytes.
std::string read_file(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char block[65536];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, n);
  ::close(fd);
  return bytes;
}

}  // namespace

orba_paths::Outcome run_case(const orba_paths::Case& c, const std::string& dir) {
  const std::string fg = orba_paths::foreground_name(c);
  write_file(dir + "/S.STR", c.strings);
  // The directory is reused from run to run, and the foreground's name depends on the case.
  for (const char* name : {"F.KVF", "F.TXT", "F.ADA"}) ::unlink((dir + "/" + name).c_str());
  write_file(dir + "/" + fg, c.foreground);
  write_file(dir + "/B.KVF", c.background);
  ::unlink((dir + "/OUT.BIN").c_str());
  ::unlink((dir + "/SCREEN.LOG").c_str());
  // The variable belongs to the process, so a case without a value must clear it.
  if (c.ebufram.empty()) ::unsetenv("EBUFRAM");
  else ::setenv("EBUFRAM", c.ebufram.c_str(), 1);

  std::vector<char> before(4096);
  // The arguments are bare file names and need this directory. dir itself must be absolute, since
  // screen_log is built from it and used after the change.
  if (!::getcwd(before.data(), before.size()) || ::chdir(dir.c_str()) != 0) std::abort();
  orba::HeadlessSettings settings;
  settings.mirror_to_stderr = false;
  settings.screen_log = dir + "/SCREEN.LOG";
  std::unique_ptr<orba::Console> console = orba::open_headless_console(settings);
  if (!console) std::abort();
  std::vector<std::string> args = {"KERV", "S.STR", fg, "B.KVF", "OUT.BIN"};
  if (!c.options.empty()) args.push_back(c.options);
  orba_paths::Outcome out;
  out.code = run_kerv(profile_of(c.build), args, *console);
  // The console is closed before its log is read, so what it writes while closing is included.
  console->restore();
  console.reset();
  if (::chdir(before.data()) != 0) std::abort();
  ::unsetenv("EBUFRAM");
  out.output = read_file(dir + "/OUT.BIN");
  out.screen = read_file(dir + "/SCREEN.LOG");
  return out;
}

}  // namespace kerv
