#include "install/control.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "install/commands_table.h"
#include "install/diskettes.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "install/source_files.h"
#include "install/volumes.h"
#include "install/words.h"
#include "platform/counts.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"
#include "platform/files.h"
#include "platform/help.h"

namespace install {

namespace {

constexpr std::size_t kReadChars = 127;  // one read of a control line
constexpr char kCtrlZ = '\x1A';
// Enough of a file to hold 201 reads of 127 characters, each taken from up to two bytes
// (CR LF): a file longer than this has too many lines whatever it holds.
constexpr std::size_t kReadLimit = 64 * 1024;

// Up to kReadLimit bytes of the file; false on a read error.
bool read_up_to_limit(int fd, std::string& bytes) {
  bytes.clear();
  char buf[8192];
  // 201 reads of 127 characters at two bytes each are 51054 bytes, below the limit of 65536, so
  // stopping here cannot hide a surplus line.
  while (bytes.size() < kReadLimit) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal that interrupts the read is no read error; the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    // Only the bytes just appended are searched. Whatever follows a Ctrl-Z is cut off by
    // text_mode, so reading on would gain nothing.
    if (bytes.find(kCtrlZ, bytes.size() - static_cast<std::size_t>(n)) != std::string::npos) break;
  }
  return true;
}

void show_cannot_read(Installer& in, const std::string& name) {
  select_window(in, kInstructions);
  clear_window(in, kInstructions);
  set_colour(in, 5);
  // The label is 12 characters long and starts at column 26, so the name follows at 38.
  put_text(in, "CANNOT read ", 26, 6, 80);
  put_text(in, name, 38, 6, 80);
  set_colour(in, 4);
  centre_text(in, "Make sure that you have loaded the correct diskette.", 7);
  centre_text(in, "Press C to continue or Q to quit", 8);
}

}  // namespace

std::string text_mode(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped: "A\r\r\nB" becomes "A\r\nB".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out += bytes[i];
  }
  return out;
}

bool TextStore::add(std::string_view text, std::string_view& stored) {
  // The extra byte is the closing zero, so even an empty text takes one byte. The subtraction
  // cannot wrap, since used grows only by what this test has let through.
  if (text.size() + 1 > bytes.size() - used) return false;
  char* at = bytes.data() + used;
  text.copy(at, text.size());
  at[text.size()] = 0;
  stored = std::string_view(at, text.size());
  used += text.size() + 1;
  return true;
}

Installer::Installer(orba::Console& c, Settings s) : console(c), settings(std::move(s)) {
  control.commands = command_table();
  screen.mono = c.display_kind() == orba::DisplayKind::Mono;
}

void read_command_line(Options& o, const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  joined = upper_case(joined);
  // Options are found anywhere in the joined words, so "/R/O" sets both, and so does "/r /o" after
  // the upper-casing. With both /M and /C given, /C wins because it is tested last.
  auto has = [&](const char* option) { return joined.find(option) != std::string::npos; };
  o.root_files = has("/R");
  o.always_copy = has("/O");
  o.confirm_overwrite = has("/P");
  if (has("/M")) o.config_colour_mode = 0;
  if (has("/C")) o.config_colour_mode = 1;
  // With fewer than two words both drives keep the values they had. Otherwise the first letter of
  // each word counts: "a: c:" gives A and C.
  if (words.size() >= 2) {
    // An empty word names no drive: a blank, which no setting maps.
    o.source_drive = words[0].empty() ? ' ' : upper(words[0][0]);
    o.dest_drive = words[1].empty() ? ' ' : upper(words[1][0]);
  }
  // Built after the drives are settled; the trailing backslash matters, as load_control_file
  // appends the file name directly.
  o.source_path = std::string(1, o.source_drive) + ":\\";
}

void split_control_line(std::string_view line, std::string_view& word, std::string_view& arg1,
                        std::string_view& arg2) {
  line = line.substr(0, line.find('\0'));
  // Only a blank or the line end closes the word; a tab becomes part of it.
  std::size_t end = line.find_first_of(" \n");
  if (end == std::string_view::npos) end = line.size();
  word = line.substr(0, end);
  std::string_view body = line.substr(0, line.find('\n'));
  std::size_t at = end;
  std::string_view* args[] = {&arg1, &arg2};
  for (std::string_view* arg : args) {
    *arg = {};
    // For COPY "A" "B" the search starts at 4, finds quotes at 5 and 7, goes on from 8 and finds 9
    // and 11. After an unclosed quote, at lies one past the body, which the size test catches
    // before find is called.
    std::size_t open = at < body.size() ? body.find('"', at) : std::string_view::npos;
    if (open == std::string_view::npos) {
      at = body.size();
      continue;
    }
    std::size_t close = body.find('"', open + 1);
    if (close == std::string_view::npos) close = body.size();  // ends with its line
    *arg = body.substr(open + 1, close - open - 1);
    at = close + 1;
  }
}

