/*
 * Makes sure the wanted diskette is in the drive before its files are used. load_volume waits
 * until the drive can be read, then compares the VOLID name with the pattern and prompts until
 * they agree; volume_matches leaves its reason in volumes.message for prompt_for_disk to show.
 * Each prompt is answered with C or Q: after C, change_diskette is called and the drive is looked
 * at again, while Q leaves by the exception exit_installer throws. The two application commands
 * ask for a program's first diskette and then chain to its control file.
 */
#include "install/volumes.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include "install/control.h"
#include "install/diskettes.h"
#include "install/installer.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "install/source_files.h"
#include "platform/dos_entries.h"
#include "platform/dos_fs.h"

namespace install {

namespace {

constexpr std::string_view kWaiting = "Waiting for a diskette";
constexpr std::string_view kProgramDisk = "Program Disk 1";
// The leading * settles the match at the first character, so any VOLID name that is not empty
// passes.
constexpr std::string_view kAnyVolume = "*.*";
// Enough bytes of a VOLID for its first 19 characters, each of which may come from CR LF.
constexpr std::size_t kVolidBytes = 2 * kVolidChars;

std::string drive_text(char drive) {
  return std::string{drive, ':'};
}

// The first bytes of a regular file named by a DOS path; false when it cannot be opened.
bool read_head(const std::string& dos_name, std::size_t n, std::string& bytes) {
  const int fd = open_diskette_file(dos_name);
  if (fd < 0) return false;
  bytes.assign(n, '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so the loop goes on until n bytes, the end of
  // the file or an error.
  while (got < n) {
    ssize_t r = ::read(fd, bytes.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // a read error ends the line, as the end of the file does
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  bytes.resize(got);
  return true;
}

}  // namespace

std::string volid_line(std::string_view file_bytes) {
  std::string text = text_mode(file_bytes.substr(0, kVolidBytes));
  std::size_t end = std::min(text.size(), kVolidChars);
  std::size_t nl = text.find('\n');
  // The newline stays in the line and counts towards the limit: DISK1, a newline and more text
  // give six characters, the newline being the last.
  if (nl != std::string::npos && nl < end) end = nl + 1;
  text.resize(end);
  return text.substr(0, text.find('\0'));
}

// The name ends at the next quote: "DISK1" followed by a newline gives DISK1. Without quotes the
// newline stays part of the name.
std::string_view volume_name(std::string_view line) {
  if (!line.empty() && line[0] == '"') line.remove_prefix(1);
  return line.substr(0, line.find('"'));
}

// Quotes and line ends are trimmed only at the end, so a quote inside stays visible: "A"B" is
// shown as A"B, while volume_name stops at A.
std::string_view shown_name(std::string_view line) {
  if (!line.empty() && line[0] == '"') line.remove_prefix(1);
  std::size_t end = line.find_last_not_of("\"\r\n");
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

// Case counts, ? stands for exactly one character, and * accepts the rest unseen but needs at
// least one character there: DISK* matches DISK1, not DISK.
bool volume_name_matches(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size() && i < name.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return i == pattern.size() && i == name.size();
}

std::string mismatch_message(std::string_view pattern, std::string_view shown) {
  std::string m = "LOOKING FOR-->" + std::string(pattern) + "<     FOUND-->" + std::string(shown) + "<";
  if (m.size() > kMaxVolumeMessage) m.resize(kMaxVolumeMessage);
  return m;
}

bool diskette_readable(char drive) {
  orba::HostPath root = orba::drive_root(drive);
  if (!root.ok()) return false;
  DIR* d = opendir(root.path.c_str());
  if (!d) return false;
  closedir(d);
  return true;
}

void wait_for_diskette(Installer& in, char drive) {
  for (;;) {
    please_wait(in);
    notice_setting(in);
    if (diskette_readable(drive)) return;
    show_status(in, kWaiting, 4);
    select_window(in, kInstructions);
    set_colour(in, 5);
    centre_text(in, "CANNOT read the diskette in drive  !", 6);
    set_colour(in, 6);
    // Drawn over the centred line in another colour. Column 56 is tied to the length of that text,
    // so a change of wording has to move it too.
    put_text(in, drive_text(drive), 56, 6, 80);
    set_colour(in, 4);
    centre_text(in, "Make sure that the drive door is properly latched", 7);
    centre_text(in, "Press C to continue or Q to quit", 8);
    wait_continue_or_quit(in, "the prompt \"CANNOT read the diskette in drive " + drive_text(drive) + "\"");
    change_diskette(in);
  }
}

bool volume_matches(Installer& in, char drive, std::string_view pattern) {
  VolumeState& v = in.volumes;
  v.message.clear();
  const std::string file = drive_text(drive) + "\\VOLID";
  std::string bytes;
  if (!read_head(file, kVolidBytes, bytes)) {
    v.message = "Couldn't open \"" + file + "\"";
    return false;
  }
  const std::string line = volid_line(bytes);
  const bool match = volume_name_matches(pattern, volume_name(line));
  // The first mismatch after load_volume leaves no message, so the operator sees just the plain
  // request; from the second on, both names are shown. A VOLID that cannot be opened gets its
  // message at once and is not counted.
  if (!match && v.check_count > 0) v.message = mismatch_message(pattern, shown_name(line));
  ++v.check_count;
  return match;
}

void prompt_for_disk(Installer& in, char drive, std::string_view label) {
  show_status(in, kWaiting, 4);
  select_window(in, kInstructions);
  clear_window(in, kInstructions);
  set_colour(in, 4);
  centre_text(in, "Place the disk labeled:", 6);
  centre_text(in, "in drive    and press C to continue or Q to quit.", 8);
  set_colour(in, 3);
  centre_text(in, label, 7);
  put_text(in, drive_text(drive), 24, 8, 80);
  if (!in.volumes.message.empty()) {
    set_colour(in, 5);
    centre_text(in, in.volumes.message, 9);
    beep(in);
  }
  wait_continue_or_quit(in, "the prompt for the diskette \"" + std::string(label) + "\"");
  change_diskette(in);
  // load_volume reads the VOLID again as soon as this returns, so the new diskette has to be
  // readable first.
  wait_for_diskette(in, drive);
}

void load_volume(Installer& in, char drive, std::string_view pattern, std::string_view label) {
  show_status(in, kWaiting, 4);
  wait_for_diskette(in, drive);
  in.volumes.check_count = 0;
  while (!volume_matches(in, drive, pattern)) prompt_for_disk(in, drive, label);
  clear_window(in, kInstructions);
  clear_window(in, kStatus);
}

void cmd_load_vol(Installer& in) {
  const ControlLine& l = current_line(in);
  load_volume(in, in.options.source_drive, l.arg1, l.arg2);
}

namespace {

// The prompt for the application's first diskette: two lines of colour 4 around its label.
void show_program_disk_prompt(Installer& in, std::string_view first, std::string_view last) {
  select_window(in, kInstructions);
  clear_window(in, kInstructions);
  set_colour(in, 4);
  centre_text(in, first, 6);
  set_colour(in, 3);
  centre_text(in, kProgramDisk, 7);
  set_colour(in, 4);
  centre_text(in, last, 8);
}

// Waits for a diskette with a VOLID and runs its control file in place of the running one.
void chain_next_diskette(Installer& in) {
  load_volume(in, in.options.source_drive, kAnyVolume, kProgramDisk);
  chain_control_file(in);
}

}  // namespace

void cmd_load_application(Installer& in) {
  constexpr std::string_view last = "Press C to load the application or Q to quit";
  show_program_disk_prompt(in, "Remove the ORBA SYSTEM disk and replace it with the disk labeled ",
                           last);
  show_status(in, "Waiting for Application Program Disk 1", 7);
  wait_continue_or_quit(in, "the prompt \"" + std::string(last) + "\"");
  change_diskette(in);
  set_colour(in, 4);
  blank_cells(in, 2, 1, orba::kScreenCols);
  chain_next_diskette(in);
}

void cmd_next_application(Installer& in) {
  // Shown before chaining, which puts another control file in place of the one this message
  // belongs to.
  show_status(in, in.control.final_message, 5);
  show_program_disk_prompt(in, "To install another program, place that program's",
                           "in the source drive and press C to load the next program or Q to quit");
  wait_continue_or_quit(in, "the prompt \"press C to load the next program or Q to quit\"");
  change_diskette(in);
  draw_main_screen(in);
  // The main screen has just been drawn anew, so the count of log lines starts again with it.
  in.screen.log_lines = 0;
  chain_next_diskette(in);
}

}  // namespace install
