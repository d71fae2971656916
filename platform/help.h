// --help and --version as every program answers them: the usage and the main settings, or
// the version line, on standard output, exit 0. Nothing else happens: no screen is drawn, no
// key is waited for, no file is touched.
#pragma once

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/version.h"

namespace orba {

// When the one argument is --help or --version: answers it and gives 0; otherwise -1.
inline int answer_help_or_version(int argc, char** argv, const char* program,
                                  std::string_view help) {
  if (argc != 2) return -1;
  if (std::strcmp(argv[1], "--version") == 0) return print_version(program);
  if (std::strcmp(argv[1], "--help") != 0) return -1;
  std::fwrite(help.data(), 1, help.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace orba
