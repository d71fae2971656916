/*
 * Maps the command word of a control line to the function that runs it: the Installer constructor
 * stores the table in the control state, and the dispatch loop looks up in it the word of each
 * line that is neither a label nor skipped.
 */
#include "install/commands_table.h"

#include <array>

#include <string>

#include "install/archives.h"
#include "install/control.h"
#include "install/prompts.h"
#include "install/files.h"
#include "install/flow.h"
#include "install/screen.h"
#include "install/volumes.h"
#include "install/words.h"

namespace install {

namespace {

// The rows must number kCommandCount: one more does not compile, one fewer leaves a
// value-initialized row at the end.
constexpr std::array<Command, kCommandCount> kCommands = {{
    {"TITLE", cmd_title},
    {"STATUS", cmd_status},
    {"COPYSUBS", cmd_copysubs},
    {"COPY_CHILD", cmd_copy_child},
    {"ADOPT_CHILD", cmd_adopt_child},
    {"LOAD_VOL", cmd_load_vol},
    {"LOAD_APPLICATION", cmd_load_application},
    {"NEXT_APPLICATION", cmd_next_application},
    {"LOG", cmd_log},
    {"LOG_UPDATE", cmd_log_update},
    {"SYSTEM", cmd_system},
    {"SAVE_SCREEN", cmd_save_screen},
    {"RESTORE_SCREEN", cmd_restore_screen},
    {"CLEAR_SCREEN", cmd_clear_screen},
    {"COPY", cmd_copy},
    {"CLONE", cmd_clone},
    {"DEL", cmd_del},
    {"REN", cmd_ren},
    {"GOTO", cmd_goto},
    {"IFMONO", cmd_ifmono},
    {"IFEXIST", cmd_ifexist},
    {"IF_NOT_EXIST", cmd_if_not_exist},
    {"IFCURRENT", cmd_ifcurrent},
    {"INSTRUCT", cmd_instruct},
    {"ASK", cmd_ask},
    {"IFRESPONSE", cmd_ifresponse},
    {"TOUCH_FILE", cmd_touch_file},
    {"IFREMOTE", cmd_ifremote},
    {"CD_DEST", cmd_cd_dest},
    {"UNZIP", cmd_unzip},
    {"PAUSE", cmd_pause},
    {"EXIT", cmd_exit},
    {"REM", cmd_rem},
    {";", cmd_rem},
}};

}  // namespace

std::span<const Command> command_table() {
  return kCommands;
}

const Command* find_command(std::span<const Command> table, std::string_view word) {
  // Whole words are compared: "; note" finds the remark row, but ";note" finds none, nor does the
  // empty word of a blank line.
  for (const Command& c : table)
    if (same_word(c.name, word)) return &c;
  return nullptr;
}

}  // namespace install
