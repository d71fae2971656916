/*
 * Draws texts, frames and the log as character cells with attributes. put_text and put_char_run
 * turn their input into cells in the current colour, and put_run clips them to the row and hands
 * them to the console. The colour index in in.screen is shared by all drawing, and several helpers
 * change it without putting it back, so callers set it after those helpers or save and restore it.
 * read_screen and write_screen move the whole screen at once, past the clipping and the colour
 * index.
 */
#include "install/screen.h"

#include <algorithm>
#include <vector>

#include "install/control.h"

namespace install {

namespace {

constexpr int kCols = orba::kScreenCols;
constexpr int kRows = orba::kScreenRows;

// The box characters: corners top-left, horizontal, top-right, vertical, bottom-left,
// bottom-right.
struct FrameChars {
  char tl, h, tr, v, bl, br;
};
constexpr FrameChars kSingle = {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
constexpr FrameChars kDouble = {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};

// Cells of one row from the column on, in the current colour; nothing outside the row.
void put_run(Installer& in, int row, int col, const std::vector<orba::Cell>& cells) {
  if (row < 1 || row > kRows || cells.empty()) return;
  // Cells left of column 1 are dropped, not shifted: five cells from column -1 give skip 2, and
  // the third lands in column 1. On the right, ten cells from column 78 leave n at 3, for columns
  // 78 to 80.
  int skip = col < 1 ? 1 - col : 0;
  int n = std::min<int>(static_cast<int>(cells.size()) - skip, kCols - (col + skip) + 1);
  if (n <= 0) return;
  // Rows and columns count from 1 up to this point; the console counts from 0.
  in.console.put_cells(row - 1, col + skip - 1, cells.data() + skip, n);
}

void put_char_run(Installer& in, int row, int col, char ch, int n) {
  if (n <= 0) return;
  std::vector<orba::Cell> cells(static_cast<std::size_t>(n),
                                orba::Cell{static_cast<std::uint8_t>(ch),
                                           attribute(in, in.screen.colour, false)});
  put_run(in, row, col, cells);
}

std::size_t visible_length(std::string_view text) {
  return text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(),
                                                           kHighlightToggle));
}

void draw_frame(Installer& in, int window, const FrameChars& f) {
  // The width counts both side borders, but the height counts only the rows below the top border.
  // Instructions, with top 4 and height 6, has text rows 5 to 9 and its bottom border on row 10.
  const WindowFrame& w = kWindows[window];
  int right = w.left + w.width - 1;
  put_char_run(in, w.top, w.left, f.tl, 1);
  put_char_run(in, w.top, w.left + 1, f.h, w.width - 2);
  put_char_run(in, w.top, right, f.tr, 1);
  for (int r = w.top + 1; r <= w.top + w.height - 1; ++r) {
    put_char_run(in, r, w.left, f.v, 1);
    put_char_run(in, r, right, f.v, 1);
  }
  int bottom = w.top + w.height;
  put_char_run(in, bottom, w.left, f.bl, 1);
  put_char_run(in, bottom, w.left + 1, f.h, w.width - 2);
  put_char_run(in, bottom, right, f.br, 1);
  // Written last, since it lies over the top border just drawn.
  put_text(in, w.title, w.left + 2, w.top, 80);
}

// The row of the last log line in use; the Log window's top border when none is.
int log_row(const Installer& in) {
  return kWindows[kLog].top + in.screen.log_lines;
}

}  // namespace

std::uint8_t attribute(const Installer& in, int colour, bool highlight) {
  // An index outside the table takes the nearest row, so 12 is drawn as 10.
  const ColourAttributes& a = kAttributeTable[static_cast<std::size_t>(
      std::clamp(colour, 0, static_cast<int>(kAttributeTable.size()) - 1))];
  if (in.screen.mono) return highlight ? a.mono_highlight : a.mono;
  return highlight ? a.colour_highlight : a.colour;
}

void set_colour(Installer& in, int index) {
  in.screen.colour = index;
}

