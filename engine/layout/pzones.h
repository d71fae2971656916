// Protect zones: rectangles that rules and box edges are cut around.
#pragma once
#include <cstdint>

namespace kerv {

struct Engine;

constexpr int kZoneEntries = 20;

struct ZoneEntry {
  std::int16_t border = 0;
  std::int16_t post1 = 0;
  std::int16_t post2 = 0;
  std::int16_t index = 0;  // +1 where the zone begins, -1 where it ends
  std::int16_t next = -1;
};

// One list: 20 entries, a guard entry behind them, and the head in border order.
struct ZoneList {
  ZoneEntry entry[kZoneEntries + 1];
  std::int16_t head = -1;
};

struct ZoneState {
  ZoneList pzone_h;  // horizontal rules: borders are horizontal positions
  ZoneList pzone_v;  // vertical rules: borders are vertical positions
  std::int16_t zone_count = 0;
};

// Fills the 21st entry of both lists with the guard value.
void arm_zone_guards(ZoneState& z);

// INIT_PZONES: both lists empty, the guard entries untouched.
void init_pzones(ZoneState& z);

// Adds one zone to both lists; false, with nothing changed, when ten zones are in use.
bool protect_zone(ZoneState& z, std::int16_t top, std::int16_t left, std::int16_t bottom,
                  std::int16_t right);

// Keyword operations.
void op_init_pzones(Engine& e);
void op_protect_zone(Engine& e);

// Fills entry number `entry` and links it into the list in border order.
void insert_border(ZoneList& list, int entry, std::int16_t border, std::int16_t post1,
                   std::int16_t post2, std::int16_t index);
// The first piece of start..end that no zone active for the coordinate covers.
bool next_visible_segment(const ZoneList& list, std::int16_t start, std::int16_t end,
                          std::int16_t coordinate, std::int16_t& piece_start,
                          std::int16_t& piece_end);
// Draws every visible piece of a rule from..to at the coordinate.
void draw_clipped(Engine& e, const ZoneList& list, std::int16_t from, std::int16_t to,
                  std::int16_t coordinate, std::int16_t thickness, bool vertical);
// The edges of a rectangle, each clipped: top, bottom, left, right.
void draw_outline(Engine& e, std::int16_t top, std::int16_t left, std::int16_t bottom,
                  std::int16_t right, std::int16_t thickness);

}  // namespace kerv
