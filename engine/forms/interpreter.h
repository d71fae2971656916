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
// The same for a name given as its bytes in upper case, eight to a word (the first byte
// lowest), zero behind its end.
constexpr std::size_t kKeywordWords = 3;
int find_keyword_words(const std::uint64_t (&words)[kKeywordWords], std::size_t length);

void interpret_form(Engine& e);
// Checks the stop key, then reads the next line: kEndOfData or its first character.
int next_form_line(Engine& e);
// Fills np, sp, the argument count and the keyword from ReadLineBuffer (which starts with '.').
void parse_dot_command(Engine& e);

}  // namespace kerv
