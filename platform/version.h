// The project's version, set once in CMakeLists.txt, and the line --version prints.
#pragma once

#include <cstdio>

#ifndef ORBA_VERSION
#define ORBA_VERSION "unknown"
#endif

namespace orba {

inline constexpr const char* kVersion = ORBA_VERSION;

// "NAME VERSION" on standard output, as every program answers --version.
inline int print_version(const char* program) {
  std::printf("%s %s\n", program, kVersion);
  return 0;
}

}  // namespace orba
