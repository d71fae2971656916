#include "tools/install_operator.h"

#include <cstdlib>
#include <filesystem>

namespace orba_tools {

namespace {

// Row 6 of the screen while the installer asks for a diskette begins with one of these.
constexpr std::string_view kDiskettePrompts[] = {
    "Place the disk labeled:",
    "Remove the ORBA SYSTEM disk",
    "To install another program",
    "CANNOT read the diskette",
};

}  // namespace

DisketteOperator::DisketteOperator(std::unique_ptr<orba::Console> inner, char drive,
                                   std::vector<std::string> diskettes)
    : inner_(std::move(inner)),
      drive_(drive >= 'a' && drive <= 'z' ? static_cast<char>(drive - 'a' + 'A') : drive),
      diskettes_(std::move(diskettes)) {
  // The installer changes its current directory (CD_DEST): the diskettes are named from here.
  for (std::string& d : diskettes_) d = std::filesystem::absolute(d).string();
  insert_next();
}

void DisketteOperator::insert_next() {
  if (next_ >= diskettes_.size()) return;
  const std::string var = std::string("ORBA_DRIVE_") + drive_;
  setenv(var.c_str(), diskettes_[next_++].c_str(), 1);
}

bool DisketteOperator::diskette_asked_for() const {
  std::string row;
  for (int c = 0; c < orba::kScreenCols; ++c) row += static_cast<char>(inner_->cell_char(5, c));
  const std::size_t start = row.find_first_not_of(' ', 1);
  if (start == std::string::npos) return false;
  for (std::string_view p : kDiskettePrompts)
    if (row.compare(start, p.size(), p) == 0) return true;
  return false;
}

std::uint16_t DisketteOperator::read_key(orba::KeyWait why) {
  if (before_key) before_key();
  if (why == orba::KeyWait::Decision && diskette_asked_for()) insert_next();
  return inner_->read_key(why);
}

}  // namespace orba_tools
