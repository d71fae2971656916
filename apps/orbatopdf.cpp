/*
 * Hands the command line to the filter and returns its status.
 */
#include "cups/filter.h"

int main(int argc, char** argv) { return orba_cups::filter_main(argc, argv); }
