// The CUPS filter: orbatopdf job-id user title copies options [file]. Reads a KERV output
// file (the file, else standard input) and writes the PDF of its sheets on standard output;
// INFO:, DEBUG: and ERROR: lines on standard error tell CUPS what happened. Exit code 0 when
// the PDF is written, 1 when the job cannot be printed.
#pragma once

namespace orba_cups {

int filter_main(int argc, char** argv);

}  // namespace orba_cups
