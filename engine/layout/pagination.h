// Line ends, page lengths, widows and orphans, continued headers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/text.h"

namespace kerv {

struct Engine;

void crlf(Engine& e);
// The first n bytes of the text appended to the line, the text emptied, then crlf.
void crlf_after_text(Engine& e, TextRef text, std::size_t n);
std::int16_t keep_lines(std::int16_t P, std::int16_t B, std::int16_t W, std::int16_t O,
                        std::int16_t S, std::int16_t M);
void place_paragraph(Engine& e);
void break_before_paragraph(Engine& e);
void split_paragraph(Engine& e, std::int16_t remaining);
void take_pending_break(Engine& e);
void build_continued_header(Engine& e);

void op_crlf(Engine& e);
void op_auto_crlf_on(Engine& e);
void op_auto_crlf_off(Engine& e);
void op_formfeed(Engine& e);
void op_auto_new_page_on(Engine& e);
void op_auto_new_page_off(Engine& e);
void op_stdpagelen(Engine& e);
void op_maxpagelen(Engine& e);
void op_min_widows(Engine& e);
void op_min_orphans(Engine& e);
void op_pad_headers(Engine& e);

}  // namespace kerv
