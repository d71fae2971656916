// A count and its noun in agreement: "1 directory", "2 directories", "0 files".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orba {

inline std::string count_text(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace orba
