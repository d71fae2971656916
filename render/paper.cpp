/*
 * Matches a paper name against the known sizes, and settles a default by passing libpaper's answer
 * through that same lookup, falling back to letter.
 */
#include "render/paper.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace orba_render {

std::optional<Paper> paper_named(std::string_view name) {
  std::string lower;
  // Folds ASCII letters only, whatever the locale: "A4" becomes "a4".
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "letter") return Paper::letter;
  if (lower == "legal") return Paper::legal;
  if (lower == "a4") return Paper::a4;
  return std::nullopt;
}

PaperChoice choose_paper(std::optional<Paper> asked) {
  if (asked) return {*asked, "--paper"};
  paperinit();
  // The name comes from malloc, so the pointer frees it on every return.
  const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
  const char* env = std::getenv("PAPERSIZE");
  const char* file = systempapersizefile();
  // An empty PAPERSIZE counts as unset; the text is copied before paperdone() closes the library.
  const std::string from = env && *env ? "PAPERSIZE" : file ? file : "the paper size file";
  paperdone();
  if (!name) return {Paper::letter, "letter: the system names no paper"};
  if (const auto p = paper_named(name.get())) return {*p, "the system's paper (" + from + ")"};
  return {Paper::letter, std::string("letter: the system's paper (") + from + ") is " + name.get() +
                             ", which orba-render does not know"};
}

}  // namespace orba_render
