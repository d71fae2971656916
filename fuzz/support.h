// What the fuzz targets share: a headless console that records its messages, a private work
// drive, an engine started as a run starts it, and the checks made after every input.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/console.h"

namespace orba_fuzz {

// A headless console that keeps the texts shown on the message row and mirrors none of them.
// No key is ever waiting, so the stop key is never hit.
class RecordingConsole final : public orba::Console {
 public:
  RecordingConsole();
  void get_cursor(int& row, int& col) const override { inner_->get_cursor(row, col); }
  void set_cursor(int row, int col) override { inner_->set_cursor(row, col); }
  void write(std::string_view text) override { inner_->write(text); }
  void set_attribute(std::uint8_t a) override { inner_->set_attribute(a); }
  std::uint8_t cell_char(int r, int c) const override { return inner_->cell_char(r, c); }
  std::uint8_t cell_attr(int r, int c) const override { return inner_->cell_attr(r, c); }
  bool key_waiting() override { return false; }
  std::uint16_t read_key(orba::KeyWait why) override { return inner_->read_key(why); }
  void bell() override {}
  void beep() override {}
  void log_message(std::string_view text) override { messages.emplace_back(text); }
  void restore() override {}
  bool headless() const override { return true; }

  std::vector<std::string> messages;

 private:
  std::unique_ptr<orba::Console> inner_;
};

// Reports the fault on standard error and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* target, const std::string& what);

// The work files live in a temporary directory of their own (in TMPDIR, else /tmp), reached as
// drive Z and removed with everything in it when the process exits; a process that a fault
// ends leaves it behind. Call once, from LLVMFuzzerInitialize.
void make_work_drive(const char* target);
// The host path of a file on the work drive.
std::string work_path(const std::string& name);
// Writes the bytes into the file on the work drive.
void write_work_file(const char* target, const std::string& name, std::string_view bytes);

// The build chosen by the two low bits of a setting byte: 8II, CN2, HP2, 8II.
const kerv::BuildProfile& build_profile(std::uint8_t setting);
// A KVF file: the header that the marker byte ends, version 49, two reserved bytes; the body.
std::string kvf_file(char marker, std::string_view body);

// Start-up as a run makes it: static guards, buffers, spill file on the work drive, the
// memory part of the store (paragraphs of 16 bytes) and the printer defaults.
void start_engine(kerv::Engine& e, std::uint16_t paragraphs);

// Runs the body; returns the exit code the run ended with, or -1000 when it returned.
template <typename F>
int run_engine(F&& body) {
  try {
    body();
  } catch (const kerv::RunEnd& end) {
    return end.code;
  }
  return -1000;
}

// Aborts unless the ended pages lie one behind the other in the store, fewer than 100.
void check_pages(const char* target, const kerv::Engine& e);

// Aborts when end_run reported a broken guard or the null area written.
void check_guards(const char* target, const RecordingConsole& console);

}  // namespace orba_fuzz
