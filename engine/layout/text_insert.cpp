// Every printed text passes here: case, bold, truncation, justification and word wrap.
#include "engine/layout/text_insert.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/dots.h"
#include "engine/engine.h"
#include "engine/forms/strings_file.h"
#include "engine/layout/output_line.h"
#include "engine/layout/pagination.h"
#include "engine/print/graphics.h"
#include "engine/print/printer.h"
#include "engine/step_path.h"

namespace kerv {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

void trim_trailing(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && is_white(text[n - 1])) text[--n] = 0;
}

const char* skip_leading(const char* text) {
  while (*text && is_white(*text)) ++text;
  return text;
}

namespace {

bool in_addendum(const Engine& e) { return e.forms.form_kind == 1; }

// The current addendum record ends its paragraph: flag 1 or the paragraph-end mark.
bool record_ends_paragraph(const Engine& e) {
  return in_addendum(e) && ((e.addendum.flags & 1) != 0 || e.addendum.para_end_mark == -1);
}

void apply_case(Engine& e, char* s) {
  // The mode is read once: the text's bytes could otherwise alias it for the compiler.
  const std::uint8_t mode = e.text.case_mode;
  if (mode == 1) {
    for (; *s; ++s)
      if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
  } else if (mode == 2) {
    for (; *s; ++s)
      if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + 32);
  }
}

void crlf_unless_auto(Engine& e) {
  if (!e.pag.auto_crlf) crlf(e);
}

std::uint16_t text_start(const Engine& e) {
  return e.line.hpos > e.line.left_margin ? e.line.hpos : e.line.left_margin;
}

}  // namespace

namespace {

// emit_text for a text of n bytes whose width in the current font is known already: it
// counts in pending_width as the measurement would.
[[gnu::always_inline]] inline void emit_measured(Engine& e, TextRef text, std::int16_t width,
                                                 std::size_t n) {
  if (n != 0) {
    e.line.pending_width = add16(e.line.pending_width, width);
    e.line.line_width = uadd16(e.line.line_width, width);
    const std::int16_t f = e.printer.physical_font;
    const bool overstrike =
        e.text.bold_flag && f >= 0 && f < e.fonts.count && e.fonts.descriptors[f].overstrike == 1;
    // A line end right behind the text takes the text straight to the store.
    if (!kStepByStep && !overstrike && e.pag.auto_crlf) {
      crlf_after_text(e, text, n);
      return;
    }
    line_append_text(e, text.d, n, text.cap);
    if (overstrike) {
      const FontDescriptor& d = e.fonts.descriptors[f];
      char move[32];
      for (int i = 1; i < d.overstrike_count; ++i) {
        h_rel_code(e, TextRef{move, sizeof move}, s16(-static_cast<long>(text_width(e, text.d))));
        line_append_text(e, move, std::strlen(move), sizeof move);
        h_rel_code(e, TextRef{move, sizeof move}, d.overstrike_offset);
        line_append_text(e, move, std::strlen(move), sizeof move);
        line_append_text(e, text.d, n, text.cap);
      }
    }
  }
  text.clear();
  if (e.pag.auto_crlf) crlf(e);
}

// truncate_to_margin, giving the length of the text it leaves and the width it measured
// last: that of the text left (any 16-bit width, negative ones too), or 0 when the text is
// empty.
struct Cut {
  std::int16_t width;
  std::size_t length;
};
Cut cut_to_margin(Engine& e, TextRef text, std::size_t n) {
  const std::size_t whole = n;
  while (n > 0) {
    const std::int16_t w = text_width(e, text.d, n);
    if (uadd16(e.line.hpos, w) <= e.line.right_margin) {
      if (n < whole && e.diag) [[unlikely]]
        e.diag->text_cut(e, n, whole);
      return {w, n};
    }
    text.d[--n] = 0;
  }
  if (whole > 0 && e.diag) [[unlikely]]
    e.diag->text_cut(e, 0, whole);
  return {0, 0};
}

}  // namespace

void emit_text(Engine& e, TextRef text) {
  const std::size_t n = text.len();
  emit_measured(e, text, n == 0 ? 0 : measure_text(e, text.d, n), n);
}

void truncate_to_margin(Engine& e, TextRef text) { cut_to_margin(e, text, text.len()); }

