// install-operator DISKETTE... [-- WORDS]: runs the installer on the headless console
// (ORBA_KEYS, ORBA_SCREEN_LOG as for orba-install) with an operator who puts the diskette
// directories into drive A one after another, the first at the start and the next whenever
// the installer asks for a diskette. WORDS are the installer's command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "install/control.h"
#include "platform/help.h"
#include "tools/install_operator.h"

namespace {

constexpr std::string_view kHelp =
    "usage: install-operator DISKETTE... [-- WORDS]\n"
    "  Runs orba-install headless with an operator who puts the diskette directories into\n"
    "  the source drive one after another: the first at the start, the next whenever the\n"
    "  installer asks for a diskette. WORDS are the installer's command line.\n"
    "  ORBA_KEYS, ORBA_SCREEN_LOG and ORBA_DRIVE_X work as for orba-install, and so does\n"
    "  the exit status.\n"
    "example: ORBA_DRIVE_C=/tmp/orba ORBA_KEYS=\"Enter y C\" \\\n"
    "           install-operator examples/install/disk1 examples/install/disk2\n";

}  // namespace

int main(int argc, char** argv) {
  if (const int code = orba::answer_help_or_version(argc, argv, "install-operator", kHelp);
      code >= 0)
    return code;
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
