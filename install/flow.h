// The commands that steer the flow of a control file.
#pragma once

namespace install {

struct Installer;

// GOTO, IFMONO, IFEXIST, IF_NOT_EXIST, IFCURRENT, ASK, IFRESPONSE, IFREMOTE, PAUSE, EXIT,
// REM and ";".
void cmd_goto(Installer& in);
void cmd_ifmono(Installer& in);
void cmd_ifexist(Installer& in);
void cmd_if_not_exist(Installer& in);
void cmd_ifcurrent(Installer& in);
void cmd_ask(Installer& in);
void cmd_ifresponse(Installer& in);
void cmd_ifremote(Installer& in);
void cmd_pause(Installer& in);
void cmd_exit(Installer& in);
void cmd_rem(Installer& in);

}  // namespace install
