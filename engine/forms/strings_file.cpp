// The strings file: one field value per line, read once into FieldStrings.
#include "engine/forms/strings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/bytes.h"
#include "engine/engine.h"
#include "engine/forms/form_files.h"
#include "engine/run/messages.h"
#include "engine/step_path.h"
#include "platform/dos_fs.h"

namespace kerv {

namespace {

constexpr std::size_t kKeepMax = 255;  // bytes of a line kept in ReadLineBuffer
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEof = 26;  // ^Z

bool is_nul_name(const char* name) {
  const char* nul = "NUL";
  for (; *name != 0 && *nul != 0; ++name, ++nul) {
    char c = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 'a' + 'A') : *name;
    if (c != *nul) return false;
  }
  return *name == 0 && *nul == 0;
}

// Reads one byte of the current file; a read error half-way is fatal, as a form cut short
// would silently lose its lines.
bool next_byte(Engine& e, std::uint8_t& b) {
  if (e.forms.file.get(b)) return true;
  if (e.forms.file.failed()) fatal_error(e, "Can't read \"%s\".", e.forms.file_name.c_str());
  return false;
}

}  // namespace

int read_form_line(Engine& e) {
  InputFile& f = e.forms.file;
  char* line = e.ReadLineBuffer().d;
  // A file with LF line ends reads as the same text with CR LF would: a last LF alone still
  // ends a line, as its CR LF would.
  const std::uint8_t eol = f.line_end();
  if (!kStepByStep && f.take_plain_line(line) >= 0) return static_cast<unsigned char>(line[0]);
  if (f.pos() >= f.last_pos() &&
      !(eol == '\n' && f.pos() == f.last_pos() && f.buffered() && f.peek()[0] == '\n'))
    return kEndOfData;

  std::size_t kept = 0;
  bool at_eol = false;
  std::uint8_t b = 0;
  // The line is taken from the read-ahead in runs up to its line end or ^Z; bytes past the
  // 255th are read and dropped.
  while (f.pos() <= f.last_pos()) {
    std::size_t n = f.buffered();
    if (n == 0) {
      if (f.failed()) fatal_error(e, "Can't read \"%s\".", e.forms.file_name.c_str());
      break;
    }
    const std::int64_t left = f.last_pos() - f.pos() + 1;
    if (static_cast<std::int64_t>(n) > left) n = static_cast<std::size_t>(left);
    const std::uint8_t* p = f.peek();
    // The line ends at its line end byte or a ^Z (looked for only when one is read ahead).
    const std::size_t i = bytes::find(p, n, eol, f.ahead_holds_eof_mark() ? kEof : -1);
    const bool ended = i < n;
    const std::size_t run = ended ? i + 1 : n;
    const std::size_t keep = std::min(run, kKeepMax - kept);
    if (kept + keep + 8 <= decltype(e.buf.ReadLineBuffer)::element_type::capacity)
      bytes::copy_words(line + kept, p, keep);
    else
      std::memcpy(line + kept, p, keep);
    kept += keep;
    f.take(run);
    if (ended) {
      at_eol = p[i] == eol;
      break;
    }
  }
  line[kept] = 0;
  if (at_eol) {
    // The line end goes (or, for an overlong line, its last kept character), and so does the
    // byte after a CR, whatever it is.
    line[kept - 1] = 0;
    if (eol == kCr) next_byte(e, b);
  }
  return static_cast<unsigned char>(line[0]);
}

void read_strings_file(Engine& e, const char* name) {
  StringsState& s = e.strings;
  s.field_last = 0;
  if (is_nul_name(name)) return;
  if (!open_input(e, name)) {
    // The run goes on with empty fields, as ever; one line says which file and why.
    const int open_errno = errno;
    const orba::HostPath p = orba::resolve_existing(name);
    std::fprintf(stderr, "Strings file \"%s\" cannot be read: %s; its fields are empty.\n", name,
                 std::strerror(p.ok() ? open_errno : orba::host_error(p)));
    std::fflush(stderr);
    return;
  }
  e.forms.file.choose_line_end();
  s.storage.reserve(kFieldStrings);

  // The table has room for 250 values: further lines are read and dropped, with one warning.
  int kept = 0;
  bool dropped = false;
  while (read_form_line(e) != kEndOfData) {
    if (kept == kFieldStrings) {
      dropped = true;
      continue;
    }
    const char* line = e.ReadLineBuffer().d;
    const std::size_t len = std::strlen(line);
    char* value = new (std::nothrow) char[len + 1];
    if (value == nullptr) fatal_error(e, "Can't allocate space for string field %d!", kept);
    std::memcpy(value, line, len + 1);
    s.storage.emplace_back(value);
    s.FieldStrings[kept++] = value;
  }
  s.field_last = static_cast<std::int16_t>(kept - 1);
  e.forms.file.close();
  if (dropped) show_message(e, "Strings file has more than 250 lines; the rest are ignored.", true);
}

void field_value(Engine& e, TextRef dest, int n) {
  const StringsState& s = e.strings;
  if (n < 0 || n > s.field_last || n >= kFieldStrings || s.FieldStrings[n] == nullptr) {
    dest.clear();
    return;
  }
  dest.set(s.FieldStrings[n]);
}

}  // namespace kerv
