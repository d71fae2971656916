// An operator at the installer's headless console: the keys come from the console's script,
// and whenever the screen asks for a diskette the operator first puts the next one of a list
// into the drive (ORBA_DRIVE_X names its directory), as a person changes diskettes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"

namespace orba_tools {

class DisketteOperator : public orba::Console {
 public:
  // The first diskette goes into the drive at once; the others at the prompts, in order.
  DisketteOperator(std::unique_ptr<orba::Console> inner, char drive,
                   std::vector<std::string> diskettes);

  // Run before each key is read (a test makes things happen while the installer waits).
  std::function<void()> before_key;
  // How many diskettes have been put in so far.
  std::size_t inserted() const { return next_; }

  void get_cursor(int& row, int& col) const override { inner_->get_cursor(row, col); }
  void set_cursor(int row, int col) override { inner_->set_cursor(row, col); }
  void write(std::string_view text) override { inner_->write(text); }
  void set_attribute(std::uint8_t attr) override { inner_->set_attribute(attr); }
  void put_cells(int row, int col, const orba::Cell* cells, int n) override {
    inner_->put_cells(row, col, cells, n);
  }
  std::uint8_t cell_char(int row, int col) const override { return inner_->cell_char(row, col); }
  std::uint8_t cell_attr(int row, int col) const override { return inner_->cell_attr(row, col); }
  bool key_waiting() override { return inner_->key_waiting(); }
  std::uint16_t read_key(orba::KeyWait why) override;
  bool keys_exhausted() const override { return inner_->keys_exhausted(); }
  void bell() override { inner_->bell(); }
  void beep() override { inner_->beep(); }
  unsigned bells_rung() const override { return inner_->bells_rung(); }
  void log_message(std::string_view text) override { inner_->log_message(text); }
  void restore() override { inner_->restore(); }
  void hand_over() override { inner_->hand_over(); }
  void take_back() override { inner_->take_back(); }
  bool headless() const override { return inner_->headless(); }
  orba::DisplayKind display_kind() const override { return inner_->display_kind(); }

 private:
  void insert_next();
  bool diskette_asked_for() const;

  std::unique_ptr<orba::Console> inner_;
  char drive_;
  std::vector<std::string> diskettes_;
  std::size_t next_ = 0;
};

}  // namespace orba_tools
