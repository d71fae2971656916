#include "platform/disk_image.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos_entries.h"

extern char** environ;

namespace orba {

namespace {

constexpr int kToolSeconds = 20;              // a sound 2.88 MB image takes milliseconds
constexpr std::size_t kMaxOutput = 1u << 20;  // of one tool's messages and listing

// Where Debian puts the FAT tools; no PATH search.
constexpr const char* kToolDirs[] = {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"};

std::string tool_path(std::string_view name) {
  for (const char* dir : kToolDirs) {
    std::string p = std::string(dir) + std::string(name);
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

struct ToolRun {
  bool started = false;
  bool timed_out = false;
  int status = -1;     // exit status; -1 when a signal ended it
  std::string output;  // standard output and error, in the order written
};

// The tools' settings: no configuration of the user's, no check of the image's geometry
// against a drive's (an image is no drive), messages in English.
std::vector<std::string> tool_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v = *e;
    if (v.starts_with("MTOOLS") || v.starts_with("LC_") || v.starts_with("LANG")) continue;
    env.emplace_back(v);
  }
  env.emplace_back("MTOOLSRC=/dev/null");
  env.emplace_back("MTOOLS_SKIP_CHECK=1");
  env.emplace_back("LC_ALL=C");
  return env;
}

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Runs a tool with its input on /dev/null and its output collected, for a bounded time: one
// that has not ended by then is killed.
ToolRun run_tool(std::string_view name, const std::vector<std::string>& args) {
  ToolRun run;
  const std::string path = tool_path(name);
  if (path.empty()) {
    run.output = std::string(name) + " is not installed";
    return run;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, def;
  sigemptyset(&none);
  sigfillset(&def);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> words = {path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = tool_environment();
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    run.output = std::string(name) + ": " + std::strerror(rc);
    return run;
  }
  run.started = true;
  const long long deadline = now_ms() + kToolSeconds * 1000LL;
  char buf[8192];
  for (;;) {
    const long long left = deadline - now_ms();
    if (left <= 0) {
      run.timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    const ssize_t got = ::read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (run.output.size() < kMaxOutput)
      run.output.append(buf, std::min<std::size_t>(static_cast<std::size_t>(got),
                                                   kMaxOutput - run.output.size()));
  }
  ::close(fds[0]);
  if (run.timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!run.timed_out && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::string first_line(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start);
  std::string_view line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return std::string(line);
}

// What a tool that failed said, or why it could not run.
std::string tool_fault(std::string_view name, const ToolRun& run) {
  if (run.timed_out)
    return std::string(name) + " did not finish within " + std::to_string(kToolSeconds) +
           " seconds";
  std::string said = first_line(run.output);
  if (!run.started) return said;
  return said.empty() ? std::string(name) + " failed" : said;
}

}  // namespace

bool is_image_file(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string check_fault(std::string_view output) {
  std::vector<std::string> lines;
  while (!output.empty()) {
    const std::size_t nl = output.find('\n');
    std::string_view raw = output.substr(0, nl);
    output = nl == std::string_view::npos ? std::string_view() : output.substr(nl + 1);
    const bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
    std::string line = first_line(raw);
    // The banner, and what the check says of the things it would change but does not.
    if (line.empty() || line.starts_with("fsck.fat ") || line.starts_with("Leaving filesystem"))
      continue;
    // Only what is wrong, not what a repair would do: the first sentence.
    const std::size_t stop = line.find(". ");
    if (stop != std::string::npos) line.resize(stop);
    if (line.size() > 1 && line.back() == '.') line.pop_back();
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (indented && !lines.empty()) return lines.back() + ": " + line;
    if (!line.empty() && line[0] == '/') {
      lines.push_back(line);  // the file the next line speaks of
      continue;
    }
    return line;
  }
  return lines.empty() ? "not a sound FAT file system" : lines.back() + ": not sound";
}

std::map<std::string, std::uint8_t> parse_attribute_listing(std::string_view listing) {
  // The columns of a line: archive at 2, system at 5, hidden at 6, read-only at 7; the path
  // after them begins with "::/".
  constexpr struct {
    std::size_t column;
    char letter;
    std::uint8_t bit;
  } kColumns[] = {{2, 'A', dosattr::kArchive},
                  {5, 'S', dosattr::kSystem},
                  {6, 'H', dosattr::kHidden},
                  {7, 'R', dosattr::kReadOnly}};
  std::map<std::string, std::uint8_t> out;
  while (!listing.empty()) {
    const std::size_t nl = listing.find('\n');
    std::string_view line = listing.substr(0, nl);
    listing = nl == std::string_view::npos ? std::string_view() : listing.substr(nl + 1);
    const std::size_t at = line.find("::/");
    if (at == std::string_view::npos || at < 8) continue;
    std::uint8_t bits = 0;
    bool columns_ok = true;
    for (std::size_t c = 0; c < at; ++c) {
      const char ch = line[c];
      if (ch == ' ') continue;
      bool known = false;
      for (const auto& k : kColumns)
        if (c == k.column && ch == k.letter) {
          bits |= k.bit;
          known = true;
        }
      columns_ok = columns_ok && known;
    }
    std::string_view path = line.substr(at + 3);
    if (!columns_ok || path.empty()) continue;
    out[std::string(path)] = bits;
  }
  return out;
}

ImageContents unpack_image(const std::string& image, const std::string& into) {
  ImageContents c;
  // The check reads the whole file system and changes nothing (-n): chains that loop or
  // leave the image, directories that lead back into themselves, names DOS refuses, sizes
  // past a file's clusters.
  const ToolRun check = run_tool("fsck.fat", {"-n", image});
  if (!check.started || check.timed_out) {
    c.fault = tool_fault("fsck.fat", check);
    return c;
  }
  if (check.status != 0) {
    c.fault = check_fault(check.output);
    return c;
  }
  const ToolRun list = run_tool("mattrib", {"-i", image, "-/", "::/"});
  if (list.status != 0) {
    c.fault = tool_fault("mattrib", list);
    return c;
  }
  const ToolRun copy = run_tool("mcopy", {"-i", image, "-s", "-m", "-n", "-Q", "::/", into + "/"});
  if (copy.status != 0) {
    c.fault = tool_fault("mcopy", copy);
    return c;
  }
  c.attributes = parse_attribute_listing(list.output);
  for (const auto& [path, bits] : c.attributes) {
    if (!(bits & dosattr::kReadOnly)) continue;
    const std::string host = into + "/" + path;
    struct stat st;
    if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      chmod(host.c_str(), st.st_mode & ~static_cast<mode_t>(0222));
  }
  return c;
}

}  // namespace orba
