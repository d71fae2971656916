#include "install/volumes.h"

#include <dirent.h>

#include "install/commands_table.h"
#include "install/installer.h"
#include "install/prompts.h"
#include "install/screen.h"
#include "platform/dos_fs.h"

namespace install {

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
    if (diskette_readable(drive)) return;
    show_status(in, "Waiting for a diskette", 4);
    select_window(in, kInstructions);
    set_colour(in, 5);
    centre_text(in, "CANNOT read the diskette in drive  !", 6);
    set_colour(in, 6);
    const char letter[] = {drive, ':'};
    put_text(in, std::string_view(letter, 2), 56, 6, 80);
    set_colour(in, 4);
    centre_text(in, "Make sure that the drive door is properly latched", 7);
    centre_text(in, "Press C to continue or Q to quit", 8);
    wait_continue_or_quit(in, "\"Press C to continue or Q to quit\" (CANNOT read the diskette in drive " +
                                  std::string(letter, 2) + ")");
  }
}

// The volume commands are built by the next issue; until then they stop the installation
// with a report that says so.
void cmd_load_vol(Installer& in) {
  not_available_yet(in);
}
void cmd_load_application(Installer& in) {
  not_available_yet(in);
}
void cmd_next_application(Installer& in) {
  not_available_yet(in);
}

}  // namespace install
