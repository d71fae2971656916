// An engine after start-up whose start-up codes are already stored, so that a test sees only
// what its own commands store; field values from a strings file; the bytes of a placed line.
#pragma once
#include <string>
#include <vector>

#include "engine/forms/strings_file.h"
#include "engine/layout/output_line.h"
#include "tests/support/commands.h"
#include "tests/support/sequence.h"

namespace orba_test {

class TextEngine {
 public:
  explicit TextEngine(const kerv::BuildProfile& profile = kerv::profile_8ii()) : f(profile) {
    f.start();
    f.run([&] { kerv::flush_line(f.e()); });
    mark = f.stored().size();
  }

  kerv::Engine& e() { return f.e(); }
  // Runs dot commands and text lines ('\n' between them) as the interpreter does.
  int cmd(const std::string& lines) { return command(f, lines); }
  // What the page store gained since start-up.
  std::string stored() const { return f.stored(static_cast<std::uint32_t>(mark)); }
  // The field values, read from a strings file as a run reads them.
  void fields(const std::vector<std::string>& values) {
    std::string body;
    for (const auto& v : values) body += v + "\r\n";
    f.dir().write("S.STR", body);
    f.run([&] { kerv::read_strings_file(f.e(), "S.STR"); });
  }

  EngineFixture f;
  std::size_t mark = 0;
};

// A line as the flush stores it in left-from mode: the move to the margin, then the line.
inline std::string at(int h, const std::string& text) {
  return seq("CSI " + std::to_string(h) + " 0x60") + text;
}

}  // namespace orba_test
