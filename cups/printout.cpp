#include "cups/printout.h"

#include "render/builds.h"
#include "render/composer.h"
#include "render/display_list.h"
#include "render/painter.h"
#include "tools/sequence.h"

namespace orba_cups {

namespace {

void put_on(orba_render::DisplayList& list, Media media) {
  using orba_render::Paper;
  if (media == Media::document || media == Media::letter) return;
  const Paper sheet = media == Media::legal ? Paper::legal : Paper::a4;
  for (orba_render::Page& p : list.pages)
    if (p.paper == Paper::letter) p.paper = sheet;
}

}  // namespace

bool print_pdf(std::string_view bytes, const std::string& build, Media media,
               const std::string& pdf_path, Printout& out, std::string& error) {
  const orba_render::RenderBuild* b = nullptr;
  if (build.empty()) {
    const orba_render::BuildGuess g = orba_render::guess_build(bytes);
    b = g.build;
    out.recognised = g.reason;
  } else if (!(b = orba_render::find_build(build))) {
    error = "no such build: " + build + " (8ii, cn2 or hp2)";
    return false;
  }
  out.build = b->name;

  orba_render::DecodeResult r = orba_render::decode(bytes, *b);
  for (const orba_render::Unknown& u : r.unknowns)
    out.unknowns.push_back("byte " + std::to_string(u.offset) + ": unknown sequence " +
                           orba_tools::notation(u.bytes));
  const orba_render::Counts c = orba_render::count_marks(r.list);
  out.pages = c.pages;
  out.runs = c.runs;
  out.rects = c.rects;
  if (r.list.pages.empty()) {
    error = "the document prints no page";
    return false;
  }
  put_on(r.list, media);
  const bool ok = orba_render::write_pdf(r.list, *b, pdf_path, error);
  orba_render::release_font_caches();
  return ok;
}

}  // namespace orba_cups
