/*
 * Hands the command line to unzip_main and exits with its result.
 */
#include "unzip/unzip.h"

int main(int argc, char** argv) { return orba_unzip::unzip_main(argc, argv); }
