// Rules, boxes and shading: drawn from the current position, cut around protect zones,
// ending with an absolute move to the far end.
#include "engine/print/graphics.h"

#include "engine/dots.h"
#include "engine/engine.h"
#include "engine/layout/output_line.h"
#include "engine/layout/pzones.h"
#include "engine/print/printer.h"
#include "engine/run/messages.h"

namespace kerv {

namespace {

// The rule or box starts where the text on the line ended.
void catch_up(Engine& e) {
  // The width goes into hpos before any absolute move, because move_h_abs zeroes pending_width and
  // the text's width would be lost.
  e.line.hpos = uadd16(e.line.hpos, e.line.pending_width);
  e.line.pending_width = 0;
}

// Takes the vertical position first, although the horizontal move is sent first.
void move_to(Engine& e, std::int16_t v, std::int16_t h) {
  move_h_abs(e, h);
  move_v_abs(e, v);
}

std::int16_t magnitude(std::int16_t v) {
  return v < 0 ? s16(-static_cast<long>(v)) : v;
}

// Half the rule's thickness on the near side of its axis.
std::int16_t near_half(std::int16_t t) {
  // An even thickness leaves its extra dot on the far side: 5 gives 2, 4 gives 1, and 1 or less
  // gives 0.
  std::int16_t e = s16((t - 1) / 2);
  return e < 0 ? 0 : e;
}

void emit(Engine& e) {
  append_to_line(e, e.FuncBuffer().ref());
}

}  // namespace

void draw_h_rule(Engine& e, std::int16_t length, std::int16_t thickness) {
  e.backend.h_rule_begin(e.FuncBuffer().ref(), length, thickness);
  // The opening sequence must be in the line before the move, which may format its own code in
  // FuncBuffer when the line lacks room.
  emit(e);
  move_h_rel(e, length);
  e.backend.h_rule_end(e.FuncBuffer().ref(), length, thickness);
  emit(e);
}

void draw_v_rule(Engine& e, std::int16_t length, std::int16_t thickness) {
  e.backend.v_rule_begin(e.FuncBuffer().ref(), length, thickness);
  emit(e);
  // Advances vpos to the rule's far end; hpos and line_width stay, whereas the horizontal rule
  // changes both.
  move_v_rel(e, length);
  e.backend.v_rule_end(e.FuncBuffer().ref(), length, thickness);
  emit(e);
}

void shade_area(Engine& e, std::int16_t height, std::int16_t width, std::int16_t percent) {
  // The append only puts waiting wrap text into the line: FuncBuffer may still hold a field
  // value that a test read, since moves no longer pass through it.
  e.FuncBuffer().clear();
  emit(e);
  flush_line(e);
  const int pattern = e.backend.shade_pattern(percent);
  // A percentage without a pattern ends here, before anything is shaded or the position advanced;
  // op_shade still makes its closing move.
  if (pattern < 0) {
    format_message(e, "Bad Shade Value %d, Should be 25, 50, 75, or 100.", percent);
    show_message(e, e.run.ErrorMessage.d, true);
    return;
  }
  e.backend.shade(e.FuncBuffer().ref(), height, width, pattern);
  emit(e);
  flush_line(e);
  // Only the tracked position changes here, no move is sent; op_shade follows with an absolute
  // move.
  e.line.vpos = add16(e.line.vpos, height);
  e.line.hpos = uadd16(e.line.hpos, width);
}

// Here x is the fixed vertical position, while start and end are horizontal; draw_v_segment swaps
// the two axes.
void draw_h_segment(Engine& e, std::int16_t start, std::int16_t end, std::int16_t x,
                    std::int16_t thickness) {
  move_to(e, x, sub16(start, near_half(thickness)));
  // Lengthened to cover half the thickness at both ends: start 100, end 300 and thickness 5 begin
  // at 98 with length 204, thus reaching 302.
  draw_h_rule(e, s16(static_cast<long>(end) - start + thickness - 1), thickness);
}

void draw_v_segment(Engine& e, std::int16_t start, std::int16_t end, std::int16_t x,
                    std::int16_t thickness) {
  move_to(e, sub16(start, near_half(thickness)), x);
  draw_v_rule(e, s16(static_cast<long>(end) - start + thickness - 1), thickness);
}

void draw_box(Engine& e, std::int16_t height, std::int16_t width, std::int16_t thickness) {
  catch_up(e);
  LineState& l = e.line;
  // The far corner is taken before the next lines shift the position to the top left. With vpos
  // 500 and height -200 the box spans 300 to 500 and the position ends at 300.
  const std::int16_t v_end = add16(l.vpos, height), h_end = s16(uadd16(l.hpos, width));
  if (height < 0) l.vpos = add16(l.vpos, height);
  if (width < 0) l.hpos = uadd16(l.hpos, width);
  const std::int16_t top = l.vpos, left = s16(l.hpos);
  draw_outline(e, top, left, add16(top, magnitude(height)), add16(left, magnitude(width)),
               thickness);
  move_to(e, v_end, h_end);
  flush_line(e);
}

void op_hline(Engine& e) {
  catch_up(e);
  LineState& l = e.line;
  const std::int16_t length = e.forms.np[0], thickness = e.forms.np[1];
  const std::int16_t v_start = l.vpos, h_end = s16(uadd16(l.hpos, length));
  if (length < 0) l.hpos = uadd16(l.hpos, length);
  const std::int16_t left = s16(l.hpos);
  // A rule is passed as an outline with equal top and bottom. From hpos 600, length -200 gives
  // left 400 and right 600, and the closing move goes to 400.
  draw_outline(e, l.vpos, left, l.vpos, add16(left, magnitude(length)), thickness);
  move_to(e, v_start, h_end);
}

void op_vline(Engine& e) {
  catch_up(e);
  LineState& l = e.line;
  const std::int16_t length = e.forms.np[0], thickness = e.forms.np[1];
  const std::int16_t h_start = s16(l.hpos), v_end = add16(l.vpos, length);
  if (length < 0) l.vpos = add16(l.vpos, length);
  draw_outline(e, l.vpos, h_start, add16(l.vpos, magnitude(length)), h_start, thickness);
  move_to(e, v_end, h_start);
}

void op_draw_box(Engine& e) {
  // The arguments come as height, width, thickness.
  draw_box(e, e.forms.np[0], e.forms.np[1], e.forms.np[2]);
}

void op_shade(Engine& e) {
  catch_up(e);
  LineState& l = e.line;
  const std::int16_t height = e.forms.np[0], width = e.forms.np[1], percent = e.forms.np[2];
  const std::int16_t v_end = add16(l.vpos, height), h_end = s16(uadd16(l.hpos, width));
  move_to(e, height < 0 ? add16(l.vpos, height) : l.vpos,
          s16(width < 0 ? uadd16(l.hpos, width) : l.hpos));
  shade_area(e, magnitude(height), magnitude(width), percent);
  // Replaces the position shade_area left: with vpos 500 and height -200 it shades from 300 and
  // leaves vpos at 500, while the far corner is at 300.
  move_to(e, v_end, h_end);
  flush_line(e);
}

}  // namespace kerv
