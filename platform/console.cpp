#include "platform/console.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/console_terminal.h"

namespace orba {

namespace {

std::string setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::optional<DisplayKind> display_setting() {
  std::string d = setting("ORBA_DISPLAY");
  if (d == "mono") return DisplayKind::Mono;
  if (d == "colour" || d == "color") return DisplayKind::Colour;
  return std::nullopt;
}

}  // namespace

std::unique_ptr<Console> open_console(ConsoleUse use) {
  std::optional<DisplayKind> display = display_setting();
  if (setting("ORBA_CONSOLE") != "headless") {
    if (auto c = open_terminal_console(use, display)) return c;
  }
  HeadlessSettings s;
  s.keys = setting("ORBA_KEYS");
  s.screen_log = setting("ORBA_SCREEN_LOG");
  s.screen_attrs = setting("ORBA_SCREEN_ATTRS") == "1";
  s.display = display.value_or(DisplayKind::Colour);
  return open_headless_console(s);
}

}  // namespace orba
