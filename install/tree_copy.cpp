// Tree copies: the walk of a diskette's directories, COPYSUBS, COPY_CHILD and ADOPT_CHILD.
#include <sys/stat.h>
#include <unistd.h>

#include "install/control.h"
#include "install/file_problems.h"
#include "install/files.h"
#include "install/installer.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "install/source_files.h"
#include "install/volumes.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"

namespace install {

namespace {

constexpr int kNoMoreFiles = 18;

void make_directory(const std::string& dos_path) {
  const orba::Place p = orba::find_place(dos_path, true);
  // One that exists already is no failure.
  if (p.ok() && !p.exists) mkdirat(p.fd(), p.name.c_str(), 0777);
}

void visit_entry(Installer& in, const SourceDirectory& listed, const std::string& dir,
                 const SourceEntry& found) {
  FileState& f = in.files;
  const orba::DosEntry& e = found.entry;
  const std::string path = dir + e.name;
  clear_window(in, kStatus);
  put_text(in, "Reading ", 8, 12, 80);
  set_colour(in, 3);
  put_text(in, path, 16, 12, 80);
  const bool directory = (e.attr & orba::dosattr::kDirectory) != 0;
  if (directory && (e.name[0] == '.' || e.name[0] == '@')) return;
  const std::string dest = on_drive(path, in.options.dest_drive);
  if (directory) {
    if (!path_fits(in, path + "\\", kMaxTreePath, true)) return;
    ++f.depth;
    make_directory(dest);
    copy_tree(in, path + "\\");
    return;
  }
  if (f.depth < 1 && !in.options.root_files && !f.child_mode) return;
  if (in.console.key_waiting()) settle_copies(in);
  check_interrupt_key(in);
  // Only a file that is copied is held to the limit.
  if (!path_fits(in, path, kMaxTreePath, true)) return;
  const FoundFile file{listed.dir, found.host_name};
  bcopy(in, path, dest, CopyMode::Copy, &file);
}

// The start of a tree copy: the log line, its status, the counter.
void begin_tree_copy(Installer& in, std::string_view log_text) {
  in.files.depth = 0;
  log_line(in, log_text);
  log_status(in, "IN PROCESS", "");
  in.files.files_copied = 0;
}

}  // namespace

std::string count_text(int files) {
  if (files == 0) return "No files copied";
  if (files == 1) return "One file copied";
  return std::to_string(files) + " files copied";
}

std::string on_drive(std::string path, char drive) {
  if (!path.empty()) path[0] = drive;
  return path;
}

void copy_tree(Installer& in, const std::string& dir) {
  const std::string pattern = dir + "*.*";
  const SourceDirectory listed = list_source_directory(in, dir);
  const int error = listed.error;
  // An empty directory is no failure: DOS would have found its "." entry.
  if (listed.entries.empty() && error != kNoMoreFiles) {
    settle_copies(in);
    report_fatal(in, "Error in copying directory \"" + pattern + "\"",
                 "DOS error : \"" + dos_error_text(error) + "\" returned by _dos_findfirst");
  }
  for (const SourceEntry& e : listed.entries) visit_entry(in, listed, dir, e);
  --in.files.depth;
}

void cmd_copysubs(Installer& in) {
  const ControlLine& l = current_line(in);
  load_volume(in, in.options.source_drive, l.arg1, l.arg2);
  please_wait(in);
  select_window(in, kStatus);
  begin_tree_copy(in, l.arg2);
  copy_tree(in, in.options.source_path);
  settle_copies(in);
  log_status(in, "INSTALLED", count_text(in.files.files_copied));
}

void cmd_copy_child(Installer& in) {
  const ControlLine& l = current_line(in);
  select_window(in, kStatus);
  begin_tree_copy(in, l.arg2);
  make_dest_paths(in);
  std::string dir = on_drive(in.files.path_a, in.options.source_drive);
  // The argument names a directory: its files, not the names that begin with its name.
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  if (path_fits(in, dir, kMaxTreePath, true)) {
    in.files.child_mode = true;
    copy_tree(in, dir);
    in.files.child_mode = false;
    settle_copies(in);
  }
  log_status(in, "COMPLETED", count_text(in.files.files_copied));
}

void cmd_adopt_child(Installer& in) {
  in.files.keep_existing = true;
  cmd_copy_child(in);
  in.files.keep_existing = false;
}

}  // namespace install
