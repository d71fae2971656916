// Rules, boxes and shading.
#pragma once
#include <cstdint>

namespace kerv {

// Draws rules, boxes and shading from the tracked position. The op_ functions take their arguments
// from forms.np, and negative sizes run up or left; the segment functions take absolute
// coordinates and pass a lengthened line to the rule functions.
struct Engine;

void draw_h_rule(Engine& e, std::int16_t length, std::int16_t thickness);
void draw_v_rule(Engine& e, std::int16_t length, std::int16_t thickness);
void shade_area(Engine& e, std::int16_t height, std::int16_t width, std::int16_t percent);
void draw_h_segment(Engine& e, std::int16_t start, std::int16_t end, std::int16_t x,
                    std::int16_t thickness);
void draw_v_segment(Engine& e, std::int16_t start, std::int16_t end, std::int16_t x,
                    std::int16_t thickness);
void draw_box(Engine& e, std::int16_t height, std::int16_t width, std::int16_t thickness);

void op_hline(Engine& e);
void op_vline(Engine& e);
void op_draw_box(Engine& e);
void op_shade(Engine& e);

}  // namespace kerv
