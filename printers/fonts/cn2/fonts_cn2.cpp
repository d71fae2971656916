// Font tables of the CN2 build: Canon LBP-8 with the 1G cartridge.
#include "printers/fonts/cn2/fonts_cn2.h"

#include <iterator>

namespace kerv {

namespace {

using fonts_cn2::kCount;

// 0x9B is CSI, 0x1B is ESC; literals are split where a digit follows an escape.
// One string a line.
// clang-format off
constexpr const char* kSelection[] = {
    "\x1B(B\x9B?0 K\x9B" "2 I\x9B" "80 C\x9B" "7 I\x9B" "23m\x9B" "22m\x9B" "242y",
    "\x1B(B\x9B?0 K\x9B" "2 I\x9B" "120 C\x9B" "7 I\x9B" "23m\x9B" "22m\x9B" "242y",
    "\x1B(B\x9B?0 K\x9B" "2 I\x9B" "120 C\x9B" "7 I\x9B" "23m\x9B" "1m\x9B" "242y",
    "\x1B(B\x9B?0 K\x9B" "2 I\x9B" "140 C\x9B" "7 I\x9B" "23m\x9B" "1m\x9B" "242y",
    "\x1B(B\x9B?1154 K\x9B" "2 I\x9B" "91 C\x9B" "7 I\x9B" "23m\x9B" "22m\x9B" "0y",
    "\x1B(B\x9B?1200 K\x9B" "2 I\x9B" "100 C\x9B" "7 I\x9B" "23m\x9B" "22m\x9B" "0y",
    "\x1B(B\x9B" "0 K\x9B" "23m\x9B" "22m\x9B" "3y",
    "\x1B(B\x9B" "0 K\x9B" "23m\x9B" "1m\x9B" "3y",
    "\x1B(B\x9B" "2 K\x9B" "2 I\x9B" "82 C\x9B" "7 I\x9B" "23m\x9B" "22m\x9B" "3y",
    "\x9B" "0%r\x1B(B\x9B?0 K\x9B" "2 I\x9B" "53 C\x9B" "7 I\x9B" "23m\x9B" "1m\x9B" "100y",
};
// clang-format on

static_assert(std::size(kSelection) == kCount);
static_assert(font_checks::selection_ok(kSelection, kCount));

}  // namespace

constinit const FontSet kFontsCN2{fonts_cn2::kLogical, fonts_cn2::kDescriptors, kSelection,
                                  fonts_cn2::kWidths.w, kCount};

}  // namespace kerv
