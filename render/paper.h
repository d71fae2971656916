// The paper a file is printed on when it names none: the one asked for, else the system's
// (PAPERSIZE, then the paper size file), else letter, with what decided it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "render/display_list.h"

namespace orba_render {

// letter, legal or a4, in any case; nothing for another name.
std::optional<Paper> paper_named(std::string_view name);

struct PaperChoice {
  Paper paper;
  std::string reason;  // "--paper", "the system's paper (PAPERSIZE)", ...
};
PaperChoice choose_paper(std::optional<Paper> asked);

}  // namespace orba_render
