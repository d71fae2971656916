// VOLID files and volume name patterns: the reading of the first line, the name in it, the
// pattern match and the prompt that shows a mismatch, on a headless console with a source
// drive A of its own holding the VOLID.
//
// Input: one byte with the pattern's length (its low 6 bits), one with the label's (its low 7
// bits), the pattern, the label, then the VOLID file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "install/control.h"
#include "install/installer.h"
#include "install/screen.h"
#include "install/volumes.h"
#include "platform/console.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "volumes_fuzz";

std::string* drive = nullptr;
std::FILE* null = nullptr;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kTarget, what.c_str());
  std::abort();
}

void remove_drive() {
  std::error_code ec;
  if (drive) fs::remove_all(fs::path(*drive).parent_path(), ec);
}

bool has(std::string_view s, char c) {
  return s.find(c) != std::string_view::npos;
}

// What the match must satisfy whatever its code: properties of the pattern rules.
void check_match(std::string_view pattern, std::string_view name) {
  const bool match = install::volume_name_matches(pattern, name);
  if (!install::volume_name_matches(name, name)) fail("a name does not match itself");
  const std::size_t star = pattern.find('*');
  const std::string_view fixed = pattern.substr(0, star);
  // Up to a star (or the end), every position is compared: the name must be longer than the
  // part before a star, or as long as a pattern without one.
  bool want = star == std::string_view::npos ? fixed.size() == name.size() : fixed.size() < name.size();
  for (std::size_t i = 0; want && i < fixed.size(); ++i)
    want = fixed[i] == '?' || fixed[i] == name[i];
  if (match != want) fail("the match answers " + std::to_string(match));
  // A question mark in place of any character keeps a match.
  if (match && !fixed.empty()) {
    std::string looser(pattern);
    looser[fixed.size() / 2] = '?';
    if (!install::volume_name_matches(looser, name)) fail("a question mark lost a match");
  }
}

// The Instructions window's right frame must stand where it stood: no text reaches column 80.
// (Column 1 is written by a centred text of 77 or 78 characters, as centring is specified.)
void check_frame(const orba::Console& c) {
  for (int row = 4; row <= 8; ++row)
    if (c.cell_char(row, 79) != 0xBA) fail("the frame was written over on row " + std::to_string(row + 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/volumes_fuzz.XXXXXX";
  if (!mkdtemp(root.data())) fail("no work directory");
  drive = new std::string(root + "/a");
  fs::create_directories(*drive);
  setenv("ORBA_DRIVE_A", drive->c_str(), 1);
  null = std::fopen("/dev/null", "w");
  std::atexit(remove_drive);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t plen = std::min<std::size_t>(static_cast<std::uint8_t>(in[0]) & 63, in.size() - 2);
  const std::size_t llen = std::min<std::size_t>(static_cast<std::uint8_t>(in[1]) & 127,
                                                 in.size() - 2 - plen);
  const std::string_view pattern = in.substr(2, plen);
  const std::string_view label = in.substr(2 + plen, llen);
  const std::string_view volid = in.substr(2 + plen + llen);

  // The line: at most 19 characters of the text-mode first line, nothing after a NUL.
  const std::string line = install::volid_line(volid);
  const std::string text = install::text_mode(volid);
  if (line.size() > install::kVolidChars) fail("the line holds more than 19 characters");
  if (text.compare(0, line.size(), line) != 0) fail("the line is not the file's beginning");
  const std::size_t nl = line.find('\n');
  if (has(line, '\0') || (nl != std::string::npos && nl + 1 != line.size()))
    fail("the line goes past its end");
  const std::string_view name = install::volume_name(line);
  const std::string_view shown = install::shown_name(line);
  if (has(name, '"')) fail("the name holds a double quote");
  if (line.find(name) > 1 || line.find(shown) > 1) fail("the names are not taken from the line");
  check_match(pattern, name);
  check_match(name, name);

  // The checks and the prompt on a screen.
  {
    std::FILE* f = std::fopen((*drive + "/VOLID").c_str(), "wb");
    if (!f) fail("cannot write VOLID");
    std::fwrite(volid.data(), 1, volid.size(), f);
    std::fclose(f);
  }
  orba::HeadlessSettings hs;
  hs.keys = "C C";
  hs.mirror_to_stderr = false;
  auto console = orba::open_headless_console(hs);
  install::Settings s;
  s.out = null;
  s.err = null;
  install::Installer installer(*console, s);
  try {
    install::draw_main_screen(installer);
    const bool first = install::volume_matches(installer, 'A', pattern);
    if (first != install::volume_name_matches(pattern, name)) fail("the check disagrees with the match");
    if (!installer.volumes.message.empty()) fail("the first check has a message");
    const bool second = install::volume_matches(installer, 'A', pattern);
    const std::string want = second ? "" : install::mismatch_message(pattern, shown);
    if (installer.volumes.message != want) fail("the second check's message: " + installer.volumes.message);
    if (want.size() > install::kMaxVolumeMessage) fail("the message is longer than 80 characters");
    install::prompt_for_disk(installer, 'A', label);
    check_frame(*console);
  } catch (const install::InstallEnd&) {
    fail("the installation ended");
  }
  return 0;
}
