// Opening a form file: text form, KVF form behind its header, or addendum file.
#include "engine/forms/form_files.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/forms/form_select.h"
#include "engine/forms/interpreter.h"
#include "engine/run/messages.h"
#include "platform/dos_fs.h"

namespace kerv {

namespace {
constexpr std::uint8_t kKvfVersion = 49;
}

unsigned char kvf_marker() {
  const char* scanto = std::getenv("SCANTO");
  if (!scanto) return 26;
  return static_cast<unsigned char>(std::atoi(scanto) & 0xFF);
}

bool open_input(Engine& e, const char* name) {
  orba::HostPath p = orba::resolve_existing(name);
  if (!p.ok()) return false;
  if (e.forms.file.open(p.path)) {
    e.forms.file_name = name;
    return true;
  }
  // Such a file would block the run, or never end.
  if (e.forms.file.not_regular())
    fatal_error(e, "Can't open \"%s\" for input: not a regular file.", name);
  return false;
}

void open_form(Engine& e, const char* name) {
  if (!open_input(e, name)) fatal_error(e, "Can't open \"%s\" for input.", name);
  interpret_open_form(e, name);
}

void interpret_open_form(Engine& e, const char* name) {
  FormState& f = e.forms;
  e.pages.page_kind = 1;
  std::size_t n = std::strlen(name);
  char last = n ? name[n - 1] : 0;
  if (last == 'a' || last == 'A') {
    f.form_kind = 1;
    std::uint8_t version = 0;
    f.file.get(version);
    if (version < 1 || version > 32) {
      format_message(e, "Can't process Addendum file version %2.2X.", version);
      show_message(e, e.run.ErrorMessage.d, true);
      f.file.close();
      return;
    }
    interpret_form(e);
  } else {
    f.form_kind = 0;
    f.file.choose_line_end();
    // A period in a directory name (FORMS.KVF/DN.TXT) does not make the file a KVF form.
    std::string upper(last_component(name));
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.find(".KVF") != std::string::npos) {
      const std::uint8_t marker = kvf_marker();
      std::uint8_t b = 0;
      bool found = false;
      while (f.file.get(b))
        if (b == marker) {
          found = true;
          break;
        }
      // A header without its end marker would be read to the end of the file and beyond.
      if (!found) fatal_error(e, "No KVF header end in \"%s\".", name);
      std::uint8_t version = 0, reserved = 0;
      bool have_version = f.file.get(version);
      f.file.get(reserved);
      f.file.get(reserved);
      if (!have_version || version != kKvfVersion)
        fatal_error(e, "Invalid KVF file version! Need %d.", kKvfVersion);
      f.execute_commands = true;
    } else {
      f.execute_commands = false;
    }
    interpret_form(e);
  }
  bool failed = f.file.failed();
  f.file.close();
  if (failed) fatal_error(e, "Can't read \"%s\".", name);
}

}  // namespace kerv
