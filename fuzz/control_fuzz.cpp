// Control files of random bytes through the installer: reading INSTALL.CTL, the dispatch loop,
// the screen, flow, volume and file commands, on a headless console, with a source drive A and
// a destination drive C of their own. Every way out must end with the status that says how it
// ended (0 done, 2 an error report, 3 the operator's Q or no key left) and the closing box, leave the screen blank, write nothing on the source drive nor beside the
// drives, and leave no temporary file of a copy. Each input starts with drive C empty and the
// sandbox as the current directory (CD_DEST moves it).
//
// Input: one byte of settings (bit 0 a monochrome display, bits 1-3 the command line), a line
// of keys (each byte a key, bit 7 set: typed ahead), then the control file's bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "install/control.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/screen.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "control_fuzz";

struct Sandbox {
  std::string root;    // holds the two drives only
  std::string source;  // drive A
  std::string dest;    // drive C
  std::FILE* null = nullptr;
};
Sandbox* sandbox = nullptr;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kTarget, what.c_str());
  std::abort();
}

void remove_sandbox() {
  std::error_code ec;
  if (sandbox) fs::remove_all(sandbox->root, ec);
}

const std::vector<std::string> kCommandLines[8] = {
    {},           {"A", "C", "/O"}, {"A", "C", "/R/P/M"}, {"a", "c", "/c"},
    {"B", "C"},   {"A", "D"},       {"B"},                {"A", "C", "/M", "/C"},
};

// The keys as an ORBA_KEYS script of raw codes.
std::string key_script(std::string_view bytes) {
  std::string script;
  for (char b : bytes) {
    auto u = static_cast<unsigned char>(b);
    std::uint16_t code = orba::key_for_char(static_cast<unsigned char>(u & 0x7F));
    if (code == 0) code = 0x3B00;  // F1: a key without a character
    char word[16];
    std::snprintf(word, sizeof word, "%s0x%04X ", (u & 0x80) ? "+" : "", code);
    script += word;
  }
  return script;
}

std::string closing_box() {
  std::string rule;
  for (int i = 0; i < 52; ++i) rule += "\u2500";
  const std::string blank(52, ' ');
  return "\r\u250C" + rule + "\u2510\n" + "\u2502" + blank + "\u2502\n" +
         "\u2502 Installation is complete.  Remove disk from drive. \u2502\n" +
         "\u2502   For further instructions refer to user manual.   \u2502\n" + "\u2502" + blank +
         "\u2502\n" + "\u2514" + rule + "\u2518\n\n";
}

void check_drives() {
  for (auto& p : fs::directory_iterator(sandbox->root))
    if (p.path() != sandbox->source && p.path() != sandbox->dest)
      fail("written beside the drives: " + p.path().string());
  for (auto& p : fs::directory_iterator(sandbox->source))
    if (p.path().filename() != "INSTALL.CTL") fail("written on the source drive: " + p.path().string());
  for (auto& p : fs::recursive_directory_iterator(sandbox->dest))
    if (p.path().filename().string().rfind(".orba-", 0) == 0)
      fail("a temporary file is left: " + p.path().string());
}

// Drive C empty and the sandbox current again for the next input.
void reset_drives() {
  if (chdir(sandbox->root.c_str()) != 0) fail("cannot go back to the sandbox");
  for (auto& p : fs::directory_iterator(sandbox->dest)) fs::remove_all(p.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/control_fuzz.XXXXXX";
  if (!mkdtemp(root.data())) fail("no work directory");
  sandbox = new Sandbox{root, root + "/a", root + "/c", std::fopen("/dev/null", "w")};
  fs::create_directories(sandbox->source);
  fs::create_directories(sandbox->dest);
  setenv("ORBA_DRIVE_A", sandbox->source.c_str(), 1);
  setenv("ORBA_DRIVE_C", sandbox->dest.c_str(), 1);
  unsetenv("ORBA_DRIVE_B");
  unsetenv("ORBA_DRIVE_D");
  // SYSTEM runs its line through COMSPEC: a program that does nothing, so that no fuzzed
  // line is ever run by a shell.
  setenv("COMSPEC", "/bin/true", 1);
  std::atexit(remove_sandbox);
  reset_drives();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::uint8_t settings = static_cast<std::uint8_t>(in[0]);
  in.remove_prefix(1);
  std::size_t nl = in.find('\n');
  std::string_view keys = nl == std::string_view::npos ? in : in.substr(0, nl);
  std::string_view control = nl == std::string_view::npos ? std::string_view{} : in.substr(nl + 1);
  if (keys.size() > 64) keys = keys.substr(0, 64);

  {
    std::FILE* f = std::fopen((sandbox->source + "/INSTALL.CTL").c_str(), "wb");
    if (!f) fail("cannot write INSTALL.CTL");
    std::fwrite(control.data(), 1, control.size(), f);
    std::fclose(f);
  }

  orba::HeadlessSettings hs;
  hs.keys = key_script(keys);
  hs.mirror_to_stderr = false;
  hs.display = (settings & 1) ? orba::DisplayKind::Mono : orba::DisplayKind::Colour;
  auto console = orba::open_headless_console(hs);

  char* out_buf = nullptr;
  std::size_t out_len = 0;
  std::FILE* out = open_memstream(&out_buf, &out_len);
  install::Settings s;
  s.out = out;
  s.err = sandbox->null;
  std::vector<std::string> args = {"orba-install"};
  for (const std::string& w : kCommandLines[(settings >> 1) & 7]) args.push_back(w);

  int status = install::run_installer(args, *console, s);
  std::fflush(out);
  std::string box(out_buf, out_len);
  std::fclose(out);
  std::free(out_buf);

  if (status != 0 && status != 2 && status != 3) fail("exit status " + std::to_string(status));
  if (box != closing_box()) fail("no closing box on standard output");
  static orba::Cell cells[orba::ScreenModel::kCells];
  console->get_cells(0, 0, cells, orba::ScreenModel::kCells);
  for (const orba::Cell& c : cells)
    if (c != orba::Cell{' ', 0x07}) fail("the closing screen is not blank");
  check_drives();
  reset_drives();
  return 0;
}
