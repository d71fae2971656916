// Text insertion: case, bold, truncation, justification and word wrap.
#pragma once
#include "engine/text.h"

namespace kerv {

struct Engine;

// The one road of every printed text; leaves the caller's buffer empty.
void text_out(Engine& e, TextRef text);
void emit_text(Engine& e, TextRef text);
void truncate_to_margin(Engine& e, TextRef text);
void justify_text(Engine& e, TextRef text);
void wrap_text(Engine& e, TextRef text, bool justify);
void trim_trailing(char* text);
const char* skip_leading(const char* text);
bool is_white(char c);  // space, tab, CR, LF or FF

void op_field(Engine& e);
void op_trim_field(Engine& e);
void op_period(Engine& e);
void op_colon(Engine& e);
void op_semicolon(Engine& e);
void op_id_printer(Engine& e);
void op_exe_path(Engine& e);
void op_kerv_version(Engine& e);
void op_date(Engine& e);
void op_systime(Engine& e);
void op_uppercase(Engine& e);
void op_lowercase(Engine& e);
void op_defaultcase(Engine& e);
void op_bold_on(Engine& e);
void op_bold_off(Engine& e);
void op_toggle_bold(Engine& e);
void op_justify_on(Engine& e);
void op_justify_off(Engine& e);
void op_wrap_on(Engine& e);
void op_wrap_off(Engine& e);
void op_save_font(Engine& e);
void op_restore_font(Engine& e);
void op_fillchar(Engine& e);
void op_remark(Engine& e);
void op_box_centered_text(Engine& e);
void op_end_box_centered_text(Engine& e);

}  // namespace kerv
