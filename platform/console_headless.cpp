// The headless console: the screen only in memory, keys from a script (ORBA_KEYS), the screen
// logged to a file before every wait for a key and once at the end (ORBA_SCREEN_LOG).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/printable.h"
#include "platform/screen.h"

namespace orba {

namespace {

// Keeps the screen in a ScreenModel and plays the script through next_; nothing here ever blocks
// for input. Snapshots are taken just before a key that was not typed ahead is read, and once in
// restore.
class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(const HeadlessSettings& s)
      : log_path_(s.screen_log),
        log_attrs_(s.screen_attrs),
        mirror_(s.mirror_to_stderr),
        display_(s.display) {
    std::vector<std::string> bad;
    keys_ = parse_key_script(s.keys, bad);
    // The base class starts with true. One typed-ahead key anywhere in the script is enough to
    // keep polling on, since it may come up after ordinary keys have been read.
    may_have_key_ = false;
    for (const auto& k : keys_) may_have_key_ = may_have_key_ || k.ahead;
    for (const std::string& w : bad)
      std::fprintf(stderr, "ORBA_KEYS: no such key: %s\n", printable(w).c_str());
  }
  // Covers a caller that never called restore; if it did, restored_ keeps a second final snapshot
  // out of the log.
  ~HeadlessConsole() override { restore(); }

  void get_cursor(int& row, int& col) const override { screen_.get_cursor(row, col); }
  void set_cursor(int row, int col) override { screen_.set_cursor(row, col); }
  void write(std::string_view text) override { bells_ += screen_.write(text).bells; }
  void set_attribute(std::uint8_t attr) override { screen_.set_attribute(attr); }
  void put_cells(int row, int col, const Cell* cells, int n) override {
    screen_.put(row * kScreenCols + col, cells, n);
  }
  void get_cells(int row, int col, Cell* out, int n) const override {
    screen_.get(row * kScreenCols + col, out, n);
  }
  std::uint8_t cell_char(int row, int col) const override { return screen_.at(row, col).ch; }
  std::uint8_t cell_attr(int row, int col) const override { return screen_.at(row, col).attr; }

  // Only keys typed ahead are waiting before the program asks.
  bool key_waiting() override { return next_ < keys_.size() && keys_[next_].ahead; }

  // A key typed ahead is already waiting: reading it is no wait and takes no snapshot.
  std::uint16_t read_key(KeyWait why) override {
    // Must come before next_ moves, because key_waiting looks at the key about to be returned.
    if (!key_waiting()) log_screen();
    if (next_ < keys_.size()) return keys_[next_++].code;
    // The script has run out, so the kind of wait decides. Acknowledge and StopQuestion can be
    // answered this way without end and do not set exhausted_.
    switch (why) {
      case KeyWait::Acknowledge:
        return keys::kEnter;
      case KeyWait::StopQuestion:
        // Scan code 0x31 in the high byte, character 0x4E in the low one.
        return 0x314E;  // N
      case KeyWait::Decision:
        break;
    }
    // The 0 returned here is no key; callers tell this case by keys_exhausted, which stays true
    // from now on.
    exhausted_ = true;
    return 0;
  }
  bool keys_exhausted() const override { return exhausted_; }

  void bell() override { ++bells_; }
  void beep() override { ++bells_; }
  unsigned bells_rung() const override { return bells_; }

  void log_message(std::string_view text) override {
    if (!mirror_) return;
    std::string line = printable(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

  void restore() override {
    if (restored_) return;
    restored_ = true;
    log_screen();
  }
  bool headless() const override { return true; }
  DisplayKind display_kind() const override { return display_; }

 private:
  void log_screen() {
    // After one failure logging stays off, so the error is reported once and not at every key.
    if (log_path_.empty() || log_failed_) return;
    std::string snap = screen_.snapshot(log_attrs_);
    // Opened and closed for each snapshot and always appended to, so what an earlier run left in
    // the file stays in front.
    int fd = ::open(log_path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    // A write may take only part: with 2000 bytes to go and 1500 taken, the next turn sends the
    // last 500 from offset 1500. An interrupted call is tried again with done unchanged.
    for (std::size_t done = 0; ok && done < snap.size();) {
      ssize_t w = ::write(fd, snap.data() + done, snap.size() - done);
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += static_cast<std::size_t>(w);
    }
    if (!ok) {
      // Reported before the close below, which could change errno.
      std::fprintf(stderr, "ORBA_SCREEN_LOG: %s: %s\n", log_path_.c_str(), std::strerror(errno));
      log_failed_ = true;
    }
    if (fd >= 0) ::close(fd);
  }

  ScreenModel screen_;
  std::vector<ScriptedKey> keys_;
  // Index of the next scripted key; equal to keys_.size() once all are used.
  std::size_t next_ = 0;
  std::string log_path_;
  bool log_attrs_;
  bool mirror_;
  DisplayKind display_;
  bool exhausted_ = false;
  bool restored_ = false;
  bool log_failed_ = false;
  unsigned bells_ = 0;
};

}  // namespace

std::unique_ptr<Console> open_headless_console(const HeadlessSettings& settings) {
  return std::make_unique<HeadlessConsole>(settings);
}

}  // namespace orba
