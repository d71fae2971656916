// The keyword table: 87 rows in their fixed order; the first equal name (case ignored) wins.
#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>

#include "engine/bytes.h"
#include "engine/forms/conditions.h"
#include "engine/forms/interpreter.h"
#include "engine/layout/numbers.h"
#include "engine/layout/output_line.h"
#include "engine/layout/pagination.h"
#include "engine/layout/pzones.h"
#include "engine/layout/text_insert.h"
#include "engine/print/graphics.h"
#include "engine/print/printer.h"
#include "engine/run/pages.h"

namespace kerv {

// Maps keyword names to their operation functions and finds a name's row number. Two kinds of
// lookup share the table: find_keyword packs the name into 64-bit words and goes through the hash
// index that make_index builds, while find_keyword_in_order walks the rows from the top. Both
// return the row number or -1, so a row's position is its identity. The names here must be upper
// case, as the lookups fold the case of the caller's name and compare it with the bytes stored
// here. The compile-time checks stop the build on a repeated name or a wrong longest length.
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

// Folds ASCII letters only, whatever the locale; other bytes, such as "_" or digits, pass
// unchanged.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Compares a keyword of the table (upper case) with a name in any case.
constexpr int compare(const char* keyword, const char* name) {
  for (;; ++keyword, ++name) {
    const char a = *keyword, b = upper(*name);
    // Equal bytes that are both zero mean both names ended together, the one way to get 0.
    if (a != b || a == 0)
      return static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
  }
}

constexpr std::size_t length(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// A name as three words of its upper-case bytes, zero behind its end: every keyword fits.
constexpr std::array<std::uint64_t, kKeywordWords> words_of(const char* name) {
  std::array<std::uint64_t, kKeywordWords> w{};
  // The first character goes to the lowest byte: "HMI" gives 0x494D48 in word 0 and zero in the
  // others. There is no length check here, so the name must fit the words.
  for (std::size_t i = 0; name[i]; ++i)
    w[i / 8] |= std::uint64_t{static_cast<unsigned char>(upper(name[i]))} << (8 * (i % 8));
  return w;
}

// Two names may share an operation, as NORMAL and BOLD_OFF do, but a repeated name would leave its
// later row unreachable.
static_assert([] {
  for (std::size_t i = 0; i < kKeywordCount; ++i)
    for (std::size_t j = i + 1; j < kKeywordCount; ++j)
      if (compare(kKeywords[i].name, kKeywords[j].name) == 0) return false;
  return true;
}(), "keyword names must be unique");

constexpr KeywordIndex make_index() {
  KeywordIndex x{};
  // Row 0 is a real row, so a free slot is marked -1 rather than left at zero.
  for (auto& s : x.slot_row) s = -1;
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    const auto w = words_of(kKeywords[i].name);
    for (std::size_t k = 0; k < kKeywordWords; ++k) x.words[i][k] = w[k];
    // A taken slot sends the row on to the next one, wrapping at the end. This ends only while a
    // slot is free, so there must be at least as many slots as keywords.
    std::size_t at = keyword_slot(w[0], length(kKeywords[i].name));
    while (x.slot_row[at] >= 0) at = (at + 1) % kKeywordSlots;
    x.slot_row[at] = static_cast<std::int16_t>(i);
  }
  return x;
}

// find_keyword rejects names by this length before packing them, so a value too small would hide
// the longest keywords.
static_assert([] {
  std::size_t m = 0;
  for (std::size_t i = 0; i < kKeywordCount; ++i) m = std::max(m, length(kKeywords[i].name));
  return m == kLongestKeyword;
}(), "kLongestKeyword is the longest name");

}  // namespace

constexpr KeywordIndex kKeywordIndex = make_index();

int find_keyword(const char* name) { return find_keyword(name, std::strlen(name)); }

int find_keyword(const char* name, std::size_t n) {
  // Must come before the packing loop, as it keeps i / 8 inside the array.
  if (n == 0 || n > kLongestKeyword) return -1;
  std::uint64_t words[kKeywordWords] = {};
  for (std::size_t i = 0; i < n; ++i)
    words[i / 8] |= std::uint64_t{static_cast<unsigned char>(upper(name[i]))} << (8 * (i % 8));
  return find_keyword_words(words, n);
}

int find_keyword_in_order(const char* name) {
  for (std::size_t row = 0; row < kKeywordCount; ++row) {
    const char* k = kKeywords[row].name;
    // A name that ends early stops the loop, since its zero byte can't equal a keyword character.
    std::size_t i = 0;
    while (k[i] && upper(name[i]) == k[i]) ++i;
    // Both must end here: "row" stops inside ROWCOL at row 15, which is passed over, and matches
    // ROW at row 16.
    if (!k[i] && !name[i]) return static_cast<int>(row);
  }
  return -1;
}

}  // namespace kerv
