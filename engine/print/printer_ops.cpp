// The printer command interface: the back-end formats, the state effects live here once.
#include <cstring>

#include "engine/dots.h"
#include "engine/engine.h"
#include "engine/layout/output_line.h"
#include "engine/print/printer.h"
#include "engine/step_path.h"
#include "printers/codes.h"

namespace kerv {

namespace {

void emit(Engine& e) { append_to_line(e, e.FuncBuffer().ref()); }
TextRef func(Engine& e) { return e.FuncBuffer().ref(); }
std::int16_t arg0(Engine& e) { return e.forms.np[0]; }

// A character's width in the width table of a physical font.
std::int16_t table_width(Engine& e, std::int16_t font, unsigned char c) {
  if (font < 0 || font >= e.fonts.count) return e.printer.hmi;
  return char_width(e.fonts.widths[font], c, e.printer.hmi);
}

}  // namespace

std::size_t h_abs_code(Engine& e, TextRef buffer, std::int16_t h) {
  const std::size_t n = format_move(buffer, e.moves.h_abs, h_abs_target(e, h));
  h_abs_effect(e, h);
  return n;
}

namespace {
// Whether moves can be formatted in place at the line's end: no wrap text waits, and the line
// has the room of a code slot and of `more` bytes besides.
[[gnu::always_inline]] inline bool codes_fit(const Engine& e, const LineText& line,
                                             std::size_t more) {
  return e.buf.WrapBuffer->empty() && line.used + Text<1000>::capacity + more <= line.capacity;
}

// Appends a move or spacing to the line: formatted in place as code_slot and append_code
// would have it.
[[gnu::always_inline]] inline void append_move(Engine& e, const MoveCode& c, std::int16_t value) {
  if constexpr (kStepByStep) {
    format_move(func(e), c, value);
    emit(e);
    return;
  }
  LineText& line = *e.buf.LineBuffer;
  if (codes_fit(e, line, 0)) [[likely]] {
    line.used += format_move(line.d + line.used, c, value);
    e.line.only_page_codes = false;
    return;
  }
  const TextRef slot = e.FuncBuffer().ref();
  append_code_from(e, slot, format_move(slot, c, value));
}
}  // namespace

void move_h_abs(Engine& e, std::int16_t h) {
  if (h < 0 && e.diag) [[unlikely]]
    e.diag->negative_move(e, h, false);
  // The position is set first: wrap text that the append commits then counts its width in
  // pending_width, so that a rule drawn next starts behind it.
  const std::int16_t target = h_abs_target(e, h);
  h_abs_effect(e, h);
  append_move(e, e.moves.h_abs, target);
}

void move_v_abs(Engine& e, std::int16_t v) {
  append_move(e, e.moves.v_abs, v);
  e.line.vpos = v;
}

void move_h_v_abs(Engine& e, std::int16_t h, std::int16_t v) {
  if (h < 0 && e.diag) [[unlikely]]
    e.diag->negative_move(e, h, false);
  // Both codes in place when the line has room for the two, as each would be alone.
  LineText& line = *e.buf.LineBuffer;
  if (!kStepByStep && codes_fit(e, line, kMoveRoom)) [[likely]] {
    line.used += format_move(line.d + line.used, e.moves.h_abs, h_abs_target(e, h));
    h_abs_effect(e, h);
    line.used += format_move(line.d + line.used, e.moves.v_abs, v);
    e.line.vpos = v;
    e.line.only_page_codes = false;
    return;
  }
  move_h_abs(e, h);
  move_v_abs(e, v);
}

void move_v_rel(Engine& e, std::int16_t d) {
  append_move(e, e.moves.v_rel, d);
  e.line.vpos = add16(e.line.vpos, d);
}

namespace {
void h_rel_effect(Engine& e, std::int16_t d) {
  if (d > 0) e.line.line_width = uadd16(e.line.line_width, d);
  e.line.hpos = uadd16(e.line.hpos, d);
}
}  // namespace

std::size_t h_rel_code(Engine& e, TextRef buffer, std::int16_t d) {
  const std::size_t n = format_move(buffer, e.moves.h_rel, d);
  h_rel_effect(e, d);
  return n;
}

void move_h_rel(Engine& e, std::int16_t d) {
  append_move(e, e.moves.h_rel, d);
  h_rel_effect(e, d);
}

std::size_t hmi_code(Engine& e, TextRef buffer, std::int16_t n) {
  return format_move(buffer, e.moves.hmi, n);
}

void set_hmi(Engine& e, std::int16_t n) {
  append_move(e, e.moves.hmi, n);
  e.printer.hmi = n;
}

void set_vmi(Engine& e, std::int16_t n) {
  append_move(e, e.moves.vmi, n);
  e.printer.vmi = n;
}

namespace {
void paper(Engine& e, bool legal) {
  if (!e.backend.paper_with_vmi()) {
    e.backend.paper(func(e), legal);
    emit(e);
    return;
  }
  std::int16_t before = e.printer.vmi;
  set_vmi(e, 50);
  e.backend.paper(func(e), legal);
  emit(e);
  set_vmi(e, before);
}
}  // namespace

void paper_letter(Engine& e) { paper(e, false); }
void paper_legal(Engine& e) { paper(e, true); }

void select_tray(Engine& e, std::int16_t n) {
  if (!e.backend.tray_allowed(n, e.run.extra_trays)) return;
  e.backend.tray(func(e), n);
  emit(e);
}

void select_download_font(Engine& e, std::int16_t n) {
  e.backend.download_font(func(e), n);
  emit(e);
  e.printer.font_reload = true;
}

std::int16_t map_font(Engine& e, std::int16_t logical) {
  if (logical < 0 || logical >= kLogicalFonts) return -1;
  return e.backend.map_physical(e.fonts.logical[logical].physical, e.run.reverse_order);
}

void select_font(Engine& e, std::int16_t logical) {
  std::int16_t p = map_font(e, logical);
  if (p < 0 || p >= e.fonts.count) return;
  e.printer.logical_font = logical;
  if (p == e.printer.physical_font && !e.printer.font_reload) return;
  TextRef slot = code_slot(e);
  slot.set(e.fonts.selection[p]);
  append_code(e, slot, code_len(slot));
  e.printer.physical_font = p;
  set_hmi(e, e.fonts.descriptors[p].default_hmi);
  e.printer.font_reload = false;
}

void reselect_font(Engine& e) {
  e.printer.physical_font = -1;  // differs from every font, so the codes are sent
  select_font(e, e.printer.logical_font);
}

void draw_leader(Engine& e) {
  TextState& t = e.text;
  // A pitch of 0 gives no grid: no leader is drawn.
  if (t.fill_pitch == 0) return;
  const std::uint16_t pitch = u16(t.fill_pitch);
  const std::int16_t first = s16(e.line.left_text_end / pitch);
  const std::int16_t count = s16(e.line.right_text_start / pitch + t.fill_adjust - first);
  if (e.backend.leader_too_long(count)) return;
  const std::int16_t hmi = e.printer.hmi, vmi = e.printer.vmi, font = e.printer.logical_font;
  select_font(e, t.fill_font);
  set_hmi(e, t.fill_pitch);
  e.backend.leader_mode_on(func(e));
  emit(e);
  move_h_abs(e, s16(uadd16(umul16(first + 1, pitch), t.fill_origin)));
  // One repetition: the fill character, and on PCL the move that puts the next one on the grid.
  char unit[32] = {static_cast<char>(t.fill_char), 0};
  if (e.backend.leader_steps()) {
    std::int16_t step = sub16(t.fill_pitch, table_width(e, e.printer.physical_font, t.fill_char));
    h_rel_code(e, TextRef{unit + 1, sizeof unit - 1}, step);
  }
  // The repetitions go out in pieces that fit FuncBuffer. A line with width (the PCL step
  // forward counts) is cut at the end of LineBuffer rather than stored early: a fill that would
  // not fit whole, with room left for the codes that restore the font, is left out, so that no
  // sequence is cut in half.
  const std::size_t unit_len = std::strlen(unit);
  constexpr std::size_t kRestoreRoom = 100;  // selection string, spacing codes, line feed
  const std::size_t fill_len = count > 0 ? static_cast<std::size_t>(count) * unit_len : 0;
  const bool fits = e.line.line_width == 0 ||
                    e.LineBuffer().len() + fill_len + kRestoreRoom < e.LineBuffer().capacity;
  Text<1000>& fb = e.FuncBuffer();
  for (std::int16_t i = 0; fits && i < count; ++i) {
    if (fb.len() + unit_len >= fb.capacity) emit(e);
    fb.append(unit, unit_len);
  }
  emit(e);
  e.backend.leader_mode_off(func(e));
  emit(e);
  select_font(e, font);
  set_hmi(e, hmi);
  set_vmi(e, vmi);
}

void printer_defaults(Engine& e) {
  e.pag.auto_crlf = true;  // AUTO_CRLF_ON
  e.text.bold_flag = false;  // BOLD_OFF: bold is not on yet, nothing is sent
  set_right_margin(e, 2390);
  left_from(e, 250);
  select_font(e, 4);
  set_vmi(e, 48);
  set_hmi(e, 24);
  e.text.saved_font = e.printer.logical_font;  // SAVE_FONT
}

void op_habs(Engine& e) { move_h_abs(e, arg0(e)); }
void op_vabs(Engine& e) { move_v_abs(e, arg0(e)); }
void op_hrel(Engine& e) { move_h_rel(e, arg0(e)); }
void op_vrel(Engine& e) { move_v_rel(e, arg0(e)); }
void op_hmi(Engine& e) { set_hmi(e, arg0(e)); }
void op_vmi(Engine& e) { set_vmi(e, arg0(e)); }
void op_letter(Engine& e) { paper_letter(e); }
void op_legal(Engine& e) { paper_legal(e); }
void op_tray(Engine& e) { select_tray(e, arg0(e)); }
void op_dnl_font(Engine& e) { select_download_font(e, arg0(e)); }
void op_font(Engine& e) { select_font(e, arg0(e)); }

}  // namespace kerv
