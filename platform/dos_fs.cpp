#include "platform/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/devices.h"
#include "platform/held_dirs.h"

namespace orba {

namespace {

struct ErrnoCode {
  int err;
  int code;
};

constexpr ErrnoCode kErrnoCodes[] = {
    {0, doserr::kNone},
    {ENOENT, doserr::kFileNotFound},
    {ENOTDIR, doserr::kPathNotFound},
    {ENAMETOOLONG, doserr::kPathNotFound},
    {ELOOP, doserr::kPathNotFound},
    {EMFILE, doserr::kTooManyOpen},
    {ENFILE, doserr::kTooManyOpen},
    {EACCES, doserr::kAccessDenied},
    {EPERM, doserr::kAccessDenied},
    {EROFS, doserr::kAccessDenied},
    {EEXIST, doserr::kAccessDenied},
    {EISDIR, doserr::kAccessDenied},
    {ENOTEMPTY, doserr::kAccessDenied},
    {EBUSY, doserr::kAccessDenied},
    {ETXTBSY, doserr::kAccessDenied},
    {EBADF, 6},   // invalid handle
    {ENOMEM, 8},  // insufficient memory
    {EINVAL, 1},  // invalid function
    {ENODEV, doserr::kInvalidDrive},
    {ENXIO, doserr::kInvalidDrive},
    {EXDEV, 17},   // not same device
    {ENOSPC, 29},  // write fault: DOS reports a full disk only as a short write
    {EDQUOT, 29},
    {EFBIG, 29},
    {EIO, 31},  // general failure
};

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

std::string join(const std::string& root, const std::vector<std::string>& parts) {
  std::string p = root;
  for (const std::string& s : parts) {
    if (p.empty() || p.back() != '/') p += '/';
    p += s;
  }
  return p;
}

std::string current_directory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return {};
  return buf;
}

// The components of `path` below `root`, or false when `path` is not inside it.
bool components_below(const std::string& root, const std::string& path,
                      std::vector<std::string>& parts) {
  parts.clear();
  std::size_t start;
  if (root == "/") {
    if (path.empty() || path[0] != '/') return false;
    start = 1;
  } else {
    if (path.compare(0, root.size(), root) != 0) return false;
    if (path.size() > root.size() && path[root.size()] != '/') return false;
    start = root.size();
  }
  while (start < path.size()) {
    while (start < path.size() && path[start] == '/') ++start;
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end;
  }
  return true;
}

// The names in a directory, "." and ".." left out.
std::vector<std::string> entry_names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  closedir(d);
  return names;
}

// The first of the names in byte order that equals `name` without regard to case; empty
// when none does.
std::string first_match(const std::vector<std::string>& names, const std::string& name) {
  std::string best;
  for (const std::string& n : names)
    if (same_dos_name(n, name) && (best.empty() || n < best)) best = n;
  return best;
}

// The entry of `dir` named `name` without regard to case: the exact name wins, else the first
// match in byte order. Empty when there is none.
std::string find_entry(const std::string& dir, const std::string& name) {
  std::string exact = join(dir, {name});
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return name;
  return first_match(entry_names(dir), name);
}

HostPath fail(int code) {
  return HostPath{{}, code};
}

// Characters DOS refuses in a name: control characters and | < > ".
bool bad_name_character(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F || c == '|' || c == '<' || c == '>' || c == '"';
}

// The path with every link followed, or empty when it leads nowhere.
std::string real_path(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string r = real;
  std::free(real);
  return r;
}

// What a resolution is for.
enum class Use {
  Existing,  // a file or directory that is there
  Create,    // a file to create or open for writing
};

// The '..' rule holds for names only; a link may still lead out of the drive. Checked on the
// path found: the directory a new file goes into, and whatever an existing name leads to.
HostPath within_root(const std::string& root, std::string path, Use use) {
  std::vector<std::string> parts;
  if (use != Use::Existing) {
    const std::string dir = real_path(path.substr(0, path.find_last_of('/') + 1));
    if (dir.empty() || !components_below(root, dir, parts)) return fail(doserr::kPathNotFound);
    // A link at the name is never opened by a creator; one that leads out is refused here.
    const std::string target = real_path(path);
    if (!target.empty() && !components_below(root, target, parts))
      return fail(doserr::kPathNotFound);
    return HostPath{std::move(path), doserr::kNone};
  }
  const std::string target = real_path(path);
  if (target.empty()) return fail(errno == ENOENT ? doserr::kFileNotFound : dos_error(errno));
  if (!components_below(root, target, parts)) return fail(doserr::kPathNotFound);
  return HostPath{std::move(path), doserr::kNone};
}

