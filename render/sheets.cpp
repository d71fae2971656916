/*
 * Decodes the same bytes into one of two sinks: the first adds up marks and can end the reading by
 * returning false, the second hands each sheet to a PDF writer.
 */
#include "render/sheets.h"

#include "render/painter.h"

namespace orba_render {

DecodeResult count_sheets(std::string_view bytes, const RenderBuild& build,
                          const DecodeOptions& options, std::size_t max_sheets, Counts& counts) {
  return decode(bytes, build, options, [&](Page&& page, std::size_t n) {
    add_marks(counts, page);
    // With max_sheets 2, sheet 3 is still counted before the decoding stops.
    return n <= max_sheets;
  });
}

bool paint_pdf(std::string_view bytes, const RenderBuild& build, const DecodeOptions& options,
               const std::string& path, std::string& error) {
  PdfWriter pdf(build, path);
  if (!pdf.open(error)) return false;
  decode(bytes, build, options, [&](Page&& page, std::size_t) {
    pdf.add(page);
    return true;
  });
  return pdf.finish(error);
}

}  // namespace orba_render
