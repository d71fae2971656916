#include "engine/engine.h"

#include <cstdio>

namespace kerv {

Engine::Engine(const BuildProfile& p, orba::Console& c)
    : profile(p), backend(p.backend), moves(p.backend.moves()), fonts(p.fonts), console(c) {
  run.BufferFileName.set("KERV.TMP");
}

Engine::~Engine() {
  // An engine left without end_run (a test, an exception) still leaves no spill file behind.
  if (!store.spill_path.empty()) ::remove(store.spill_path.c_str());
  if (store.spill_fd >= 0) ebuffer_close(*this);
}

}  // namespace kerv
