// kerv-addendum DESCRIPTION OUTPUT: writes an addendum file from its readable description
// (one record a line: block mark, paragraph-end mark, flags, |text; see tools/addendum.h).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/addendum.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kerv-addendum DESCRIPTION OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "kerv-addendum: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string bytes = orba_tools::addendum_bytes(text.str());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "kerv-addendum: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
