// kerv-notation FILE [BYTES]: how much a printer file holds, and its first bytes in the
// sequence notation (CSI, ESC, SP, CR, LF, FF, 0xHH, text).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/sequence.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kerv-notation FILE [BYTES]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kerv-notation: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  std::size_t show = argc >= 3 ? std::strtoul(argv[2], nullptr, 10) : 160;
  std::size_t pages = 0;
  for (char c : bytes) pages += c == '\f';
  std::cout << bytes.size() << " bytes, " << pages << " form feeds\n"
            << orba_tools::notation(bytes.substr(0, show)) << (bytes.size() > show ? " ..." : "")
            << "\n";
  return 0;
}
