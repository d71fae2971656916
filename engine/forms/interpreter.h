// The form interpreter, the dot-command parser and the keyword table.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kerv {

struct Engine;

using KeywordOp = void (*)(Engine&);

struct Keyword {
  const char* name;
  KeywordOp op;
};

constexpr std::size_t kKeywordCount = 87;
extern const Keyword kKeywords[kKeywordCount];

// The keyword's row in the table (first match, case ignored), or -1.
int find_keyword(const char* name);
int find_keyword(const char* name, std::size_t length);
// The same by comparing the names one after the other in table order.
int find_keyword_in_order(const char* name);
// The same for a name given as its bytes in upper case, eight to a word (the first byte
// lowest), zero behind its end; looked up in an open-addressing table of the rows by the
// name's first word and length.
constexpr std::size_t kKeywordWords = 3;
constexpr std::size_t kKeywordSlots = 256;
constexpr std::size_t kLongestKeyword = 21;
struct KeywordIndex {
  std::int16_t slot_row[kKeywordSlots];  // row, or -1
  std::uint64_t words[kKeywordCount][kKeywordWords];
};
extern const KeywordIndex kKeywordIndex;
constexpr std::size_t keyword_slot(std::uint64_t first, std::size_t n) {
  return static_cast<std::size_t>(((first ^ n) * 0x9E3779B97F4A7C15ULL) >> 56);
}
inline int find_keyword_words(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2,
                              std::size_t n) {
  if (n == 0 || n > kLongestKeyword) return -1;
  const KeywordIndex& x = kKeywordIndex;
  for (std::size_t at = keyword_slot(w0, n);; at = (at + 1) % kKeywordSlots) {
    const std::int16_t row = x.slot_row[at];
    if (row < 0) return -1;
    // Names hold no NUL, so equal words are equal names of equal length.
    const std::uint64_t* k = x.words[row];
    if (k[0] == w0 && k[1] == w1 && k[2] == w2) return row;
  }
}
inline int find_keyword_words(const std::uint64_t (&words)[kKeywordWords], std::size_t n) {
  return find_keyword_words(words[0], words[1], words[2], n);
}

void interpret_form(Engine& e);
// Fills np, sp, the argument count and the keyword from ReadLineBuffer (which starts with '.').
void parse_dot_command(Engine& e);

}  // namespace kerv
