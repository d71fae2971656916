// KVF bodies of random lines through the dot-command parser, the keyword operations and the
// output of the pages, in all three builds on small pages: every run ends (normally or by a
// fatal error), stays inside its buffers and leaves the guards intact.
//
// Input: one setting byte, then the body that follows a valid KVF header. Bits 0 and 1 of the
// setting byte choose the build, bits 2 to 4 the standard page length, bit 5 reverse order,
// bit 6 extra trays, bit 7 the options word 3 (absolute moves shifted in the HP2 build).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/forms/form_select.h"
#include "engine/forms/strings_file.h"
#include "engine/run/pages.h"
#include "fuzz/support.h"

namespace {

constexpr const char* kTarget = "kvf_fuzz";

// Field values for FIELD, COMMA, TXTNUM and the IF_ commands: words, blanks, amounts, amounts
// that round up into a new digit, and one of the longest values.
std::string field_values() {
  std::string s =
      "Acme Office Supplies Ltd.\r\n\r\n   \r\n0\r\n-3\r\n12.50\r\n$1,234,567.89\r\n"
      "99999999999999999999\r\n1234567.891\r\nword wrap justify left right\r\n.5\r\n"
      "-0.00\r\n999.995\r\n-9.5k\r\n";
  s += std::string(50, 'w') + std::string(200, ' ') + "w\r\n";
  return s;
}

constexpr std::int16_t kPageLengths[8] = {-1, 0, 1, 2, 3, 5, 9, 67};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orba_fuzz::make_work_drive(kTarget);
  orba_fuzz::write_work_file(kTarget, "JOB.STR", field_values());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t setting = data[0];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  orba_fuzz::write_work_file(kTarget, "F.KVF", orba_fuzz::kvf_file('\x1A', body));

  orba_fuzz::RecordingConsole console;
  int code = 0;
  {
    kerv::Engine e(orba_fuzz::build_profile(setting), console);
    code = orba_fuzz::run_engine([&] {
      e.run.argv0.set("KERV");
      e.run.argv5.set(setting & 0x80 ? "3T" : "IT");
      e.run.StringFileExt.set("STR");
      e.run.reverse_order = setting & 0x20;
      e.run.extra_trays = setting & 0x40;
      e.printer.h_abs_shift = e.backend.h_abs_shift(e.run.argv5.d);
      orba_fuzz::start_engine(e, 64);  // a small memory part: the store spills early
      kerv::read_strings_file(e, "Z:\\JOB.STR");
      e.pag.std_page_len = kPageLengths[(setting >> 2) & 7];
      e.pag.max_page_len = static_cast<std::int16_t>(e.pag.std_page_len + 3);
      kerv::process_form(e, "BG", "");  // a background without a file
      kerv::process_form(e, "FG", "Z:\\F.KVF");
      orba_fuzz::check_pages(kTarget, e);
      e.run.OutdevName.set("NUL");
      kerv::open_outdev(e);
      kerv::send_pages(e);
      kerv::end_run(e, 0);
    });
  }
  orba_fuzz::check_guards(kTarget, console);
  // A form can only end its run normally or through a fatal error, which shows its message.
  if (code != 0 && !(code == 255 && !console.messages.empty()))
    orba_fuzz::fail(kTarget, "unexpected end " + std::to_string(code));
  return 0;
}
