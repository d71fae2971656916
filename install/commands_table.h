// The command table: the 34 commands of a control file in the order they are looked up.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

#include "install/installer.h"

namespace install {

constexpr std::size_t kCommandCount = 34;

std::span<const Command> command_table();
// The first row whose name equals the word without regard to letter case; null for none.
const Command* find_command(std::span<const Command> table, std::string_view word);

}  // namespace install
