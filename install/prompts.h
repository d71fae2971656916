// Keys, the beep, the questions the operator answers with one key, the two error reports
// and the end of the installer.
#pragma once
#include <cstdint>
#include <string_view>

#include "install/installer.h"

namespace install {

void beep(Installer& in);
// A line for standard error, its control characters written as '?': at once, or once the
// terminal is given back when the screen is on the terminal that standard error is.
void error_line(const Installer& in, std::string_view line);
// Waits for any key ("press any key"); its full key code.
std::uint16_t read_any_key(Installer& in);
// Waits for a key that decides something. When no key can come (the scripted keys have run
// out, the terminal is gone), a line on standard error names the question and the
// installation ends as Q does.
std::uint16_t read_decision_key(Installer& in, std::string_view question);
// Reads keys until C (returns) or Q (ends the installation); other keys beep. The question
// names the prompt in the line that says how the installation ended ("the prompt ...").
void wait_continue_or_quit(Installer& in, std::string_view question);
// Shows the question in colour 6, beeps, and reads keys until Y (true) or N (false).
bool ask_yes_no(Installer& in, std::string_view question);
// When a key is waiting: asks continue or quit over the screen, then puts the screen back.
void check_interrupt_key(Installer& in);
// The two error reports: the operator may continue (C) or quit (Q); the fatal one ends.
void report_problem(Installer& in, std::string_view first, std::string_view second);
[[noreturn]] void report_fatal(Installer& in, std::string_view first, std::string_view second);
// The one way out: blank screen, the closing box on standard output, then the note (if any)
// as one line on standard error, and the status.
[[noreturn]] void exit_installer(Installer& in, int status = kStatusDone, std::string_view note = {});
// " (INSTALL.CTL line N)" while a control line runs, else empty: where a prompt stood.
std::string prompt_place(const Installer& in);
// The sentence that asks the operator to call for help, with the support telephone number.
std::string help_request(const Installer& in);

}  // namespace install