void justify_text(Engine& e, TextRef text) {
  trim_trailing(text.d);
  std::size_t len = text.len();
  int spaces = 0;
  for (std::size_t i = 0; i < len; ++i) spaces += text.d[i] == ' ';
  if (spaces == 0) {
    emit_text(e, text);
    return;
  }
  const std::int16_t sw = text_width(e, " ");
  const std::int16_t w = text_width(e, text.d);
  // Without a space width no number of spaces can be computed: the line stays as it is.
  if (sw == 0) {
    emit_text(e, text);
    return;
  }
  std::int16_t extra = s16(s16(usub16(usub16(e.line.right_margin, text_start(e)), w)) / sw);
  // Added spaces are marked, so that later passes neither count nor widen them again.
  char added[3000] = {};
  const std::size_t cap = text.cap < sizeof added ? text.cap : sizeof added;
  bool full = false;
  while (extra > 0 && !full) {
    const double r = static_cast<double>(spaces) / extra;
    double acc = r;
    int k = 0;
    for (std::size_t i = 0; i < len && extra > 0; ++i) {
      if (text.d[i] != ' ' || added[i]) continue;
      ++k;
      if (static_cast<long>(acc) > k) continue;
      // The text cannot grow past its buffer: justification ends when it is full.
      if (len + 1 >= cap) {
        full = true;
        break;
      }
      std::memmove(text.d + i + 1, text.d + i, len - i + 1);
      std::memmove(added + i + 1, added + i, len - i);
      added[i] = 1;
      ++len;
      ++i;  // on past the original space
      --extra;
      acc += r;
    }
  }
  emit_text(e, text);
}

void wrap_text(Engine& e, TextRef text, bool justify) {
  e.text.wrap_lock = true;
  const std::uint16_t start = text_start(e);
  const std::uint16_t right = e.line.right_margin;
  Text<1000>& wrap = e.WrapBuffer();
  Text<1000> line;
  // The caller's text is often FuncBuffer, which every line end and new page writes its codes
  // into: the part not yet joined is read from a copy of its own.
  Text<1000> incoming;
  incoming.set(text.d);
  text.clear();
  bool no_room = false;

  // Emits every full line of the paragraph; the rest, which fits, stays in WrapBuffer.
  auto emit_full_lines = [&] {
    while (!wrap.empty()) {
      std::int16_t width = text_width(e, wrap.d);
      if (uadd16(start, width) <= right) break;
      std::size_t c = wrap.len();
      char one[2] = {0, 0};
      while (c > 0 && uadd16(start, width) > right) {
        one[0] = wrap.d[--c];
        width = sub16(width, text_width(e, one));
      }
      std::size_t b = c;
      while (b >= 1 && wrap.d[b] != ' ' && wrap.d[b] != '-') --b;
      if (b < 1) b = c;
      // Not even one character fits from the start: no line can be formed, so the paragraph
      // goes out as one line and ends there.
      no_room = c == 0;
      if (no_room) b = wrap.len();
      line.clear();
      line.append(wrap.d, b);
      if (justify) justify_text(e, line.ref());
      else emit_text(e, line.ref());
      crlf_unless_auto(e);
      std::size_t rest = b;
      if (wrap.d[rest] == ' ') ++rest;
      std::memmove(wrap.d, wrap.d + rest, wrap.len() - rest + 1);
      if (e.pag.break_pending && *skip_leading(wrap.d)) take_pending_break(e);
    }
  };

  if (!wrap.empty()) {
    char last = wrap.d[wrap.len() - 1];
    if (last != ' ' && last != '-') wrap.push(' ');
  }
  // A text that does not fit into WrapBuffer joins it in pieces, the full lines going out
  // in between, so that nothing is lost.
  const char* rest = incoming.d;
  std::size_t left = incoming.len();
  for (;;) {
    std::size_t taken = wrap.append(rest, left);
    rest += taken;
    left -= taken;
    if (left == 0) break;
    std::size_t before = wrap.len();
    emit_full_lines();
    if (wrap.len() == before) break;  // all of it still fits on one line: the rest is cut
  }
  trim_trailing(wrap.d);
  emit_full_lines();

  // A paragraph that went out whole for want of room has had its line end already.
  if (!(no_room && wrap.empty())) {
    if (e.pag.auto_crlf) {
      emit_text(e, wrap.ref());
    } else if (record_ends_paragraph(e)) {
      emit_text(e, wrap.ref());
      crlf(e);
    }
  }
  e.text.wrap_lock = false;
}

void text_out(Engine& e, TextRef text) {
  // An addendum record's text comes with its length (taken once).
  const std::int16_t known = text.d == e.ReadLineBuffer().d ? e.addendum.text_length : -1;
  e.addendum.text_length = -1;
  apply_case(e, text.d);
  if (e.line.align_mode != kAlignLeft) {
    emit_text(e, text);
    return;
  }
  const bool wrap = e.text.wrap_flag, justify = e.text.justify_flag;
  if (wrap) {
    wrap_text(e, text, justify);
    return;
  }
  // The margin test measures the text it leaves; emitting it counts that width again (the
  // step-by-step build cuts the whole text and measures it anew as it is emitted).
  const Cut cut = cut_to_margin(
      e, text, !kStepByStep && known >= 0 ? static_cast<std::size_t>(known) : text.len());
  const auto emit = [&] {
    if constexpr (kStepByStep) {
      emit_text(e, text);
    } else {
      emit_measured(e, text, cut.width, cut.length);
    }
  };
  if (justify) {
    if (record_ends_paragraph(e)) {
      emit();
      crlf_unless_auto(e);
    } else {
      justify_text(e, text);
      if (in_addendum(e)) crlf_unless_auto(e);
    }
  } else {
    emit();
    if (in_addendum(e)) crlf_unless_auto(e);
  }
}