void put_text(Installer& in, std::string_view text, int col, int row, int limit) {
  std::vector<orba::Cell> cells;
  // The limit is exclusive, so 81 is the highest that makes sense: it allows column 80.
  limit = std::min(limit, kCols + 1);
  int at = col;
  for (char c : text) {
    if (c == kHighlightToggle) {
      in.screen.highlight = !in.screen.highlight;
      continue;
    }
    if (at >= limit) break;
    cells.push_back(orba::Cell{static_cast<std::uint8_t>(c),
                               attribute(in, in.screen.colour, in.screen.highlight)});
    ++at;
  }
  // A text with an odd number of toggles must not highlight the next one.
  in.screen.highlight = false;
  put_run(in, row, col, cells);
}

void centre_text(Installer& in, std::string_view text, int row) {
  int n = static_cast<int>(visible_length(text));
  // Twenty visible characters start at column 30. For 79 the formula would give column 0, hence
  // the fixed start at 2.
  int col = n >= 79 ? 2 : (80 - n) / 2;
  put_text(in, text, col, row, 80);
}

void blank_cells(Installer& in, int row, int first_col, int last_col) {
  put_char_run(in, row, first_col, ' ', last_col - first_col + 1);
}

void clear_window(Installer& in, int window) {
  const WindowFrame& w = kWindows[window];
  // Colour 4 stays set on return, so a caller wanting another colour must choose it after
  // clearing. The borders are not touched.
  set_colour(in, 4);
  for (int r = w.top + 1; r <= w.top + w.height - 1; ++r)
    blank_cells(in, r, w.left + 1, w.left + w.width - 2);
}

void select_window(Installer& in, int window) {
  // When the window is already active the colour index is unchanged too; after a real switch it is
  // 4.
  if (in.screen.active_window == window) return;
  set_colour(in, 2);
  draw_frame(in, in.screen.active_window, kSingle);
  in.screen.active_window = window;
  set_colour(in, 1);
  draw_frame(in, window, kDouble);
  set_colour(in, 4);
}

void show_instruction(Installer& in, std::string_view text, int colour) {
  clear_window(in, kInstructions);
  set_colour(in, colour);
  centre_text(in, text, 7);
}

void show_status(Installer& in, std::string_view text, int colour) {
  set_colour(in, 4);
  clear_window(in, kStatus);
  set_colour(in, colour);
  centre_text(in, text, 12);
}

void please_wait(Installer& in) {
  show_instruction(in, "Please Wait...", 7);
}

void draw_main_screen(Installer& in) {
  // The cursor stays hidden: the console never shows it on the full screen.
  set_colour(in, 2);
  for (int r = 1; r <= kRows; ++r) blank_cells(in, r, 1, kCols);
  put_text(in, kProgramTitle, 1, 1, 80);
  put_text(in, "Version ", 66, 1, 80);
  // The version's seven characters fill columns 74 to 80, so the limit has to be 81 here.
  put_text(in, kVersion, 74, 1, 81);
  // Three calls draw all three frames, because a switch redraws the window being left as well. If
  // Instructions is already active the first call does nothing, and the second draws its frame
  // along with that of the log. Status ends up active.
  select_window(in, kInstructions);
  select_window(in, kLog);
  select_window(in, kStatus);
  set_colour(in, 2);
  // These texts lie on the log window's top border, so they must come after the frames; redrawing
  // that frame would wipe them.
  put_text(in, "Installing FROM drive ", 44, 15, 80);
  put_text(in, " TO drive ", 68, 15, 80);
  set_colour(in, 1);
  // The arrays have no terminator, which is why the length 2 is given below.
  const char source[] = {in.options.source_drive, ':'};
  const char dest[] = {in.options.dest_drive, ':'};
  put_text(in, std::string_view(source, 2), 66, 15, 80);
  put_text(in, std::string_view(dest, 2), 78, 15, 80);
  // Gives RESTORE_SCREEN the main screen to show if no SAVE_SCREEN has run.
  in.screen.store = read_screen(in);
}

