// Placeholders until the font tables are typed in; this file goes when they are.
#include "printers/fonts/font_types.h"
namespace kerv {
namespace {
constexpr LogicalFont kL[19] = {};
constexpr FontDescriptor kD[12] = {};
constexpr const char* kS[12] = {"", "", "", "", "", "", "", "", "", "", "", ""};
constexpr std::int16_t kW[12][kWidthEntries] = {};
}  // namespace
const FontSet kFonts8II{kL, kD, kS, kW, 12};
const FontSet kFontsCN2{kL, kD, kS, kW, 10};
const FontSet kFontsHP2{kL, kD, kS, kW, 10};
}  // namespace kerv
