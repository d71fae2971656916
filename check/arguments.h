// The arguments each keyword reads, by position: what a dot command must give.
#pragma once
#include <cstddef>
#include <string_view>

namespace orba_check {

// One letter a position: n a number, f a field number, s a text, l a label (a text), x an
// extension (a text); the positions after a '|' may be left out.
struct KeywordArguments {
  std::string_view name;
  std::string_view args;
  std::string_view names;  // the positions' names, for messages: "height, width, thickness"
};

// The keywords' arguments in the keyword table's order. A test holds them to the engine's
// table row for row, so a keyword added there is added here the same day.
extern const KeywordArguments kKeywordArguments[];
extern const std::size_t kKeywordArgumentRows;

// The row of a keyword of the engine's table (its row number), or null.
const KeywordArguments* arguments_of(int row);

}  // namespace orba_check
