// Opens the terminal console as the engine does, shows a text on the message row, then reads
// keys until q and appends each key code (four hex digits) to the file named first.
// The second argument, if any, is registered as the file to remove when a signal ends us.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: console_driver KEYFILE [CLEANUPFILE]\n");
    return 2;
  }
  if (argc > 2) orba::register_cleanup_file(argv[2]);
  auto console = orba::open_console(orba::ConsoleUse::MessageRow);
  if (console->headless()) {
    std::fprintf(stderr, "console_driver: no terminal\n");
    return 3;
  }
  const std::string blank(79, ' ');
  int row, col;
  console->get_cursor(row, col);
  console->set_cursor(24, 0);
  console->write(blank);
  console->set_cursor(24, 0);
  console->write("MESSAGE ON ROW 24 \xC9\xCD\xBB");
  console->set_cursor(row, col);
  for (;;) {
    std::uint16_t k = console->read_key(orba::KeyWait::Acknowledge);
    if (std::FILE* f = std::fopen(argv[1], "a")) {
      std::fprintf(f, "%04X\n", k);
      std::fclose(f);
    }
    if (k == 0x1071) break;  // q
  }
  console->set_cursor(24, 0);
  console->write(blank);
  console->set_cursor(row, col);
  console->restore();
  return 0;
}
