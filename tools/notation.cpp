// kerv-notation FILE [BYTES]: how much a printer file holds, and its first bytes in the
// sequence notation (CSI, ESC, SP, CR, LF, FF, BEL, 0xHH, text).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/counts.h"
#include "platform/version.h"
#include "tools/sequence.h"

namespace {

constexpr const char* kUsage = "usage: kerv-notation FILE [BYTES]\n";
constexpr const char* kHelp =
    "Shows what a printer file holds: its size and number of form feeds (each ends a\n"
    "sheet), then its first BYTES bytes (160 when not given, 0 for all of them) in the\n"
    "sequence notation, tokens separated by blanks:\n"
    "  CSI  the byte 0x9B (Canon control sequences)    ESC  0x1B\n"
    "  SP   a blank    CR  0x0D    LF  0x0A    FF  0x0C (form feed)    BEL  0x07\n"
    "  0xHH any other byte below 0x20 or from 0x7F on\n"
    "  text printable characters as they are, a run of them as one token\n"
    "FILE - reads standard input: kerv-hp2 JOB.STR invoice 0 | kerv-notation - 0\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return orba::print_version("kerv-notation");
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "%skerv-notation --help says more.\n", kUsage);
    return 2;
  }
  char* end = nullptr;
  // Without BYTES end stays null, so the check below must test argc before it looks at *end.
  const std::size_t show = argc == 3 ? std::strtoul(argv[2], &end, 10) : 160;
  // end == argv[2] means that no digit was found, and *end that something follows the number:
  // "12x" stops at the x and is rejected.
  if (argc == 3 && (end == argv[2] || *end)) {
    std::fprintf(stderr, "kerv-notation: BYTES is a number: %s\n", argv[2]);
    return 2;
  }
  std::stringstream s;
  if (std::strcmp(argv[1], "-") == 0) {
    s << std::cin.rdbuf();
  } else {
    // Binary mode keeps CR and LF as they stand in the file, so that size and notation are exact.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "kerv-notation: cannot read %s\n", argv[1]);
      return 1;
    }
    s << in.rdbuf();
  }
  const std::string bytes = s.str();
  // A BYTES of 0 or beyond the end means the whole file: with the default of 160, a file of 100
  // bytes gives n = 100 and one of 5000 gives n = 160.
  const std::size_t n = show == 0 || show > bytes.size() ? bytes.size() : show;
  std::size_t pages = 0;
  // Form feeds are counted over the whole file, not just the n bytes shown; each comparison adds 0
  // or 1.
  for (char c : bytes) pages += c == '\f';
  // The size is also that of the whole file; the closing " ..." appears only when bytes were left
  // out of the notation.
  std::cout << orba::count_text(bytes.size(), "byte", "bytes") << ", "
            << orba::count_text(pages, "form feed", "form feeds") << "\n"
            << orba_tools::notation(bytes.substr(0, n)) << (bytes.size() > n ? " ..." : "")
            << "\n";
  return 0;
}
