// install-operator DISKETTE... [-- WORDS]: runs the installer on the headless console
// (ORBA_KEYS, ORBA_SCREEN_LOG as for orba-install) with an operator who puts the diskette
// directories into drive A one after another, the first at the start and the next whenever
// the installer asks for a diskette. WORDS are the installer's command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/control.h"
#include "tools/install_operator.h"

int main(int argc, char** argv) {
  std::vector<std::string> diskettes;
  std::vector<char*> args = {const_cast<char*>("orba-install")};
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) diskettes.push_back(argv[i]);
  for (++i; i < argc; ++i) args.push_back(argv[i]);
  if (diskettes.empty()) {
    std::fprintf(stderr, "usage: install-operator DISKETTE... [-- WORDS]\n");
    return 2;
  }
  args.push_back(nullptr);
  setenv("ORBA_CONSOLE", "headless", 1);
  // The source drive is the first word when two or more are given, as the installer reads them.
  const char drive = args.size() > 3 && args[1][0] ? args[1][0] : 'A';
  return install::installer_main(
      static_cast<int>(args.size()) - 1, args.data(), [&](std::unique_ptr<orba::Console> c) {
        return std::make_unique<orba_tools::DisketteOperator>(std::move(c), drive, diskettes);
      });
}