std::string_view next_control_read(std::string_view& rest) {
  std::size_t take = std::min(kReadChars, rest.size());
  std::size_t nl = rest.substr(0, take).find('\n');
  if (nl != std::string_view::npos) take = nl + 1;
  std::string_view piece = rest.substr(0, take);
  rest.remove_prefix(take);
  return piece;
}

ReadResult read_control_text(ControlState& c, std::string_view bytes) {
  c.line_count = 0;
  c.store.used = 0;
  std::string text = text_mode(bytes);
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view piece = next_control_read(rest);
    if (c.line_count >= kMaxControlLines) return ReadResult::TooManyLines;
    std::string_view word, arg1, arg2;
    split_control_line(piece, word, arg1, arg2);
    ControlLine& l = c.lines[static_cast<std::size_t>(c.line_count)];
    if (!c.store.add(word, l.word) || !c.store.add(arg1, l.arg1) || !c.store.add(arg2, l.arg2))
      return ReadResult::StoreFull;
    ++c.line_count;
  }
  return ReadResult::Ok;
}

void load_control_file(Installer& in, const std::string& source) {
  show_status(in, "Setting up Install procedure", 4);
  const std::string name = source + "INSTALL.CTL";
  int fd;
  while ((fd = open_diskette_file(name)) < 0) {
    show_cannot_read(in, name);
    wait_continue_or_quit(in, "the prompt \"CANNOT read " + name + "\"");
    change_diskette(in);
    wait_for_diskette(in, in.options.source_drive);
  }
  std::string bytes;
  bool read = read_up_to_limit(fd, bytes);
  ::close(fd);
  if (!read) report_fatal(in, kInvalidControlFile, "INSTALL.CTL cannot be read to its end.");
  switch (read_control_text(in.control, bytes)) {
    case ReadResult::Ok:
      break;
    case ReadResult::TooManyLines:
      report_fatal(in, kInvalidControlFile, "Too many control lines.");
    case ReadResult::StoreFull:
      report_fatal(in, kInvalidControlFile, "The control lines hold more than 6000 bytes of text.");
  }
}

void run_control_file(Installer& in) {
  ControlState& c = in.control;
  c.current_line = 0;
  c.running = true;
  while (c.current_line < c.line_count) {
    check_interrupt_key(in);
    const ControlLine& l = c.lines[static_cast<std::size_t>(c.current_line)];
    if (!l.word.empty() && l.word[0] == ':') {
      // Label lines are never run; one that names the jump target ends the search.
      if (same_word(l.word.substr(1), c.jump_target)) c.skip = false;
    } else if (!c.skip) {
      const Command* command = find_command(c.commands, l.word);
      if (!command) {
        std::string first = "Unrecognized INSTALL command on line " +
                            std::to_string(c.current_line + 1) + ":";
        report_fatal(in, first, "\"" + std::string(l.word) + "\"");
      }
      command->run(in);
      if (c.restart) {
        c.restart = false;
        c.current_line = 0;
        continue;
      }
    }
    ++c.current_line;
  }
  c.running = false;
}

std::string unfound_jump_note(const Installer& in) {
  const ControlState& c = in.control;
  if (!c.skip) return {};
  return c.jump_from + " finds no label below it: the rest of INSTALL.CTL was passed over.";
}

void chain_control_file(Installer& in) {
  load_control_file(in, in.options.source_path);
  in.control.restart = true;
}

const ControlLine& current_line(const Installer& in) {
  return in.control.lines[static_cast<std::size_t>(in.control.current_line)];
}

// No separator is added: on drive C the argument "\X" gives "C:\X", while "X" gives "C:X".
std::string dest_path(const Installer& in, std::string_view arg) {
  return std::string(1, in.options.dest_drive) + ":" + std::string(arg);
}

std::string source_path(const Installer& in, std::string_view arg) {
  return std::string(1, in.options.source_drive) + ":" + std::string(arg);
}

void jump_to(Installer& in, std::string_view label) {
  if (label.size() > kMaxJumpTarget)
    report_fatal(in, kInvalidControlFile, "A jump target is longer than 80 characters.");
  in.control.skip = true;
  in.control.jump_target.assign(label);
  in.control.jump_from = std::string(current_line(in).word) + " " + std::string(label) +
                         " on line " + std::to_string(in.control.current_line + 1);
}

