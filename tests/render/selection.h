// The bytes that select a physical font of a build, as test inputs.
#pragma once
#include <string>

#include "render/builds.h"

namespace orba_test {

inline std::string sel(const orba_render::RenderBuild& b, int physical) {
  return std::string(b.fonts.at(static_cast<std::size_t>(physical)).selection);
}

}  // namespace orba_test
