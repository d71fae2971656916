// Choosing the form files, processing a form, copying printer-ready files.
#include "engine/forms/form_select.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/forms/form_files.h"
#include "engine/forms/input_file.h"
#include "engine/layout/output_line.h"
#include "engine/print/printer.h"
#include "engine/run/pages.h"
#include "platform/dos_fs.h"
#include "platform/files.h"
#include "platform/printable.h"

namespace kerv {

namespace {

bool digits_only(const char* s) {
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

void to_upper(char* s) {
  for (; *s; ++s)
    if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

}  // namespace

// The file name part of a path: a period in a directory name does not give the file one.
const char* last_component(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
  return name;
}

namespace {

std::string upper_name(const char* s) {
  std::string u(s);
  to_upper(u.data());
  return u;
}

}  // namespace

CurrentNames::CurrentNames() {
  DIR* d = opendir(".");
  if (!d) return;
  while (const dirent* entry = readdir(d)) names_.push_back(upper_name(entry->d_name));
  closedir(d);
  std::sort(names_.begin(), names_.end());
  read_ = true;
}

bool CurrentNames::may_exist(const char* name) const {
  if (!read_ || std::strpbrk(name, "\\/:")) return true;
  std::string u = upper_name(name);
  // A trailing period only says "no extension".
  while (!u.empty() && u.back() == '.') u.pop_back();
  return std::binary_search(names_.begin(), names_.end(), u);
}

namespace {

// Whether the name exists, noted among the names tried for the line of report_no_form.
bool try_name(Engine& e, const char* name, const CurrentNames& here) {
  std::string& tried = e.run.forms_tried;
  if (!tried.empty()) tried += ", ";
  tried += name;
  return here.may_exist(name) && form_exists(name);
}

// A name without a period that finds no file ends the run at once, without output.
[[noreturn]] void no_form(Engine& e) {
  report_no_form(e.run.forms_tried);
  if (e.buf.allocated()) end_run(e, 0);
  throw RunEnd{0};
}

bool try_candidate(Engine& e, TextRef result, const CurrentNames& here) {
  if (!try_name(e, e.run.Testfilename.d, here)) return false;
  result.set(e.run.Testfilename.d);
  return true;
}

}  // namespace

void report_no_form(const std::string& tried) {
  std::fprintf(stderr, "No form to print: tried %s.\n", orba::printable(tried).c_str());
  std::fflush(stderr);
}

bool form_exists(const char* name) {
  orba::HostPath p = orba::resolve_existing(name);
  if (!p.ok()) return false;
  orba::FileKind found;
  int fd = orba::open_regular_file(p.path, found);
  if (fd >= 0) ::close(fd);
  // A directory cannot be read as a form: it is no candidate. A FIFO or a device is not
  // opened in a way that could wait; it counts, to be refused with its message when the
  // form is opened.
  return fd >= 0 || found == orba::FileKind::Other;
}

const char* find_form(Engine& e, const char* kind, const char* argument, TextRef result,
                      const CurrentNames* names) {
  const char* ext = e.profile.ready_ext;
  char* test = e.run.Testfilename.d;
  const std::size_t cap = decltype(e.run.Testfilename)::capacity;
  std::optional<CurrentNames> read_now;
  const CurrentNames& here = names ? *names : read_now.emplace();
  if (digits_only(argument)) {
    int n = static_cast<std::int16_t>(std::atol(argument) & 0xFFFF);
    const char* const formats[4] = {"C%s%d%s", "C%s%d.KVF", "%s%d%s", "%s%d.KVF"};
    for (int i = 0; i < 4; ++i) {
      if (i % 2 == 0) snprintf(test, cap, formats[i], kind, n, ext);
      else snprintf(test, cap, formats[i], kind, n);
      if (try_candidate(e, result, here)) return result.d;
    }
    result.clear();
    return result.d;
  }
  // A name is never cut into another one: it must fit with the longest extension tried.
  const std::size_t len = std::strlen(argument);
  const std::size_t room = std::min(result.cap, cap) - 1;
  const std::size_t ext_len = std::max<std::size_t>(std::strlen(ext), 4);  // .KVF, .TXT
  if (len > room || (!std::strchr(last_component(argument), '.') && len + ext_len > room))
    fatal_error(e, "Form name too long: %.50s", argument);
  result.set(argument);
  to_upper(result.d);
  if (std::strchr(last_component(result.d), '.')) {
    if (!try_name(e, result.d, here)) result.clear();
    return result.d;
  }
  snprintf(test, cap, "%s%s", result.d, ext);
  if (try_candidate(e, result, here)) return result.d;
  snprintf(test, cap, "%s.KVF", result.d);
  if (try_candidate(e, result, here)) return result.d;
  result.append(".TXT");
  if (try_name(e, result.d, here)) return result.d;
  no_form(e);
}

namespace {

// Copies a printer-ready file, which open_input has opened as the current file, into the store.
void copy_printer_ready(Engine& e, const char* name) {
  InputFile& in = e.forms.file;
  // A file that would pass the store's limit is refused before a byte is copied.
  ebuffer_reserve(e, static_cast<std::uint64_t>(in.size()));
  e.pages.ready_page = true;  // end_page gives the page pagetype 0
  LineText& block = e.LineBuffer();
  for (;;) {
    std::size_t n = in.read(block.d, 3000);
    if (n == 0) break;
    ebuffer_append(e, block.d, n);
    block.clear();
  }
  bool failed = in.failed();
  in.close();
  if (failed) fatal_error(e, "Can't read \"%s\".", name);
  reselect_font(e);
}

}  // namespace

// The kind (BG or FG) only names the form in find_form; processing is the same for both.
// A form exists when it opens (a FIFO or a device is refused there with its message).
void process_form(Engine& e, const char* /*kind*/, const char* name) {
  if (name[0] && open_input(e, name)) {
    // The kind comes from the file's own name: FORMS.8II/DN.KVF is a KVF form, not printer bytes.
    if (std::strstr(last_component(name), e.profile.ready_ext)) {
      copy_printer_ready(e, name);
    } else {
      interpret_open_form(e, name);
      // An addendum form leaves its last page open when nothing stands on it yet. A page
      // that holds lines is ended, also when its pagination counted none on it (a block's
      // header that moved there with its block). A printer-ready copy always ends its page,
      // also after an addendum background.
      if (e.forms.form_kind == 1 && e.pag.page_line_count == 0 && !page_holds_line(e)) return;
    }
  } else {
    // A form without a file still gives a page: the move makes it non-empty.
    move_h_rel(e, 0);
    flush_line(e);
  }
  end_page(e, e.store.ebuffer_end);
}

}  // namespace kerv