void log_line(Installer& in, std::string_view text) {
  int saved = in.screen.colour;
  const WindowFrame& w = kWindows[kLog];
  if (in.screen.log_lines < 8) {
    ++in.screen.log_lines;
  } else {
    Cells cells = read_screen(in);
    // Index r * kCols is the start of row r + 1, since cells count from 0, so each row from 16 to
    // 22 takes the text of the row below. Columns 1 and 80 are left out to keep the borders.
    for (int r = w.top + 1; r < w.top + 8; ++r) {
      std::vector<orba::Cell> below(cells.begin() + r * kCols + 1,
                                    cells.begin() + r * kCols + kCols - 1);
      put_run(in, r, 2, below);
    }
    // The count stays at 8 from now on, so log_row keeps pointing at this emptied row, 23.
    blank_cells(in, w.top + 8, 2, 79);
  }
  set_colour(in, 3);
  put_text(in, text, 2, log_row(in), 80);
  set_colour(in, saved);
}

void log_status(Installer& in, std::string_view first, std::string_view second) {
  int saved = in.screen.colour;
  int row = log_row(in);
  set_colour(in, 4);
  blank_cells(in, row, 40, 73);
  set_colour(in, 3);
  // The second text starts at column 60 and overwrites whatever part of the first reaches that
  // far.
  put_text(in, first, 40, row, 80);
  put_text(in, second, 60, row, 80);
  set_colour(in, saved);
}

void show_instruct_text(Installer& in, std::string_view text) {
  select_window(in, kInstructions);
  if (!text.empty() && text[0] >= '1' && text[0] <= '5') {
    set_colour(in, 4);
    // Digits 1 to 5 give rows 5 to 9, the window's whole inside: "3Insert disk" goes to row 7. As
    // nothing is cleared, several such lines can build up one text.
    centre_text(in, text.substr(1), 4 + (text[0] - '0'));
    return;
  }
  clear_window(in, kInstructions);
  if (!text.empty()) centre_text(in, text, 7);
}

Cells read_screen(const Installer& in) {
  Cells cells;
  in.console.get_cells(0, 0, cells.data(), static_cast<int>(cells.size()));
  return cells;
}

void write_screen(Installer& in, const Cells& cells) {
  in.console.put_cells(0, 0, cells.data(), static_cast<int>(cells.size()));
}

void cmd_title(Installer& in) {
  const ControlLine& l = current_line(in);
  int saved = in.screen.colour;
  set_colour(in, 3);
  put_text(in, l.arg1, 1, 2, 80);
  constexpr std::string_view suffix = " has been installed.";
  // The title is cut so that the suffix always fits: 81 less its 20 characters leaves 61.
  std::string_view title = l.arg1.substr(0, kMaxFinalMessage - suffix.size());
  in.control.final_message.assign(title);
  in.control.final_message += suffix;
  set_colour(in, saved);
}

void cmd_status(Installer& in) {
  const ControlLine& l = current_line(in);
  int saved = in.screen.colour;
  clear_window(in, kStatus);
  set_colour(in, 7);
  centre_text(in, l.arg1, 12);
  centre_text(in, l.arg2, 13);
  set_colour(in, saved);
}

void cmd_instruct(Installer& in) {
  show_instruct_text(in, current_line(in).arg1);
}

void cmd_log(Installer& in) {
  log_line(in, current_line(in).arg1);
}

void cmd_log_update(Installer& in) {
  const ControlLine& l = current_line(in);
  log_status(in, l.arg1, l.arg2);
}

void cmd_save_screen(Installer& in) {
  in.screen.store = read_screen(in);
}

void cmd_restore_screen(Installer& in) {
  // Only the cells come back; the active window, the log line count and the colour index keep
  // their present values.
  write_screen(in, in.screen.store);
}

void cmd_clear_screen(Installer& in) {
  Cells blank;
  // The frames go too, but active_window does not change, so selecting that same window again will
  // not redraw its frame.
  blank.fill(orba::Cell{' ', 0x07});
  write_screen(in, blank);
}

}  // namespace install
