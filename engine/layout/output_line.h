// The output line: measurement, appending, flushing with alignment, placement commands.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "engine/step_path.h"
#include "engine/text.h"

namespace kerv {

struct Engine;

// A character's width in a font's width table; codes outside the table (0x21 to 0x7E) and
// the space measure like a space, hmi.
inline std::int16_t char_width(const std::int16_t* widths, unsigned char c, std::int16_t hmi) {
  return (c > 0x20 && c <= 0x7E) ? widths[c - 0x20] : hmi;
}

// Width of the text in the current font; adds it to pending_width.
std::int16_t text_width(Engine& e, const char* text);
std::int16_t text_width(Engine& e, const char* text, std::size_t n);  // of its first n bytes
// The same width, without counting it anywhere (of its first n bytes).
std::int16_t measure_text(const Engine& e, const char* text);
std::int16_t measure_text(const Engine& e, const char* text, std::size_t n);
// Appends the buffer's text to LineBuffer (pending wrap text first) and empties the buffer.
void append_to_line(Engine& e, TextRef buffer);
// Where an operation formats its printer code: right behind the line's bytes when a code of
// FuncBuffer's size fits there and no wrap text waits to go ahead of it, else FuncBuffer.
// Either way append_code then gives the line the same bytes.
inline TextRef code_slot(Engine& e) {
  LineText& line = *e.buf.LineBuffer;
  constexpr std::size_t kRoom = Text<1000>::capacity;  // as much as FuncBuffer holds
  if (!kStepByStep && e.buf.WrapBuffer->empty() && line.used + kRoom <= line.capacity)
    return TextRef{line.d + line.used, kRoom};
  return e.buf.FuncBuffer->ref();
}
// Appends a code formatted in FuncBuffer as append_to_line would (its length known).
void append_code_from(Engine& e, TextRef slot, std::size_t len);
// len: the length of the code formatted in the slot.
inline void append_code(Engine& e, TextRef slot, std::size_t len) {
  LineText& line = *e.buf.LineBuffer;
  if (slot.d != line.d + line.used) {
    append_code_from(e, slot, len);
    return;
  }
  // Formatted in place: as appending it would, it only lengthens the line (it cannot reach
  // the line's end).
  e.line.only_page_codes = false;
  line.used += len;
}
// The length of a text that is mostly a printer code of a few bytes.
std::size_t code_len(TextRef t);
// Stores the output line in the page store behind its alignment code.
void flush_line(Engine& e);
// Appends the n bytes of text and flushes the line, as line_append_text and flush_line would,
// when nothing else waits for the line (wrap text, a header being captured, a full line),
// without copying the text into LineBuffer; else does nothing and gives false. room: how many
// bytes the text's buffer holds from text on.
bool flush_line_with(Engine& e, const char* text, std::size_t n, std::size_t room);
// Appends bytes to LineBuffer directly (text and overstrike moves), never past its end; room
// is how many bytes their buffer holds from bytes on.
void line_append_text(Engine& e, const char* bytes, std::size_t n, std::size_t room);
// Ends the line with a line of the one byte (a line feed or a form feed), as appending it
// and flushing would.
void flush_byte_line(Engine& e, char byte);
void set_alignment(Engine& e, std::uint8_t mode);
void set_right_margin(Engine& e, std::int16_t r);
// LEFT_FROM: left-from alignment, starting at l (the right margin is tested against it again).
void left_from(Engine& e, std::int16_t l);

void op_abs(Engine& e);
void op_row(Engine& e);
void op_col(Engine& e);
void op_rowcol(Engine& e);
void op_row_rel(Engine& e);
void op_col_rel(Engine& e);
void op_save(Engine& e);
void op_jump(Engine& e);
void op_jumph(Engine& e);
void op_jumpv(Engine& e);
void op_center_on(Engine& e);
void op_right_to(Engine& e);
void op_left_from(Engine& e);
void op_right_margin(Engine& e);

}  // namespace kerv
