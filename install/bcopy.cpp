// bcopy: one file from its source to its destination, and the configuration colours.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "install/control.h"
#include "install/file_problems.h"
#include "install/files.h"
#include "install/installer.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "install/source_files.h"
#include "install/words.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"
#include "platform/files.h"

namespace install {

namespace {

constexpr std::uint8_t kCfgMark = 0x1A;

constexpr std::uint8_t kCfgMono[12] = {0x0E, 0x0F, 0x70, 0x0F, 0x07, 0x70,
                                       0x0F, 0x0F, 0x70, 0x70, 0x4F, 0x0F};
constexpr std::uint8_t kCfgColour[12] = {0x1E, 0x17, 0x30, 0x1F, 0x13, 0x3F,
                                         0x1B, 0x1F, 0x0F, 0x71, 0x4F, 0x1F};

// A report the operator may continue from: the copies that wait are put in place first, so
// that nothing is left half done while the installer waits or ends.
void file_problem(Installer& in, std::string_view first, std::string_view second) {
  settle_copies(in);
  report_problem(in, first, second);
}

// C:\A\B\F becomes C:\A\F; a file in the root stays there.
std::string one_level_up(const std::string& path) {
  const std::size_t name = path.rfind('\\');
  if (name == std::string::npos || name == 0) return path;
  const std::size_t dir = path.rfind('\\', name - 1);
  if (dir == std::string::npos) return path;
  return path.substr(0, dir) + path.substr(name);
}

// Reads until the buffer is full or the file ends; -1 on a read error.
ssize_t read_block(int fd, char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// Writes the whole block; false with errno when fewer bytes were written (a full disk, a size
// limit).
bool write_block(int fd, const char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, buf + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// What copying the bytes gave: how many, or a write that stopped short (a full disk, a size
// limit) or another error (reading the source), with its errno.
struct Copied {
  std::uint64_t bytes = 0;
  bool short_write = false;
  int error = 0;
};

// A failure of the kernel's copy: a full disk or a size limit is a short write.
void failed(Copied& c, int err) {
  c.short_write = err == ENOSPC || err == EFBIG || err == EDQUOT;
  c.error = err;
}

// Whether the source may be a configuration file whose first block is patched: its bytes must
// pass through the copy buffer.
bool may_be_cfg(const struct stat& st, const std::string& source) {
  return st.st_size == static_cast<off_t>(kCfgSize) && source.find(".CFG") != std::string::npos;
}

// Copies the source's bytes to the destination. Files other than configuration files are
// copied by the kernel without passing through the program where the file systems allow it;
// the rest go through the buffer in blocks of 40000 bytes.
Copied copy_bytes(Installer& in, int src, int dst, bool cfg) {
  Copied c;
  while (!cfg) {
    const ssize_t n = copy_file_range(src, nullptr, dst, nullptr, std::size_t{1} << 30, 0);
    if (n > 0) {
      c.bytes += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0) return c;
    if (errno == EINTR) continue;
    // Not between these two files: the rest through the buffer, from where the copy stands.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    failed(c, errno);
    return c;
  }
  FileState& f = in.files;
  if (f.buffer.size() != kCopyBlock) f.buffer.assign(kCopyBlock, 0);
  char* buf = f.buffer.data();
  for (bool first = true;; first = false) {
    const ssize_t n = read_block(src, buf, kCopyBlock);
    if (n < 0) {
      c.error = errno;
      return c;
    }
    if (n == 0) return c;
    if (first && cfg && static_cast<std::size_t>(n) == kCfgSize &&
        static_cast<std::uint8_t>(buf[0]) == kCfgMark)
      patch_cfg_colours(in.options.config_colour_mode, buf);
    if (!write_block(dst, buf, static_cast<std::size_t>(n))) {
      failed(c, errno);
      return c;
    }
    c.bytes += static_cast<std::uint64_t>(n);
  }
}

void log_cloned(Installer& in, const std::string& line) {
  log_line(in, line);
  log_status(in, "", line.rfind("Cloned ", 0) == 0 ? "One file cloned" : "No file cloned");
  clear_window(in, kStatus);
}

// Where the copy to a destination goes: the directories of a tree copy are resolved and held
// once for all their files.
orba::Place destination(FileState& f, const std::string& dest) {
  const std::size_t cut = dest.find_last_of("\\/");
  if (cut == std::string::npos) return orba::find_place(dest, true);
  const std::string dir = dest.substr(0, cut + 1);
  if (!f.dest_dir || f.dest_dir->dos_path() != dir) f.dest_dir.emplace(dir);
  return f.dest_dir->place(std::string_view(dest).substr(cut + 1));
}

// Why nothing can be written at the place: a directory or a read-only file stands there (DOS
// opens neither for writing; a rename would replace the file whatever its mode), or it could
// not be found. 0 when it can be.
int cannot_write(const orba::Place& p) {
  if (!p.ok()) return p.reason != 0 ? p.reason : orba::host_error(p.error);
  if (!p.exists) return 0;
  if (S_ISDIR(p.st.st_mode)) return EISDIR;
  const bool read_only = S_ISREG(p.st.st_mode) &&
                         (orba::dos_attributes(p.name, p.st.st_mode) & orba::dosattr::kReadOnly);
  return read_only ? EACCES : 0;
}

// The report's second line for a copy that stopped short or failed: a full disk says so.
std::string copy_failure_text(const std::string& dest, int err) {
  if (err == ENOSPC || err == EDQUOT)
    return "Out of disk space on drive " + std::string(1, dest.empty() ? ' ' : upper(dest[0])) + ":";
  return err != 0 ? std::string(std::strerror(err)) : std::string();
}

// Whether the source changed while it was copied: its size or times are not those it had when
// it was opened, or fewer or more bytes were read than it then held.
bool source_changed(int src, const struct stat& at_open, std::uint64_t bytes) {
  struct stat now;
  if (fstat(src, &now) != 0) return true;
  auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return bytes != static_cast<std::uint64_t>(at_open.st_size) || now.st_size != at_open.st_size ||
         !same(now.st_mtim, at_open.st_mtim) || !same(now.st_ctim, at_open.st_ctim);
}

// Whether a search for the destination (normal files and directories) finds it.
bool destination_found(const std::string& dest) {
  int error = 0;
  return !orba::find_entries(dest, orba::dosattr::kDirectory, error).empty();
}

}  // namespace

void patch_cfg_colours(int colour_mode, char* block) {
  const std::uint8_t* bytes = colour_mode == 0 ? kCfgMono : kCfgColour;
  std::memcpy(block + kCfgColours, bytes, sizeof kCfgMono);
}

namespace {

// Reports the copies that could not be put in place; they are not counted. The names of the
// copies that are in place are let go.
void report_failures(Installer& in, const std::vector<orba::Replacements::Failure>& failed) {
  FileState& f = in.files;
  const std::vector<FileState::Names> names = f.waiting_names;
  std::erase_if(f.waiting_names,
                [&](const FileState::Names& n) { return !f.waiting.waits_for(n.target); });
  for (const auto& failure : failed) {
    --f.files_copied;
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const FileState::Names& n) { return n.target == failure.target; });
    const std::string source = it != names.end() ? it->source : "";
    const std::string dest = it != names.end() ? it->dest : failure.target;
    report_problem(in, "failure BCOPYing >" + source + "< to >" + dest + "<",
                   std::strerror(failure.err));
  }
}

// How many copies a group holds: no more than the open files allowed leave room for (those
// of a group being flushed and of the next stay open until they are in place).
std::size_t group_files(FileState& f) {
  if (f.group_files == 0) {
    rlimit lim{};
    const rlim_t open_files = getrlimit(RLIMIT_NOFILE, &lim) == 0 ? lim.rlim_cur : 256;
    // A dozen stay for the program's own (the standard ones, the terminal, a source, a search).
    const rlim_t room = open_files > 96 ? (open_files - 64) / 2
                        : open_files > 14 ? (open_files - 12) / 2
                                          : 1;
    f.group_files = static_cast<std::size_t>(std::min<rlim_t>(room, kGroupFiles));
  }
  return f.group_files;
}

// A group is complete: its flush runs behind while the next group is copied. A failure is
// reported once nothing waits any more.
void settle_group(Installer& in) {
  FileState& f = in.files;
  std::vector<orba::Replacements::Failure> failed = f.waiting.install_behind();
  if (!failed.empty()) {
    std::vector<orba::Replacements::Failure> more = f.waiting.install();
    failed.insert(failed.end(), more.begin(), more.end());
  }
  report_failures(in, failed);
}

// The last open failed for want of descriptors while copies wait, each holding one: they
// are put in place, so that the open can be tried again.
bool out_of_descriptors(Installer& in) {
  if ((errno != EMFILE && errno != ENFILE) || in.files.waiting.waiting() == 0) return false;
  settle_copies(in);
  return true;
}

}  // namespace

void settle_copies(Installer& in) {
  FileState& f = in.files;
  f.dest_dir.reset();  // what others do between two commands is seen by the next copy
  if (f.waiting.waiting() == 0) return;
  report_failures(in, f.waiting.install());
}

void bcopy(Installer& in, const std::string& source, std::string dest, CopyMode mode,
           const FoundFile* source_file) {
  FileState& f = in.files;
  const bool clone = mode == CopyMode::Clone;
  clear_window(in, kStatus);
  if (f.child_mode) dest = one_level_up(dest);
  orba::Place target = destination(f, dest);
  // A copy that waits for the same name goes in place first: the searches below see it, and
  // the later copy replaces it.
  if (target.ok() && f.waiting.waits_for(target.host_path())) {
    settle_copies(in);
    target = destination(f, dest);
  }
  if (f.keep_existing && destination_found(dest)) {
    if (!in.options.confirm_overwrite) return;
    settle_copies(in);
    if (!ask_yes_no(in, "Overwrite existing \"" + dest + "\" (Y/N)?")) return;
  }
  put_text(in, clone ? "Cloning " : "Copying ", 8, 12, 80);
  put_text(in, "     To ", 8, 13, 80);
  set_colour(in, 3);
  put_text(in, source, 16, 12, 80);
  put_text(in, dest, 16, 13, 80);
  if (clone && orba::can_open_for_reading(dest)) {
    log_cloned(in, "Pre-existing " + dest);
    return;
  }

  // The source, as bytes: opened relative to the directory it was found in, never through a
  // link, and only a regular file of its drive.
  const orba::Place from = source_file ? source_file->dir : orba::find_place(source, false);
  const std::string& from_name = source_file ? source_file->name : from.name;
  struct stat src_st {};
  int src = -1, src_err = from.ok() ? 0 : (from.reason != 0 ? from.reason : ENOENT);
  if (from.ok()) {
    src = open_source_file(from, from_name, src_st);
    if (src < 0 && out_of_descriptors(in)) src = open_source_file(from, from_name, src_st);
    if (src < 0) src_err = errno;
  }
  if (src < 0) {
    if (clone) {
      log_cloned(in, "Source " + source + " absent");
      return;
    }
    file_problem(in, "Can't read bcopy source >" + source + "<",
                 describe_file_problem(source, src_err));
    return;
  }

  // The destination: a new file beside the one it replaces, in the directory held.
  int dst_err = cannot_write(target);
  int dst = dst_err == 0 ? f.waiting.start(target) : -1;
  if (dst < 0 && dst_err == 0 && out_of_descriptors(in)) dst = f.waiting.start(target);
  if (dst < 0) {
    if (dst_err == 0) dst_err = errno;
    ::close(src);
    file_problem(in, "Can't write bcopy destination >" + dest + "<",
                 describe_file_problem(dest, dst_err));
    return;
  }

  const Copied c = copy_bytes(in, src, dst, may_be_cfg(src_st, source));
  const bool changed = c.error == 0 && !c.short_write && source_changed(src, src_st, c.bytes);
  ::close(src);
  if (c.error != 0 || c.short_write || changed) {
    // A file with a block missing, or torn by a change of its source, is never installed: the
    // old one stays as it was.
    f.waiting.discard(dst);
    file_problem(in, "failure BCOPYing >" + source + "< to >" + dest + "<",
                 changed ? "the source changed while it was copied" : copy_failure_text(dest, c.error));
    return;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, src_st.st_mtim};
  futimens(dst, times);
  f.waiting.finish(dst, c.bytes);
  f.waiting_names.push_back({target.host_path(), source, dest});
  if (f.dest_dir) f.dest_dir->added(target.name);
  ++f.files_copied;
  if (f.waiting.grouped() >= group_files(f) || f.waiting.grouped_bytes() >= kGroupBytes)
    settle_group(in);
  if (!clone) {
    clear_window(in, kStatus);
    return;
  }
  // A clone is logged once it is in place.
  const int copied = f.files_copied;
  settle_copies(in);
  if (f.files_copied == copied) log_cloned(in, "Cloned " + source);
}

}  // namespace install
