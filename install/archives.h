// Archive extraction and outside commands.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace install {

struct Installer;

// The longest command text UNZIP starts.
constexpr std::size_t kMaxCommandText = 127;

// SYSTEM, UNZIP.
void cmd_system(Installer& in);
void cmd_unzip(Installer& in);

// The extraction program's path: the product directory's copy when it can be opened for
// reading, else the one in the root of the source diskette.
std::string unzip_program(const Installer& in);
// The program, " -o ", the source path and the archive without one leading backslash.
std::string unzip_command_text(const Installer& in, std::string_view archive);
// The words of a command text: runs of blanks separate.
std::vector<std::string> command_words(std::string_view text);
// The second line of the report for an exit code other than 0.
std::string_view unzip_failure_text(int code);

}  // namespace install
