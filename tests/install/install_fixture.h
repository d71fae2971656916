// The installer run in-process on a headless console, with drives A (source) and C
// (destination) in temporary directories, and screens written by hand to compare with.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "install/installer.h"
#include "platform/console.h"
#include "tests/support/run.h"
#include "tests/support/screen_log.h"

namespace install_test {

// What one installation showed and wrote.
struct Outcome {
  int status = -1;
  std::string out;  // standard output: the closing box
  std::string err;  // standard error
  std::vector<orba_test::Screen> screens;  // one before each wait, the last at the end
  unsigned bells = 0;
};

struct RunOptions {
  std::string keys;
  std::vector<std::string> words;  // the command line after the program's name
  orba::DisplayKind display = orba::DisplayKind::Colour;
  std::string phone;  // ORBA_SUPPORT_PHONE
  // With diskettes, an operator puts them into drive A one after another: the first at the
  // start, the next whenever the installer asks for a diskette.
  std::vector<std::string> diskettes{};
  std::function<void()> before_key{};  // run before each key is read
};

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes INSTALL.CTL on drive A and runs an installation.
  Outcome run(const std::string& control, const RunOptions& options = {});
  // Runs an installation with whatever drive A holds.
  Outcome run_as_it_is(const RunOptions& options);

  orba_test::TempDir source_, dest_, work_;
  std::string cwd_;
};

// An installer on a headless console of its own, for calling its operations directly.
struct Bench {
  explicit Bench(const std::string& keys = "", orba::DisplayKind d = orba::DisplayKind::Colour,
                 const std::string& phone = "");
  ~Bench();
  // Row r (from 1) in UTF-8 without trailing blanks, and its attributes in hexadecimal.
  std::string row(int r) const;
  std::string attrs(int r) const;
  std::string err() const;  // what the installer wrote to standard error so far
  std::vector<orba_test::Screen> screens() const;  // the snapshots taken at each wait

  orba_test::TempDir dir;

  std::unique_ptr<orba::Console> console;
  char* err_buf = nullptr;
  std::size_t err_len = 0;
  std::FILE* err_file = nullptr;
  std::unique_ptr<install::Installer> in;
};

// Screens written by hand: n copies of a text; an attribute row of one byte with runs of
// others over the given columns (from 1, inclusive).
std::string rep(const std::string& s, int n);
struct AttrRun {
  int first, last;
  std::uint8_t attr;
};
std::string attr_row(std::uint8_t base, std::initializer_list<AttrRun> runs = {});
// A window row: the vertical frame character, the text from the given column, the frame
// again at column 80 (the text does not reach it).
std::string window_row(const std::string& frame, const std::string& text = "", int col = 2);

// The main screen as the rules draw it, drives A and C.
std::vector<std::string> main_screen_text(char source = 'A', char dest = 'C');
std::vector<std::string> main_screen_attrs(bool mono);
// The screen once the control file has been read, before its first line ("Please Wait..."
// and "Setting up Install procedure"), in colour.
std::vector<std::string> loaded_screen_text();
std::vector<std::string> loaded_screen_attrs();
// The closing box on standard output.
std::string closing_box();

// Compares two screens row by row, naming each row that differs.
void expect_rows(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                 const char* what);

}  // namespace install_test
