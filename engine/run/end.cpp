// The orderly end of a run: guards, null area, spill file, exit code.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "engine/run/messages.h"
#include "platform/signals.h"

namespace kerv {

namespace {

// Each finding waits for a key and then lets the checks go on, so one run can report several
// overruns, one after the other.
void report(Engine& e, const char* name) {
  std::string text = std::string("Buffer Overrun: ") + name;
  show_message(e, text.c_str(), true);
}

template <typename T>
void check(Engine& e, const T& buffer, const char* name) {
  if (!buffer.intact()) report(e, name);
}

// The slot is still null when the run ends before allocate_buffers has filled it, for instance on
// a strings file name that is too long; a null buffer counts as intact.
template <typename T>
void check_dynamic(Engine& e, const std::unique_ptr<T>& buffer, const char* name) {
  if (buffer && !buffer->intact()) report(e, name);
}

// Entry kZoneEntries is the guard behind the usable entries. Its fields are compared one by one,
// so the report names the field that was hit, such as "pzone_h.border".
void check_zone_list(Engine& e, const ZoneList& list, const char* prefix) {
  const ZoneEntry& g = list.entry[kZoneEntries];
  const std::int16_t v = kGuardByte;
  const struct {
    std::int16_t value;
    const char* field;
  } fields[] = {{g.border, "border"}, {g.post1, "post1"}, {g.post2, "post2"},
                {g.index, "index"},   {g.next, "next"}};
  for (auto& f : fields)
    if (f.value != v) report(e, (std::string(prefix) + "." + f.field).c_str());
}

// Every guard, in the order in which the reports are made.
void check_guards(Engine& e) {
  check(e, e.run.argv0, "argv0");
  check(e, e.run.argv5, "argv5");
  check(e, e.run.StringFileExt, "StringFileExt");
  check(e, e.run.Pfilename, "Pfilename");
  check(e, e.run.ErrorMessage, "ErrorMessage");
  check(e, e.run.Testfilename, "Testfilename");
  check(e, e.run.BufferFileName, "BufferFileName");
  check(e, e.forms.LabelString, "LabelString");

  // Index kPages lies behind the last usable entry: end_page raises its fatal error before it
  // would set a top there.
  const PageEntry& g = e.pages.PagePointers[kPages];
  // Both 16-bit halves of the 32-bit guards are tested.
  if ((g.top & 0xFFFF) != kGuardByte || (g.top >> 16) != 0) report(e, "PagePointers.top");
  if ((g.bottom & 0xFFFF) != kGuardByte || (g.bottom >> 16) != 0)
    report(e, "PagePointers.bottom");
  // arm_static_guards sets these two to null, and init_page_table writes kNoHeader only to the
  // entries below kPages.
  if (g.header_top != nullptr) report(e, "PagePointers.header_top");
  if (g.header_bottom != nullptr) report(e, "PagePointers.header_bottom");
  if (g.pagetype != kGuardByte) report(e, "PagePointers.pagetype");

  if (e.strings.FieldStrings[kFieldStrings] != nullptr) report(e, "FieldStrings");
  if (e.forms.sp[kArgs] != nullptr) report(e, "sp");
  if (e.forms.np[kArgs] != kGuardByte) report(e, "np");
  check(e, e.run.OutdevName, "OutdevName");
  if (e.line.saved[10].vpos != kGuardByte) report(e, "saved.vpos");
  if (e.line.saved[10].hpos != kGuardByte) report(e, "saved.hpos");
  check(e, e.numbers.w, "w");
  check_zone_list(e, e.zones.pzone_h, "pzone_h");
  check_zone_list(e, e.zones.pzone_v, "pzone_v");

  check_dynamic(e, e.buf.LineBuffer, "LineBuffer");
  check_dynamic(e, e.buf.ReadLineBuffer, "ReadLineBuffer");
  check_dynamic(e, e.buf.FuncBuffer, "FuncBuffer");
  check_dynamic(e, e.buf.AlignBuffer, "AlignBuffer");
  check_dynamic(e, e.buf.ContinuedHeaderBuffer, "ContinuedHeaderBuffer");
  check_dynamic(e, e.buf.CurrentHeaderBuffer, "CurrentHeaderBuffer");
  check_dynamic(e, e.buf.WrapBuffer, "WrapBuffer");

  // One message stands for the whole area, however many of its bytes have changed.
  for (std::uint8_t b : e.null_area)
    if (b != 0) {
      show_message(e, "Null Pointer Assignment", true);
      break;
    }
}

}  // namespace

void end_run(Engine& e, int code) {
  // The flag is set before anything else, so a second call skips the flush and the guard checks
  // and goes straight to the spill file and the throw.
  if (!e.run.ending) {
    e.run.ending = true;
    // Output already written stays written: flush what the stream still holds.
    if (e.run.outdev) {
      // After a complete send_pages the stream is already reset; this close serves runs that end
      // earlier.
      e.run.outdev->close();
      e.run.outdev.reset();
    }
    check_guards(e);
  }
  // The name goes while this run still holds the file, so that no other run can have
  // taken it in between.
  ebuffer_remove_spill_name(e.store);
  ebuffer_close(e);
  // Control leaves by exception, and run_kerv turns it into the exit code. The mask keeps the low
  // byte: -1 from fatal_error becomes 255, 112 stays 112.
  throw RunEnd{code & 0xFF};
}

// Text that does not fit is cut at the size of d. The result points into ErrorMessage and holds
// until the next format_message or fatal_error; no argument may point there, since source and
// target would overlap.
const char* format_message(Engine& e, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(e.run.ErrorMessage.d, sizeof e.run.ErrorMessage.d, format, ap);
  va_end(ap);
  return e.run.ErrorMessage.d;
}

void fatal_error(Engine& e, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(e.run.ErrorMessage.d, sizeof e.run.ErrorMessage.d, format, ap);
  va_end(ap);
  // The operator acknowledges the cause first; the guard reports of end_run come after it.
  show_message(e, e.run.ErrorMessage.d, true);
  end_run(e, -1);
}

}  // namespace kerv
