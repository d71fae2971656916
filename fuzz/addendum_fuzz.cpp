// Addendum files of random records, marks and flags on small pages: the reader and the
// pagination must end, stay inside their buffers, keep the page table in store order and
// give at most 99 pages (or the fatal "Max of 100 pages exceeded.").
//
// Input: six setting bytes, then the records. Byte 0 gives STDPAGELEN, byte 1 MAXPAGELEN
// relative to it, bytes 2 and 3 the widow and orphan limits, byte 4 PAD_HEADERS and the text
// settings (auto line end off, wrap, justify, dot commands carried out), byte 5 the version.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/forms/form_files.h"
#include "engine/run/pages.h"
#include "engine/run/startup.h"
#include "platform/console.h"
#include "printers/printer.h"

namespace {

// A headless console that keeps the texts shown on the message row.
class RecordingConsole final : public orba::Console {
 public:
  RecordingConsole() {
    orba::HeadlessSettings s;
    s.mirror_to_stderr = false;
    inner_ = orba::open_headless_console(s);
    if (!inner_) std::abort();
  }
  void get_cursor(int& row, int& col) const override { inner_->get_cursor(row, col); }
  void set_cursor(int row, int col) override { inner_->set_cursor(row, col); }
  void write(std::string_view text) override { inner_->write(text); }
  void set_attribute(std::uint8_t a) override { inner_->set_attribute(a); }
  std::uint8_t cell_char(int r, int c) const override { return inner_->cell_char(r, c); }
  std::uint8_t cell_attr(int r, int c) const override { return inner_->cell_attr(r, c); }
  bool key_waiting() override { return false; }
  std::uint16_t read_key(orba::KeyWait why) override { return inner_->read_key(why); }
  void bell() override {}
  void beep() override {}
  void log_message(std::string_view text) override { messages.emplace_back(text); }
  void restore() override {}
  bool headless() const override { return true; }

  std::vector<std::string> messages;

 private:
  std::unique_ptr<orba::Console> inner_;
};

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "addendum_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

void write_file(const char* name, const std::string& bytes) {
  FILE* f = std::fopen(name, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail("cannot write");
  std::fclose(f);
}

// Ended pages lie one behind the other in the store.
void check_pages(kerv::Engine& e) {
  const kerv::PageTable& t = e.pages;
  if (t.page_count < 0 || t.page_count >= kerv::kPages) fail("page count out of range");
  for (int i = 1; i < t.page_count; ++i) {
    const kerv::PageEntry& p = t.PagePointers[i];
    if (p.top > p.bottom || p.bottom > e.store.ebuffer_end ||
        p.top < t.PagePointers[i - 1].bottom)
      fail("page out of order", std::to_string(i));
    if (p.header_top > p.header_bottom) fail("header reversed", std::to_string(i));
  }
}

// The work files live in a directory of their own, reached as drive Z.
constexpr const char* kDrive = "ORBA_DRIVE_Z";

void remove_work_directory() {
  const char* dir = std::getenv(kDrive);
  if (!dir) return;
  std::remove((std::string(dir) + "/F.ADA").c_str());
  rmdir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/addendum_fuzz.XXXXXX";
  if (!mkdtemp(dir) || setenv(kDrive, dir, 1) != 0) fail("no work directory");
  std::atexit(remove_work_directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::string file(1, static_cast<char>((data[5] & 31) + 1));
  file.append(reinterpret_cast<const char*>(data + 6), size - 6);
  write_file((std::string(std::getenv(kDrive)) + "/F.ADA").c_str(), file);

  RecordingConsole console;
  int code = 0;
  {
    kerv::Engine e(kerv::profile_8ii(), console);
    try {
      kerv::arm_static_guards(e);
      kerv::allocate_buffers(e);
      e.run.BufferFileName.set("Z:\\KERV.TMP");
      if (!kerv::ebuffer_open_spill(e)) fail("no spill file");
      kerv::ebuffer_init(e, 4096);
      kerv::printer_defaults(e);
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
      check_pages(e);
      e.run.OutdevName.set("NUL");
      kerv::open_outdev(e);
      kerv::send_pages(e);
      kerv::end_run(e, 0);
    } catch (const kerv::RunEnd& end) {
      code = end.code;
    }
    if (code == 0) check_pages(e);
  }
  for (const std::string& m : console.messages)
    if (m.rfind("Buffer Overrun", 0) == 0) fail("guard broken:", m);
  if (code != 0) {
    // The one fatal end that records can bring about is the page limit.
    if (code != 255 || console.messages.empty() ||
        console.messages.back() != "Max of 100 pages exceeded.")
      fail("unexpected end", std::to_string(code) + " " +
                                 (console.messages.empty() ? "" : console.messages.back()));
  }
  return 0;
}
