// A KERV output file as a PDF of the sheets the printer would print: the one place where the
// CUPS filter reaches the previewer's decoders and painter.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orba_cups {

// The paper a queue asks for, for the pages whose paper the document does not choose:
// none (the system's paper, else letter) or a sheet.
enum class Media { document, letter, legal, a4 };

// What the filter reads and paints at most: a larger input or more sheets is refused whole.
constexpr std::size_t kMaxInputBytes = std::size_t{32} << 20;
constexpr std::size_t kMaxSheets = 10000;
// Unknown sequences listed one by one; the rest are only counted.
constexpr std::size_t kListedUnknowns = 100;

struct Printout {
  std::string build;                  // the build whose bytes these are: "8ii", "cn2", "hp2"
  std::string recognised;             // what in the bytes decided it; empty when it was given
  std::string paper;                  // "letter", "legal", "a4", and what decided it
  std::size_t pages = 0, runs = 0, rects = 0;
  std::vector<std::string> unknowns;  // "byte N: unknown sequence ...", the first listed ones
  std::size_t unknown_count = 0;      // all of them
};

// Paints the bytes, as written by the build named (empty: the build the bytes show), into a
// PDF at pdf_path. False with the reason when the build is unknown, the bytes print no page,
// go beyond a sheet's limits or kMaxSheets, or the PDF cannot be written; nothing is
// written then.
bool print_pdf(std::string_view bytes, const std::string& build, Media media,
               const std::string& pdf_path, Printout& out, std::string& error);

}  // namespace orba_cups
