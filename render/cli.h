// orba-render's command line: orba-render [-p 8ii|cn2|hp2] [-r DPI] [-o FILE.pdf | -o FILE.png]
// [--list] [--strict] [--paper letter|legal|a4] [--max-sheets N] [INPUT]. Exit codes: 0 done,
// 1 unknown sequences under --strict, an input that cannot be read or is too large, an input
// that prints no sheet or more than --max-sheets, a sheet over the limit of marks, an output
// that cannot be written, or no memory left; 2 a command line it does not understand.
#pragma once

namespace orba_render {

int render_main(int argc, char** argv);

}  // namespace orba_render
