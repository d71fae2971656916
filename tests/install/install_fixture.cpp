/*
 * Runs the installer inside the test program, with temporary directories as its drives and a
 * headless console fed with keys, and gathers what it did for comparison. SetUp names the drives
 * in the environment; run writes the control file and hands over to run_as_it_is, which returns
 * status, output, bells and logged screens as an Outcome. Bench instead keeps one Installer alive
 * so that a test can look at the console's cells between steps. The remaining functions build the
 * expected screens, with rows counted from 1 and attributes as two hex digits per cell, the form
 * Bench::attrs gives.
 */
#include "tests/install/install_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "install/control.h"
#include "platform/cp437.h"
#include "tools/install_operator.h"

namespace install_test {

namespace {

// A memory stream brings its buffer and length up to date only when flushed or closed. Both are
// taken by reference so that they are read after the flush and not as they were before.
std::string drain(std::FILE* f, char*& buf, std::size_t& len) {
  std::fflush(f);
  return std::string(buf, len);
}

}  // namespace

void InstallTest::SetUp() {
  // CD_DEST moves the current directory; each test starts and ends where the tests run.
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) cwd_ = cwd;
  // The installer runs in this test program, which is not beside orba-unzip: UNZIP finds it
  // on PATH.
  const std::string bin_dir = ORBA_BIN_DIR;
  const char* path = std::getenv("PATH");
  const std::string old_path = path ? path : "";
  // All tests of the program share one environment; without this check PATH would grow by one more
  // copy of the directory with each test.
  if (old_path.rfind(bin_dir + ":", 0) != 0) setenv("PATH", (bin_dir + ":" + old_path).c_str(), 1);
  setenv("ORBA_DRIVE_A", source_.path().c_str(), 1);
  setenv("ORBA_DRIVE_C", dest_.path().c_str(), 1);
  // A drive set in the caller's shell must not reach the installer.
  for (const char* unset : {"ORBA_DRIVE_B", "ORBA_DRIVE_D"}) unsetenv(unset);
}

void InstallTest::TearDown() {
  // If SetUp could not learn the directory, cwd_ is empty and there is nowhere to return to.
  if (!cwd_.empty() && chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
  unsetenv("ORBA_DRIVE_A");
  unsetenv("ORBA_DRIVE_C");
}

Outcome InstallTest::run(const std::string& control, const RunOptions& options) {
  source_.write("INSTALL.CTL", control);
  return run_as_it_is(options);
}

Outcome InstallTest::run_as_it_is(const RunOptions& options) {
  const std::string log = work_.file("screen.log");
  // A test may run the installer more than once; this keeps screens of an earlier run from being
  // counted with the new ones.
  std::remove(log.c_str());
  orba::HeadlessSettings hs;
  hs.keys = options.keys;
  hs.screen_log = log;
  hs.screen_attrs = true;
  hs.mirror_to_stderr = false;
  hs.display = options.display;
  std::unique_ptr<orba::Console> console = orba::open_headless_console(hs);
  // The operator takes over the console and stands in front of it, changing the directories of
  // drive A. With no diskettes and no before_key it is left out, and a list in ORBA_DRIVE_A is
  // then the only source of changes.
  if (!options.diskettes.empty() || options.before_key) {
    auto op = std::make_unique<orba_tools::DisketteOperator>(std::move(console), 'A',
                                                             options.diskettes);
    op->before_key = options.before_key;
    console = std::move(op);
  }

  char *out_buf = nullptr, *err_buf = nullptr;
  std::size_t out_len = 0, err_len = 0;
  std::FILE* out = open_memstream(&out_buf, &out_len);
  std::FILE* err = open_memstream(&err_buf, &err_len);
  install::Settings settings;
  settings.support_phone = options.phone;
  settings.out = out;
  settings.err = err;
  std::vector<std::string> args = {"orba-install"};
  args.insert(args.end(), options.words.begin(), options.words.end());

  Outcome r;
  r.status = install::run_installer(args, *console, settings);
  console->restore();
  r.bells = console->bells_rung();
  r.out = drain(out, out_buf, out_len);
  r.err = drain(err, err_buf, err_len);
  // The texts are already copied into the Outcome. The buffers of a memory stream belong to the
  // caller and may be freed only after fclose, which can still write to them.
  std::fclose(out);
  std::fclose(err);
  std::free(out_buf);
  std::free(err_buf);
  r.screens = orba_test::screens(orba_test::read_file(log));
  return r;
}

Bench::Bench(const std::string& keys, orba::DisplayKind d, const std::string& phone) {
  orba::HeadlessSettings hs;
  hs.keys = keys;
  hs.mirror_to_stderr = false;
  hs.display = d;
  hs.screen_log = dir.file("screen.log");
  hs.screen_attrs = true;
  console = orba::open_headless_console(hs);
  err_file = open_memstream(&err_buf, &err_len);
  install::Settings s;
  s.support_phone = phone;
  s.out = err_file;  // the box is not looked at here
  s.err = err_file;
  in = std::make_unique<install::Installer>(*console, s);
}

Bench::~Bench() {
  // The installer goes first because it was given the console and err_file; the stream is closed
  // next and its buffer freed last.
  in.reset();
  std::fclose(err_file);
  std::free(err_buf);
}

// Rows count from 1 here and from 0 in the console. Blanks at the end are cut; in a blank row
// find_last_not_of gives npos, which plus 1 is 0, so the result is empty.
std::string Bench::row(int r) const {
  std::string s;
  for (int c = 0; c < orba::kScreenCols; ++c)
    orba::append_utf8(s, orba::cp437_to_unicode(console->cell_char(r - 1, c)));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string Bench::attrs(int r) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int c = 0; c < orba::kScreenCols; ++c) {
    std::uint8_t a = console->cell_attr(r - 1, c);
    s += kHex[a >> 4];
    s += kHex[a & 15];
  }
  return s;
}

