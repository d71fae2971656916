// Archive extraction and outside commands.
#pragma once

namespace install {

struct Installer;

// SYSTEM, UNZIP.
void cmd_system(Installer& in);
void cmd_unzip(Installer& in);

}  // namespace install
