// Strings files of random bytes: the reader must end, keep at most 250 values of at most 255
// bytes, and give the values a plain reading of the line rules gives; field_value into a small
// buffer cuts them and stays inside it. The input is the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/forms/strings_file.h"
#include "fuzz/support.h"

namespace {

constexpr const char* kTarget = "strings_fuzz";

// The values as the line rules give them, one byte at a time: a line is begun only while two
// bytes are unread, keeps 255 bytes, ends after CR (dropping it and the byte behind it) or
// after ^Z (keeping it); a NUL ends the value. A file without a single CR has LF line ends
// and reads as the same text with CR LF would.
std::vector<std::string> expected_values(std::string_view raw) {
  std::string file(raw);
  if (file.find('\r') == std::string::npos) {
    file.clear();
    for (char c : raw) {
      if (c == '\n') file += '\r';
      file += c;
    }
  }
  std::vector<std::string> values;
  const std::int64_t last = static_cast<std::int64_t>(file.size()) - 1;
  std::int64_t pos = 0;
  while (pos < last) {
    std::string kept;
    bool cr = false;
    while (pos <= last) {
      const char b = file[static_cast<std::size_t>(pos++)];
      if (kept.size() < 255) kept += b;
      if (b == 13) {
        cr = true;
        break;
      }
      if (b == 26) break;
    }
    if (cr) {
      kept.pop_back();
      if (pos <= last) ++pos;
    }
    if (values.size() < kerv::kFieldStrings) values.push_back(kept.substr(0, kept.find('\0')));
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orba_fuzz::make_work_drive(kTarget);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  orba_fuzz::write_work_file(kTarget, "JOB.STR", file);
  const std::vector<std::string> want = expected_values(file);

  orba_fuzz::RecordingConsole console;
  kerv::Engine e(kerv::profile_8ii(), console);
  int code = orba_fuzz::run_engine([&] {
    orba_fuzz::start_engine(e, 16);
    kerv::read_strings_file(e, "Z:\\JOB.STR");
    const kerv::StringsState& s = e.strings;
    if (s.field_last != static_cast<int>(want.size()) - 1)
      orba_fuzz::fail(kTarget, "field_last " + std::to_string(s.field_last) + ", expected " +
                                   std::to_string(want.size() - 1));
    kerv::Text<16> small;
    for (int n = -1; n <= kerv::kFieldStrings; ++n) {
      small.set("x");
      kerv::field_value(e, small.ref(), n);
      const std::string value = n >= 0 && n < static_cast<int>(want.size()) ? want[n] : "";
      if (!small.intact() || small.c_str() != value.substr(0, small.capacity - 1))
        orba_fuzz::fail(kTarget, "value " + std::to_string(n) + " differs");
    }
    kerv::end_run(e, 0);
  });
  orba_fuzz::check_guards(kTarget, console);
  if (code != 0) orba_fuzz::fail(kTarget, "run ended with " + std::to_string(code));
  return 0;
}