namespace {

void insert(Engine& e, const char* s) {
  e.FuncBuffer().set(s);
  text_out(e, e.FuncBuffer().ref());
}

std::int16_t arg(Engine& e, int k) { return e.forms.np[k]; }

}  // namespace

void op_field(Engine& e) {
  field_value(e, e.FuncBuffer().ref(), arg(e, 0));
  text_out(e, e.FuncBuffer().ref());
}

void op_trim_field(Engine& e) {
  Text<1000>& f = e.FuncBuffer();
  field_value(e, f.ref(), arg(e, 0));
  trim_trailing(f.d);
  const char* from = skip_leading(f.d);
  std::memmove(f.d, from, std::strlen(from) + 1);
  text_out(e, f.ref());
}

void op_period(Engine& e) { insert(e, "."); }
void op_colon(Engine& e) { insert(e, ":"); }
void op_semicolon(Engine& e) { insert(e, ";"); }
void op_id_printer(Engine& e) { insert(e, e.profile.printer_name); }
void op_exe_path(Engine& e) { insert(e, e.run.argv0.d); }
void op_kerv_version(Engine& e) { insert(e, kVersion); }

void op_date(Engine& e) {
  std::time_t now = std::time(nullptr);
  std::tm t;
  localtime_r(&now, &t);
  char s[32];
  std::snprintf(s, sizeof s, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
  insert(e, s);
}

void op_systime(Engine& e) {
  std::time_t now = std::time(nullptr);
  std::tm t;
  localtime_r(&now, &t);
  char s[32];
  std::snprintf(s, sizeof s, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  insert(e, s);
}

void op_uppercase(Engine& e) { e.text.case_mode = 1; }
void op_lowercase(Engine& e) { e.text.case_mode = 2; }
void op_defaultcase(Engine& e) { e.text.case_mode = 0; }

void op_bold_on(Engine& e) {
  if (e.text.bold_flag) return;
  e.text.bold_flag = true;
  select_font(e, e.fonts.logical[e.printer.logical_font].bold_on);
}

void op_bold_off(Engine& e) {
  if (!e.text.bold_flag) return;
  e.text.bold_flag = false;
  select_font(e, e.fonts.logical[e.printer.logical_font].bold_off);
}

void op_toggle_bold(Engine& e) {
  if (e.text.bold_flag) op_bold_off(e);
  else op_bold_on(e);
}

void op_justify_on(Engine& e) { e.text.justify_flag = true; }
void op_justify_off(Engine& e) { e.text.justify_flag = false; }
void op_wrap_on(Engine& e) {
  e.text.wrap_flag = true;
  e.WrapBuffer().clear();
}
void op_wrap_off(Engine& e) { e.text.wrap_flag = false; }
void op_save_font(Engine& e) { e.text.saved_font = e.printer.logical_font; }
void op_restore_font(Engine& e) { select_font(e, e.text.saved_font); }

void op_fillchar(Engine& e) {
  TextState& t = e.text;
  const char* s = e.forms.sp[0];
  if (!s || !*s) {
    t.fill_char = 0;
    return;
  }
  t.fill_char = static_cast<std::uint8_t>(s[0]);
  t.fill_pitch = arg(e, 1);
  t.fill_origin = arg(e, 2);
  t.fill_adjust = arg(e, 3);
  t.fill_font = arg(e, 4) == -1 ? e.printer.logical_font : arg(e, 4);
}

void op_remark(Engine&) {}

void op_box_centered_text(Engine& e) {
  TextState& t = e.text;
  e.line.box_text_width = 0;
  t.box_top = e.line.vpos;
  t.box_pad_top = arg(e, 2);
  t.box_pad_bottom = arg(e, 3);
  t.box_pad_left = arg(e, 4);
  t.box_pad_right = arg(e, 5);
  t.box_rule = arg(e, 1) <= 0 ? 1 : arg(e, 1);
  t.box_center = arg(e, 0);
  set_alignment(e, kAlignCentre);  // CENTER_ON(x)
  e.line.center_pos = u16(arg(e, 0));
  e.line.box_text_active = true;
}

void op_end_box_centered_text(Engine& e) {
  TextState& t = e.text;
  const std::int16_t width = s16(e.line.box_text_width);
  const std::int16_t half = width / 2;
  const std::int16_t bx = sub16(sub16(t.box_center, half), t.box_pad_left);
  const std::int16_t bh =
      add16(add16(sub16(e.line.vpos, t.box_top), t.box_pad_top), t.box_pad_bottom);
  const std::int16_t bw = add16(add16(width, t.box_pad_left), t.box_pad_right);
  move_h_abs(e, bx);
  move_v_abs(e, sub16(t.box_top, t.box_pad_top));
  draw_box(e, bh, bw, t.box_rule);
  e.line.box_text_active = false;
}

}  // namespace kerv
