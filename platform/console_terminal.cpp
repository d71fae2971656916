// The terminal console. The engine's use draws only the message row, on the terminal's last
// line, and puts the real cursor back after every write: the cursor the engine moves is the
// model's. The installer's use owns the whole screen (alternate screen, cursor hidden) and
// draws the cells that changed.
#include "platform/console_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminfo.h"

namespace orba {

namespace {

constexpr int kMessageRow = kScreenRows - 1;
constexpr int kSequenceWaitMs = 50;  // how long the rest of an escape sequence may take
constexpr long kBeepNs = 220'000'000;
constexpr int kRoomPollMs = 200;  // how often a wait for a key looks for a change of size

// Set by SIGWINCH: the terminal has changed its size since the console last looked.
volatile std::sig_atomic_t resized = 0;
extern "C" void note_resize(int) { resized = 1; }

// PC colour numbers (blue 1, green 2, cyan 3, red 4 ...) as ANSI colour numbers.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

class TerminalConsole : public Console {
 public:
  TerminalConsole(int fd, ConsoleUse use, const termios& saved, const TermCaps& caps,
                  DisplayKind display)
      : fd_(fd), use_(use), saved_(saved), caps_(caps), display_(display) {
    raw_ = saved_;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // ISIG stays: Ctrl-C interrupts
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    set_terminal_restore(fd_, saved_, caps_.sgr0.data(), caps_.sgr0.size());
    tcsetattr(fd_, TCSANOW, &raw_);  // TCSANOW keeps keys typed before the start
    // SA_RESTART: other calls go on; a wait for a key (poll) returns to look at the size.
    struct sigaction sa {};
    sa.sa_handler = note_resize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
  }

  ~TerminalConsole() override {
    restore();
    ::close(fd_);
    unload_terminfo();
  }

  void get_cursor(int& row, int& col) const override { screen_.get_cursor(row, col); }
  void set_cursor(int row, int col) override { screen_.set_cursor(row, col); }
  void set_attribute(std::uint8_t attr) override { screen_.set_attribute(attr); }
  std::uint8_t cell_char(int row, int col) const override { return screen_.at(row, col).ch; }
  std::uint8_t cell_attr(int row, int col) const override { return screen_.at(row, col).attr; }

  void write(std::string_view text) override {
    ScreenModel::Written w = screen_.write(text);
    show(w);
    for (int i = 0; i < w.bells; ++i) bell();
  }
  void put_cells(int row, int col, const Cell* cells, int n) override {
    show(screen_.put(row * kScreenCols + col, cells, n));
  }
  void get_cells(int row, int col, Cell* out, int n) const override {
    screen_.get(row * kScreenCols + col, out, n);
  }

  bool key_waiting() override {
    follow_resize(false);
    if (keys_.empty() && !ended_) pump(0);
    return !keys_.empty();
  }

  std::uint16_t read_key(KeyWait why) override {
    // The engine's stop question puts its cursor on the message row: show it there meanwhile.
    int row, col;
    screen_.get_cursor(row, col);
    bool show_cursor = use_ == ConsoleUse::MessageRow && row == kMessageRow && !ended_;
    if (show_cursor) emit(caps_.sc + move_to(last_line(), std::min(col, width() - 1)));
    while (keys_.empty() && !ended_) {
      if (follow_resize(true) && show_cursor) emit(move_to(last_line(), std::min(col, width() - 1)));
      // Not for ever: a change of size that comes just before the wait is seen soon after.
      pump(kRoomPollMs);
    }
    if (show_cursor) emit(caps_.rc);
    if (!keys_.empty()) {
      std::uint16_t k = keys_.front();
      keys_.pop_front();
      return k;
    }
    // The terminal is gone: answer as a script that has run out.
    if (why == KeyWait::Acknowledge) return keys::kEnter;
    if (why == KeyWait::StopQuestion) return 0x314E;
    exhausted_ = true;
    return 0;
  }
  bool keys_exhausted() const override { return exhausted_; }

  void bell() override {
    if (!restored_) emit(caps_.bel.empty() ? std::string("\a") : caps_.bel);
  }
  void beep() override {
    bell();
    timespec t{0, kBeepNs};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }

  // The text stands on the message row already.
  void log_message(std::string_view) override {}

  void restore() override {
    if (restored_) return;
    emit(reset_sequence());
    restored_ = true;
    ended_ = true;
    tcsetattr(fd_, TCSANOW, &saved_);
    clear_terminal_restore();
  }
  void hand_over() override {
    if (restored_) return;
    std::string lend = caps_.sgr0;
    if (full_screen_started_) lend += move_to(kScreenRows - 1, 0) + caps_.cnorm;
    emit(lend);
    tcsetattr(fd_, TCSANOW, &saved_);
  }
  void take_back() override {
    if (restored_) return;
    tcsetattr(fd_, TCSANOW, &raw_);
    if (full_screen_started_) emit(caps_.civis + caps_.sgr0);
    stale_.set();
  }

