// Addendum files of random records, marks and flags on small pages: the reader and the
// pagination must end, stay inside their buffers, keep the page table in store order and
// give at most 99 pages (or the fatal "Max of 100 pages exceeded.", or a fatal end of a dot
// command carried out).
//
// Input: six setting bytes, then the records. Byte 0 gives STDPAGELEN, byte 1 MAXPAGELEN
// relative to it, bytes 2 and 3 the widow and orphan limits, byte 4 PAD_HEADERS and the text
// settings (auto line end off, wrap, justify, dot commands carried out), byte 5 the version.
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/forms/form_files.h"
#include "engine/run/pages.h"
#include "fuzz/support.h"

namespace {

constexpr const char* kTarget = "addendum_fuzz";

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  orba_fuzz::fail(kTarget, std::string(what) + " " + detail);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orba_fuzz::make_work_drive(kTarget);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::string file(1, static_cast<char>((data[5] & 31) + 1));
  file.append(reinterpret_cast<const char*>(data + 6), size - 6);
  orba_fuzz::write_work_file(kTarget, "F.ADA", file);

  orba_fuzz::RecordingConsole console;
  int code = 0;
  {
    kerv::Engine e(kerv::profile_8ii(), console);
    try {
      orba_fuzz::start_engine(e, 4096);
      kerv::PaginationState& g = e.pag;
      g.std_page_len = static_cast<std::int16_t>(data[0] % 16 - 2);
      g.max_page_len = static_cast<std::int16_t>(g.std_page_len + data[1] % 8 - 2);
      g.min_widows = static_cast<std::int16_t>(data[2] % 6 - 1);
      g.min_orphans = static_cast<std::int16_t>(data[3] % 6 - 1);
      g.header_padding = static_cast<std::int16_t>(data[4] % 4);
      g.auto_crlf = !(data[4] & 0x10);
      e.text.wrap_flag = data[4] & 0x20;
      e.text.justify_flag = data[4] & 0x40;
      e.forms.execute_commands = data[4] & 0x80;
      kerv::end_page(e, e.store.ebuffer_end);  // the background page
      kerv::open_form(e, "Z:\\F.ADA");
      if (!(e.forms.form_kind == 1 && e.pag.page_line_count == 0))
        kerv::end_page(e, e.store.ebuffer_end);
      orba_fuzz::check_pages(kTarget, e);
      e.run.OutdevName.set("NUL");
      kerv::open_outdev(e);
      kerv::send_pages(e);
      kerv::end_run(e, 0);
    } catch (const kerv::RunEnd& end) {
      code = end.code;
    }
    if (code == 0) orba_fuzz::check_pages(kTarget, e);
  }
  orba_fuzz::check_guards(kTarget, console);
  if (code != 0) {
    // The one fatal end that text records can bring about is the page limit; dot commands,
    // when carried out, have fatal ends of their own (the eleventh protect zone).
    const bool commands = data[4] & 0x80;
    if (code != 255 || console.messages.empty() ||
        (!commands && console.messages.back() != "Max of 100 pages exceeded."))
      fail("unexpected end",
           std::to_string(code) + " " + (console.messages.empty() ? "" : console.messages.back()));
  }
  return 0;
}
