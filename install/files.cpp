#include "install/files.h"

#include "install/commands_table.h"

namespace install {

// The file commands are built by the next issue; until then they stop the installation
// with a report that says so.
void cmd_copysubs(Installer& in) {
  not_available_yet(in);
}
void cmd_copy_child(Installer& in) {
  not_available_yet(in);
}
void cmd_adopt_child(Installer& in) {
  not_available_yet(in);
}
void cmd_copy(Installer& in) {
  not_available_yet(in);
}
void cmd_clone(Installer& in) {
  not_available_yet(in);
}
void cmd_del(Installer& in) {
  not_available_yet(in);
}
void cmd_ren(Installer& in) {
  not_available_yet(in);
}
void cmd_touch_file(Installer& in) {
  not_available_yet(in);
}
void cmd_cd_dest(Installer& in) {
  not_available_yet(in);
}

}  // namespace install
