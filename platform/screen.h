// The 80 x 25 cells of the PC screen, its cursor and the current attribute.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace orba {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int kCells = kScreenRows * kScreenCols;

  // What one write did: the cells it changed run from `first` to `last` (linear indexes,
  // empty when last < first), and how many bell bytes it held.
  struct Written {
    int first = 0;
    int last = -1;
    int bells = 0;
  };

  void get_cursor(int& row, int& col) const;
  // Out-of-range positions are moved to the nearest cell.
  void set_cursor(int row, int col);
  void set_attribute(std::uint8_t a) { attr_ = a; }
  std::uint8_t attribute() const { return attr_; }
  // Stores the bytes from the cursor on, row after row; byte 7 takes no cell. Bytes that
  // would go past the last cell are dropped.
  Written write(std::string_view text);
  // Stores n cells from the linear index on, leaving the cursor; cells past the last are dropped.
  Written put(int index, const Cell* cells, int n);
  // Copies n cells from the linear index on; cells past the last are not copied.
  void get(int index, Cell* out, int n) const;
  const Cell& at(int row, int col) const;
  const Cell& at(int index) const { return cells_[index]; }

  // "=== screen" and the 25 rows in UTF-8 without trailing blanks; with attrs also
  // "=== attributes" and 25 rows of two-digit hexadecimal attribute bytes.
  std::string snapshot(bool attrs) const;

 private:
  std::array<Cell, kCells> cells_{};
  int pos_ = 0;  // linear cursor position; kCells once the last cell has been written
  std::uint8_t attr_ = 0x07;
};

}  // namespace orba
