// Paints a display list with cairo: one PDF of all pages (text as text, rectangles as
// paths), or one PNG per page. Fonts come from fontconfig: each physical font of the build
// gets a face by its pitch, weight and slant, sized to its width table; every character
// stands where the display list puts it, its glyph fitted inside its cell. PNG pages put
// rectangles on whole pixels.
#pragma once
#include <string>
#include <vector>

#include "render/builds.h"
#include "render/display_list.h"

namespace orba_render {

bool write_pdf(const DisplayList& list, const RenderBuild& build, const std::string& path,
               std::string& error);

// Page n goes to BASE-n.png; `written` receives the names, in page order.
bool write_pngs(const DisplayList& list, const RenderBuild& build, int dpi,
                const std::string& base, std::vector<std::string>& written, std::string& error);

// Frees what cairo and fontconfig keep for the process's life, so that a leak check at exit
// sees only what the program itself lost. Call once, after the last painting.
void release_font_caches();

}  // namespace orba_render