  bool headless() const override { return false; }
  DisplayKind display_kind() const override { return display_; }
  bool terminal_size(int& rows, int& cols) const override {
    size(rows, cols);
    return true;
  }

 private:
  // What puts the terminal's display back: attributes, and once the full screen has been
  // taken over, the cursor and the normal screen.
  std::string reset_sequence() const {
    std::string reset = caps_.sgr0;
    if (full_screen_started_) reset += caps_.cnorm + caps_.rmcup;
    return reset;
  }

  // The full screen's first write takes the terminal over: alternate screen, cursor hidden.
  void start_full_screen() {
    full_screen_started_ = true;
    std::string reset = reset_sequence();
    set_terminal_restore(fd_, saved_, reset.data(), reset.size());
    emit(caps_.smcup + caps_.civis + caps_.sgr0 + caps_.clear);
    shown_.fill(Cell{});
  }

  void emit(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
      ssize_t w = ::write(fd_, s.data() + done, s.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      done += static_cast<std::size_t>(w);
    }
  }

  void size(int& rows, int& cols) const {
    winsize ws{};
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
    } else {
      rows = caps_.rows;
      cols = caps_.cols;
    }
  }
  int last_line() const {
    int r, c;
    size(r, c);
    return r - 1;
  }
  int width() const {
    int r, c;
    size(r, c);
    return c;
  }

  std::string move_to(int row, int col) const { return term_param(caps_.cup, row, col); }

  void show(const ScreenModel::Written& w) {
    if (use_ == ConsoleUse::MessageRow)
      draw_message_row(w);
    else
      present(w.first, w.last);
  }

  // Whether the terminal's cell can be written without scrolling or wrapping the screen.
  bool drawable(int row, int col, int rows, int cols) const {
    if (row >= rows || col >= cols) return false;
    return !(row == rows - 1 && col == cols - 1 && caps_.auto_margins && !caps_.eat_newline);
  }

  // The attribute as terminal modes. The message row keeps the terminal's own colours;
  // the full screen shows the PC's colours, or bold/reverse/underline when monochrome.
  std::string modes(std::uint8_t a, bool& hidden) const {
    std::string s = caps_.sgr0;
    int fg = a & 7, bg = (a >> 4) & 7;
    bool bright = a & 8, blinking = a & 0x80;
    hidden = false;
    bool mono = display_ == DisplayKind::Mono || caps_.colors < 8 || caps_.setaf.empty() ||
                use_ == ConsoleUse::MessageRow;
    if (mono) {
      if (fg == 0 && bg == 0) hidden = true;
      if (bg != 0 && fg == 0) s += caps_.rev;
      if ((a & 0x77) == 0x01) s += caps_.smul;
    } else {
      s += term_param(caps_.setaf, kAnsiColour[fg] + (bright && caps_.colors >= 16 ? 8 : 0));
      s += term_param(caps_.setab, kAnsiColour[bg]);
    }
    if (bright && (mono || caps_.colors < 16)) s += caps_.bold;
    if (blinking) s += caps_.blink;
    return s;
  }

  std::string cell_text(const Cell& c, bool hidden) const {
    std::string s;
    append_utf8(s, hidden ? U' ' : cp437_to_unicode(c.ch));
    return s;
  }

  // After a change of size: the full screen is drawn again from its cells once the terminal
  // holds 80 x 25 again (until then a one-line note stands, and keys typed are kept); the
  // message row is drawn again on the new last line, and when a key is awaited, once the
  // terminal is 80 columns wide. True when something was drawn.
  bool follow_resize(bool key_awaited) {
    if (!resized || restored_) return false;
    return redraw_after_resize(key_awaited);
  }
  [[gnu::cold]] [[gnu::noinline]] bool redraw_after_resize(bool key_awaited) {
    resized = 0;
    if (use_ == ConsoleUse::FullScreen) {
      if (!full_screen_started_) return false;
      wait_for_room(kScreenRows);
      emit(caps_.sgr0 + caps_.clear);
      stale_.set();
      present(0, ScreenModel::kCells - 1);
      return true;
    }
    bool shown = false;
    for (int c = 0; c < kScreenCols; ++c) shown |= screen_.at(kMessageRow, c).ch != ' ';
    if (!shown) return false;
    if (key_awaited) wait_for_room(1);
    draw_message_row({kMessageRow * kScreenCols, ScreenModel::kCells - 1, 0});
    return true;
  }

  // While the terminal is smaller than 80 columns and `rows` lines: a note on its first line
  // (the full screen) or its last (the message row), keys kept as they come.
  [[gnu::cold]] void wait_for_room(int rows_needed) {
    for (;;) {
      int rows, cols;
      size(rows, cols);
      if ((rows >= rows_needed && cols >= kScreenCols) || ended_) return;
      // Short, so that it fits a narrow terminal whole.
      std::string note =
          rows_needed == 1 ? "Widen the terminal to 80 columns to see the message."
                           : "Make the terminal at least 80 x 25 (it is " + std::to_string(cols) +
                                 " x " + std::to_string(rows) + ").";
      note.resize(std::min<std::size_t>(note.size(), static_cast<std::size_t>(cols - 1)));
      if (use_ == ConsoleUse::FullScreen)
        emit(caps_.sgr0 + caps_.clear + move_to(0, 0) + note);
      else
        emit(caps_.sc + caps_.sgr0 + move_to(rows - 1, 0) + note + std::string(cols - 1 - note.size(), ' ') + caps_.rc);
      while (!resized && !ended_) pump(kRoomPollMs);
      resized = 0;
    }
  }

