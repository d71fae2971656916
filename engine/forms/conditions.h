// Conditional and control commands.
#pragma once
#include <cstdint>

namespace kerv {

struct Engine;

void goto_label(Engine& e, const char* label);
bool is_blank(const char* text);
// The integer at the start of the text (blanks and tabs skipped, optional sign), else 0.
std::int32_t field_number(const char* text);

void op_goto(Engine& e);
void op_if_zero(Engine& e);
void op_if_not_zero(Engine& e);
void op_if_white(Engine& e);
void op_if_not_white(Engine& e);
void op_if_ext(Engine& e);
void op_if_not_ext(Engine& e);
void op_if_ina(Engine& e);
void op_if_form(Engine& e);
void op_if_not_form(Engine& e);
void op_set_rownum(Engine& e);

}  // namespace kerv