namespace {

// A drive the installation needs that no setting maps to a directory: one line before the
// screen is drawn, as its screens only say that the drive cannot be read.
void note_unmapped_drive(const Installer& in, char drive, const char* what) {
  if (drive < 'A' || drive > 'Z') return;
  char var[] = "ORBA_DRIVE_X";
  var[sizeof var - 2] = drive;
  const char* setting = std::getenv(var);
  std::string line = "orba-install: drive " + std::string(1, drive) + ": ";
  if (!setting || !*setting) {
    line += "is not mapped: set " + std::string(var) + " to " + what;
  } else {
    // A directory, an image, or a list of them separated by ':': one that exists will do.
    const std::string named = setting;
    for (std::size_t at = 0; at <= named.size();) {
      std::size_t end = std::min(named.find(':', at), named.size());
      struct stat st;
      if (end > at && ::stat(named.substr(at, end - at).c_str(), &st) == 0) return;
      at = end + 1;
    }
    line += std::string(var) + " names " + named + ", which is not found";
  }
  line += '\n';
  std::fputs(line.c_str(), in.settings.err);
  std::fflush(in.settings.err);
}

}  // namespace

int run_installer(const std::vector<std::string>& args, orba::Console& console,
                  const Settings& settings) {
  auto in = std::make_unique<Installer>(console, settings);
  try {
    std::vector<std::string> words(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    read_command_line(in->options, words);
    if (in->options.config_colour_mode < 0) in->options.config_colour_mode = in->screen.mono ? 0 : 1;
    note_unmapped_drive(*in, in->options.source_drive, "the diskette's directory");
    if (in->options.dest_drive != in->options.source_drive)
      note_unmapped_drive(*in, in->options.dest_drive, "the directory to install into");
    draw_main_screen(*in);
    insert_first_diskette(*in);
    wait_for_diskette(*in, in->options.source_drive);
    load_control_file(*in, in->options.source_path);
    run_control_file(*in);
    show_status(*in, in->control.final_message, 5);
    select_window(*in, kInstructions);
    show_instruction(*in, "Press any key to leave INSTALL", 4);
    beep(*in);
    read_any_key(*in);
    // Some control files end on a jump to nowhere on purpose: a normal end, but said.
    exit_installer(*in, kStatusDone, unfound_jump_note(*in));
  } catch (const InstallEnd& end) {
    return end.status;
  }
}

namespace {

constexpr std::string_view kHelp =
    "usage: orba-install [SOURCE DESTINATION] [OPTION WORDS]\n"
    "  Installs the product from the diskettes in drive SOURCE (default A) onto drive\n"
    "  DESTINATION (default C), as INSTALL.CTL in the root of the source diskette says.\n"
    "  The drive words come first: the first character of each names the drive.\n"
    "  /R  tree copies also copy the diskette's root files\n"
    "  /O  always copy: IFCURRENT never jumps\n"
    "  /P  ask before ADOPT_CHILD overwrites a file\n"
    "  /M, /C  the monochrome or colour scheme for configuration files\n"
    "Settings:\n"
    "  ORBA_DRIVE_X           the directory drive X: stands for (ORBA_DRIVE_A=/media/floppy)\n"
    "  ORBA_SUPPORT_PHONE     the number in the request to call for help\n"
    "  ORBA_DISPLAY           mono or colour\n"
    "  ORBA_CONSOLE=headless  no terminal: keys from ORBA_KEYS (\"Enter y C\"), screens to\n"
    "                         the file ORBA_SCREEN_LOG\n"
    "Exit status: 0 installed (or EXIT), 1 nothing done (the terminal is too small),\n"
    "2 ended by an error report, 3 ended by Q or with no key left, 128 + n signal n.\n"
    "man orba-install says more.\n";

}  // namespace

int installer_main(int argc, char** argv, const ConsoleWrapper& wrap) {
  if (const int code = orba::answer_help_or_version(argc, argv, "orba-install", kHelp); code >= 0)
    return code;
  // Before any file is opened: none may take the place of standard output or error.
  orba::reserve_standard_descriptors();
  // A closed standard output must not end the program before the terminal is put back.
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes a write fail (and the copy report it) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // CD_DEST changes the current directory: drives named from it must stay where they are.
  orba::anchor_drive_settings();
  auto console = orba::open_console(orba::ConsoleUse::FullScreen);
  if (wrap) console = wrap(std::move(console));
  int rows = 0, cols = 0;
  if (console->terminal_size(rows, cols) && (rows < orba::kScreenRows || cols < orba::kScreenCols)) {
    console->restore();
    const std::string has = orba::count_text(static_cast<std::size_t>(rows), "line", "lines") +
                            " of " + orba::count_text(static_cast<std::size_t>(cols), "column", "columns");
    std::fprintf(stderr,
                 "orba-install: the terminal has %s; the installer needs at least %d lines of %d "
                 "columns. Nothing was installed.\n",
                 has.c_str(), orba::kScreenRows, orba::kScreenCols);
    return kStatusNothingDone;
  }
  Settings settings;
  if (const char* phone = std::getenv("ORBA_SUPPORT_PHONE")) settings.support_phone = phone;
  std::vector<std::string> after_screen;
  settings.after_screen = &after_screen;
  int status = run_installer(std::vector<std::string>(argv, argv + argc), *console, settings);
  console->restore();
  for (const std::string& line : after_screen) std::fputs(line.c_str(), stderr);
  return status;
}

}  // namespace install
