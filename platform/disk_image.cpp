#include "platform/disk_image.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos_entries.h"
#include "platform/held_dirs.h"
#include "platform/printable.h"

extern char** environ;

namespace orba {

namespace {

constexpr int kToolSeconds = 20;              // a sound 2.88 MB image takes milliseconds
constexpr std::size_t kMaxOutput = 1u << 20;  // of one tool's messages and listing
// The largest image read: diskettes hold at most 2.88 MB; what is read goes into memory.
constexpr off_t kMaxImageBytes = off_t{64} << 20;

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

// Whether a listing of the whole image was made: the tools list an empty root directory and
// then say that nothing was found in it.
bool listed(const ToolRun& run) {
  return run.status == 0 ||
         (run.status == 1 && run.output.find("File \"::/\" not found") != std::string::npos);
}

}  // namespace

bool is_image_file(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string check_fault(std::string_view output) {
  // What the check reports of things that do not keep DOS from reading the diskette: a second
  // FAT that differs from the first (DOS reads the first), a dirty bit.
  constexpr std::string_view kHarmless[] = {
      "FATs differ but appear to be intact", "Dirty bit is set",
      "There are differences between boot sector and its backup"};
  std::string file;       // the file the lines below speak of
  bool harmless = false;  // the lines below belong to a harmless report
  while (!output.empty()) {
    const std::size_t nl = output.find('\n');
    std::string_view raw = output.substr(0, nl);
    output = nl == std::string_view::npos ? std::string_view() : output.substr(nl + 1);
    const bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
    std::string line = first_line(raw);
    // The banner, what the check says of the things it would change but does not, and the
    // summary at the end.
    if (line.empty() || line.starts_with("fsck.fat ") || line.starts_with("Leaving filesystem") ||
        (line.ends_with(" clusters") && line.find(" files, ") != std::string::npos))
      continue;
    if (indented && harmless) continue;
    harmless = false;
    // Only what is wrong, not what a repair would do: the first sentence.
    const std::size_t stop = line.find(". ");
    if (stop != std::string::npos) line.resize(stop);
    if (line.size() > 1 && line.back() == '.') line.pop_back();
    line = printable(line);
    if (indented && !file.empty()) return file + ": " + line;
    if (!line.empty() && line[0] == '/') {
      file = line;
      continue;
    }
    for (std::string_view h : kHarmless) harmless = harmless || line.starts_with(h);
    if (!harmless) return line;
  }
  return file.empty() ? std::string() : file + ": not sound";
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

std::vector<LongName> parse_long_names(std::string_view listing) {
  // An entry: name (8) and extension (3) at 0 and 9, the date at 23, the time at 35, a long
  // name at 42.
  constexpr std::string_view kHeader = "Directory for ::/";
  std::vector<LongName> out;
  std::string dir;
  while (!listing.empty()) {
    const std::size_t nl = listing.find('\n');
    std::string_view line = listing.substr(0, nl);
    listing = nl == std::string_view::npos ? std::string_view() : listing.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(kHeader)) {
      dir = std::string(line.substr(kHeader.size()));
      continue;
    }
    if (line.size() <= 42 || line[8] != ' ' || line[27] != '-' || line[30] != '-' ||
        line.compare(33, 2, "  ") != 0 || line[37] != ':' || line.compare(40, 2, "  ") != 0)
      continue;
    auto trimmed = [](std::string_view v) {
      const std::size_t end = v.find_last_not_of(' ');
      return end == std::string_view::npos ? std::string_view() : v.substr(0, end + 1);
    };
    const std::string_view name = trimmed(line.substr(0, 8)), ext = trimmed(line.substr(9, 3));
    const std::string_view long_name = line.substr(42);
    if (name.empty() || name == "." || name == ".." ||
        long_name.find('/') != std::string_view::npos)
      continue;
    std::string dos(name);
    if (!ext.empty()) dos += "." + std::string(ext);
    for (char& c : dos) c = dos_upper(c);
    out.push_back({dir, std::string(long_name), dos});
  }
  return out;
}

namespace {

std::string joined(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

// Gives the entries copied out under long names their DOS names, the deepest first so that
// the paths of those still to come stay as they were; the attributes' paths follow.
void use_dos_names(const std::string& into, const std::vector<LongName>& long_names,
                   std::map<std::string, std::uint8_t>& attributes) {
  std::vector<const LongName*> order;
  for (const LongName& l : long_names) order.push_back(&l);
  auto depth = [](const LongName* l) {
    return l->dir.empty() ? 0 : 1 + std::count(l->dir.begin(), l->dir.end(), '/');
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const LongName* a, const LongName* b) { return depth(a) > depth(b); });
  std::map<std::string, std::string> renamed;  // long path -> the DOS name of its last part
  for (const LongName* l : order) {
    const std::string from = into + "/" + joined(l->dir, l->long_name);
    const std::string to = into + "/" + joined(l->dir, l->short_name);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      renamed[joined(l->dir, l->long_name)] = l->short_name;
  }
  if (renamed.empty()) return;
  std::map<std::string, std::uint8_t> out;
  for (const auto& [path, bits] : attributes) {
    std::string long_path, dos_path;
    std::size_t at = 0;
    while (at <= path.size()) {
      std::size_t cut = path.find('/', at);
      if (cut == std::string::npos) cut = path.size();
      const std::string part = path.substr(at, cut - at);
      long_path = joined(long_path, part);
      const auto it = renamed.find(long_path);
      dos_path = joined(dos_path, it != renamed.end() ? it->second : part);
      at = cut + 1;
    }
    out[dos_path] = bits;
  }
  attributes = std::move(out);
}

}  // namespace

ImageContents unpack_image(const std::string& image, const std::string& into) {
  ImageContents c;
  struct stat st;
  if (stat(image.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    c.fault = S_ISREG(st.st_mode) ? std::strerror(errno) : "not a regular file";
    return c;
  }
  if (st.st_size > kMaxImageBytes) {
    c.fault =
        std::to_string(st.st_size) + " bytes, more than a diskette image holds (at most 64 MiB)";
    return c;
  }
  // The check reads the whole file system and changes nothing (-n): chains that loop or
  // leave the image, directories that lead back into themselves, names DOS refuses, sizes
  // past a file's clusters.
  const ToolRun check = run_tool("fsck.fat", {"-n", image});
  if (!check.started || check.timed_out) {
    c.fault = tool_fault("fsck.fat", check);
    return c;
  }
  if (check.status < 0) {
    c.fault = "fsck.fat was ended by a signal";
    return c;
  }
  if (check.status != 0) c.fault = check_fault(check.output);
  if (!c.ok()) return c;
  const ToolRun list = run_tool("mattrib", {"-i", image, "-/", "::/"});
  if (!listed(list)) {
    c.fault = tool_fault("mattrib", list);
    return c;
  }
  const ToolRun copy = run_tool("mcopy", {"-i", image, "-s", "-m", "-n", "-Q", "::/", into + "/"});
  if (copy.status != 0) {
    c.fault = tool_fault("mcopy", copy);
    return c;
  }
  const ToolRun names = run_tool("mdir", {"-i", image, "-/", "-a", "::/"});
  if (!listed(names)) {
    c.fault = tool_fault("mdir", names);
    return c;
  }
  c.attributes = parse_attribute_listing(list.output);
  use_dos_names(into, parse_long_names(names.output), c.attributes);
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
