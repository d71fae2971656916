#include "install/archives.h"

#include "install/commands_table.h"

namespace install {

// SYSTEM and UNZIP are built by the issue after next; until then they stop the installation
// with a report that says so.
void cmd_system(Installer& in) {
  not_available_yet(in);
}
void cmd_unzip(Installer& in) {
  not_available_yet(in);
}

}  // namespace install
