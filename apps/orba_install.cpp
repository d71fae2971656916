/*
 * Hands the command line to installer_main and exits with its result.
 */
#include "install/control.h"

int main(int argc, char** argv) { return install::installer_main(argc, argv); }
