#include "tests/support/commands.h"

#include <sstream>

#include "engine/forms/interpreter.h"
#include "engine/layout/text_insert.h"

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

}  // namespace orba_test
