// Placeholders for operations not written yet; each goes when its real one is written.
#include "engine/engine.h"
#include "engine/run/messages.h"
#include "engine/run/pages.h"
#include "engine/forms/form_select.h"
#include "engine/forms/form_files.h"
#include "engine/forms/interpreter.h"
#include "engine/forms/conditions.h"
#include "engine/forms/addendum.h"
#include "engine/layout/output_line.h"
#include "engine/layout/text_insert.h"
#include "engine/layout/pagination.h"
#include "printers/printer.h"
#include "printers/graphics.h"
namespace kerv {
// Satisfies the linker for engine and printer operations with bodies that do no work and touch no
// engine state. Where a result is due it is mostly a fixed one that ignores the arguments: zero,
// false or a pointer to a string literal. No data passes between these functions. Control leaves
// the ordinary way except in the two that end a run, which throw RunEnd, while the constructor
// ties an Engine to its profile and console. A program may hold one definition of a function, so
// an entry has to go in the same change that links its working one.
void show_message(Engine&, const char*, bool) {}
void check_stop_key(Engine&) {}
// The empty braces give a key code of 0, and the call comes back at once instead of waiting.
std::uint16_t get_key(Engine&, orba::KeyWait) { return {}; }
void init_page_table(Engine&) {}
void end_page(Engine&, std::uint32_t) {}
void open_outdev(Engine&) {}
void send_pages(Engine&) {}
void op_page(Engine&) {}
void op_pageno(Engine&) {}
void op_auto_formfeed_on(Engine&) {}
void op_auto_formfeed_off(Engine&) {}
// A literal lasts as long as the program, so the pointer stays valid after the call and needs no
// freeing.
const char* find_form(Engine&, const char*, const char*, TextRef) { return ""; }
void process_form(Engine&, const char*, const char*) {}
void copy_printer_ready(Engine&, const char*) {}
bool form_exists(const char*) { return {}; }
void open_form(Engine&, const char*) {}
int find_keyword(const char*) { return {}; }
void interpret_form(Engine&) {}
int next_form_line(Engine&) { return {}; }
void parse_dot_command(Engine&) {}
void goto_label(Engine&, const char*) {}
bool is_blank(const char*) { return {}; }
std::int32_t field_number(const char*) { return {}; }
void op_goto(Engine&) {}
void op_if_zero(Engine&) {}
void op_if_not_zero(Engine&) {}
void op_if_white(Engine&) {}
void op_if_not_white(Engine&) {}
void op_if_ext(Engine&) {}
void op_if_not_ext(Engine&) {}
void op_if_ina(Engine&) {}
void op_if_form(Engine&) {}
void op_if_not_form(Engine&) {}
void op_set_rownum(Engine&) {}
bool read_record(Engine&) { return {}; }
int next_addendum_line(Engine&) { return {}; }
// A width of 0 makes any text fit: justify_text, for one, finds a space width of 0 and emits its
// line without adding spaces.
std::int16_t text_width(Engine&, const char*) { return {}; }
void append_to_line(Engine&, TextRef) {}
void flush_line(Engine&) {}
// op_box_centered_text sets center_pos after this call, so a centre stored in here would be
// overwritten for a box.
void set_alignment(Engine&, std::uint8_t) {}
void set_right_margin(Engine&, std::int16_t) {}
void op_abs(Engine&) {}
void op_row(Engine&) {}
void op_col(Engine&) {}
void op_rowcol(Engine&) {}
void op_row_rel(Engine&) {}
void op_col_rel(Engine&) {}
void op_save(Engine&) {}
void op_jump(Engine&) {}
void op_jumph(Engine&) {}
void op_jumpv(Engine&) {}
void op_center_on(Engine&) {}
void op_right_to(Engine&) {}
void op_left_from(Engine&) {}
void op_right_margin(Engine&) {}
void text_out(Engine&, TextRef) {}
void emit_text(Engine&, TextRef) {}
void truncate_to_margin(Engine&, TextRef) {}
void justify_text(Engine&, TextRef) {}
void wrap_text(Engine&, TextRef, bool) {}
void trim_trailing(char*) {}
// The result does not point into the argument, so no offset into the caller's text can be worked
// out from it.
const char* skip_leading(const char*) { return ""; }
bool is_white(char) { return {}; }
void op_field(Engine&) {}
void op_trim_field(Engine&) {}
void op_period(Engine&) {}
void op_colon(Engine&) {}
void op_semicolon(Engine&) {}
void op_id_printer(Engine&) {}
void op_exe_path(Engine&) {}
void op_kerv_version(Engine&) {}
void op_date(Engine&) {}
void op_systime(Engine&) {}
void op_uppercase(Engine&) {}
void op_lowercase(Engine&) {}
void op_defaultcase(Engine&) {}
void op_bold_on(Engine&) {}
void op_bold_off(Engine&) {}
void op_toggle_bold(Engine&) {}
void op_justify_on(Engine&) {}
void op_justify_off(Engine&) {}
void op_wrap_on(Engine&) {}
void op_wrap_off(Engine&) {}
void op_save_font(Engine&) {}
void op_restore_font(Engine&) {}
void op_fillchar(Engine&) {}
void op_remark(Engine&) {}
void op_box_centered_text(Engine&) {}
void op_end_box_centered_text(Engine&) {}
// With auto_crlf on, emitting a text already ends the line, so text_insert.cpp calls this
// separately just when the flag is off; otherwise a line would end twice.
void crlf(Engine&) {}
std::int16_t keep_lines(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) { return {}; }
void place_paragraph(Engine&) {}
void break_before_paragraph(Engine&) {}
void split_paragraph(Engine&, std::int16_t) {}
// wrap_text calls this after a line end, and only while text other than white space is still
// waiting in WrapBuffer.
void take_pending_break(Engine&) {}
void build_continued_header(Engine&) {}
void op_crlf(Engine&) {}
void op_auto_crlf_on(Engine&) {}
void op_auto_crlf_off(Engine&) {}
void op_formfeed(Engine&) {}
void op_auto_new_page_on(Engine&) {}
void op_auto_new_page_off(Engine&) {}
void op_stdpagelen(Engine&) {}
void op_maxpagelen(Engine&) {}
void op_min_widows(Engine&) {}
void op_min_orphans(Engine&) {}
void op_pad_headers(Engine&) {}
void h_abs_code(Engine&, TextRef, std::int16_t) {}
void move_h_abs(Engine&, std::int16_t) {}
void move_v_abs(Engine&, std::int16_t) {}
void move_v_rel(Engine&, std::int16_t) {}
void h_rel_code(Engine&, TextRef, std::int16_t) {}
void move_h_rel(Engine&, std::int16_t) {}
void hmi_code(Engine&, TextRef, std::int16_t) {}
void set_hmi(Engine&, std::int16_t) {}
void vmi_code(Engine&, TextRef, std::int16_t) {}
void set_vmi(Engine&, std::int16_t) {}
void paper_letter(Engine&) {}
void paper_legal(Engine&) {}
void select_tray(Engine&, std::int16_t) {}
void select_download_font(Engine&, std::int16_t) {}
std::int16_t map_font(Engine&, std::int16_t) { return {}; }
// Takes a logical font number: op_restore_font hands back the logical_font that op_save_font kept.
void select_font(Engine&, std::int16_t) {}
void reselect_font(Engine&) {}
void draw_leader(Engine&) {}
void printer_defaults(Engine&) {}
void op_habs(Engine&) {}
void op_vabs(Engine&) {}
void op_hrel(Engine&) {}
void op_vrel(Engine&) {}
void op_hmi(Engine&) {}
void op_vmi(Engine&) {}
void op_letter(Engine&) {}
void op_legal(Engine&) {}
void op_tray(Engine&) {}
void op_dnl_font(Engine&) {}
void op_font(Engine&) {}
void draw_h_rule(Engine&, std::int16_t, std::int16_t) {}
void draw_v_rule(Engine&, std::int16_t, std::int16_t) {}
void shade_area(Engine&, std::int16_t, std::int16_t, std::int16_t) {}
void draw_h_segment(Engine&, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void draw_v_segment(Engine&, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
// Height comes before width, and both have the same type, so a swap compiles unnoticed. For a text
// 100 wide with side pads of 10, running from 150 to 200 with pads of 5 above and below,
// op_end_box_centered_text passes 60, then 120.
void draw_box(Engine&, std::int16_t, std::int16_t, std::int16_t) {}
void op_hline(Engine&) {}
void op_vline(Engine&) {}
void op_draw_box(Engine&) {}
void op_shade(Engine&) {}
// The exit code travels in the exception. Returning normally from a noreturn function would be
// undefined behaviour.
[[noreturn]] void end_run(Engine&, int code) { throw RunEnd{code}; }
// Callers rely on this not coming back: ebuffer_append goes straight on to store its bytes after
// the size check. The message and its arguments are not read here.
[[noreturn]] void fatal_error(Engine&, const char*, ...) { throw RunEnd{-1}; }
const char* format_message(Engine&, const char*, ...) { return ""; }
// Members are initialised in the order the class declares them, not in the order listed. That does
// no harm here, as each initialiser reads a parameter and not another member.
Engine::Engine(const BuildProfile& p, orba::Console& c)
    : profile(p), backend(p.backend), fonts(p.fonts), console(c) {}
Engine::~Engine() {}
const PrinterBackend& canon_backend() { return *static_cast<const PrinterBackend*>(nullptr); }
const PrinterBackend& pcl_backend() { return *static_cast<const PrinterBackend*>(nullptr); }
}  // namespace kerv
#include "engine/run/startup.h"
namespace kerv {
// Nonzero, so that it does not read as success if it becomes the exit status of the process.
int kerv_main(const BuildProfile&, int, char**) { return 255; }
int run_kerv(const BuildProfile&, const std::vector<std::string>&, orba::Console&) { return 255; }
void allocate_buffers(Engine&) {}
void arm_static_guards(Engine&) {}
}  // namespace kerv
