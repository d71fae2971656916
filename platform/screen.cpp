/*
 * Keeps an in-memory picture of the text screen as one linear array of cells. write stores at the
 * cursor and moves it, while put and get work at an index and leave it alone. Nothing scrolls:
 * once the cursor is past the last cell, text is dropped until set_cursor moves it back.
 */
#include "platform/screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace orba {

namespace {

int clamp_index(int row, int col) {
  row = std::clamp(row, 0, kScreenRows - 1);
  col = std::clamp(col, 0, kScreenCols - 1);
  return row * kScreenCols + col;
}

}  // namespace

void ScreenModel::get_cursor(int& row, int& col) const {
  // After the last cell is written pos_ is 2000, which is no cell; it is reported as 1999, row 24
  // and column 79.
  int p = std::min(pos_, kCells - 1);
  row = p / kScreenCols;
  col = p % kScreenCols;
}

void ScreenModel::set_cursor(int row, int col) {
  pos_ = clamp_index(row, col);
}

ScreenModel::Written ScreenModel::write(std::string_view text) {
  Written w;
  w.first = pos_;
  for (char c : text) {
    if (c == '\a') {
      ++w.bells;
      continue;
    }
    // Goes on instead of stopping, so that bells later in the text are still counted.
    if (pos_ >= kCells) continue;
    cells_[pos_] = Cell{static_cast<std::uint8_t>(c), attr_};
    w.last = pos_;
    ++pos_;
  }
  return w;
}

ScreenModel::Written ScreenModel::put(int index, const Cell* cells, int n) {
  Written w;
  w.first = index;
  for (int i = 0; i < n; ++i) {
    int at = index + i;
    // With index -2 and n 5, the first two cells are skipped and cells[2] lands at 0.
    if (at < 0) continue;
    if (at >= kCells) break;
    cells_[at] = cells[i];
    w.last = at;
  }
  return w;
}

void ScreenModel::get(int index, Cell* out, int n) const {
  for (int i = 0; i < n; ++i)
    if (index + i >= 0 && index + i < kCells) out[i] = cells_[index + i];
}

const Cell& ScreenModel::at(int row, int col) const {
  return cells_[clamp_index(row, col)];
}

std::string ScreenModel::snapshot(bool attrs) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "=== screen\n";
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < kScreenCols; ++c) append_utf8(row, cp437_to_unicode(at(r, c).ch));
    // For a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    out += row;
    out += '\n';
  }
  if (attrs) {
    out += "=== attributes\n";
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenCols; ++c) {
        std::uint8_t a = at(r, c).attr;
        out += kHex[a >> 4];
        out += kHex[a & 15];
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace orba
