/*
 * Chooses and opens the console that the environment asks for, and gives Console its fallback cell
 * access. Unless ORBA_CONSOLE is exactly "headless", a terminal is tried first; when none can be
 * had, the headless console is built from the ORBA_ settings. The fallbacks reach cells only
 * through the virtual cursor, write and cell calls, so a console with its own cell store overrides
 * them.
 */
#include "platform/console.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/console_terminal.h"
#include "platform/screen.h"

namespace orba {

namespace {

std::string setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// ORBA_DISPLAY in any letter case.
std::optional<DisplayKind> display_setting() {
  // Unset or any other word gives nullopt, which leaves the choice to the terminal's colour count,
  // or to colour when headless.
  const std::string d = setting("ORBA_DISPLAY");
  if (strcasecmp(d.c_str(), "mono") == 0) return DisplayKind::Mono;
  if (strcasecmp(d.c_str(), "colour") == 0 || strcasecmp(d.c_str(), "color") == 0)
    return DisplayKind::Colour;
  return std::nullopt;
}

}  // namespace

// Through the cursor, for consoles that keep no cells of their own (test wrappers).
void Console::put_cells(int row, int col, const Cell* cells, int n) {
  int r0, c0;
  get_cursor(r0, c0);
  // The index runs on into the next row and stops at the screen's end: row 24, column 78, n 5
  // starts at cell 1998 and writes two cells.
  for (int i = 0; i < n && row * kScreenCols + col + i < ScreenModel::kCells; ++i) {
    int at = row * kScreenCols + col + i;
    set_cursor(at / kScreenCols, at % kScreenCols);
    set_attribute(cells[i].attr);
    char ch = static_cast<char>(cells[i].ch);
    write(std::string_view(&ch, 1));
  }
  set_cursor(r0, c0);
}

void Console::get_cells(int row, int col, Cell* out, int n) const {
  for (int i = 0; i < n && row * kScreenCols + col + i < ScreenModel::kCells; ++i) {
    int at = row * kScreenCols + col + i;
    out[i] = Cell{cell_char(at / kScreenCols, at % kScreenCols),
                  cell_attr(at / kScreenCols, at % kScreenCols)};
  }
}

std::unique_ptr<Console> open_console(ConsoleUse use) {
  std::optional<DisplayKind> display = display_setting();
  if (setting("ORBA_CONSOLE") != "headless") {
    std::string why;
    if (auto c = open_terminal_console(use, display, &why)) return c;
    // A reason is given only for a foreground terminal that cannot serve; without /dev/tty the
    // switch to headless is silent.
    if (!why.empty())
      std::fprintf(stderr,
                   "%s: %s: running headless, with no screen (messages on standard error); "
                   "give the keys in ORBA_KEYS, for example ORBA_KEYS=\"C y Enter\"\n",
                   program_invocation_short_name, why.c_str());
  }
  HeadlessSettings s;
  s.keys = setting("ORBA_KEYS");
  s.screen_log = setting("ORBA_SCREEN_LOG");
  s.screen_attrs = setting("ORBA_SCREEN_ATTRS") == "1";
  s.display = display.value_or(DisplayKind::Colour);
  return open_headless_console(s);
}

}  // namespace orba
