// Jumps to a label: unconditional, or on a field's value, the build, the options, the strings file.
#include "engine/forms/conditions.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/forms/strings_file.h"
#include "engine/layout/text_insert.h"

namespace kerv {

namespace {

const char* sarg(Engine& e, int k) { return e.forms.sp[k] ? e.forms.sp[k] : ""; }

// The value of string field n, in FuncBuffer.
const char* field(Engine& e, int n) {
  field_value(e, e.FuncBuffer().ref(), n);
  return e.FuncBuffer().d;
}

bool equals_build_ext(Engine& e, const char* ext) {
  const char* mine = e.profile.ext_name;
  for (; *ext && *mine; ++ext, ++mine) {
    char c = (*ext >= 'a' && *ext <= 'z') ? static_cast<char>(*ext - 32) : *ext;
    if (c != *mine) return false;
  }
  return *ext == 0 && *mine == 0;
}

void jump_if(Engine& e, bool test, int label_arg) {
  if (test) goto_label(e, sarg(e, label_arg));
}

}  // namespace

void goto_label(Engine& e, const char* label) {
  FormState& f = e.forms;
  f.label_search = true;
  // A label longer than the 31 characters LabelString holds behind its colon is cut there;
  // label lines are cut the same way when compared, so such labels still match.
  f.LabelString.set(":");
  f.LabelString.append(label);
  for (char* c = f.LabelString.d; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
}

bool is_blank(const char* text) { return *skip_leading(text) == 0; }

std::int32_t field_number(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  std::uint32_t v = 0;  // wraps as a 32-bit number does
  while (*s >= '0' && *s <= '9') v = v * 10 + static_cast<std::uint32_t>(*s++ - '0');
  return static_cast<std::int32_t>(negative ? 0u - v : v);
}

void op_goto(Engine& e) { goto_label(e, sarg(e, 0)); }
void op_if_zero(Engine& e) { jump_if(e, field_number(field(e, e.forms.np[0])) == 0, 1); }
void op_if_not_zero(Engine& e) { jump_if(e, field_number(field(e, e.forms.np[0])) != 0, 1); }
void op_if_white(Engine& e) { jump_if(e, is_blank(field(e, e.forms.np[0])), 1); }
void op_if_not_white(Engine& e) { jump_if(e, !is_blank(field(e, e.forms.np[0])), 1); }
void op_if_ext(Engine& e) { jump_if(e, equals_build_ext(e, sarg(e, 0)), 1); }
void op_if_not_ext(Engine& e) { jump_if(e, !equals_build_ext(e, sarg(e, 0)), 1); }

void op_if_ina(Engine& e) {
  // Positions outside the options word hold no character: no jump.
  const std::int16_t n = e.forms.np[0];
  const char* options = e.run.argv5.d;
  if (n < 1 || static_cast<std::size_t>(n) > std::strlen(options)) return;
  const char c = options[n - 1];
  jump_if(e, std::strchr(sarg(e, 1), c) != nullptr, 2);
}

void op_if_form(Engine& e) { jump_if(e, std::strcmp(sarg(e, 0), e.run.StringFileExt.d) == 0, 1); }
void op_if_not_form(Engine& e) {
  jump_if(e, std::strcmp(sarg(e, 0), e.run.StringFileExt.d) != 0, 1);
}
void op_set_rownum(Engine& e) { e.pag.page_line_count = e.forms.np[0]; }

}  // namespace kerv
