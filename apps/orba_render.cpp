/*
 * Hands the command line to render_main and exits with its result.
 */
#include "render/cli.h"

int main(int argc, char** argv) { return orba_render::render_main(argc, argv); }
