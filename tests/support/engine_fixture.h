// An engine driven in-process: a headless console that records what it shows, a temporary
// working directory, and the bytes the engine stores.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/run.h"

namespace orba_test {

// A headless console that remembers every message-row text and can act at each wait.
class SpyConsole : public orba::Console {
 public:
  explicit SpyConsole(const std::string& keys = "");
  void get_cursor(int& row, int& col) const override { inner_->get_cursor(row, col); }
  void set_cursor(int row, int col) override { inner_->set_cursor(row, col); }
  void write(std::string_view text) override;
  void set_attribute(std::uint8_t a) override { inner_->set_attribute(a); }
  std::uint8_t cell_char(int r, int c) const override { return inner_->cell_char(r, c); }
  std::uint8_t cell_attr(int r, int c) const override { return inner_->cell_attr(r, c); }
  bool key_waiting() override {
    if (on_poll) on_poll();
    return inner_->key_waiting();
  }
  std::uint16_t read_key(orba::KeyWait why) override;
  void bell() override { ++bells; }
  void beep() override {}
  void log_message(std::string_view text) override { messages.emplace_back(text); }
  void restore() override {}
  bool headless() const override { return true; }

  // The text of a screen row, trailing blanks removed.
  std::string row(int r) const;

  std::vector<std::string> messages;
  int bells = 0;
  int waits = 0;
  std::function<void()> on_wait;
  std::function<void()> on_poll;  // at every poll of the keyboard (the stop key)

 private:
  std::unique_ptr<orba::Console> inner_;
};

class EngineFixture {
 public:
  explicit EngineFixture(const kerv::BuildProfile& profile, const std::string& keys = "");
  ~EngineFixture();

  kerv::Engine& e() { return *engine_; }
  SpyConsole& console() { return console_; }
  TempDir& dir() { return dir_; }

  // Start-up as a run does it: buffers, spill file, memory part, and the printer defaults.
  void start(bool printer_defaults = true);
  // Runs f; returns the exit code when the run ended inside it, or -1000 when it returned.
  int run(const std::function<void()>& f);
  // The bytes stored so far, and what the output line holds.
  std::string stored(std::uint32_t from = 0) const;
  std::string line() const;
  // Writes a KVF form with the given body and interprets it.
  int run_kvf(const std::string& body, const std::string& name = "T.KVF");
  // Runs one dot-command line (or text line) through the interpreter.
  int run_lines(const std::string& lines) { return run_kvf(lines); }

 private:
  TempDir dir_;
  std::string old_cwd_;
  SpyConsole console_;
  std::unique_ptr<kerv::Engine> engine_;
};

// A test with an engine whose buffers are allocated (no spill file yet), in a temporary
// working directory.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh engine in the same directory.
  void new_engine();

  TempDir dir_;
  std::string old_cwd_;
  SpyConsole console_;
  std::unique_ptr<kerv::Engine> e_;
};

}  // namespace orba_test
