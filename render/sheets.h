// The two readings of an input that is painted sheet by sheet: the first counts, the second
// paints, so that a limit refuses the input before anything is written.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "render/builds.h"
#include "render/composer.h"
#include "render/display_list.h"

namespace orba_render {

// Reads the bytes keeping no sheet: counts the sheets and their marks, and stops past
// max_sheets (the result's sheets then exceed it).
DecodeResult count_sheets(std::string_view bytes, const RenderBuild& build,
                          const DecodeOptions& options, std::size_t max_sheets, Counts& counts);

// Reads the bytes again, painting each sheet into the PDF at path as it is ended; false,
// with the reason, when the PDF cannot be written.
bool paint_pdf(std::string_view bytes, const RenderBuild& build, const DecodeOptions& options,
               const std::string& path, std::string& error);

}  // namespace orba_render
