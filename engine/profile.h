// What makes one build of the engine differ from another.
#pragma once
#include "printers/fonts/font_types.h"
#include "printers/interface.h"

namespace kerv {

struct BuildProfile {
  const char* ext_name;       // printer-ready extension without its period: "8II"
  const char* ready_ext;      // with the period: ".8II"
  const char* printer_name;   // banner and ID_PRINTER
  const char* font_list;      // banner
  const FontSet& fonts;
  const PrinterBackend& backend;
};

const BuildProfile& profile_8ii();
const BuildProfile& profile_cn2();
const BuildProfile& profile_hp2();

constexpr const char* kVersionTag = ":ORBA:1.63.0I";
constexpr const char* kVersion = "1.63.0I";

}  // namespace kerv
