#include "cups/printout.h"

#include <optional>

#include "render/builds.h"
#include "render/painter.h"
#include "render/paper.h"
#include "render/sheets.h"
#include "tools/sequence.h"

namespace orba_cups {

namespace {

std::optional<orba_render::Paper> asked_paper(Media media) {
  switch (media) {
    case Media::letter: return orba_render::Paper::letter;
    case Media::legal: return orba_render::Paper::legal;
    case Media::a4: return orba_render::Paper::a4;
    case Media::document: break;
  }
  return std::nullopt;
}

}  // namespace

bool print_pdf(std::string_view bytes, const std::string& build, Media media,
               const std::string& pdf_path, Printout& out, std::string& error) {
  using namespace orba_render;
  const RenderBuild* b = nullptr;
  if (build.empty()) {
    const BuildGuess g = guess_build(bytes);
    b = g.build;
    out.recognised = g.reason;
  } else if (!(b = find_build(build))) {
    error = "no such build: " + build + " (8ii, cn2 or hp2)";
    return false;
  }
  out.build = b->name;
  const std::optional<Paper> asked = asked_paper(media);
  const PaperChoice paper = choose_paper(asked);
  out.paper = std::string(paper_name(paper.paper)) + ", " + (asked ? "as the queue asks" : paper.reason);

  // A first reading counts the sheets and finds the unknown sequences, keeping no sheet, so
  // that a limit refuses the job before anything is written.
  const DecodeOptions options{paper.paper, kListedUnknowns};
  Counts counts;
  const DecodeResult r = count_sheets(bytes, *b, options, kMaxSheets, counts);
  out.pages = counts.pages;
  out.runs = counts.runs;
  out.rects = counts.rects;
  for (const Unknown& u : r.unknowns)
    out.unknowns.push_back("byte " + std::to_string(u.offset) + ": unknown sequence " +
                           orba_tools::notation(u.bytes));
  out.unknown_count = r.unknown_count;
  if (!r.limit.empty()) {
    error = r.limit + ": the document is not printed";
    return false;
  }
  if (r.sheets > kMaxSheets) {
    error = "the document prints more than " + std::to_string(kMaxSheets) + " sheets, the most printed";
    return false;
  }
  if (r.sheets == 0) {
    error = "the document prints no page";
    return false;
  }

  // The second reading paints each sheet as it is ended: one sheet's marks at a time.
  const bool ok = paint_pdf(bytes, *b, options, pdf_path, error);
  release_font_caches();  // after the writer has let go of its faces
  return ok;
}

}  // namespace orba_cups
