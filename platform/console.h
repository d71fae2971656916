// The PC console: an 80 x 25 screen of CP437 characters and attributes, a cursor and PC key codes.
// Two modes: a real terminal (/dev/tty) and headless (scripted keys, screen kept in memory).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orba {

struct Cell;

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// PC key codes: character code in the low byte, scan code in the high byte.
namespace keys {
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kTab = 0x0F09;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kF1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400
constexpr std::uint16_t kF3 = 0x3D00;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
}  // namespace keys

// What a wait for a key is for; decides the answer when scripted keys run out.
enum class KeyWait {
  Acknowledge,   // "-Hit a key", "press any key": returns at once
  StopQuestion,  // the stop question: answered N
  Decision,      // an installer decision: the installation ends as Q does
};

// Which program uses the console: the engine writes only its message row,
// the installer draws the whole screen.
enum class ConsoleUse { MessageRow, FullScreen };

// The display adapter kind: ORBA_DISPLAY=mono|colour, else in terminal mode monochrome when
// the terminal has fewer than 8 colours.
enum class DisplayKind { Mono, Colour };

class Console {
 public:
  virtual ~Console() = default;

  virtual void get_cursor(int& row, int& col) const = 0;
  virtual void set_cursor(int row, int col) = 0;
  // Writes CP437 bytes at the cursor with the current attribute, moving the cursor on.
  // Byte 7 sounds the bell instead of being shown.
  virtual void write(std::string_view text) = 0;
  virtual void set_attribute(std::uint8_t attr) = 0;
  // Stores n cells from the given cell on, as display memory takes them: every byte is a
  // character (7 included), the cursor and the current attribute stay. Cells that would go
  // past the last one are dropped.
  virtual void put_cells(int row, int col, const Cell* cells, int n);
  // Copies n cells from the given cell on into out; cells past the last are not copied.
  virtual void get_cells(int row, int col, Cell* out, int n) const;
  virtual std::uint8_t cell_char(int row, int col) const = 0;
  virtual std::uint8_t cell_attr(int row, int col) const = 0;

  virtual bool key_waiting() = 0;
  // False when no key can ever be waiting (a headless console whose script types no key
  // ahead): a poll before every line then costs no call.
  bool may_have_key() const { return may_have_key_; }
  // Waits for a key and returns its raw code (scan code << 8 | character code).
  virtual std::uint16_t read_key(KeyWait why) = 0;
  // True when a Decision wait found no scripted key left (headless only).
  virtual bool keys_exhausted() const { return false; }

  virtual void bell() = 0;
  virtual void beep() = 0;
  // Bells and beeps so far, counted by the headless console (for tests); 0 on a terminal.
  virtual unsigned bells_rung() const { return 0; }

  // A text shown on the message row; headless mode mirrors it to standard error.
  virtual void log_message(std::string_view text) = 0;

  // Puts the terminal back as it was found; called on every way out. Safe to call twice.
  virtual void restore() = 0;
  // Lends the terminal to another program while it runs: its own modes (echo, line
  // editing), the cursor shown at the start of the last row, the screen as it stands.
  // take_back resumes; what the program wrote is not known, so every cell is drawn again
  // when it is next written, changed or not. Nothing to do headless.
  virtual void hand_over() {}
  virtual void take_back() {}
  virtual bool headless() const = 0;
  virtual DisplayKind display_kind() const { return DisplayKind::Colour; }
  // The terminal's size in lines and columns; false when there is no terminal (headless).
  virtual bool terminal_size(int& rows, int& cols) const {
    (void)rows;
    (void)cols;
    return false;
  }

 protected:
  bool may_have_key_ = true;
};

// Opens the console from the environment: ORBA_CONSOLE=headless, or no /dev/tty, gives headless.
// So does a terminal that cannot be used: the process is not in its foreground, or TERM has no
// cursor addressing. A terminal console puts the terminal back on the signals of signals.h.
// The full screen takes the terminal over (alternate screen, cursor hidden) at its first
// write, so a program can look at terminal_size first and leave the terminal untouched.
std::unique_ptr<Console> open_console(ConsoleUse use);

// A headless console driven by the given settings (for tests); empty strings mean unset.
struct HeadlessSettings {
  std::string keys;           // ORBA_KEYS
  std::string screen_log;     // ORBA_SCREEN_LOG
  bool screen_attrs = false;  // ORBA_SCREEN_ATTRS=1
  bool mirror_to_stderr = true;
  DisplayKind display = DisplayKind::Colour;  // ORBA_DISPLAY=mono gives Mono
};
std::unique_ptr<Console> open_headless_console(const HeadlessSettings& settings);

}  // namespace orba
