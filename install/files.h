// File operations: tree copies, single files, the update marker and the working directory.
#pragma once

namespace install {

struct Installer;

// What the file commands keep while they run (counters, modes, the copy buffer); filled in
// with the file commands.
struct FileState {};

// COPYSUBS, COPY_CHILD, ADOPT_CHILD, COPY, CLONE, DEL, REN, TOUCH_FILE, CD_DEST.
void cmd_copysubs(Installer& in);
void cmd_copy_child(Installer& in);
void cmd_adopt_child(Installer& in);
void cmd_copy(Installer& in);
void cmd_clone(Installer& in);
void cmd_del(Installer& in);
void cmd_ren(Installer& in);
void cmd_touch_file(Installer& in);
void cmd_cd_dest(Installer& in);

}  // namespace install