  void draw_message_row(const ScreenModel::Written& w) {
    follow_resize(false);
    int first = std::max(w.first, kMessageRow * kScreenCols);
    if (w.last < first || restored_) return;
    int rows, cols;
    size(rows, cols);
    std::string out = caps_.sc;
    int at = -1;
    int last_attr = -1;
    for (int i = first; i <= w.last; ++i) {
      int col = i % kScreenCols;
      if (!drawable(rows - 1, col, rows, cols)) continue;
      if (at != col) out += move_to(rows - 1, col);
      const Cell& c = screen_.at(i);
      bool hidden = false;
      std::string m = modes(c.attr, hidden);
      if (c.attr != last_attr) out += m;
      last_attr = c.attr;
      out += cell_text(c, hidden);
      at = col + 1;
    }
    out += caps_.sgr0 + caps_.rc;
    emit(out);
  }

  void present(int first, int last) {
    if (restored_) return;
    if (!full_screen_started_) start_full_screen();
    if (follow_resize(true)) return;  // all of it has been drawn again
    int rows, cols;
    size(rows, cols);
    std::string out;
    int at = -1;
    int last_attr = -1;
    for (int i = std::max(first, 0); i <= last && i < ScreenModel::kCells; ++i) {
      const Cell& c = screen_.at(i);
      if (c == shown_[i] && !stale_[i]) continue;
      int row = i / kScreenCols, col = i % kScreenCols;
      if (!drawable(row, col, rows, cols)) continue;
      shown_[i] = c;
      stale_[i] = false;
      if (at != i) out += move_to(row, col);
      bool hidden = false;
      std::string m = modes(c.attr, hidden);
      if (c.attr != last_attr) out += m;
      last_attr = c.attr;
      out += cell_text(c, hidden);
      at = col + 1 < kScreenCols && col + 1 < cols ? i + 1 : -1;
    }
    emit(out);
  }

  // Reads what the terminal has sent within the time (ms, -1 for no limit). False when nothing
  // came; a hang-up or read error ends the keyboard.
  bool read_some(int timeout) {
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, timeout);
    if (r <= 0) return false;
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;
    return false;
  }

  void pump(int timeout) {
    if (!read_some(timeout)) return;
    decoder_.decode(false, keys_);
    while (decoder_.has_pending_bytes()) {
      if (!read_some(kSequenceWaitMs)) {
        decoder_.decode(true, keys_);
        break;
      }
      decoder_.decode(false, keys_);
    }
  }

  int fd_;
  ConsoleUse use_;
  termios saved_;
  termios raw_;
  TermCaps caps_;
  DisplayKind display_;
  ScreenModel screen_;
  std::array<Cell, ScreenModel::kCells> shown_{};
  std::bitset<ScreenModel::kCells> stale_;  // what the terminal shows there is not known
  KeyDecoder decoder_;
  std::deque<std::uint16_t> keys_;
  bool full_screen_started_ = false;
  bool ended_ = false;  // no more keys will come (terminal gone, or restored)
  bool restored_ = false;
  bool exhausted_ = false;
};

}  // namespace

namespace {

// What a terminal in the foreground lacks, in words, when it cannot serve.
[[gnu::cold]] [[gnu::noinline]] std::string why_unusable(bool described, const TermCaps& caps) {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  if (!described) return "TERM=" + std::string(term) + " has no terminal description";
  return "the terminal TERM=" + std::string(term) +
         (caps.cup.empty() ? " cannot place the cursor" : " cannot save and restore the cursor");
}

}  // namespace

std::unique_ptr<Console> open_terminal_console(ConsoleUse use, std::optional<DisplayKind> display,
                                               std::string* why) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios saved;
  TermCaps caps;
  bool usable = tcgetattr(fd, &saved) == 0 && tcgetpgrp(fd) == getpgrp();
  if (usable) {
    // A terminal in the foreground that cannot place the cursor: say so, it is not obvious.
    const bool described = load_terminfo(fd, caps);
    const bool places = described && !caps.cup.empty() &&
                        (use != ConsoleUse::MessageRow || (!caps.sc.empty() && !caps.rc.empty()));
    if (!places && why) *why = why_unusable(described, caps);
    usable = places;
  }
  if (!usable) {
    unload_terminfo();
    ::close(fd);
    return nullptr;
  }
  DisplayKind kind =
      display ? *display : (caps.colors < 8 ? DisplayKind::Mono : DisplayKind::Colour);
  return std::make_unique<TerminalConsole>(fd, use, saved, caps, kind);
}

}  // namespace orba
