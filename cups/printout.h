// A KERV output file as a PDF of the sheets the printer would print: the one place where the
// CUPS filter reaches the previewer's decoders and painter.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orba_cups {

// The paper a queue asks for: none (the document's own), or a sheet for the pages the
// document prints on letter, its default.
enum class Media { document, letter, legal, a4 };

struct Printout {
  std::string build;                  // the build whose bytes these are: "8ii", "cn2", "hp2"
  std::string recognised;             // what in the bytes decided it; empty when it was given
  std::size_t pages = 0, runs = 0, rects = 0;
  std::vector<std::string> unknowns;  // "byte N: unknown sequence ...", in input order
};

// Paints the bytes, as written by the build named (empty: the build the bytes show), into a
// PDF at pdf_path. False with the reason when the build is unknown, the bytes print no page
// or the PDF cannot be written.
bool print_pdf(std::string_view bytes, const std::string& build, Media media,
               const std::string& pdf_path, Printout& out, std::string& error);

}  // namespace orba_cups
