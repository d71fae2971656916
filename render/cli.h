// orba-render's command line: orba-render [-p 8ii|cn2|hp2] [-r DPI] [-o FILE.pdf | -o FILE.png]
// [--list] [--strict] [INPUT]. Exit codes: 0 done, 1 unknown sequences under --strict, an
// input that cannot be read, nothing to print or an output that cannot be written, 2 a
// command line it does not understand.
#pragma once

namespace orba_render {

int render_main(int argc, char** argv);

}  // namespace orba_render
