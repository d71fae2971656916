#include "engine/engine.h"

#include <cstdio>

namespace kerv {

Engine::Engine(const BuildProfile& p, orba::Console& c)
    : profile(p), backend(p.backend), moves(p.backend.moves()), fonts(p.fonts), console(c) {
  run.BufferFileName.set("KERV.TMP");
}

Engine::~Engine() {
  // An engine left without end_run (a test, an exception) still leaves no spill file behind.
  ebuffer_remove_spill_name(store);
  if (store.spill_fd >= 0) ebuffer_close(*this);
}

}  // namespace kerv
