// The three KERV builds as the previewer sees them: the printer language, and each physical
// font of the build's tables as the printer prints it (taken from its selection string).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/profile.h"

namespace orba_render {

enum class Language { canon, pcl };

struct PrinterFont {
  std::string_view selection;        // the bytes that select it
  const std::int16_t* widths;        // the build's width table (codes 0x20 to 0x7E)
  std::int16_t default_hmi;          // the spacing its selection sets
  bool proportional;                 // as its selection asks the printer, not as KERV measures
  bool bold = false, italic = false;
  double x_scale = 1;                // width over height (a double-width font: 2)
  int canon_fixed_mode = 0;          // Canon: +1 the selection sets fixed spacing, -1 clears it
};

// The printer's own font, in force before any selection: fixed pitch, 10 characters an inch,
// 6 lines an inch.
constexpr std::int16_t kOwnFontHmi = 30;
constexpr std::int16_t kOwnFontVmi = 50;

// The fonts' selection strings as a tree of bytes, walked from the node at 0: one node for
// each distinct prefix, its children linked through `next`.
struct SelectionNode {
  unsigned char byte;
  int font = -1;        // the font whose whole selection string ends here, or -1
  int child = -1;       // first node one byte further, or -1
  int next = -1;        // next node at the same depth under the same parent, or -1
};

struct RenderBuild {
  const char* name;  // "8ii", "cn2", "hp2"
  Language language;
  const kerv::BuildProfile& profile;
  std::vector<PrinterFont> fonts;  // by physical font number
  std::vector<SelectionNode> selections;  // node 0 the root (the empty prefix)
  // The bytes that come second in some selection string (all of them when one is shorter):
  // most sequences are told from every selection by that byte alone.
  std::array<bool, 256> second_bytes{};
};

// The physical font whose selection string starts at s[at] (the longest when several do),
// with the string's length; -1 when none does.
int selection_in_tree(const RenderBuild& b, std::string_view s, std::size_t at,
                      std::size_t& length);
inline int selection_at(const RenderBuild& b, std::string_view s, std::size_t at,
                        std::size_t& length) {
  if (at + 1 < s.size() && !b.second_bytes[static_cast<unsigned char>(s[at + 1])]) {
    length = 0;
    return -1;
  }
  return selection_in_tree(b, s, at, length);
}

// The build of that name (any case), or nullptr.
const RenderBuild* find_build(std::string_view name);
const RenderBuild& build_8ii();
const RenderBuild& build_cn2();
const RenderBuild& build_hp2();

struct BuildGuess {
  const RenderBuild* build;
  std::string reason;  // what in the bytes decided it
};
// The build whose printer language and font selection strings the bytes hold.
BuildGuess guess_build(std::string_view bytes);

}  // namespace orba_render
