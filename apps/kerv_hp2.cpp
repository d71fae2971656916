/*
 * Runs kerv_main with the hp2 profile and exits with its result.
 */
#include "engine/run/startup.h"

int main(int argc, char** argv) { return kerv::kerv_main(kerv::profile_hp2(), argc, argv); }
