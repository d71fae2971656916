// orba-render's decoders on random printer bytes: each build's decoder, and the build the
// bytes are guessed to be, ends, reports every unknown sequence where the input holds it, in
// order, and gives text runs with one advance a character and finite positions.
//
// Input: one setting byte (its value modulo 3 the build: 8II, CN2, HP2), then the bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/builds.h"
#include "render/composer.h"
#include "render/display_list.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "render_fuzz: %s\n", what.c_str());
  std::abort();
}

void check(std::string_view bytes, const orba_render::RenderBuild& build) {
  const orba_render::DecodeResult r = orba_render::decode(bytes, build);
  std::size_t next = 0;
  for (const orba_render::Unknown& u : r.unknowns) {
    if (u.offset < next || u.bytes.empty() || u.offset + u.bytes.size() > bytes.size() ||
        bytes.substr(u.offset, u.bytes.size()) != u.bytes)
      fail(std::string(build.name) + ": unknown sequence at " + std::to_string(u.offset) +
           " is not the input's, or out of order");
    next = u.offset + u.bytes.size();
  }
  for (const orba_render::Page& p : r.list.pages)
    for (const orba_render::Mark& m : p.marks) {
      if (const auto* t = std::get_if<orba_render::TextRun>(&m)) {
        if (t->text.empty() || t->advance.size() != t->text.size())
          fail(std::string(build.name) + ": a text run without one advance a character");
        if (!std::isfinite(t->x) || !std::isfinite(t->y))
          fail(std::string(build.name) + ": a text run at no finite position");
      } else {
        const auto& q = std::get<orba_render::Rect>(m);
        if (!(q.w > 0 && q.h > 0) || !std::isfinite(q.x + q.y + q.w + q.h))
          fail(std::string(build.name) + ": a rectangle of no area or no finite position");
      }
    }
  (void)orba_render::format_list(r.list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const orba_render::RenderBuild* builds[] = {&orba_render::build_8ii(), &orba_render::build_cn2(),
                                              &orba_render::build_hp2()};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  check(bytes, *builds[data[0] % 3]);
  check(bytes, *orba_render::guess_build(bytes).build);
  return 0;
}
