// Diskettes and volumes: whether the source drive can be read, the wait for a readable
// diskette, and the volume commands.
#pragma once

namespace install {

struct Installer;

// What a wait for a named volume keeps (the volume message and the check count); filled in
// with the volume commands.
struct VolumeState {};

// A drive is readable when its directory (ORBA_DRIVE_X) exists and can be listed.
bool diskette_readable(char drive);
// Returns once the diskette in the drive is readable; Q at the prompt ends the installation.
void wait_for_diskette(Installer& in, char drive);

// LOAD_VOL, LOAD_APPLICATION, NEXT_APPLICATION.
void cmd_load_vol(Installer& in);
void cmd_load_application(Installer& in);
void cmd_next_application(Installer& in);

}  // namespace install
