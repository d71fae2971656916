// Single files and the destination drive: COPY, CLONE, DEL, REN, TOUCH_FILE, CD_DEST.
#include "install/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "install/control.h"
#include "install/file_problems.h"
#include "install/installer.h"
#include "install/prompts.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"
#include "platform/files.h"

namespace install {

namespace {

constexpr std::string_view kUpdateMarker = "?:\\ORBA.PRG\\UPDATE.";
constexpr int kSharingViolation = 32;
constexpr int kNameTries = 8;

bool has_wildcard(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

// How opening or creating the update marker ended: 0, or the DOS error code.
struct Touched {
  int code = 0;
  bool created = false;
  int err = 0;  // the errno behind the code, when the system gave one
};

// Opens the existing marker for reading and writing, alone (others are kept out while it is
// open), and writes its first byte back: the bytes stay, the time is renewed.
Touched touch_existing(const orba::Place& p) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    int fd = ::openat(p.fd(), p.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {orba::dos_error(errno), false, errno};
    // DOS opens a directory or a read-only file for reading only, whoever asks.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (orba::dos_attributes(p.name, st.st_mode) & orba::dosattr::kReadOnly)) {
      ::close(fd);
      return {orba::doserr::kAccessDenied};
    }
    if (!orba::lock_file(fd, false)) {
      ::close(fd);
      return {kSharingViolation};
    }
    // Replaced or removed before the lock was taken: open what the name stands for now.
    if (!orba::names_file_at(p.fd(), p.name, fd)) {
      ::close(fd);
      continue;
    }
    char first = ' ';
    ssize_t n = pread(fd, &first, 1, 0);
    int code = 0;
    if (n < 0 || pwrite(fd, &first, 1, 0) != 1) code = orba::dos_error(errno);
    ::close(fd);
    return {code};
  }
  return {kSharingViolation};
}

// A new marker holding one blank.
Touched create_marker(const orba::Place& p) {
  int fd = orba::create_new_file_at(p.fd(), p.name);
  if (fd < 0) return {orba::dos_error(errno), true, errno};
  int code = ::write(fd, " ", 1) == 1 ? 0 : orba::dos_error(errno);
  if (::close(fd) != 0 && code == 0) code = orba::dos_error(errno);
  return {code, true};
}

[[noreturn]] void cd_dest_failed(Installer& in, std::string_view arg, int err) {
  report_fatal(in, "CD_DEST " + std::string(arg), std::strerror(err));
}

int place_error(const orba::Place& p) {
  return p.reason != 0 ? p.reason : orba::host_error(p.error);
}

}  // namespace

void make_dest_paths(Installer& in) {
  const ControlLine& l = current_line(in);
  in.files.path_a = dest_path(in, l.arg1);
  in.files.path_b = dest_path(in, l.arg2);
}

bool path_fits(Installer& in, const std::string& path, std::size_t limit, bool source) {
  if (path.size() <= limit) return true;
  settle_copies(in);
  report_problem(in, (source ? "Can't read bcopy source >" : "Can't write bcopy destination >") +
                         path + "<",
                 too_long_text());
  return false;
}

void cmd_copy(Installer& in) {
  make_dest_paths(in);
  const FileState& f = in.files;
  const std::string source = on_drive(f.path_a, in.options.source_drive);
  if (!path_fits(in, source, kMaxPathA, true) || !path_fits(in, f.path_b, kMaxPathB, false))
    return;
  bcopy(in, source, f.path_b, CopyMode::Copy);
  settle_copies(in);
}

void cmd_clone(Installer& in) {
  make_dest_paths(in);
  const FileState& f = in.files;
  if (!path_fits(in, f.path_a, kMaxPathA, true) || !path_fits(in, f.path_b, kMaxPathB, false))
    return;
  bcopy(in, f.path_a, f.path_b, CopyMode::Clone);
  // Also when nothing was cloned: the next command looks at the directory afresh.
  settle_copies(in);
}

void cmd_del(Installer& in) {
  const std::string path = dest_path(in, current_line(in).arg1);
  if (has_wildcard(path)) return;
  const orba::Place p = orba::find_place(path, false);
  if (!p.ok() || !p.exists || p.name == ".") return;
  // DOS deletes files only, and no read-only one; a link goes itself, never what it names.
  const std::uint8_t attr = orba::dos_attributes(p.name, p.st.st_mode);
  if (attr & (orba::dosattr::kDirectory | orba::dosattr::kReadOnly)) return;
  unlinkat(p.fd(), p.name.c_str(), 0);
}

void cmd_ren(Installer& in) {
  const ControlLine& l = current_line(in);
  const std::string from = dest_path(in, l.arg1), to = dest_path(in, l.arg2);
  if (has_wildcard(from) || has_wildcard(to)) return;
  const orba::Place a = orba::find_place(from, false);
  const orba::Place b = orba::find_place(to, true);
  if (!a.ok() || !a.exists || a.name == "." || !b.ok() || b.exists) return;
  // A name that stands already is never replaced, as DOS's rename never does.
  if (renameat2(a.fd(), a.name.c_str(), b.fd(), b.name.c_str(), RENAME_NOREPLACE) == 0) return;
  struct stat st;
  if ((errno == EINVAL || errno == ENOSYS) &&
      fstatat(b.fd(), b.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    renameat(a.fd(), a.name.c_str(), b.fd(), b.name.c_str());  // a file system without the flag
}

void cmd_touch_file(Installer& in) {
  std::string name(kUpdateMarker);
  name[0] = in.options.dest_drive;
  const orba::Place p = orba::find_place(name, true);
  Touched t;
  if (!p.ok())
    t = {p.error};
  else if (p.exists)
    t = touch_existing(p);
  else
    t = create_marker(p);
  if (t.code == 0) return;
  std::string first = std::string(t.created ? "TOUCH_FILE can't create >" : "TOUCH_FILE can't open >") +
                      name + "< : " + dos_error_text(t.code);
  report_problem(in, first,
                 t.code == orba::doserr::kAccessDenied ? describe_file_problem(name, t.err) : "");
}

void cmd_cd_dest(Installer& in) {
  const std::string_view arg = current_line(in).arg1;
  const orba::HostPath root = orba::drive_root(in.options.dest_drive);
  if (!root.ok()) cd_dest_failed(in, arg, orba::host_error(root));
  std::string dir = std::string(1, in.options.dest_drive) + ":\\";
  // Each level found one name at a time from the drive's root, never through a link, and
  // opened (or made) in the directory held above it: the directory made current is the one
  // that was checked.
  const orba::Place top = orba::find_place(dir, false);
  if (!top.ok()) cd_dest_failed(in, arg, place_error(top));
  orba::HeldDir current(dup(top.fd()));
  std::string_view rest = arg;
  if (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\\');
    const std::string_view component = rest.substr(0, cut);
    if (component.empty()) break;
    dir += component;
    const orba::Place p = orba::find_place(dir, true);
    if (!p.ok()) cd_dest_failed(in, arg, place_error(p));
    current = orba::HeldDir(orba::open_or_make_dir_at(p.fd(), p.name.c_str()));
    if (!current.ok()) cd_dest_failed(in, arg, errno);
    dir += '\\';
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  if (fchdir(current.fd()) != 0) cd_dest_failed(in, arg, errno);
}

}  // namespace install
