/*
 * Decides which control line runs next and puts the control file's questions to the operator. The
 * conditional handlers test the display, the files, the drive or the last answer and hand a label
 * to jump_to when the test holds; otherwise they return and change nothing. ASK stores the
 * accepted character in control.response, where a later IFRESPONSE finds it; until then the
 * initial 'N' is tested.
 */
#include "install/flow.h"

#include <string>

#include "install/control.h"
#include "install/diskettes.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "platform/dos_entries.h"
#include "platform/remote.h"

namespace install {

namespace {

// The first normal file a search for the path finds (on the source drive with the
// attributes its diskette gives).
bool first_normal_file(Installer& in, const std::string& path, orba::DosEntry& entry) {
  int error = 0;
  std::vector<orba::DosEntry> found = find_source_entries(in, path, 0, error);
  // A search that fails and one that finds nothing are treated alike: the error is dropped and
  // entry stays as it was.
  if (found.empty()) return false;
  entry = found.front();
  return true;
}

// How the stderr line names the question of an ASK: its text without highlight bytes or
// row digit.
std::string ask_question(std::string_view text) {
  // The digit is a row number for show_instruct_text, so the text 3Continue? is named ASK
  // "Continue?".
  if (!text.empty() && text[0] >= '1' && text[0] <= '5') text.remove_prefix(1);
  std::string shown;
  for (char c : text)
    if (c != kHighlightToggle) shown += c;
  return "ASK \"" + shown + "\"";
}

}  // namespace

void cmd_goto(Installer& in) {
  jump_to(in, current_line(in).arg1);
}

void cmd_ifmono(Installer& in) {
  if (in.screen.mono) jump_to(in, current_line(in).arg1);
}

void cmd_ifexist(Installer& in) {
  const ControlLine& l = current_line(in);
  if (orba::can_open_for_reading(dest_path(in, l.arg1))) jump_to(in, l.arg2);
}

void cmd_if_not_exist(Installer& in) {
  const ControlLine& l = current_line(in);
  if (!orba::can_open_for_reading(dest_path(in, l.arg1))) jump_to(in, l.arg2);
}

// A missing file on either side, or one difference in attribute, time, date, size or name, means
// no jump; with /O the files are not even searched for.
void cmd_ifcurrent(Installer& in) {
  if (in.options.always_copy) return;
  const ControlLine& l = current_line(in);
  orba::DosEntry dest, source;
  if (!first_normal_file(in, dest_path(in, l.arg1), dest)) return;
  if (!first_normal_file(in, source_path(in, l.arg1), source)) return;
  if (dest.attr == source.attr && dest.time == source.time && dest.date == source.date &&
      dest.size == source.size && dest.name == source.name)
    jump_to(in, l.arg2);
}

void cmd_ask(Installer& in) {
  const ControlLine& l = current_line(in);
  // Without characters no key could answer: every key would beep for ever.
  if (l.arg2.empty())
    report_fatal(in, kInvalidControlFile,
                 "ASK on line " + std::to_string(in.control.current_line + 1) +
                     " names no characters to accept.");
  show_instruct_text(in, l.arg1);
  const std::string question = ask_question(l.arg1);
  for (;;) {
    beep(in);
    std::uint16_t key = read_decision_key(in, question);
    // The low byte of the key code is its character, 0 for keys without one, such as function
    // keys. The comparison is exact: when YN is accepted, a lower-case y only beeps.
    char ch = static_cast<char>(key & 0xFF);
    if (ch != 0 && l.arg2.find(ch) != std::string_view::npos) {
      in.control.response = ch;
      break;
    }
  }
  select_window(in, kStatus);
}

void cmd_ifresponse(Installer& in) {
  const ControlLine& l = current_line(in);
  if (l.arg1.find(in.control.response) != std::string_view::npos) jump_to(in, l.arg2);
}

void cmd_ifremote(Installer& in) {
  if (orba::drive_is_remote(in.options.dest_drive) == orba::Remote::Yes)
    jump_to(in, current_line(in).arg1);
}

void cmd_pause(Installer& in) {
  std::string_view text = current_line(in).arg1;
  if (!text.empty()) show_instruct_text(in, text);
  beep(in);
  read_any_key(in);
  select_window(in, kStatus);
}

void cmd_exit(Installer& in) {
  exit_installer(in);
}

void cmd_rem(Installer&) {}

}  // namespace install
