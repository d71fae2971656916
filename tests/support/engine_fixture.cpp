/*
 * Hosts an engine inside the test process, with its files in a temporary working directory and its
 * console wrapped by a recorder. The working directory belongs to the whole process, so it is
 * changed before the engine is built and put back after the engine is gone. Code that may end the
 * run goes through run, which turns that exception into a number.
 */
#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <climits>
#include <stdexcept>

#include "engine/forms/form_files.h"
#include "engine/print/printer.h"
#include "engine/run/startup.h"

namespace orba_test {

SpyConsole::SpyConsole(const std::string& keys) {
  orba::HeadlessSettings s;
  s.keys = keys;
  s.mirror_to_stderr = false;
  inner_ = orba::open_headless_console(s);
  if (!inner_) throw std::runtime_error("no headless console");
}

void SpyConsole::write(std::string_view text) {
  // Bells sent as characters are added to the same count as calls to bell(), and the text still
  // goes on unchanged.
  for (char c : text)
    if (c == '\a') ++bells;
  inner_->write(text);
}

std::uint16_t SpyConsole::read_key(orba::KeyWait why) {
  ++waits;
  // The hook runs before the key is read, so a test sees the screen as it stands at the wait.
  if (on_wait) on_wait();
  return inner_->read_key(why);
}

std::string SpyConsole::row(int r) const {
  std::string s;
  for (int c = 0; c < orba::kScreenCols; ++c) s += static_cast<char>(cell_char(r, c));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

EngineFixture::EngineFixture(const kerv::BuildProfile& profile, const std::string& keys)
    : console_(keys) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
  if (chdir(dir_.path().c_str()) != 0) throw std::runtime_error("chdir");
  engine_ = std::make_unique<kerv::Engine>(profile, console_);
  kerv::arm_static_guards(*engine_);
}

EngineFixture::~EngineFixture() {
  // The engine goes first, while its directory is still current; dir_ is destroyed after this
  // body, when the process has already left it.
  engine_.reset();
  if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
  }
}

void EngineFixture::start(bool printer_defaults) {
  kerv::Engine& en = *engine_;
  run([&] {
    kerv::allocate_buffers(en);
    if (!kerv::ebuffer_open_spill(en)) throw std::runtime_error("spill file");
    kerv::ebuffer_init(en, 65535);
    if (printer_defaults) kerv::printer_defaults(en);
  });
}

int EngineFixture::run(const std::function<void()>& f) {
  try {
    f();
  } catch (const kerv::RunEnd& end) {
    // Only RunEnd is caught here; the runtime_error thrown in start, for one, is not turned into a
    // code.
    return end.code;
  }
  return -1000;
}

std::string EngineFixture::stored(std::uint32_t from) const {
  std::string s;
  for (std::uint32_t p = from; p < engine_->store.ebuffer_end; ++p)
    s += static_cast<char>(kerv::ebuffer_get(*engine_, p));
  return s;
}

std::string EngineFixture::line() const { return engine_->buf.LineBuffer->d; }

int EngineFixture::run_kvf(const std::string& body, const std::string& name) {
  // The header is 10 bytes: six letters, 0x1A, the digit and two NULs. The explicit length keeps
  // the NULs, and splitting the literal stops the digit from being read as part of the hex escape.
  dir_.write(name, std::string("header\x1A" "1\0\0", 10) + body);
  return run([&] { kerv::open_form(*engine_, name.c_str()); });
}

void EngineTest::SetUp() {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  old_cwd_ = cwd;
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  new_engine();
}

void EngineTest::new_engine() {
  e_ = std::make_unique<kerv::Engine>(kerv::profile_8ii(), console_);
  // By now the assignment above has destroyed the previous engine, so the guards are armed for the
  // new one.
  kerv::arm_static_guards(*e_);
  kerv::allocate_buffers(*e_);
}

void EngineTest::TearDown() {
  e_.reset();
  ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
}

}  // namespace orba_test
