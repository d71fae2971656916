// Line ends, automatic pages, and the placing of addendum paragraphs with continued headers.
#include "engine/layout/pagination.h"

#include <cstring>
#include <new>

#include "engine/dots.h"
#include "engine/engine.h"
#include "engine/layout/output_line.h"
#include "engine/print/printer.h"
#include "engine/run/pages.h"
#include "engine/step_path.h"

namespace kerv {

namespace {

// One past the last byte before the line feeds that end the store. The search stops at the
// top of the page being filled: lines are never taken from a page already ended.
std::uint32_t before_trailing_feeds(Engine& e) {
  const std::uint32_t top = page_top(e);
  std::uint32_t p = e.store.ebuffer_end;
  while (p > top && ebuffer_get(e, p - 1) == '\n') --p;
  return p;
}

// Where a break before the current paragraph ends the page: before the previous block while
// a header is being captured, before the block while its first paragraphs are placed, else
// before the paragraph. Never beyond the bytes stored.
std::uint32_t break_position(const Engine& e) {
  const PaginationState& g = e.pag;
  std::uint32_t p = g.header_capture   ? g.prev_block_start
                    : g.para_count < 2 ? g.block_start
                                       : g.para_start;
  return p < e.store.ebuffer_end ? p : e.store.ebuffer_end;
}

// A break before the paragraph helps only when the page it ends keeps something printable.
// Ending it at or above its top, or behind nothing but line feeds (which are not sent at the
// top of a page), would leave an empty sheet and place the paragraph no better.
bool break_helps(Engine& e) {
  const std::uint32_t to = break_position(e);
  return first_print(e, page_top(e), to) < to;
}

// The addendum bookkeeping of a line end.
void addendum_line_end(Engine& e) {
  PaginationState& g = e.pag;
  const AddendumState& a = e.addendum;
  g.block_lines = add16(g.block_lines, 1);
  if (g.page_line_count >= g.std_page_len &&
      (a.record_type == 4 || a.para_end_mark == -1 ||
       (a.record_type == 2 && a.prev_record_type != 1))) {
    g.para_lines = add16(g.para_lines, 1);
    place_paragraph(e);
  }
  if (a.record_type == 1 || a.record_type == 3) {
    if (g.header_capture) {
      g.para_count = 0;
      g.para_lines = 0;
    } else {
      if (g.para_lines == 0) g.para_start = e.store.ebuffer_end;
      g.para_lines = add16(g.para_lines, 1);
    }
  } else if (a.record_type == 2 || a.record_type == 4) {
    if (g.para_lines > 0) g.para_count = add16(g.para_count, 1);
    g.para_lines = 0;
  }
}

}  // namespace

namespace {

// The rest of a line end, once the line is stored: its line feed, the position, the page.
void after_line(Engine& e) {
  const bool leader = e.text.fill_char != 0 && e.line.leader_pending;
  if (leader) [[unlikely]] {
    draw_leader(e);
    e.line.leader_pending = false;
  }
  // The flush left an empty line with no wrap text waiting: unless a leader went into it or
  // a header is being recorded, the line feed's own line is the line feed alone.
  if (!kStepByStep && !leader && !(e.pag.header_capture && e.forms.form_kind == 1)) {
    if (!ebuffer_store_byte(e.store, '\n')) ebuffer_append(e, "\n", 1);
  } else {
    flush_byte_line(e, '\n');
  }
  // The PCL leader's moves give the line feed's line a width, and its flush would ask for a
  // leader again: one leader per right-to line.
  if (leader) e.line.leader_pending = false;
  e.line.vpos = add16(e.line.vpos, e.printer.vmi);
  e.line.hpos = e.line.left_margin;
  if (e.forms.form_kind == 1) addendum_line_end(e);
  if (e.pag.auto_new_page && e.pag.page_line_count >= e.pag.max_page_len)
    end_page(e, e.store.ebuffer_end);
}

}  // namespace

void crlf(Engine& e) {
  e.pag.page_line_count = add16(e.pag.page_line_count, 1);
  flush_line(e);
  after_line(e);
}

void crlf_after_text(Engine& e, TextRef text, std::size_t n) {
  e.pag.page_line_count = add16(e.pag.page_line_count, 1);
  if (!flush_line_with(e, text.d, n, text.cap)) {
    line_append_text(e, text.d, n, text.cap);
    flush_line(e);
  }
  // Emptied before the line end, as emit_text empties it: the text may be the wrap text,
  // which a new page started by the line end must find gone.
  text.clear();
  after_line(e);
}

std::int16_t keep_lines(std::int16_t P, std::int16_t B, std::int16_t W, std::int16_t O,
                        std::int16_t S, std::int16_t M) {
  if (B > S) return 0;
  const std::int16_t room = sub16(S, B), spare = sub16(M, B);
  const std::int16_t m = P < W ? P : W;
  if (room >= m) {
    if (P <= room) return P;
    if (sub16(P, room) >= O) return room;
    if (P <= spare) return P;
    return 0;
  }
  if (spare < m) return 0;
  if (P <= W) return P;
  if (sub16(P, W) >= O) return W;
  if (P <= spare) return P;
  return 0;
}

void place_paragraph(Engine& e) {
  PaginationState& g = e.pag;
  std::int16_t remaining = add16(g.std_page_len, 1);
  while (remaining > g.std_page_len) {
    const std::int16_t before = sub16(g.page_line_count, g.para_lines);
    std::int16_t keep = keep_lines(g.para_lines, before, g.min_widows, g.min_orphans,
                                   g.std_page_len, g.max_page_len);
    if (keep == 0 && !break_helps(e)) {
      // The paragraph already stands as high as a page break can take it, so no page will
      // meet the widow and orphan limits: it is cut where this page is full instead. When not
      // one line fits below what stands before it, its lines stay on this page and the page
      // breaks before the next text.
      const std::int16_t room = sub16(g.std_page_len, before);
      if (room <= 0) {
        g.break_pending = true;
        return;
      }
      keep = room < g.para_lines ? room : g.para_lines;
    }
    remaining = sub16(g.para_lines, keep);
    g.para_lines = remaining;
    if (keep == 0) {
      break_before_paragraph(e);
    } else if (remaining == 0) {
      g.break_pending = true;
    } else {
      split_paragraph(e, remaining);
    }
  }
}

void break_before_paragraph(Engine& e) {
  PaginationState& g = e.pag;
  end_page(e, break_position(e));
  if (g.header_capture) {
    g.page_line_count = 0;
  } else if (g.para_count < 2) {
    g.page_line_count = sub16(g.block_lines, g.header_padding);
  } else {
    build_continued_header(e);
    g.page_line_count = add16(g.para_lines, g.header_lines);
  }
}

void split_paragraph(Engine& e, std::int16_t remaining) {
  // From the last line, back over `remaining` line feeds: the page ends at the last one found,
  // so that the line feed ending the last line kept opens the new page (it is not sent there).
  const std::uint32_t top = page_top(e);
  std::uint32_t p = before_trailing_feeds(e);
  for (std::int16_t n = 0; n < remaining; ++n) {
    while (p > top && ebuffer_get(e, p - 1) != '\n') --p;
    if (p == top) return;  // the page holds fewer lines: nothing is moved
    --p;
  }
  if (p == top) return;
  end_page(e, p);
  build_continued_header(e);
  e.pag.page_line_count = add16(e.pag.header_lines, remaining);
}

void take_pending_break(Engine& e) {
  end_page(e, before_trailing_feeds(e));
  if (!e.pag.header_capture) {
    build_continued_header(e);
    e.pag.page_line_count = e.pag.header_lines;
  }
  e.pag.break_pending = false;
}

void build_continued_header(Engine& e) {
  Text<512>& out = e.ContinuedHeaderBuffer();
  Text<512>& cur = e.CurrentHeaderBuffer();
  const FontSet& fonts = e.fonts;
  auto font_codes = [&](TextRef into, std::int16_t font) {
    if (font < 0 || font >= fonts.count) return;
    into.append(fonts.selection[font]);
    char hmi[32];
    hmi_code(e, TextRef{hmi, sizeof hmi}, fonts.descriptors[font].default_hmi);
    into.append(hmi);
  };
  out.clear();
  font_codes(out.ref(), e.line.header_font);
  Text<512> restore;
  font_codes(restore.ref(), e.printer.physical_font);

  std::size_t len = cur.len();
  int n = 0;
  while (len > 0 && cur.d[len - 1] == '\n') {
    cur.d[--len] = 0;
    ++n;
  }
  if (n == 0) n = 1;
  if (n == 1 && e.pag.header_blank_after) n = 2;
  const char* text = cur.d;
  while (*text == '\n') ++text;

  if (!e.line.header_overflow && *text) {
    out.append(text);
    if (n + out.len() + restore.len() + 12 <= 511) {
      out.append(restore.d);
      out.append(" (continued)");
      for (int i = 0; i < n; ++i) out.push('\n');
      e.line.hpos = e.line.left_margin;
    } else {
      out.set(restore.d);
    }
  } else {
    out.set(restore.d);
  }

  const std::size_t size = out.len();
  char* copy = new (std::nothrow) char[size + 1];
  if (!copy) fatal_error(e, "Can't allocate ContinuedHeaderBuffer.");
  std::memcpy(copy, out.d, size + 1);
  e.pages.header_texts.emplace_back(copy);
  PageEntry& page = e.pages.PagePointers[e.pages.page_count];
  page.header_top = copy;
  page.header_bottom = copy + size;
  e.pag.header_lines = 0;
  for (std::size_t i = 0; i < size; ++i) e.pag.header_lines += copy[i] == '\n';
}

void op_crlf(Engine& e) { crlf(e); }
void op_auto_crlf_on(Engine& e) { e.pag.auto_crlf = true; }
void op_auto_crlf_off(Engine& e) { e.pag.auto_crlf = false; }
void op_formfeed(Engine& e) {
  flush_line(e);
  flush_byte_line(e, '\f');
}
void op_auto_new_page_on(Engine& e) { e.pag.auto_new_page = true; }
void op_auto_new_page_off(Engine& e) { e.pag.auto_new_page = false; }
void op_stdpagelen(Engine& e) { e.pag.std_page_len = e.forms.np[0]; }
void op_maxpagelen(Engine& e) { e.pag.max_page_len = e.forms.np[0]; }
void op_min_widows(Engine& e) { e.pag.min_widows = e.forms.np[0]; }
void op_min_orphans(Engine& e) { e.pag.min_orphans = e.forms.np[0]; }
void op_pad_headers(Engine& e) { e.pag.header_padding = e.forms.np[0]; }

}  // namespace kerv
