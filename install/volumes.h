// Diskettes and volumes: whether the source drive can be read, the VOLID file that names a
// diskette, the prompts to insert one, and the volume commands.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace install {

struct Installer;

constexpr std::size_t kVolidChars = 19;       // of the first line of a VOLID file
constexpr std::size_t kMaxVolumeMessage = 80;

// What one wait for a named volume keeps.
struct VolumeState {
  std::string message;  // set by each check, shown by the next prompt; empty for nothing
  int check_count = 0;  // checks since the wait began
};

// The first line of a VOLID file as read: its first 19 characters in text mode, up to and
// with its line end; nothing after a NUL byte.
std::string volid_line(std::string_view file_bytes);
// The volume name in that line: after an opening double quote, if there is one, up to the
// closing one; without a closing quote the whole line (its line end included).
std::string_view volume_name(std::string_view line);
// The name as the mismatch message shows it: the line without its opening quote and without
// the double quotes, CRs and LFs at its end.
std::string_view shown_name(std::string_view line);
// '?' takes any one character, '*' accepts whatever follows, other characters must be equal
// (letter case counts); a '*' after the name's last character is never reached.
bool volume_name_matches(std::string_view pattern, std::string_view name);
// The message for a mismatch, cut to 80 characters.
std::string mismatch_message(std::string_view pattern, std::string_view shown);

// A drive is readable when its directory (ORBA_DRIVE_X) exists and can be listed.
bool diskette_readable(char drive);
// Returns once the diskette in the drive is readable; Q at the prompt ends the installation.
void wait_for_diskette(Installer& in, char drive);
// Whether the diskette's VOLID names a volume the pattern accepts; sets the volume message.
bool volume_matches(Installer& in, char drive, std::string_view pattern);
// Asks for the diskette with the label, waits for C, then for a readable diskette.
void prompt_for_disk(Installer& in, char drive, std::string_view label);
// Returns once the diskette in the drive matches the pattern.
void load_volume(Installer& in, char drive, std::string_view pattern, std::string_view label);

// LOAD_VOL, LOAD_APPLICATION, NEXT_APPLICATION.
void cmd_load_vol(Installer& in);
void cmd_load_application(Installer& in);
void cmd_next_application(Installer& in);

}  // namespace install
