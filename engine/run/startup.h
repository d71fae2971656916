// The program entry of the three builds.
#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"

namespace kerv {

// Runs KERV with the process's console; returns the exit code.
int kerv_main(const BuildProfile& profile, int argc, char** argv);
// Runs KERV in-process on the given words (argv[0] first) and console; returns the exit code.
// stdout_closed: standard output was closed at the start, so CON cannot take the pages.
// diag: a checker that watches the run (null for none).
int run_kerv(const BuildProfile& profile, const std::vector<std::string>& args,
             orba::Console& console, bool stdout_closed = false, Diagnostics* diag = nullptr);

// Start-up step 8 and 9 without the spill file: zones emptied, buffers allocated and armed,
// page table emptied. Used by the entry and by tests that drive an engine directly.
void allocate_buffers(Engine& e);
// Sets every static guard to its guard value (start-up step 1).
void arm_static_guards(Engine& e);

}  // namespace kerv