// The host tree (root "/") has nothing outside it.
HostPath found_path(const std::string& root, std::string path, Use use) {
  if (root == "/") return HostPath{std::move(path), doserr::kNone};
  return within_root(root, std::move(path), use);
}

// The entry for the last name of a path, in the directory `dir` below `root` (a root of "/"
// checks nothing more: the directory is known to lie inside its drive).
HostPath last_entry(const std::string& root, const std::string& dir, std::string name, Use use) {
  const std::string found = find_entry(dir, name);
  if (found.empty()) {
    if (use == Use::Existing) return fail(doserr::kFileNotFound);
    for (char& c : name) c = dos_upper(c);
    return found_path(root, join(dir, {name}), use);
  }
  std::string p = join(dir, {found});
  if (use != Use::Existing) {
    struct stat st;
    if (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return fail(doserr::kAccessDenied);
  }
  return found_path(root, std::move(p), use);
}

// A trailing period only says "no extension": UPDATE. is UPDATE. Empty when nothing is left
// or the name is longer than the host allows.
std::string name_of(const std::string& word) {
  std::string name = word.substr(0, word.find_last_not_of('.') + 1);
  return name.size() > NAME_MAX ? std::string() : name;
}

// The drive whose mapping holds the directory cwd (the deepest mapping when several do), or 0.
// Only the drives that have a setting are looked at: the environment is read once for them.
char drive_holding(const std::string& cwd) {
  if (cwd.empty()) return 0;
  static constexpr char kPrefix[] = "ORBA_DRIVE_";
  constexpr std::size_t kPrefixLen = sizeof kPrefix - 1;
  bool mapped[26] = {};
  for (char** v = environ; *v; ++v) {
    const char* s = *v;
    if (s[0] == 'O' && std::strncmp(s, kPrefix, kPrefixLen) == 0 && s[kPrefixLen] >= 'A' &&
        s[kPrefixLen] <= 'Z' && s[kPrefixLen + 1] == '=' && s[kPrefixLen + 2] != 0)
      mapped[s[kPrefixLen] - 'A'] = true;
  }
  char best = 0;
  std::size_t best_len = 0;
  std::vector<std::string> parts;
  for (char d = 'A'; d <= 'Z'; ++d) {
    if (!mapped[d - 'A']) continue;
    HostPath r = drive_root(d);
    if (!r.ok() || !components_below(r.path, cwd, parts)) continue;
    if (best == 0 || r.path.size() > best_len) {
      best = d;
      best_len = r.path.size();
    }
  }
  return best;
}

// A DOS path taken apart: the root of its drive, the directories below it to start from
// (the current directory for a relative path) and the words that follow.
struct ParsedPath {
  std::string root;
  std::vector<std::string> stack;
  std::vector<std::string> words;
  bool ends_with_separator = false;
  HostPath failed;  // error set when the path leads nowhere
};

ParsedPath parse(std::string_view dos_path, bool create) {
  ParsedPath pp;
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  if (!device_name(dos_path).empty()) {
    pp.failed = fail(create ? doserr::kAccessDenied : doserr::kFileNotFound);
    return pp;
  }
  if (create) {
    for (char c : dos_path)
      if (bad_name_character(c)) {
        pp.failed = HostPath{{}, doserr::kPathNotFound, EINVAL};
        return pp;
      }
  }
  std::string& root = pp.root;
  std::vector<std::string>& stack = pp.stack;
  bool has_drive =
      dos_path.size() >= 2 && dos_path[1] == ':' &&
      ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') || (dos_path[0] >= 'a' && dos_path[0] <= 'z'));
  const char letter = has_drive ? dos_upper(dos_path[0]) : 0;
  if (has_drive) dos_path.remove_prefix(2);
  bool absolute = !dos_path.empty() && is_separator(dos_path[0]);
  // The current directory only when the path needs it: no drive, or relative.
  const std::string cwd = has_drive && absolute ? std::string() : current_directory();
  char drive = has_drive ? letter : drive_holding(cwd);
  if (drive != 0) {
    HostPath r = drive_root(drive);
    if (!r.ok()) {
      pp.failed = fail(doserr::kPathNotFound);
      return pp;
    }
    root = r.path;
  } else {
    root.assign(1, '/');  // no current drive: the host's own tree
  }
  if (!absolute) {
    // Relative to the drive's current directory: ours when it lies on that drive, else its root.
    if (cwd.empty() && drive == 0) {
      pp.failed = fail(doserr::kPathNotFound);
      return pp;
    }
    if (!components_below(root, cwd, stack)) stack.clear();
  }

  std::size_t i = 0;
  while (i < dos_path.size()) {
    while (i < dos_path.size() && is_separator(dos_path[i])) ++i;
    std::size_t start = i;
    while (i < dos_path.size() && !is_separator(dos_path[i])) ++i;
    if (i > start) pp.words.emplace_back(dos_path.substr(start, i - start));
  }
  pp.ends_with_separator = !dos_path.empty() && is_separator(dos_path.back());
  return pp;
}

HostPath resolve(std::string_view dos_path, Use use) {
  const bool create = use != Use::Existing;
  ParsedPath pp = parse(dos_path, create);
  if (!pp.failed.ok()) return pp.failed;
  const std::string& root = pp.root;
  std::vector<std::string>& stack = pp.stack;
  const std::vector<std::string>& words = pp.words;
  const bool ends_with_separator = pp.ends_with_separator;

  for (std::size_t w = 0; w < words.size(); ++w) {
    bool last = w + 1 == words.size();
    const std::string& word = words[w];
    if (word == ".") continue;
    if (word == "..") {
      if (stack.empty()) return fail(doserr::kPathNotFound);
      stack.pop_back();
      continue;
    }
    std::string name = name_of(word);
    if (name.empty()) return fail(last && !create ? doserr::kFileNotFound : doserr::kPathNotFound);
    std::string dir = join(root, stack);
    if (!last || ends_with_separator) {
      const std::string found = find_entry(dir, name);
      if (found.empty()) return fail(doserr::kPathNotFound);
      struct stat st;
      std::string p = join(dir, {found});
      if (stat(p.c_str(), &st) != 0)
        return fail(errno == ENOENT ? doserr::kPathNotFound : dos_error(errno));
      if (!S_ISDIR(st.st_mode)) return fail(doserr::kPathNotFound);
      stack.push_back(found);
      continue;
    }
    return last_entry(root, dir, name, use);
  }
  // No name at the end: a directory, which can be looked at but not created as a file.
  if (create) return fail(doserr::kPathNotFound);
  return found_path(root, join(root, stack), use);
}

Place place_failed(int code, int reason) {
  Place p;
  p.error = code;
  p.reason = reason;
  return p;
}

// Looks at the entry `found` in the place's directory, not through a link: true, with the
// place naming it and holding what stands there, when there is one.
bool take_found(Place& p, const std::string& found) {
  p.st = {};
  p.exists = !found.empty() && fstatat(p.fd(), found.c_str(), &p.st, AT_SYMLINK_NOFOLLOW) == 0;
  if (p.exists) p.name = found;
  return p.exists;
}

// The DOS code for a directory on the way that cannot be entered.
int on_the_way(int err) {
  return err == ENOENT || err == ENOTDIR || err == ELOOP ? doserr::kPathNotFound : dos_error(err);
}

}  // namespace

