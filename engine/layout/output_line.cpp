// The output line: what it holds, how wide it is, and how it is stored behind its alignment.
#include "engine/layout/output_line.h"

#include <cstring>

#include "engine/blocks.h"
#include "engine/bytes.h"
#include "engine/dots.h"
#include "engine/engine.h"
#include "engine/print/printer.h"

namespace kerv {

namespace {

constexpr std::size_t kHeaderRoom = 511;

// Stores bytes that have 8 more bytes of their buffer behind them.
void store(Engine& e, const char* bytes, std::size_t n) {
  if constexpr (kStepByStep) {
    for (std::size_t i = 0; i < n; ++i) ebuffer_append(e, bytes + i, 1);
    return;
  }
  if (!ebuffer_store_short(e.store, bytes, n)) ebuffer_append(e, bytes, n);
}

// Header capture, second half: the line's bytes join a header being recorded.
void capture_line(Engine& e) {
  if (!(e.pag.header_capture && e.forms.form_kind == 1)) [[likely]]
    return;
  Text<512>& h = e.CurrentHeaderBuffer();
  if (h.len() + e.LineBuffer().len() > kHeaderRoom) {
    h.clear();
    e.line.header_overflow = true;
  }
  if (!e.line.header_overflow && !h.empty()) h.append(e.LineBuffer().d);
}

// Appends bytes to LineBuffer without ever writing past it. A line that holds only printer
// codes (no text, so no alignment code goes ahead of it) is stored early when it fills up:
// the page store receives the same bytes as from one long line. A line with text is cut.
// room: how many bytes the source buffer holds from bytes on (short runs are copied a block
// at a time when a block more fits on both sides).
void line_append(Engine& e, const char* bytes, std::size_t n, std::size_t room) {
  e.line.only_page_codes = false;
  LineText& line = e.LineBuffer();
  std::size_t have = line.used;
  if (have + n >= line.capacity && e.line.line_width == 0 && have > 0) {
    capture_line(e);
    ebuffer_append(e, line.d, have);
    have = 0;
  }
  if (n > line.capacity - 1 - have) n = line.capacity - 1 - have;
  if (n <= 256 && n + blocks::kSize <= room && have + n + blocks::kSize <= line.capacity)
    blocks::copy_run(line.d + have, bytes, n);
  else
    std::memcpy(line.d + have, bytes, n);
  line.d[have + n] = 0;
  line.used = have + n;
}

// A stored line leaves the position behind its text and an empty line.
void end_line(Engine& e) {
  LineState& l = e.line;
  l.hpos = uadd16(l.hpos, l.line_width);
  e.FuncBuffer().clear();
  e.LineBuffer().clear();
  l.only_page_codes = false;
  l.line_width = 0;
  l.pending_width = 0;
}

// Pending wrap text takes its place in the line ahead of what follows it.
void commit_wrap(Engine& e) {
  Text<1000>& wrap = e.WrapBuffer();
  if (wrap.empty() || e.text.wrap_lock) [[likely]]
    return;
  line_append(e, wrap.d, wrap.len(), wrap.capacity);
  e.line.line_width = uadd16(e.line.line_width, text_width(e, wrap.d));
  wrap.clear();
}

}  // namespace

// Counted a word at a time while whole words fit the buffer.
std::size_t code_len(TextRef t) {
  std::size_t i = 0;
  for (; i + 8 <= t.cap; i += 8)
    if (const std::uint64_t z = bytes::equal(bytes::load8(t.d + i), 0)) return i + bytes::first(z);
  while (i < t.cap && t.d[i]) ++i;
  return i;
}

void append_code_from(Engine& e, TextRef slot, std::size_t len) {
  if (!e.WrapBuffer().empty()) commit_wrap(e);
  line_append(e, slot.d, len, slot.cap);
  slot.clear();
}

void line_append_text(Engine& e, const char* bytes, std::size_t n, std::size_t room) {
  line_append(e, bytes, n, room);
}

std::int16_t measure_text(const Engine& e, const char* text) {
  return measure_text(e, text, std::strlen(text));
}

std::int16_t measure_text(const Engine& e, const char* text, std::size_t n) {
  const std::int16_t f = e.printer.physical_font;
  const std::int16_t hmi = e.printer.hmi;
  long w = 0;
  if (f >= 0 && f < e.fonts.count && e.fonts.descriptors[f].proportional == 1) {
    const std::int16_t* widths = e.fonts.widths[f];
    for (std::size_t i = 0; i < n; ++i)
      w += char_width(widths, static_cast<unsigned char>(text[i]), hmi);
  } else {
    w = static_cast<long>(n) * hmi;
  }
  return s16(w);
}

std::int16_t text_width(Engine& e, const char* text) {
  return text_width(e, text, std::strlen(text));
}

std::int16_t text_width(Engine& e, const char* text, std::size_t n) {
  const std::int16_t width = measure_text(e, text, n);
  e.line.pending_width = add16(e.line.pending_width, width);
  return width;
}

void append_to_line(Engine& e, TextRef buffer) {
  if (!e.WrapBuffer().empty()) commit_wrap(e);
  line_append(e, buffer.d, code_len(buffer), buffer.cap);
  buffer.clear();
}

namespace {

// The alignment code of a line with a width, stored ahead of its bytes (and recorded with a
// header being captured).
void store_alignment(Engine& e) {
  LineState& l = e.line;
  if (l.box_text_active && l.line_width > l.box_text_width) l.box_text_width = l.line_width;
  Text<20>& align = e.AlignBuffer();
  std::int16_t h;
  switch (l.align_mode) {
    case kAlignCentre:
      h = s16(usub16(l.center_pos, l.line_width / 2));
      break;
    case kAlignRight:
      h = s16(usub16(l.right_margin, l.line_width));
      if (l.prev_align_mode == kAlignLeft) {
        l.right_text_start = usub16(l.right_margin, l.line_width);
        l.leader_pending = true;
      }
      break;
    default:
      h = s16(l.left_margin);
      l.left_text_end = uadd16(l.left_margin, l.line_width);
      break;
  }
  if (h < 0 && e.diag) [[unlikely]]
    e.diag->negative_move(e, h, true);
  // Lines mostly start at the same place: AlignBuffer still holds the code for it.
  std::size_t align_len;
  if (!kStepByStep && l.align_ready && l.align_target == h_abs_target(e, h)) {
    h_abs_effect(e, h);
    align_len = l.align_len;
  } else {
    align_len = h_abs_code(e, align.ref(), h);
    l.align_ready = true;
    l.align_target = h_abs_target(e, h);
    l.align_len = align_len;
  }
  store(e, align.d, align_len);
  // Header capture, first half: the alignment code of a line with text.
  if (e.pag.header_capture && e.forms.form_kind == 1) [[unlikely]] {
    Text<512>& h = e.CurrentHeaderBuffer();
    if (h.empty() && !l.header_overflow) l.header_font = e.printer.physical_font;
    if (h.len() + align.len() > kHeaderRoom) {
      h.clear();
      l.header_overflow = true;
    }
    if (!l.header_overflow) h.append(align.d);
  }
}

}  // namespace

void flush_line(Engine& e) {
  commit_wrap(e);
  if (e.line.line_width != 0) store_alignment(e);
  capture_line(e);
  store(e, e.LineBuffer().d, e.LineBuffer().used);
  end_line(e);
}

bool flush_line_with(Engine& e, const char* text, std::size_t n, std::size_t room) {
  const LineText& line = e.LineBuffer();
  // Wrap text would go behind the text, a header being captured takes the line's bytes, and
  // a line that would fill LineBuffer is stored early or cut: those take the long way.
  if (kStepByStep) return false;
  if (!((e.WrapBuffer().empty() || e.text.wrap_lock) &&
        !(e.pag.header_capture && e.forms.form_kind == 1) && line.used + n + 1 < line.capacity &&
        n + 8 <= room)) [[unlikely]]
    return false;
  if (e.line.line_width != 0) store_alignment(e);
  if (line.used != 0) store(e, line.d, line.used);
  store(e, text, n);
  end_line(e);
  return true;
}

void flush_byte_line(Engine& e, char byte) {
  // On an empty line with nothing waiting and no header being recorded, the flush would
  // store just this byte: it is stored directly.
  const bool plain = !kStepByStep && e.LineBuffer().empty() && e.line.line_width == 0 &&
                     (e.WrapBuffer().empty() || e.text.wrap_lock) &&
                     !(e.pag.header_capture && e.forms.form_kind == 1);
  if (!plain) {
    const char bytes[2] = {byte, 0};
    e.FuncBuffer().set(bytes);
    append_to_line(e, e.FuncBuffer().ref());
    flush_line(e);
    return;
  }
  if (!ebuffer_store_byte(e.store, byte)) ebuffer_append(e, &byte, 1);
  end_line(e);
}

void set_alignment(Engine& e, std::uint8_t mode) {
  flush_line(e);
  e.line.prev_align_mode = e.line.align_mode;
  e.line.align_mode = mode;
}

void set_right_margin(Engine& e, std::int16_t r) {
  LineState& l = e.line;
  l.right_margin = u16(r);
  if (l.right_margin <= l.left_margin || l.right_margin > 2390) l.right_margin = 2390;
}

namespace {
std::int16_t arg(Engine& e, int k) { return e.forms.np[k]; }
// Slots outside 0 to 9 are ignored: the table has ten.
bool slot_ok(std::int16_t k) { return k >= 0 && k <= 9; }
}  // namespace

void op_abs(Engine& e) {
  move_h_v_abs(e, arg(e, 1), arg(e, 0));
}
void op_row(Engine& e) { move_v_abs(e, mul16(arg(e, 0), e.printer.vmi)); }
void op_col(Engine& e) { move_h_abs(e, mul16(arg(e, 0), e.printer.hmi)); }
void op_rowcol(Engine& e) {
  move_v_abs(e, mul16(arg(e, 0), e.printer.vmi));
  move_h_abs(e, mul16(arg(e, 1), e.printer.hmi));
}
void op_row_rel(Engine& e) { move_v_rel(e, mul16(arg(e, 0), e.printer.vmi)); }
void op_col_rel(Engine& e) { move_h_rel(e, mul16(arg(e, 0), e.printer.hmi)); }
void op_save(Engine& e) {
  std::int16_t k = arg(e, 0);
  if (slot_ok(k)) e.line.saved[k] = SavedPos{e.line.vpos, e.line.hpos};
}
void op_jump(Engine& e) {
  std::int16_t k = arg(e, 0);
  if (!slot_ok(k)) return;
  move_h_v_abs(e, s16(e.line.saved[k].hpos), e.line.saved[k].vpos);
}
void op_jumph(Engine& e) {
  std::int16_t k = arg(e, 0);
  if (slot_ok(k)) move_h_abs(e, s16(e.line.saved[k].hpos));
}
void op_jumpv(Engine& e) {
  std::int16_t k = arg(e, 0);
  if (slot_ok(k)) move_v_abs(e, e.line.saved[k].vpos);
}
void op_center_on(Engine& e) {
  set_alignment(e, kAlignCentre);
  e.line.center_pos = u16(arg(e, 0));
}
void op_right_to(Engine& e) {
  set_alignment(e, kAlignRight);
  set_right_margin(e, arg(e, 0));
}
void left_from(Engine& e, std::int16_t l) {
  set_alignment(e, kAlignLeft);
  e.line.left_margin = u16(l);
  e.line.hpos = u16(l);
  set_right_margin(e, s16(e.line.right_margin));
}

void op_left_from(Engine& e) { left_from(e, arg(e, 0)); }
void op_right_margin(Engine& e) { set_right_margin(e, arg(e, 0)); }

}  // namespace kerv
