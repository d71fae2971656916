// Font tables of the HP2 build: the CN2 build's fonts, selected with PCL.
#include <iterator>

#include "printers/fonts/cn2/fonts_cn2.h"

namespace kerv {

namespace {

using fonts_cn2::kCount;

// Portrait, ASCII symbol set, then spacing, pitch, height, style, stroke weight and typeface.
// One string a line.
// clang-format off
constexpr const char* kSelection[] = {
    "\x1B&l0O\x1B(0U\x1B(s1p33.33h7.98v0s0b242T",
    "\x1B&l0O\x1B(0U\x1B(s1p23.07h12.00v0s0b242T",
    "\x1B&l0O\x1B(0U\x1B(s1p25.00h12.00v0s3b242T",
    "\x1B&l0O\x1B(0U\x1B(s1p20.00h13.98v0s3b242T",
    "\x1B&l0O\x1B(0U\x1B(s0p11.54h9.12v0s0b100T",
    "\x1B&l0O\x1B(0U\x1B(s0p12.00h9.96v0s0b211T",
    "\x1B&l0O\x1B(0U\x1B(s0p10.00h12.00v0s0b3T",
    "\x1B&l0O\x1B(0U\x1B(s0p10.00h12.00v0s3b3T",
    "\x1B&l0O\x1B(0U\x1B(s0p16.6h8.50v0s0b3T",
    "\x1B&l0O\x1B(0U\x1B(s1p42.86h5.28v0s1b100T",
};
// clang-format on

static_assert(std::size(kSelection) == kCount);
static_assert(font_checks::selection_ok(kSelection, kCount));

}  // namespace

constinit const FontSet kFontsHP2{fonts_cn2::kLogical, fonts_cn2::kDescriptors, kSelection,
                                  fonts_cn2::kWidths.w, kCount};

}  // namespace kerv
