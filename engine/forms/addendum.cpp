// Addendum files: records read, filtered and classified, block starts padded, headers captured.
#include "engine/forms/addendum.h"

#include <algorithm>
#include <cstring>

#include "engine/blocks.h"
#include "engine/engine.h"
#include "engine/forms/strings_file.h"
#include "engine/layout/pagination.h"
#include "engine/layout/text_insert.h"
#include "engine/step_path.h"

namespace kerv {

namespace {

bool get16(InputFile& f, std::int16_t& v) {
  std::uint8_t lo, hi;
  if (!f.get(lo) || !f.get(hi)) return false;
  v = static_cast<std::int16_t>(lo | (hi << 8));
  return true;
}

bool fewer_than_two_left(const InputFile& f) { return f.pos() >= f.last_pos(); }

bool blank_text(const char* s) {
  for (; *s; ++s)
    if (!(*s == '\t' || *s == '\n' || *s == '\f' || *s == '\r' || *s == ' ')) return false;
  return true;
}

// read_record, in line where the records are read one after the other.
[[gnu::always_inline]] inline bool take_record(Engine& e) {
  InputFile& f = e.forms.file;
  AddendumState& a = e.addendum;
  Text<256>& text = e.ReadLineBuffer();
  if (fewer_than_two_left(f)) {
    text.d[0] = static_cast<char>(255);
    text.d[1] = 0;
    return false;
  }
  a.prev_record_type = a.record_type;
  // A record that stands whole in the read-ahead, as nearly all do, is taken in one step:
  // its text copied a block at a time up to its NUL, within the bytes read and the buffer.
  if (const std::size_t have = kStepByStep ? 0 : f.buffered(); have >= 8) {
    const std::uint8_t* p = f.peek();
    const std::size_t room = have - 5;
    // Most texts end within their first 64 bytes.
    std::size_t i = 0;
    bool found = false;
    if (room >= 64) {
      i = blocks::copy64_to(text.d, p + 5, 0);
      found = i < 64;
    }
    while (!found) {
      if (i + blocks::kSize > room || i + blocks::kSize > text.capacity) {
        const void* nul = std::memchr(p + 5 + i, 0, room - i);
        i = nul ? static_cast<const std::uint8_t*>(nul) - (p + 5) : have;
        if (i < text.capacity) std::memcpy(text.d, p + 5, i);
        break;
      }
      const std::size_t k = blocks::copy_to(text.d + i, p + 5 + i, 0);
      i += k;
      found = k < blocks::kSize;
    }
    if (i + 2 < room && i < text.capacity) {
      a.block_mark = static_cast<std::int16_t>(p[1] | (p[2] << 8));
      a.para_end_mark = static_cast<std::int16_t>(p[3] | (p[4] << 8));
      text.d[i] = 0;
      a.flags = p[5 + i + 1];
      a.text_length = static_cast<std::int16_t>(i);
      f.take(5 + i + 3);
      return true;
    }
  }
  std::uint8_t byte = 0;
  f.get(byte);  // reserved
  get16(f, a.block_mark);
  get16(f, a.para_end_mark);
  // The text runs to its NUL. One longer than ReadLineBuffer is cut to 255 characters and
  // the rest is read and dropped, so that the next record is read from its own start.
  std::size_t n = 0;
  for (;;) {
    const std::size_t have = f.buffered();
    if (have == 0) break;
    const std::uint8_t* p = f.peek();
    const void* nul = std::memchr(p, 0, have);
    const std::size_t run = nul ? static_cast<const std::uint8_t*>(nul) - p : have;
    const std::size_t keep = std::min(run, text.capacity - 1 - n);
    std::memcpy(text.d + n, p, keep);
    n += keep;
    f.take(nul ? run + 1 : run);
    if (nul) break;
  }
  text.d[n] = 0;
  a.text_length = static_cast<std::int16_t>(n);
  a.flags = 0;
  f.get(a.flags);
  f.get(byte);  // reserved
  return true;
}

}  // namespace

bool read_record(Engine& e) { return take_record(e); }

int next_addendum_line(Engine& e) {
  AddendumState& a = e.addendum;
  PaginationState& g = e.pag;
  InputFile& f = e.forms.file;
  char* text = e.ReadLineBuffer().d;
  for (;;) {
    bool skip;
    do {
      a.block_mark = -1;
      a.para_end_mark = -1;
      if (!take_record(e)) {
        a.text_length = -1;
        return kEndOfData;
      }
      skip = (a.block_mark == -1 && a.para_end_mark == -1 && text[0] == 0) || (a.flags & 16);
      if (a.flags & 4)
        while (a.para_end_mark != -1 && read_record(e)) {
        }
    } while (skip);
    if (fewer_than_two_left(f)) {  // an incomplete last record is not used
      a.text_length = -1;
      return kEndOfData;
    }

    if (a.block_mark == -1) {
      g.prev_block_start = g.block_start;
      g.block_start = e.store.ebuffer_end;
      if (e.store.ebuffer_end != 0 && g.page_line_count > 0) {
        // All but one of the line feeds that end the store go, within the page being filled.
        const std::uint32_t top = e.pages.PagePointers[e.pages.page_count].top;
        std::uint32_t end = e.store.ebuffer_end;
        std::int16_t removed = 0;
        while (end >= top + 2 && ebuffer_get(e, end - 1) == '\n' &&
               ebuffer_get(e, end - 2) == '\n') {
          --end;
          ++removed;
        }
        e.store.ebuffer_end = end;
        g.page_line_count = static_cast<std::int16_t>(g.page_line_count - removed);
        for (std::int16_t i = 0; i < g.header_padding; ++i) ebuffer_append(e, "\n", 1);
        g.block_lines = g.header_padding;
        g.page_line_count = static_cast<std::int16_t>(g.page_line_count + g.header_padding);
        g.para_count = 0;
        e.ContinuedHeaderBuffer().clear();
        e.CurrentHeaderBuffer().clear();
        g.header_lines = 0;
        a.prev_flags = 0;
        g.header_blank_after = false;
      }
      a.block_started = true;
    }

    const bool blank = blank_text(text);
    if (a.flags & 2) {
      if (blank) {
        text[0] = 0;
        a.text_length = 0;
      }
      a.record_type = 1;
      if (a.block_started && text[0] != '.') {
        g.header_capture = true;
        e.line.header_overflow = false;
        a.block_started = false;
        a.prev_flags = 0;
      }
    } else if (blank) {
      text[0] = 0;
      a.text_length = 0;
      a.record_type = 2;
    } else {
      a.record_type = ((a.flags & 1) || a.para_end_mark == -1) ? 4 : 3;
    }
    if (g.break_pending && text[0] != 0) take_pending_break(e);
    if (g.header_capture && (a.record_type == 3 || (a.prev_flags & 1))) {
      g.para_count = 1;
      g.header_capture = false;
      if (text[0] == 0) g.header_blank_after = true;
    }
    a.prev_flags = a.flags;
    if (a.record_type == 1) op_bold_on(e);
    else if (e.text.bold_flag) op_bold_off(e);
    if (g.break_pending) continue;  // blank lines are left out while a break is pending
    // A dot command's line is parsed in place: its length is looked at again.
    if (text[0] == '.') a.text_length = -1;
    return static_cast<unsigned char>(text[0]);
  }
}

}  // namespace kerv
