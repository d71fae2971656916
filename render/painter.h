// Paints a display list with cairo: one PDF of all pages (text as text, rectangles as
// paths), or one PNG per page. Fonts come from fontconfig: each physical font of the build
// gets a face by its pitch, weight and slant, sized to its width table; every character
// stands where the display list puts it, its glyph fitted inside its cell. PNG pages put
// rectangles on whole pixels.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "render/builds.h"
#include "render/display_list.h"

namespace orba_render {

// A PDF written sheet by sheet, so that only one sheet's marks need be held at a time.
class PdfWriter {
 public:
  PdfWriter(const RenderBuild& build, const std::string& path);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  bool open(std::string& error);
  void add(const Page& page);
  // Puts the file in place; false, with the reason, when it could not be written.
  bool finish(std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Sheets as PNG files, one at a time, with the faces kept from one sheet to the next.
class PngWriter {
 public:
  PngWriter(const RenderBuild& build, int dpi);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  bool write(const Page& page, const std::string& path, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

bool write_pdf(const DisplayList& list, const RenderBuild& build, const std::string& path,
               std::string& error);

// Page n goes to BASE-n.png; `written` receives the names, in page order.
bool write_pngs(const DisplayList& list, const RenderBuild& build, int dpi,
                const std::string& base, std::vector<std::string>& written, std::string& error);

// Frees what cairo and fontconfig keep for the process's life, so that a leak check at exit
// sees only what the program itself lost. Call once, after the last painting.
void release_font_caches();

}  // namespace orba_render
