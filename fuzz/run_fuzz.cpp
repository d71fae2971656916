// Whole in-process runs on a random strings file, foreground and background: every run ends
// with 0 or, after showing its message, 255, leaves the guards intact and its spill file gone.
//
// Input: two setting bytes, then the strings file, the foreground and the background, split
// at the separator bytes FE FD. Byte 0: the low four bits the foreground's kind, the high four
// the background's (see place_form). Byte 1: bits 0 and 1 the build, bits 2 to 4 the options
// word, bits 5 and 6 EBUFRAM, bit 7 SCANTO=255 (KVF headers then end in byte 255).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/run/startup.h"
#include "fuzz/support.h"

namespace {

constexpr const char* kTarget = "run_fuzz";
constexpr std::string_view kSeparator("\xFE\xFD");
constexpr const char* kOptions[8] = {"", "I", "IT", "-T", "3", "I3", "xT", "i"};
constexpr const char* kEbufram[4] = {nullptr, "0", "1", "64"};

// Writes one form as its kind asks (the kind modulo 10) and gives the word that names it.
std::string place_form(const char* prefix, unsigned kind, std::string_view bytes,
                       const kerv::BuildProfile& p, char marker) {
  kind %= 10;
  // Words that name no file.
  if (kind == 5) return "Z:\\NONE.KVF";  // a name with a period: a page without content
  if (kind == 6) return "0";             // a number: no form feeds either
  if (kind == 7) return "Z:\\NOFORM";    // a name without a period: the run ends at once
  if (kind == 9) return "";              // the empty word counts as the number 0

  const std::string name = std::string(prefix) + (kind == 8 ? "N" : "");
  std::string file(bytes);
  std::string ext = ".KVF";  // 4: header and all from the input
  if (kind == 0 || kind == 8) file = orba_fuzz::kvf_file(marker, file);
  if (kind == 1) ext = ".TXT";
  if (kind == 2) ext = ".ADA";  // the first byte is the version
  if (kind == 3) ext = p.ready_ext;
  orba_fuzz::write_work_file(kTarget, name + ext, file);
  // 8: the name without a period, which finds the KVF form.
  return "Z:\\" + name + (kind == 8 ? "" : ext);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orba_fuzz::make_work_drive(kTarget);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t kinds = data[0], setting = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::string_view> parts;
  for (int i = 0; i < 2; ++i) {
    const std::size_t at = rest.find(kSeparator);
    parts.push_back(rest.substr(0, at));
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + kSeparator.size());
  }
  parts.push_back(rest);

  const kerv::BuildProfile& p = orba_fuzz::build_profile(setting);
  const char marker = setting & 0x80 ? '\xFF' : '\x1A';
  orba_fuzz::write_work_file(kTarget, "JOB.STR", parts[0]);
  const std::string fg = place_form("FG", kinds & 15, parts[1], p, marker);
  const std::string bg = place_form("BG", kinds >> 4, parts[2], p, marker);
  if (const char* ebufram = kEbufram[(setting >> 5) & 3])
    setenv("EBUFRAM", ebufram, 1);
  else
    unsetenv("EBUFRAM");
  if (setting & 0x80)
    setenv("SCANTO", "255", 1);
  else
    unsetenv("SCANTO");

  orba_fuzz::RecordingConsole console;
  const int code = kerv::run_kerv(
      p, {"KERV", "Z:\\JOB.STR", fg, bg, "NUL", kOptions[(setting >> 2) & 7]}, console);
  orba_fuzz::check_guards(kTarget, console);
  if (code != 0 && !(code == 255 && !console.messages.empty()))
    orba_fuzz::fail(kTarget, "unexpected end " + std::to_string(code));
  if (access(orba_fuzz::work_path("JOB.ST$").c_str(), F_OK) == 0)
    orba_fuzz::fail(kTarget, "spill file left behind");
  return 0;
}
