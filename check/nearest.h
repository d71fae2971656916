// The name of a table nearest to a word that is in none of its rows.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orba_check {

// The row nearest to the word (letter case ignored), when it is near enough to be what was
// meant; empty otherwise.
std::string nearest_name(std::string_view word, const std::vector<std::string_view>& names);

}  // namespace orba_check