int dos_error(int err) {
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.err == err) return e.code;
  return 31;  // general failure
}

int host_error(int code) {
  if (code == doserr::kPathNotFound) return ENOENT;  // a directory on the way is missing
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.code == code && e.err != 0) return e.err;
  return ENODEV;  // an invalid drive, and codes no host error gives
}

int host_error(const HostPath& failed) {
  return failed.reason != 0 ? failed.reason : host_error(failed.error);
}

HostPath resolve_existing(std::string_view dos_path) {
  return resolve(dos_path, Use::Existing);
}

HostPath resolve_for_create(std::string_view dos_path) {
  return resolve(dos_path, Use::Create);
}

HostPath drive_root(char drive) {
  drive = dos_upper(drive);
  if (drive < 'A' || drive > 'Z') return fail(doserr::kInvalidDrive);
  char var[] = "ORBA_DRIVE_X";
  var[sizeof var - 2] = drive;
  const char* dir = std::getenv(var);
  if (!dir || !*dir) return fail(doserr::kInvalidDrive);
  char* real = realpath(dir, nullptr);
  if (!real) return fail(doserr::kInvalidDrive);
  std::string r = real;
  std::free(real);
  struct stat st;
  if (stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(doserr::kInvalidDrive);
  return HostPath{r, doserr::kNone};
}

void anchor_drive_settings() {
  const std::string cwd = current_directory();
  if (cwd.empty()) return;
  char var[] = "ORBA_DRIVE_X";
  for (char d = 'A'; d <= 'Z'; ++d) {
    var[sizeof var - 2] = d;
    const char* setting = std::getenv(var);
    if (!setting || !*setting) continue;
    // A source drive may name several diskettes, separated by ':': each is anchored.
    std::string anchored;
    std::string_view rest = setting;
    for (bool first = true; first || !rest.empty(); first = false) {
      const std::size_t cut = rest.find(':');
      const std::string_view one = rest.substr(0, cut);
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
      if (!first) anchored += ':';
      if (!one.empty() && one[0] != '/') anchored += cwd + (cwd.back() == '/' ? "" : "/");
      anchored += one;
      if (cut != std::string_view::npos && rest.empty()) anchored += ':';
    }
    if (anchored != setting) setenv(var, anchored.c_str(), 1);
  }
}

char current_drive() { return drive_holding(current_directory()); }


Place find_place(std::string_view dos_path, bool create) {
  const ParsedPath pp = parse(dos_path, create);
  if (!pp.failed.ok()) return place_failed(pp.failed.error, pp.failed.reason);
  // The directories held on the way down, from the drive's root (a setting we trust).
  struct Level {
    std::shared_ptr<HeldDir> dir;
    std::string path;  // ending in '/'
  };
  std::vector<Level> held;
  const int root_fd = ::open(pp.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) return place_failed(doserr::kPathNotFound, errno);
  held.push_back({std::make_shared<HeldDir>(root_fd), pp.root == "/" ? "/" : pp.root + "/"});
  struct stat root_st {};
  fstat(root_fd, &root_st);
  auto enter = [&](const std::string& name) {
    const int fd = open_dir_at(held.back().dir->fd(), name.c_str());
    if (fd < 0) return false;
    held.push_back({std::make_shared<HeldDir>(fd), held.back().path + name + "/"});
    return true;
  };
  for (const std::string& name : pp.stack)
    if (!enter(name)) return place_failed(on_the_way(errno), errno);

  auto place_in = [&](const Level& l) {
    Place p;
    p.dir = l.dir;
    p.dir_path = l.path;
    p.drive_device = root_st.st_dev;
    p.drive_inode = root_st.st_ino;
    return p;
  };
  const std::vector<std::string>& words = pp.words;
  for (std::size_t w = 0; w < words.size(); ++w) {
    const bool last = w + 1 == words.size();
    const std::string& word = words[w];
    if (word == ".") continue;
    if (word == "..") {
      if (held.size() == 1) return place_failed(doserr::kPathNotFound, 0);
      held.pop_back();
      continue;
    }
    std::string name = name_of(word);
    if (name.empty())
      return place_failed(last && !create ? doserr::kFileNotFound : doserr::kPathNotFound, 0);
    const int dirfd = held.back().dir->fd();
    const std::string found = find_name_at(dirfd, name);
    if (!last || pp.ends_with_separator) {
      if (found.empty()) return place_failed(doserr::kPathNotFound, ENOENT);
      if (!enter(found)) return place_failed(on_the_way(errno), errno);
      continue;
    }
    Place p = place_in(held.back());
    if (take_found(p, found)) return p;
    if (!create) return place_failed(doserr::kFileNotFound, ENOENT);
    for (char& c : name) c = dos_upper(c);
    p.name = std::move(name);
    return p;
  }
  // No name at the end: the directory itself, which can be looked at but not created.
  if (create) return place_failed(doserr::kPathNotFound, 0);
  Place p = place_in(held.back());
  p.name.assign(1, '.');
  p.exists = fstat(p.fd(), &p.st) == 0;
  return p;
}

HeldDirectory::HeldDirectory(std::string_view dos_dir) : dos_path_(dos_dir) {
  for (char c : dos_dir.substr(0, dos_dir.find('\0')))
    if (bad_name_character(c)) {
      dir_ = place_failed(doserr::kPathNotFound, EINVAL);
      return;
    }
  dir_ = find_place(dos_dir, false);
  if (dir_.ok() && dir_.name != ".") {
    // A path without a separator at its end: its last name is the directory.
    const int fd = open_dir_at(dir_.fd(), dir_.name.c_str());
    if (fd < 0) {
      dir_ = place_failed(on_the_way(errno), errno);
      return;
    }
    dir_.dir = std::make_shared<HeldDir>(fd);
    dir_.dir_path += dir_.name + "/";
  }
  if (dir_.ok()) names_ = names_at(dir_.fd());
}

Place HeldDirectory::place(std::string_view name) const {
  if (!dir_.ok()) return place_failed(doserr::kPathNotFound, dir_.reason);
  name = name.substr(0, name.find('\0'));
  if (!device_name(name).empty()) return place_failed(doserr::kAccessDenied, 0);
  for (char c : name)
    if (bad_name_character(c) || is_separator(c)) return place_failed(doserr::kPathNotFound, EINVAL);
  std::string n = name_of(std::string(name));
  if (n.empty() || n == "." || n == "..") return place_failed(doserr::kPathNotFound, 0);
  Place p = dir_;
  if (take_found(p, find_name_at(dir_.fd(), n, &names_))) return p;
  for (char& c : n) c = dos_upper(c);
  p.name = std::move(n);
  return p;
}

void HeldDirectory::added(const std::string& name) {
  auto at = std::lower_bound(names_.begin(), names_.end(), name);
  if (at == names_.end() || *at != name) names_.insert(at, name);
}

}  // namespace orba
