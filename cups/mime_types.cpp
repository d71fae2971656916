// Writes orba.types, the MIME types by which CUPS recognises KERV output: the Canon output
// of the 8II and CN2 builds and the PCL output of the HP2 build, each by the font selection
// strings of its builds' tables in the first 4 KiB (KERV selects its start-up font first
// thing), as orba-render recognises a build.
//   orba-mime-types FILE
#include <cstdio>
#include <string>
#include <string_view>

#include "render/builds.h"

namespace {

constexpr std::size_t kLookAhead = 4096;  // the most of a file CUPS reads to type it

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out + ">";
}

// The rules of one type: any selection string of the builds; above CUPS's own types (a PCL
// file that begins with a reset is "raw" to them), so that KERV output is never sent raw
// to a printer that does not speak its language.
std::string type_line(const char* type, std::initializer_list<const orba_render::RenderBuild*> builds,
                      const char* first) {
  std::string out = std::string(type) + " priority(150)";
  if (first) out += " \\\n  " + std::string(first);
  for (const orba_render::RenderBuild* b : builds)
    for (const orba_render::PrinterFont& f : b->fonts)
      out += " \\\n  contains(0," + std::to_string(kLookAhead) + "," + hex(f.selection) + ")";
  return out + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: orba-mime-types FILE\n", stderr);
    return 2;
  }
  std::string text =
      "# KERV output, recognised by its builds' font selection strings (written from the\n"
      "# builds' font tables; do not edit). orba.convs turns both types into PDF.\n";
  // A Canon file may also begin with the Canon control sequence introducer.
  text += type_line("application/vnd.orba-canon", {&orba_render::build_8ii(), &orba_render::build_cn2()},
                    "string(0,<9B>)");
  text += type_line("application/vnd.orba-pcl", {&orba_render::build_hp2()}, nullptr);
  FILE* f = std::fopen(argv[1], "w");
  if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
