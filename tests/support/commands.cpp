/*
 * Drives the engine from test input without a form file. Script lines pass one by one through the
 * read-line buffer to a keyword's operation or to the text output, inside the fixture's run, which
 * turns an early end into an exit code. The sweep of moves calls the printer functions directly
 * and compares the line buffer after each.
 */
#include "tests/support/commands.h"

#include <sstream>

#include "engine/forms/interpreter.h"
#include "engine/layout/text_insert.h"
#include "engine/print/printer.h"
#include "tests/support/sequence.h"

namespace orba_test {

int command(EngineFixture& f, const std::string& lines) {
  kerv::Engine& e = f.e();
  return f.run([&] {
    std::istringstream in(lines);
    std::string l;
    while (std::getline(in, l)) {
      e.ReadLineBuffer().set(l.c_str());
      if (l.size() > 0 && l[0] == '.') {
        kerv::parse_dot_command(e);
        // A negative index means the table lacks the keyword, and the dot line then goes out as
        // text.
        int k = kerv::find_keyword(e.forms.keyword);
        if (k >= 0) {
          kerv::kKeywords[k].op(e);
          continue;
        }
      }
      kerv::text_out(e, e.ReadLineBuffer().ref());
    }
  });
}

std::string line_after(EngineFixture& f, const std::string& lines) {
  f.e().LineBuffer().clear();
  command(f, lines);
  return f.line();
}

std::string first_wrong_move(EngineFixture& f,
                             const std::function<std::string(Move, std::int16_t)>& rule) {
  kerv::Engine& e = f.e();
  const struct {
    Move move;
    const char* name;
    void (*send)(kerv::Engine&, std::int16_t);
  } moves[] = {{Move::HAbs, "HABS", kerv::move_h_abs}, {Move::VAbs, "VABS", kerv::move_v_abs},
               {Move::HRel, "HREL", kerv::move_h_rel}, {Move::VRel, "VREL", kerv::move_v_rel},
               {Move::Hmi, "HMI", kerv::set_hmi},      {Move::Vmi, "VMI", kerv::set_vmi}};
  for (const auto& m : moves) {
    // The counter is an int because a 16-bit one could never pass 32767 and end the loop.
    for (int v = -32768; v <= 32767; ++v) {
      e.LineBuffer().clear();
      m.send(e, static_cast<std::int16_t>(v));
      const std::string want = rule(m.move, static_cast<std::int16_t>(v));
      if (f.line() != want)
        return std::string(m.name) + " " + std::to_string(v) + ": " + notation(f.line()) +
               ", not " + notation(want);
    }
  }
  return "";
}

}  // namespace orba_test
