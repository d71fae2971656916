// Font tables of the 8II build: Canon LBP-8 with the 8II cartridge.
#include "printers/fonts/8ii/fonts_8ii.h"

#include <iterator>

namespace kerv {

namespace {

using fonts_8ii::kCount;

// 0x9B is CSI, 0x1B is ESC; literals are split where a digit follows an escape.
// One string a line.
// clang-format off
constexpr const char* kSelection[] = {
    "\x9B?8l\x1B(#0\x9B?0 K\x9B" "100;100 B",
    "\x9B?8l\x1B(#0\x9B?0 K\x9B" "100;200 B",
    "\x9B?8l\x1B($0\x9B?0 K\x9B" "100;100 B",
    "\x9B?8l\x1B(&0\x9B?0 K\x9B" "100;100 B",
    "\x9B?8l\x1B('0\x9B?0 K\x9B" "100;100 B",
    "\x9B?8l\x1B((0\x9B?0 K\x9B" "100;100 B",
    "\x9B?8l\x1B((0\x9B?0 K\x9B" "100;200 B",
    "\x9B?8l\x1B((1\x9B?0 K\x9B" "100;100 B",
    "\x9B?8h\x1B()0\x9B" "2 K\x9B" "100;100 B",
    "\x9B?8h\x1B(B\x9B" "0 K\x9B" "23m\x9B" "22m\x9B" "3y\x9B" "100;100 B",
    "\x9B?8h\x1B(B\x9B" "0 K\x9B" "23m\x9B" "1m\x9B" "3y\x9B" "100;100 B",
    "\x9B?8h\x1B(B\x9B" "2 K\x9B" "23m\x9B" "22m\x9B" "3y\x9B" "100;100 B",
};
// clang-format on

static_assert(std::size(kSelection) == kCount);
static_assert(font_checks::selection_ok(kSelection, kCount));

}  // namespace

constinit const FontSet kFonts8II{fonts_8ii::kLogical, fonts_8ii::kDescriptors, kSelection,
                                  fonts_8ii::kWidths.w, kCount};

}  // namespace kerv
