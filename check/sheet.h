// Where the marks of a run land on the sheet, against the paper and its printable area.
#pragma once
#include <string>
#include <vector>

#include "check/findings.h"
#include "render/display_list.h"

namespace orba_check {

// The border of the sheet no printer of the builds marks: a sixth of an inch.
constexpr double kUnprintable = 50;

// Adds the findings for marks off the paper, outside its printable area, or text that runs
// past the right edge of the logical page. Alike marks are told once, with their count.
void check_sheets(const orba_render::DisplayList& list, const std::string& file,
                  std::vector<Finding>& out);

}  // namespace orba_check
