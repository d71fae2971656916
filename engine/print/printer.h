// The printer command interface as the engine uses it: every operation formats its
// sequence through the build's back-end and applies its effect on the engine state here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/dots.h"
#include "engine/engine.h"
#include "engine/text.h"

namespace kerv {

struct Engine;

// The _code operations format into the buffer and give the code's length.
std::size_t h_abs_code(Engine& e, TextRef buffer, std::int16_t h);
// What h_abs_code formats for h, and what it does to the position.
inline std::int16_t h_abs_target(const Engine& e, std::int16_t h) {
  return sub16(h, e.printer.h_abs_shift);
}
inline void h_abs_effect(Engine& e, std::int16_t h) {
  e.line.hpos = u16(h);
  e.line.pending_width = 0;
}
void move_h_abs(Engine& e, std::int16_t h);
void move_v_abs(Engine& e, std::int16_t v);
// move_h_abs, then move_v_abs.
void move_h_v_abs(Engine& e, std::int16_t h, std::int16_t v);
void move_v_rel(Engine& e, std::int16_t d);
std::size_t h_rel_code(Engine& e, TextRef buffer, std::int16_t d);
void move_h_rel(Engine& e, std::int16_t d);
std::size_t hmi_code(Engine& e, TextRef buffer, std::int16_t n);
void set_hmi(Engine& e, std::int16_t n);
void set_vmi(Engine& e, std::int16_t n);
void paper_letter(Engine& e);
void paper_legal(Engine& e);
void select_tray(Engine& e, std::int16_t n);
void select_download_font(Engine& e, std::int16_t n);
std::int16_t map_font(Engine& e, std::int16_t logical);
void select_font(Engine& e, std::int16_t logical);
// Selects the logical font in force again, sending its codes whatever the printer holds.
void reselect_font(Engine& e);
void draw_leader(Engine& e);
void printer_defaults(Engine& e);

void op_habs(Engine& e);
void op_vabs(Engine& e);
void op_hrel(Engine& e);
void op_vrel(Engine& e);
void op_hmi(Engine& e);
void op_vmi(Engine& e);
void op_letter(Engine& e);
void op_legal(Engine& e);
void op_tray(Engine& e);
void op_dnl_font(Engine& e);
void op_font(Engine& e);

}  // namespace kerv
