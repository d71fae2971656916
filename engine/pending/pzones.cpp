// Placeholders until protect zones are written; this file goes then.
#include "engine/engine.h"
namespace kerv {
void arm_zone_guards(ZoneState&) {}
void init_pzones(ZoneState&) {}
void op_init_pzones(Engine&) {}
void op_protect_zone(Engine&) {}
void draw_outline(Engine&, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
}  // namespace kerv
namespace kerv {
void insert_border(ZoneList&, int, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
bool next_visible_segment(const ZoneList&, std::int16_t, std::int16_t, std::int16_t, std::int16_t&, std::int16_t&) { return false; }
void draw_clipped(Engine&, const ZoneList&, std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool) {}
}  // namespace kerv
