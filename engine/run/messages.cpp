// The message row (the last screen row) and the operator's stop key.
#include "engine/run/messages.h"

#include "engine/engine.h"

namespace kerv {

namespace {

constexpr int kRow = 24;
constexpr int kHitKeyColumn = 69;
const std::string_view kBlankRow(
    "                                                                               ");  // 79

void clear_row(Engine& e) {
  e.console.set_cursor(kRow, 0);
  e.console.write(kBlankRow);
}

}  // namespace

// A non-zero low byte wins and the high byte is dropped; 0x3D00 has a zero low byte and comes back
// whole.
std::uint16_t get_key(Engine& e, orba::KeyWait why) {
  std::uint16_t raw = e.console.read_key(why);
  std::uint16_t ch = raw & 0xFF;
  return ch != 0 ? ch : (raw & 0xFF00);
}

void show_message(Engine& e, const char* text, bool wait) {
  if (e.diag) e.diag->message(e, text);
  int row, col;
  e.console.get_cursor(row, col);
  clear_row(e);
  e.console.set_cursor(kRow, 0);
  e.console.write(text);
  e.console.log_message(text);
  if (wait) {
    // The prompt's ten visible characters fill columns 69 to 78, the end of what clear_row blanks;
    // a longer text is overwritten from column 69 on.
    e.console.set_cursor(kRow, kHitKeyColumn);
    e.console.write("-Hit a key\a");
    get_key(e, orba::KeyWait::Acknowledge);
    clear_row(e);
  }
  e.console.set_cursor(row, col);
}

void check_stop_key(Engine& e) {
  orba::Console& c = e.console;
  // Waiting keys other than P are consumed and lost here.
  while (c.key_waiting()) {
    std::uint16_t k = get_key(e, orba::KeyWait::Acknowledge);
    if (k != 'P' && k != 'p') continue;
    int row, col;
    c.get_cursor(row, col);
    c.set_cursor(kRow, 35);
    c.write("STOP PRINTING KEY HIT");
    c.set_cursor(kRow, 0);
    c.write("Do you want to stop. Y/N <Y> _");
    c.log_message("STOP PRINTING KEY HIT  Do you want to stop. Y/N <Y>");
    // The question is 30 characters long, so column 29 is its underscore.
    c.set_cursor(kRow, 29);
    while (c.key_waiting()) get_key(e, orba::KeyWait::Acknowledge);
    // Keys typed ahead were discarded just above and cannot answer the question.
    for (;;) {
      k = get_key(e, orba::KeyWait::StopQuestion);
      // Enter takes the default, yes.
      if (k == 13 || k == 'Y' || k == 'y' || k == 0x3D00) {
        clear_row(e);
        c.set_cursor(row, col);
        // end_run throws, so the row and cursor are restored before it.
        end_run(e, 112);
      }
      if (k == 'N' || k == 'n') {
        clear_row(e);
        c.set_cursor(row, col);
        return;
      }
      c.write("\a");
    }
  }
}

}  // namespace kerv
