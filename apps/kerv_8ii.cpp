/*
 * Runs kerv_main with the 8ii profile and exits with its result.
 */
#include "engine/run/startup.h"

int main(int argc, char** argv) { return kerv::kerv_main(kerv::profile_8ii(), argc, argv); }
