// KVF bodies of random lines read two ways: as they are, when nearly every command line is
// taken straight from the read-ahead (its keyword guessed from the command before), and with a
// ^Z as the file's last byte, which is never read itself but sends every line through the
// careful line reader and parse_dot_command. Both must store the same bytes, show the same
// messages and end the same way.
//
// Input: one setting byte (bits 0 and 1 the build, bit 2 LF line ends instead of CR LF), then
// the body, to which line ends are added.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/forms/form_select.h"
#include "engine/run/ebuffer.h"
#include "fuzz/support.h"

namespace {

constexpr const char* kTarget = "dots_fuzz";

struct Outcome {
  int code = 0;
  std::string stored;
  std::vector<std::string> messages;
};

Outcome run(std::uint8_t setting, const std::string& file) {
  orba_fuzz::write_work_file(kTarget, "F.KVF", file);
  orba_fuzz::RecordingConsole console;
  Outcome out;
  {
    kerv::Engine e(orba_fuzz::build_profile(setting), console);
    out.code = orba_fuzz::run_engine([&] {
      e.run.argv0.set("KERV");
      e.run.argv5.set("IT");
      e.run.StringFileExt.set("STR");
      orba_fuzz::start_engine(e, 4096);
      kerv::process_form(e, "FG", "Z:\\F.KVF");
    });
    for (std::uint32_t p = 0; p < e.store.ebuffer_end; ++p)
      out.stored += static_cast<char>(kerv::ebuffer_get(e, p));
    out.stored += e.LineBuffer().d;
  }
  orba_fuzz::check_guards(kTarget, console);
  out.messages = console.messages;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orba_fuzz::make_work_drive(kTarget);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t setting = data[0];
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  // A ^Z of the body's own would end the plain lines for both ways alike; one as the last
  // byte is what tells the two apart, so the body holds none.
  for (char& c : body)
    if (c == '\x1A') c = '.';
  // DATE and SYSTIME print the clock, which may move between the two runs: no such keyword.
  for (const std::string_view word : {std::string_view("DATE"), std::string_view("SYSTIME")})
    for (std::size_t at = 0; at + word.size() <= body.size(); ++at) {
      std::size_t i = 0;
      while (i < word.size() && (body[at + i] & ~0x20) == word[i]) ++i;
      if (i == word.size()) body[at + word.size() - 1] = 'X';
    }
  // LF line ends only in a file that holds no CR at all.
  const bool lf = setting & 4;
  if (lf) {
    for (char& c : body)
      if (c == '\r') c = '\n';
  }
  // The file must end where a line ends, else the ^Z would make a last byte a line of its own:
  // a CR LF twice ends a line whichever byte of a CR's pair the reader takes it for.
  body += lf ? "\n" : "\r\n\r\n";
  const std::string file = orba_fuzz::kvf_file('\x1A', body);
  const Outcome straight = run(setting, file);
  const Outcome careful = run(setting, file + '\x1A');
  if (straight.code != careful.code)
    orba_fuzz::fail(kTarget, "ends differ: " + std::to_string(straight.code) + " and " +
                                 std::to_string(careful.code));
  if (straight.messages != careful.messages) orba_fuzz::fail(kTarget, "messages differ");
  if (straight.stored != careful.stored) {
    std::size_t at = 0;
    while (at < straight.stored.size() && at < careful.stored.size() &&
           straight.stored[at] == careful.stored[at])
      ++at;
    const auto around = [at](const std::string& s) {
      std::string hex;
      char b[4];
      for (std::size_t i = at > 24 ? at - 24 : 0; i < s.size() && i < at + 24; ++i) {
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[i]));
        hex += b;
      }
      return hex;
    };
    orba_fuzz::fail(kTarget, "stored bytes differ from byte " + std::to_string(at) +
                                 ": straight " + around(straight.stored) + "/ careful " +
                                 around(careful.stored));
  }
  return 0;
}