std::string Bench::err() const {
  std::fflush(err_file);
  return std::string(err_buf, err_len);
}

std::vector<orba_test::Screen> Bench::screens() const {
  // Without a log file there are no screens, and that is an answer rather than an error.
  if (!dir.exists("screen.log")) return {};
  return orba_test::screens(dir.read("screen.log"));
}

// Repeats a string and not a char because the frame characters take several bytes in UTF-8.
std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Columns of a run count from 1 and include both ends, and they index the row directly, so they
// have to lie within 1 to 80. Where runs overlap, the later one wins.
std::string attr_row(std::uint8_t base, std::initializer_list<AttrRun> runs) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::uint8_t cells[80];
  for (std::uint8_t& c : cells) c = base;
  for (const AttrRun& r : runs)
    for (int c = r.first; c <= r.last; ++c) cells[c - 1] = r.attr;
  std::string s;
  for (std::uint8_t a : cells) {
    s += kHex[a >> 4];
    s += kHex[a & 15];
  }
  return s;
}

// Puts the text at column col between two frame characters of one column each. "Please Wait..." at
// 33 gets 31 blanks before and 80 - 33 - 14 = 33 after it, 80 columns in all. col must be at least
// 2 and col plus the length at most 80, since a negative count would become a huge unsigned one.
std::string window_row(const std::string& frame, const std::string& text, int col) {
  // Texts here are plain ASCII, so their length is their width.
  return frame + std::string(static_cast<std::size_t>(col - 2), ' ') + text +
         std::string(static_cast<std::size_t>(80 - col - static_cast<int>(text.size())), ' ') +
         frame;
}

std::vector<std::string> main_screen_text(char source, char dest) {
  std::vector<std::string> s;
  s.push_back("INSTALL Utility              Vantorel" + std::string(28, ' ') + "Version 1.63.0D");
  s.push_back("");
  s.push_back("");
  s.push_back("┌─Instructions" + rep("─", 65) + "┐");
  for (int r = 5; r <= 9; ++r) s.push_back(window_row("│"));
  s.push_back("└" + rep("─", 78) + "┘");
  s.push_back("╔═Status" + rep("═", 71) + "╗");
  for (int r = 12; r <= 13; ++r) s.push_back(window_row("║"));
  s.push_back("╚" + rep("═", 78) + "╝");
  s.push_back("┌─Install Log" + rep("─", 30) + "Installing FROM drive " + source + ": TO drive " +
              dest + ":┐");
  for (int r = 16; r <= 23; ++r) s.push_back(window_row("│"));
  s.push_back("└" + rep("─", 78) + "┘");
  s.push_back("");
  return s;
}

std::vector<std::string> main_screen_attrs(bool mono) {
  const std::uint8_t back = mono ? 0x07 : 0x02;  // colour 2
  const std::uint8_t active = 0x0F;              // colour 1 on both displays
  std::vector<std::string> a(25, attr_row(back));
  a[10] = attr_row(active);  // the Status window is active
  a[11] = a[12] = attr_row(back, {{1, 1, active}, {80, 80, active}});
  a[13] = attr_row(active);
  // 13 + 30 + 22 = 65 columns stand before the source letter, so it is at 66 with its colon at 67;
  // the destination follows at 78 and 79.
  a[14] = attr_row(back, {{66, 67, active}, {78, 79, active}});  // the drive letters
  return a;
}

std::vector<std::string> loaded_screen_text() {
  std::vector<std::string> s = main_screen_text();
  s[6] = window_row("│", "Please Wait...", 33);
  s[11] = window_row("║", "Setting up Install procedure", 26);
  return s;
}

std::vector<std::string> loaded_screen_attrs() {
  std::vector<std::string> a = main_screen_attrs(false);
  for (int r = 5; r <= 9; ++r) a[r - 1] = attr_row(0x02, {{2, 79, 0x07}});
  // Has to come after the loop, which sets this row too. The text of 14 characters covers 33 to
  // 46, and 0x87 is 0x07 with the blink bit set.
  a[6] = attr_row(0x02, {{2, 79, 0x07}, {33, 46, 0x87}});
  a[11] = a[12] = attr_row(0x07, {{1, 1, 0x0F}, {80, 80, 0x0F}});
  return a;
}

std::string closing_box() {
  // Compared byte for byte, including the carriage return in front and the empty line at the end.
  return "\r┌" + rep("─", 52) + "┐\n"
         "│" + std::string(52, ' ') + "│\n"
         "│ Installation is complete.  Remove disk from drive. │\n"
         "│   For further instructions refer to user manual.   │\n"
         "│" + std::string(52, ' ') + "│\n"
         "└" + rep("─", 52) + "┘\n"
         "\n";
}

void expect_rows(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                 const char* what) {
  // Stops before rows that one side lacks are indexed. It leaves only this function, so the
  // calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_EQ(actual[i], expected[i]) << what << ", row " << i + 1;
}

}  // namespace install_test
