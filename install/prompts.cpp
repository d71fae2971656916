/*
 * Reads the operator's keys, shows the error reports and ends the installation. The questions go
 * through read_decision_key, which turns exhausted keys into a quit, while read_any_key serves
 * prompts that any key settles. Quitting, fatal errors and the normal end meet in exit_installer,
 * which throws InstallEnd, so a caller of wait_continue_or_quit regains control only after C. When
 * the operator or an error ends the run, the note names the question or error and the control line
 * reached.
 */
#include "install/prompts.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "install/screen.h"
#include "platform/cp437.h"
#include "platform/printable.h"

namespace install {

namespace {

// The high byte is the scan code, the low byte the ASCII character: 0x2E43 is C and 0x2E63 is c.
// Whole codes are compared, so both cases need their own constant.
constexpr std::uint16_t kKeyC = 0x2E43, kKeyc = 0x2E63;
constexpr std::uint16_t kKeyQ = 0x1051, kKeyq = 0x1071;
constexpr std::uint16_t kKeyY = 0x1559, kKeyy = 0x1579;
constexpr std::uint16_t kKeyN = 0x314E, kKeyn = 0x316E;

constexpr std::string_view kContinueOrQuit = "Press C to continue or Q to quit";

// The closing box, in CP437, one text per line.
constexpr int kBoxInner = 52;
// Each text must be exactly kBoxInner characters wide, or the right edge no longer lines up with
// the corners.
constexpr std::string_view kBoxTexts[] = {
    "                                                    ",
    " Installation is complete.  Remove disk from drive. ",
    "   For further instructions refer to user manual.   ",
    "                                                    ",
};

void append_cp437(std::string& out, std::string_view bytes) {
  // The cast keeps bytes from 0x80 up, such as the frame's 0xC4, from turning negative where char
  // is signed.
  for (char c : bytes) orba::append_utf8(out, orba::cp437_to_unicode(static_cast<std::uint8_t>(c)));
}

std::string closing_box() {
  const std::string rule(kBoxInner, '\xC4');
  std::string out = "\r";
  append_cp437(out, "\xDA" + rule + "\xBF");
  out += '\n';
  for (std::string_view t : kBoxTexts) {
    append_cp437(out, "\xB3" + std::string(t) + "\xB3");
    out += '\n';
  }
  append_cp437(out, "\xC0" + rule + "\xD9");
  out += "\n\n";
  return out;
}

// The report's display up to its second line: the request for help, the two lines.
void show_report(Installer& in, std::string_view first, std::string_view second) {
  select_window(in, kInstructions);
  show_instruction(in, help_request(in), 4);
  show_status(in, first, 6);
  centre_text(in, second, 13);
  // A batch run's log says what went wrong.
  in.console.log_message(std::string(first) + " " + std::string(second));
}

}  // namespace

void error_line(const Installer& in, std::string_view line) {
  const std::string text = orba::printable(line) + "\n";
  // A line is held back only if all three hold: there is a list to keep it, the console has a
  // screen, and standard error is a terminal. A redirected standard error cannot disturb the
  // screen, so it is written at once.
  if (in.settings.after_screen && !in.console.headless() && isatty(fileno(in.settings.err))) {
    in.settings.after_screen->push_back(text);
    return;
  }
  std::fputs(text.c_str(), in.settings.err);
  std::fflush(in.settings.err);
}

void beep(Installer& in) {
  in.console.beep();
}

std::uint16_t read_any_key(Installer& in) {
  return in.console.read_key(orba::KeyWait::Acknowledge);
}

std::uint16_t read_decision_key(Installer& in, std::string_view question) {
  std::uint16_t key = in.console.read_key(orba::KeyWait::Decision);
  if (in.console.keys_exhausted())
    exit_installer(in, kStatusQuit,
                   "no key left to answer " + std::string(question) + prompt_place(in) +
                       "; the installation ends as Q does: it is not complete.");
  return key;
}

void wait_continue_or_quit(Installer& in, std::string_view question) {
  for (;;) {
    std::uint16_t key = read_decision_key(in, question);
    if (key == kKeyC || key == kKeyc) return;
    if (key == kKeyQ || key == kKeyq)
      exit_installer(in, kStatusQuit,
                     "stopped by Q at " + std::string(question) + prompt_place(in) +
                         ": the installation is not complete.");
    beep(in);
  }
}

// Q has no meaning here: it beeps like the other wrong keys, and the function returns only on Y or
// N.
bool ask_yes_no(Installer& in, std::string_view question) {
  show_instruction(in, question, 6);
  beep(in);
  for (;;) {
    std::uint16_t key = read_decision_key(in, "the question \"" + std::string(question) + "\"");
    if (key == kKeyY || key == kKeyy) return true;
    if (key == kKeyN || key == kKeyn) return false;
    beep(in);
  }
}

void check_interrupt_key(Installer& in) {
  if (!in.console.key_waiting()) return;
  constexpr std::string_view question = "A key was pressed.  Press C to Continue or Q to Quit";
  // The cells are saved before the question is drawn over them. Only C reaches the lines that put
  // them back, since Q leaves by an exception.
  const Cells aside = read_screen(in);
  // The colour goes back with the screen, so the next text is drawn as it would have been.
  const int colour = in.screen.colour;
  show_instruction(in, question, 6);
  wait_continue_or_quit(in, "the question \"" + std::string(question) + "\"");
  write_screen(in, aside);
  set_colour(in, colour);
}

void report_problem(Installer& in, std::string_view first, std::string_view second) {
  // Taken before show_report changes the colour. The two windows are cleared afterwards, not
  // restored, so what they showed before the report is gone.
  int saved = in.screen.colour;
  show_report(in, first, second);
  set_colour(in, 4);
  centre_text(in, kContinueOrQuit, 8);
  wait_continue_or_quit(in, "the report \"" + std::string(first) + "\"");
  clear_window(in, kInstructions);
  clear_window(in, kStatus);
  set_colour(in, saved);
}

void report_fatal(Installer& in, std::string_view first, std::string_view second) {
  show_report(in, first, second);
  set_colour(in, 6);
  centre_text(in, "Press any key to exit to DOS", 8);
  beep(in);
  beep(in);
  read_any_key(in);
  // The second line says what went wrong; a first line that ends in a colon leads into it.
  std::string what(second);
  // For example, "Cannot read:" and "bad sector" become "Cannot read: bad sector."; without the
  // colon only the second text is kept, with its full stop.
  if (!first.empty() && first.back() == ':') what = std::string(first) + " " + what;
  if (!what.empty() && what.back() != '.') what += '.';
  // current_line counts from 0, so after adding 1 the value 0 is free to mean that no line was
  // running, and the note then names none.
  const int line = in.control.running ? in.control.current_line + 1 : 0;
  exit_installer(in, kStatusFatal,
                 "ended by an error" + (line ? " on line " + std::to_string(line) : "") + ": " + what);
}

std::string prompt_place(const Installer& in) {
  if (!in.control.running) return {};
  return " (INSTALL.CTL line " + std::to_string(in.control.current_line + 1) + ")";
}

// The order matters: the cells are blanked before the console is given back, and standard output
// is flushed before the note is written, so on a shared terminal the note follows the box.
void exit_installer(Installer& in, int status, std::string_view note) {
  set_colour(in, 10);
  for (int r = 1; r <= orba::kScreenRows; ++r) blank_cells(in, r, 1, orba::kScreenCols);
  // The box goes to standard output once the terminal shows its own screen again.
  in.console.restore();
  const std::string box = closing_box();
  std::fwrite(box.data(), 1, box.size(), in.settings.out);
  std::fflush(in.settings.out);
  if (!note.empty()) {
    const std::string line = "orba-install: " + orba::printable(note) + "\n";
    std::fputs(line.c_str(), in.settings.err);
    std::fflush(in.settings.err);
  }
  throw InstallEnd{status};
}

std::string help_request(const Installer& in) {
  const std::string& phone = in.settings.support_phone;
  return "Please correct the problem or call " + (phone.empty() ? "your supplier" : phone) +
         " for assistance.";
}

}  // namespace install
