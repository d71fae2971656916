// What a run tells a checker that watches it. A normal run has none (Engine::diag is null):
// each hook is then one test of that pointer, on a path that is already taken.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kerv {

struct Engine;

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // Every line the interpreter reads into ReadLineBuffer, before it is taken apart (also the
  // lines passed over in search of a label); a command taken straight from the read-ahead is
  // not among them.
  virtual void line_read(Engine& e) = 0;
  // Every dot command taken apart outside a label search, before it runs: its keyword's row,
  // or -1 for a line printed as text. np, sp and the argument count hold its arguments.
  virtual void command(Engine& e, int row) = 0;
  // Every text shown on the message row: warnings and the message of a fatal end.
  virtual void message(Engine& e, const char* text) = 0;
  // A move to a position left of the logical page's edge: the alignment of a line about to
  // be stored (aligned), or an absolute move within a line.
  virtual void negative_move(Engine& e, std::int16_t h, bool aligned) = 0;
  // A text cut at the right margin: the first kept of its whole bytes are printed.
  virtual void text_cut(Engine& e, std::size_t kept, std::size_t whole) = 0;
};

}  // namespace kerv
