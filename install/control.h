// The control-file interpreter: command line, the main sequence, reading INSTALL.CTL into
// the control line table, and the dispatch loop with its labels and forward jumps.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "install/installer.h"

namespace install {

// The first line of every report that refuses a control file.
constexpr std::string_view kInvalidControlFile = "Invalid INSTALL.CTL file.";

// Drive words and option words (the words after the program's name).
void read_command_line(Options& options, const std::vector<std::string>& words);

// The bytes of a file as a DOS program reads them in text mode: up to the first Ctrl-Z,
// each CR LF as LF.
std::string text_mode(std::string_view bytes);

// How reading a control file's bytes ended.
enum class ReadResult { Ok, TooManyLines, StoreFull };
// Reads the bytes of a control file into the table, as the file would be read line by line:
// 127 characters at most per read, CR LF or LF, Ctrl-Z ends the file. Stops at the first line
// that does not fit; the table then holds the lines before it.
ReadResult read_control_text(ControlState& control, std::string_view bytes);
// The next read of a control file's text (as text_mode gives it), taken off its front: up to
// and with its LF, 127 characters at most.
std::string_view next_control_read(std::string_view& rest);
// Splits one line (as read, line end included) into command word and two arguments.
void split_control_line(std::string_view line, std::string_view& word, std::string_view& arg1,
                        std::string_view& arg2);

// Reads INSTALL.CTL of the source diskette into the table (prompts while it cannot be read).
void load_control_file(Installer& in, const std::string& source_path);
// Runs the table from its first line.
void run_control_file(Installer& in);
// Loads the source diskette's INSTALL.CTL in place of the running one, which ends with the
// running line; the dispatch loop then runs the new table from its first line.
void chain_control_file(Installer& in);

// The line being run, and the paths its arguments name.
const ControlLine& current_line(const Installer& in);
std::string dest_path(const Installer& in, std::string_view arg);
std::string source_path(const Installer& in, std::string_view arg);
// Starts the search for the label with the next line.
void jump_to(Installer& in, std::string_view label);
// After the run: the line that names a jump whose label was never found, else empty.
std::string unfound_jump_note(const Installer& in);

// One installation in-process on the words (the program's name first): the main sequence
// from the main screen to the closing box. Returns the exit status.
int run_installer(const std::vector<std::string>& args, orba::Console& console,
                  const Settings& settings);
// The program: the process's console, the settings from the environment. A wrapper may put
// itself between the installer and the console (a scripted operator).
using ConsoleWrapper = std::function<std::unique_ptr<orba::Console>(std::unique_ptr<orba::Console>)>;
int installer_main(int argc, char** argv, const ConsoleWrapper& wrap = nullptr);

}  // namespace install
