// addendum_doc PAGES DIR: writes a document of short paragraphs in blocks with headers, of
// about PAGES pages, as DIR/TERMS.A (an addendum file), and the same text as DIR/terms.roff
// for other formatters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLinesPerPage = 67;

// Appends one record, 8 bytes longer than its text: a zero byte, the two marks, the text with its
// NUL, the flags and a closing zero byte.
void record(std::string& out, bool block, bool para_end, std::uint8_t flags, const std::string& text) {
  auto word = [&](std::int16_t v) {
    // Low byte first; a set mark, -1, becomes FF FF.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  out += '\0';
  word(block ? -1 : 0);
  word(para_end ? -1 : 0);
  out += text;
  out += '\0';
  out += static_cast<char>(flags);
  out += '\0';
}

const char* const kWords[] = {"the", "goods", "remain", "property", "of", "the", "seller",
                              "until", "payment", "in", "full", "has", "been", "received",
                              "and", "any", "claim", "must", "be", "made", "within", "days"};

std::string line_of_words(int seed) {
  std::string s;
  for (int w = 0; w < 9; ++w) {
    if (w) s += ' ';
    // Steps of 3 through the 22 words, wrapping at the end: seed 1 starts at index 7 and gives
    // "until full received claim made the property seller in". The lines repeat after 22 seeds.
    s += kWords[(seed * 7 + w * 3) % (sizeof kWords / sizeof *kWords)];
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: addendum_doc PAGES DIR\n");
    return 2;
  }
  const int pages = std::atoi(argv[1]);
  const std::string dir = argv[2];
  std::string a(1, '\x01');  // version 1
  std::string roff = ".ll 6.5i\n.nf\n";
  int lines = 0, n = 0;
  // A block adds 2 + 10 * 5 = 52 lines and is finished once begun, so the count can pass the
  // limit: 10 pages give a limit of 660 and 13 blocks, 676 lines.
  for (int block = 1; lines < pages * kLinesPerPage - 10; ++block) {
    const std::string header = "Section " + std::to_string(block) + " Terms and conditions";
    record(a, true, false, 2, header);
    roff += ".sp\n\\fB" + header + "\\fP\n";
    lines += 2;
    for (int para = 0; para < 10; ++para) {
      for (int l = 0; l < 4; ++l) {
        const std::string text = line_of_words(++n);
        // Only the fourth line carries the paragraph end mark; the empty record that follows does
        // not.
        record(a, false, l == 3, 0, text);
        roff += text + "\n";
      }
      record(a, false, false, 0, "");
      roff += "\n";
      lines += 5;
    }
  }
  a += std::string(2, '\0');  // the reader stops two bytes before the end
  // DIR must exist already, as fopen creates no directory.
  for (auto [name, bytes] : {std::pair{"/TERMS.A", &a}, std::pair{"/terms.roff", &roff}}) {
    FILE* f = std::fopen((dir + name).c_str(), "wb");
    if (!f || std::fwrite(bytes->data(), 1, bytes->size(), f) != bytes->size()) return 1;
    std::fclose(f);
  }
  return 0;
}
