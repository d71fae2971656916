// The keyword table: 87 rows in their fixed order; the first equal name (case ignored) wins.
#include <array>
#include <cstring>
#include <cstdint>

#include "engine/forms/conditions.h"
#include "engine/forms/interpreter.h"
#include "engine/layout/numbers.h"
#include "engine/layout/output_line.h"
#include "engine/layout/pagination.h"
#include "engine/layout/pzones.h"
#include "engine/layout/text_insert.h"
#include "engine/run/pages.h"
#include "printers/graphics.h"
#include "printers/printer.h"

namespace kerv {

constexpr Keyword kKeywords[kKeywordCount] = {
    {"HABS", op_habs},
    {"VABS", op_vabs},
    {"HMI", op_hmi},
    {"VMI", op_vmi},
    {"HREL", op_hrel},
    {"VREL", op_vrel},
    {"VLINE", op_vline},
    {"HLINE", op_hline},
    {"DRAW_BOX", op_draw_box},
    {"BOX_CENTERED_TEXT", op_box_centered_text},
    {"END_BOX_CENTERED_TEXT", op_end_box_centered_text},
    {"LETTER", op_letter},
    {"LEGAL", op_legal},
    {"TRAY", op_tray},
    {"ABS", op_abs},
    {"ROWCOL", op_rowcol},
    {"ROW", op_row},
    {"COL", op_col},
    {"ROW_REL", op_row_rel},
    {"COL_REL", op_col_rel},
    {"CRLF", op_crlf},
    {"AUTO_CRLF_ON", op_auto_crlf_on},
    {"AUTO_CRLF_OFF", op_auto_crlf_off},
    {"FORMFEED", op_formfeed},
    {"AUTO_FORMFEED_ON", op_auto_formfeed_on},
    {"AUTO_FORMFEED_OFF", op_auto_formfeed_off},
    {"GOTO", op_goto},
    {"IF_ZERO", op_if_zero},
    {"IF_NOT_ZERO", op_if_not_zero},
    {"IF_WHITE", op_if_white},
    {"IF_NOT_WHITE", op_if_not_white},
    {"IF_EXT", op_if_ext},
    {"IF_NOT_EXT", op_if_not_ext},
    {"IF_INA", op_if_ina},
    {"FONT", op_font},
    {"FIELD", op_field},
    {"COMMA", op_comma},
    {"TXTNUM", op_txtnum},
    {"CENTER_ON", op_center_on},
    {"RIGHT_TO", op_right_to},
    {"LEFT_FROM", op_left_from},
    {"PAGE", op_page},
    {"PAGENO", op_pageno},
    {"BOLD_ON", op_bold_on},
    {"BOLD_OFF", op_bold_off},
    {"NORMAL", op_bold_off},
    {"TOGGLE_BOLD", op_toggle_bold},
    {"UPPERCASE", op_uppercase},
    {"LOWERCASE", op_lowercase},
    {"DEFAULTCASE", op_defaultcase},
    {"FILLCHAR", op_fillchar},
    {"STDPAGELEN", op_stdpagelen},
    {"MAXPAGELEN", op_maxpagelen},
    {"MIN_WIDOWS", op_min_widows},
    {"MIN_ORPHANS", op_min_orphans},
    {"SAVE", op_save},
    {"JUMP", op_jump},
    {"JUMPH", op_jumph},
    {"JUMPV", op_jumpv},
    {"PAD_HEADERS", op_pad_headers},
    {"PERIOD", op_period},
    {"COLON", op_colon},
    {"SEMICOLON", op_semicolon},
    {"DNL_FONT", op_dnl_font},
    {"SET_ROWNUM", op_set_rownum},
    {"INIT_PZONES", op_init_pzones},
    {"PROTECT_ZONE", op_protect_zone},
    {"SHADE", op_shade},
    {"TRIM_FIELD", op_trim_field},
    {"AUTO_NEW_PAGE_ON", op_auto_new_page_on},
    {"AUTO_NEW_PAGE_OFF", op_auto_new_page_off},
    {"EXE_PATH", op_exe_path},
    {"KERV_VERSION", op_kerv_version},
    {"ID_PRINTER", op_id_printer},
    {"DATE", op_date},
    {"SYSTIME", op_systime},
    {"IF_NOT_FORM", op_if_not_form},
    {"IF_FORM", op_if_form},
    {"RIGHT_MARGIN", op_right_margin},
    {"JUSTIFY_ON", op_justify_on},
    {"JUSTIFY_OFF", op_justify_off},
    {"WRAP_ON", op_wrap_on},
    {"WRAP_OFF", op_wrap_off},
    {"SAVE_FONT", op_save_font},
    {"RESTORE_FONT", op_restore_font},
    {"REMARK", op_remark},
    {"REM", op_remark},
};

namespace {

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Compares a keyword of the table (upper case) with a name in any case.
constexpr int compare(const char* keyword, const char* name) {
  for (;; ++keyword, ++name) {
    const char a = *keyword, b = upper(*name);
    if (a != b || a == 0)
      return static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
  }
}

constexpr std::size_t length(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// A hash of a name in any case, from its length and three of its characters.
constexpr std::uint32_t hash(const char* name, std::size_t n) {
  if (n == 0) return 0;
  const auto c = [&](std::size_t i) { return static_cast<std::uint32_t>(upper(name[i])); };
  return static_cast<std::uint32_t>(n) * 131u + c(0) * 31u + c(n - 1) * 7u + c(n / 2);
}

// An open-addressing table of the rows by name. The names are all different, so the one
// match is also the first in table order.
constexpr std::size_t kSlots = 256;
constexpr auto kSlotRow = [] {
  std::array<std::int16_t, kSlots> slots{};  // row, or -1
  for (auto& s : slots) s = -1;
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    std::size_t at = hash(kKeywords[i].name, length(kKeywords[i].name)) % kSlots;
    while (slots[at] >= 0) at = (at + 1) % kSlots;
    slots[at] = static_cast<std::int16_t>(i);
  }
  return slots;
}();

static_assert([] {
  for (std::size_t i = 0; i < kKeywordCount; ++i)
    for (std::size_t j = i + 1; j < kKeywordCount; ++j)
      if (compare(kKeywords[i].name, kKeywords[j].name) == 0) return false;
  return true;
}(), "keyword names must be unique");

constexpr auto kLength = [] {
  std::array<std::uint8_t, kKeywordCount> n{};
  for (std::size_t i = 0; i < kKeywordCount; ++i)
    n[i] = static_cast<std::uint8_t>(length(kKeywords[i].name));
  return n;
}();

}  // namespace

int find_keyword(const char* name) { return find_keyword(name, std::strlen(name)); }

int find_keyword(const char* name, std::size_t n) {
  for (std::size_t at = hash(name, n) % kSlots;; at = (at + 1) % kSlots) {
    const std::int16_t row = kSlotRow[at];
    if (row < 0) return -1;
    if (kLength[row] != n) continue;
    // The parser has put a keyword with arguments into upper case already.
    if (std::memcmp(kKeywords[row].name, name, n) == 0 || compare(kKeywords[row].name, name) == 0)
      return row;
  }
}

}  // namespace kerv
