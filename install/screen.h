// The installer's screen: colour indices and attributes, texts, windows and frames, the
// main screen, the Log window, the screen store, and the commands that only touch the screen.
// Rows and columns count from 1 at the top left, as the screen's layout is described.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "install/installer.h"

namespace install {

// The attribute of a colour index on each display: normal and highlighted (byte 02).
struct ColourAttributes {
  std::uint8_t mono;
  std::uint8_t mono_highlight;
  std::uint8_t colour;
  std::uint8_t colour_highlight;
};

constexpr std::array<ColourAttributes, 11> kAttributeTable = {{
    {0x00, 0x1F, 0x00, 0x1F},  // 0 not used
    {0x0F, 0x1F, 0x0F, 0x1F},  // 1 active window, drive letters
    {0x07, 0x1F, 0x02, 0x1F},  // 2 inactive windows, background, title line
    {0x70, 0x0C, 0x70, 0x0E},  // 3 values: title, log lines, names, disk labels
    {0x07, 0x1F, 0x07, 0x0A},  // 4 window text and prompts
    {0x0F, 0x1F, 0x1F, 0x1F},  // 5 final message, read failure headings
    {0x8F, 0x1F, 0x4F, 0x1F},  // 6 urgent texts and error reports
    {0x87, 0x07, 0x87, 0x07},  // 7 STATUS lines, "Please Wait..."
    {0x17, 0x1F, 0x17, 0x1F},  // 8 not used
    {0x07, 0x1F, 0x07, 0x1F},  // 9 not used
    {0x07, 0x07, 0x07, 0x07},  // 10 the closing screen
}};

constexpr char kHighlightToggle = '\x02';

enum WindowId { kInstructions = 0, kStatus = 1, kLog = 2 };

struct WindowFrame {
  std::string_view title;
  int left, top, width, height;
};

constexpr std::array<WindowFrame, 3> kWindows = {{
    {"Instructions", 1, 4, 80, 6},
    {"Status", 1, 11, 80, 3},
    {"Install Log", 1, 15, 80, 9},
}};

constexpr std::string_view kProgramTitle = "INSTALL Utility              Vantorel";
constexpr std::string_view kVersionTag = ":ORBA:1.63.0D";
// The version shown: the tag's part after its second colon.
constexpr std::string_view kVersion = kVersionTag.substr(kVersionTag.find(':', 1) + 1);

std::uint8_t attribute(const Installer& in, int colour, bool highlight);

void set_colour(Installer& in, int index);
// Writes the text from the cell on in the current colour; byte 02 flips the highlight and
// takes no cell; the limit column is never written. The highlight is off afterwards.
void put_text(Installer& in, std::string_view text, int col, int row, int limit);
// Centres the text (02 bytes not counted) on the row with limit column 80. A text of 79
// or more visible characters starts at column 2 and is cut at column 79.
void centre_text(Installer& in, std::string_view text, int row);
// Blanks the columns of one row in the current colour.
void blank_cells(Installer& in, int row, int first_col, int last_col);
void clear_window(Installer& in, int window);
void select_window(Installer& in, int window);
void show_instruction(Installer& in, std::string_view text, int colour);
void show_status(Installer& in, std::string_view text, int colour);
void please_wait(Installer& in);
void draw_main_screen(Installer& in);
void log_line(Installer& in, std::string_view text);
void log_status(Installer& in, std::string_view first, std::string_view second);
// INSTRUCT's display, also used by ASK and PAUSE: a leading digit 1-5 picks the row and
// blanks nothing, anything else clears the window and is centred on row 7.
void show_instruct_text(Installer& in, std::string_view text);

// All 2000 cells, and putting them back.
Cells read_screen(const Installer& in);
void write_screen(Installer& in, const Cells& cells);

// TITLE, STATUS, INSTRUCT, LOG, LOG_UPDATE, SAVE_SCREEN, RESTORE_SCREEN, CLEAR_SCREEN.
void cmd_title(Installer& in);
void cmd_status(Installer& in);
void cmd_instruct(Installer& in);
void cmd_log(Installer& in);
void cmd_log_update(Installer& in);
void cmd_save_screen(Installer& in);
void cmd_restore_screen(Installer& in);
void cmd_clear_screen(Installer& in);

}  // namespace install
