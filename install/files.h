// File operations: tree copies, single files, the update marker and the working directory.
// Every file is copied by bcopy, which never writes over the file it replaces: the copy is
// written beside it under a temporary name and renamed over it once complete and on the disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/replace.h"

namespace install {

struct Installer;

constexpr std::size_t kCopyBlock = 40000;
constexpr std::size_t kMaxPathA = 127;     // the work path of the first argument
constexpr std::size_t kMaxPathB = 80;      // the work path of the second argument
constexpr std::size_t kMaxTreePath = 79;   // a file or directory in a tree copy
constexpr std::size_t kCfgSize = 1536;     // a product configuration file
constexpr std::size_t kCfgColours = 1227;  // where its 12 colour bytes begin

// Copied files wait to be put in place in groups of up to this many files or bytes (one
// flush of the disk for all of them, while the next group is copied).
constexpr std::size_t kGroupFiles = 250;
constexpr std::uint64_t kGroupBytes = 64u << 20;

enum class CopyMode { Copy, Clone };

// What the file commands keep while they run.
struct FileState {
  int files_copied = 0;
  int depth = 0;               // of the directory being walked in a tree copy
  bool child_mode = false;     // COPY_CHILD, ADOPT_CHILD
  bool keep_existing = false;  // ADOPT_CHILD
  std::vector<char> buffer;    // the copy buffer, allocated by the first copy
  std::string path_a, path_b;  // the work paths of the current line
  // Copies complete but not yet in place, and the names their reports give them.
  orba::Replacements waiting;
  struct Names {
    std::string target;  // host path
    std::string source, dest;
  };
  std::vector<Names> waiting_names;
  std::size_t group_files = 0;  // the files of a group, once the limit of open files is known
  // The directory the last copy went into, held, its names read once for the next copies
  // into it.
  std::optional<orba::HeldDirectory> dest_dir;
};

// Work paths A and B of the current line: the destination drive and each argument.
void make_dest_paths(Installer& in);
// Whether a path is within its limit; a longer one is refused with the copy's report for its
// source or its destination, never cut into another name.
bool path_fits(Installer& in, const std::string& path, std::size_t limit, bool source);
// A file a tree copy found: the directory it was listed in, held, and its name there.
struct FoundFile {
  orba::Place dir;
  std::string name;
};
// Copies one file (copy mode: from the diskette or a destination file; clone mode: a new
// destination file unless it exists), with the modes of the tree copies. A tree copy gives
// the source's file, found by its search, so that it is not looked up again. A source that
// changes while it is copied is reported and its copy never installed.
void bcopy(Installer& in, const std::string& source, std::string dest, CopyMode mode,
           const FoundFile* source_file = nullptr);
// Puts the copies that wait in place; reports those that could not be.
void settle_copies(Installer& in);
// Sets the configuration colours of the chosen mode in a configuration file's block.
void patch_cfg_colours(int colour_mode, char* block);
// Copies a directory's files and, one level deeper each, its subdirectories.
void copy_tree(Installer& in, const std::string& dir);
// "No files copied", "One file copied", "12 files copied".
std::string count_text(int files);
// The source path of a destination path: its drive letter changed.
std::string on_drive(std::string path, char drive);

// COPYSUBS, COPY_CHILD, ADOPT_CHILD, COPY, CLONE, DEL, REN, TOUCH_FILE, CD_DEST.
void cmd_copysubs(Installer& in);
void cmd_copy_child(Installer& in);
void cmd_adopt_child(Installer& in);
void cmd_copy(Installer& in);
void cmd_clone(Installer& in);
void cmd_del(Installer& in);
void cmd_ren(Installer& in);
void cmd_touch_file(Installer& in);
void cmd_cd_dest(Installer& in);

}  // namespace install
