// The state of one installation, grouped by subsystem, and the one way it ends.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "install/diskettes.h"
#include "install/files.h"
#include "install/volumes.h"
#include "platform/console.h"
#include "platform/screen.h"

namespace install {

struct Installer;
using CommandHandler = void (*)(Installer&);

// One row of the command table.
struct Command {
  std::string_view name;
  CommandHandler run;
};

// One line of the control file: its command word and two arguments, kept in the text store.
struct ControlLine {
  std::string_view word;
  std::string_view arg1;
  std::string_view arg2;
};

constexpr int kMaxControlLines = 200;
constexpr std::size_t kTextStoreSize = 6000;
constexpr std::size_t kMaxJumpTarget = 80;
constexpr std::size_t kMaxFinalMessage = 81;

// The bytes of all texts of one control file, each followed by a terminator.
struct TextStore {
  std::array<char, kTextStoreSize> bytes{};
  std::size_t used = 0;
  // Stores the text; false, storing nothing, when it does not fit.
  bool add(std::string_view text, std::string_view& stored);
};

// Command line, options and drives.
struct Options {
  char source_drive = 'A';
  std::string source_path = "A:\\";
  char dest_drive = 'C';
  bool root_files = false;         // /R
  bool always_copy = false;        // /O
  bool confirm_overwrite = false;  // /P
  int config_colour_mode = -1;     // /M 0, /C 1; undecided (-1) until start-up
};

// The control file being run and the interpreter's state.
struct ControlState {
  std::span<const Command> commands;  // the command table
  std::array<ControlLine, kMaxControlLines> lines{};
  int line_count = 0;
  int current_line = 0;
  TextStore store;
  bool skip = false;
  std::string jump_target;
  char response = 'N';
  std::string final_message = "Installation Complete";
  bool restart = false;  // a new control file has been loaded: run it from its first line
  bool running = false;  // the dispatch loop is on current_line
  std::string jump_from;  // the last jump: its command word, label and line, as a note names it
};

// The screen: colour state, windows, log and the two copies of the cells.
using Cells = std::array<orba::Cell, orba::ScreenModel::kCells>;

struct ScreenState {
  bool mono = false;  // the display adapter kind
  int colour = 0;     // the current colour index
  bool highlight = false;
  int active_window = 0;
  int log_lines = 0;
  Cells store{};  // SAVE_SCREEN and RESTORE_SCREEN
};

// What the program is given from outside besides its command line.
struct Settings {
  std::string support_phone;    // ORBA_SUPPORT_PHONE; empty: "your supplier"
  std::FILE* out = stdout;      // the closing box
  std::FILE* err = stderr;      // the line that names a question left without a key
  // Lines for standard error while the terminal shows the screen and standard error is that
  // terminal: written once the terminal is given back. Null: written at once.
  std::vector<std::string>* after_screen = nullptr;
};

struct Installer {
  orba::Console& console;
  Settings settings;
  Options options;
  ControlState control;
  ScreenState screen;
  VolumeState volumes;
  DriveState drive;
  FileState files;

  Installer(orba::Console& c, Settings s);
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;
};

// The exit statuses: the control file ran to its end or EXIT; nothing was done (the terminal
// is too small); report_fatal ended it; the operator's Q, or no key left for a question.
constexpr int kStatusDone = 0;
constexpr int kStatusNothingDone = 1;
constexpr int kStatusFatal = 2;
constexpr int kStatusQuit = 3;

// How an installation ends: thrown by exit_installer and caught only by the entry.
struct InstallEnd {
  int status;
};

}  // namespace install
