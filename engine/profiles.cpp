// The three builds.
#include "engine/profile.h"

namespace kerv {

namespace {
// Each build's profile is a static local, made on the first call and then returned by reference,
// so callers share one object that lasts until the program ends.
constexpr const char* kCanonPrinter = "Canon LBP-8 A1,A2,II,IIT";
// Adjacent literals are joined as they stand, so the space after Elite keeps it apart from 12cpi.
constexpr const char* kFontList8II =
    "Cartridge Fonts (TVK 8II):\n   (prop)GSN 30(2),40,60,60,70,80(2),81,90    (fixed)Elite "
    "12cpi\nOn-Board  : (fixed) COURIER 10,10 BOLD, FOOTNOTE 15cpi\n";
constexpr const char* kFontList1G =
    "Cartridge Fonts (TVK 1G):\n   (prop)TMS:8,12,12B,14, HLV:small    (fixed)Elite,Sans "
    "Serif\nOn-Board  : (fixed) COURIER 10,10 BOLD, LINE_PRINTER 15cpi\n";
}  // namespace

const BuildProfile& profile_8ii() {
  // Values are matched by position, and four are plain strings: a swap would compile.
  static const BuildProfile p{"8II", ".8II", kCanonPrinter, kFontList8II, kFonts8II,
                              canon_backend()};
  return p;
}

const BuildProfile& profile_cn2() {
  static const BuildProfile p{"CN2", ".CN2", kCanonPrinter, kFontList1G, kFontsCN2,
                              canon_backend()};
  return p;
}

const BuildProfile& profile_hp2() {
  static const BuildProfile p{"HP2", ".HP2", "HP LaserJet series II and III", kFontList1G,
                              kFontsHP2, pcl_backend()};
  return p;
}

}  // namespace kerv
