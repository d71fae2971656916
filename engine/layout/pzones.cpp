// Protect zones: two sorted lists of zone borders, and the cutting of rules around them.
//
// Each zone puts a begin border (+1) and an end border (-1) into both lists. A position p of a
// rule at coordinate x is covered when, among the entries active for x (post1 <= x <= post2),
// more begin borders lie at or before p than end borders before p. The lists are sorted by
// border with begin borders first at equal borders, so the entries counted at p are always a
// prefix of the list and one forward walk finds every piece.
//
// Robustness: every walk visits at most kZoneEntries entries and stops at a link that points
// outside the pool, so even a damaged list can neither loop nor be read outside. Positions are
// computed in int, so a zone ending at 32767 gives no wrapped border + 1.
#include "engine/layout/pzones.h"

#include <climits>
#include <utility>

#include "engine/engine.h"
#include "engine/print/graphics.h"

namespace kerv {

namespace {

bool valid_entry(int i) {
  return i >= 0 && i < kZoneEntries;
}

// A bounded walk along a list in link order.
class Walk {
 public:
  explicit Walk(const ZoneList& list) : list_(list), at_(valid_entry(list.head) ? list.head : -1) {}
  int at() const { return at_; }
  const ZoneEntry* get() const { return at_ < 0 ? nullptr : &list_.entry[at_]; }
  void advance() {
    if (at_ < 0) return;
    const int next = list_.entry[at_].next;
    at_ = (++steps_ < kZoneEntries && valid_entry(next)) ? next : -1;
  }

 private:
  const ZoneList& list_;
  int at_;
  int steps_ = 0;
};

bool active(const ZoneEntry& z, int x) {
  return z.post1 <= x && x <= z.post2;
}

// Whether the entry is counted at position p: a begin border at or before p, an end before p.
bool counted_at(const ZoneEntry& z, int p) {
  return z.border < p || (z.border == p && z.index > 0);
}

// An entry number already in the list is taken out first, so it is never linked twice.
void unlink(ZoneList& list, int entry) {
  int prev = -1;
  for (Walk w(list); w.get(); w.advance()) {
    if (w.at() == entry) {
      const int next = list.entry[entry].next;
      const std::int16_t rest = static_cast<std::int16_t>(valid_entry(next) ? next : -1);
      if (prev < 0)
        list.head = rest;
      else
        list.entry[prev].next = rest;
      return;
    }
    prev = w.at();
  }
}

void clear_entry(ZoneEntry& z) {
  z = ZoneEntry{};
}

}  // namespace

void arm_zone_guards(ZoneState& z) {
  constexpr std::int16_t g = kGuardByte;
  for (ZoneList* list : {&z.pzone_h, &z.pzone_v})
    list->entry[kZoneEntries] = ZoneEntry{g, g, g, g, g};
}

void init_pzones(ZoneState& z) {
  for (ZoneList* list : {&z.pzone_h, &z.pzone_v}) {
    list->head = -1;
    for (int i = 0; i < kZoneEntries; ++i) clear_entry(list->entry[i]);
  }
  z.zone_count = 0;
}

void insert_border(ZoneList& list, int entry, std::int16_t border, std::int16_t post1,
                   std::int16_t post2, std::int16_t index) {
  if (!valid_entry(entry)) return;
  unlink(list, entry);
  ZoneEntry& z = list.entry[entry];
  z.border = border;
  z.post1 = post1;
  z.post2 = post2;
  z.index = index;
  // Past every smaller border, and past equal borders with a larger index: begin borders stay
  // in front of end borders, and the new entry goes in front of its equals.
  int prev = -1;
  Walk w(list);
  for (const ZoneEntry* c;
       (c = w.get()) && (c->border < border || (c->border == border && c->index > index));
       w.advance())
    prev = w.at();
  z.next = static_cast<std::int16_t>(w.at());
  if (prev < 0)
    list.head = static_cast<std::int16_t>(entry);
  else
    list.entry[prev].next = static_cast<std::int16_t>(entry);
}

// Zones with their corners in the other order are turned round here, so that each zone's
// begin border is never behind its end border and the counts in both lists always balance.
bool protect_zone(ZoneState& z, std::int16_t top, std::int16_t left, std::int16_t bottom,
                  std::int16_t right) {
  if (z.zone_count < 0 || z.zone_count + 2 > kZoneEntries) return false;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  const int n = z.zone_count;
  insert_border(z.pzone_h, n, left, top, bottom, 1);
  insert_border(z.pzone_h, n + 1, right, top, bottom, -1);
  insert_border(z.pzone_v, n, top, left, right, 1);
  insert_border(z.pzone_v, n + 1, bottom, left, right, -1);
  z.zone_count = static_cast<std::int16_t>(n + 2);
  return true;
}

void op_init_pzones(Engine& e) {
  init_pzones(e.zones);
}

void op_protect_zone(Engine& e) {
  const std::int16_t* np = e.forms.np;
  if (!protect_zone(e.zones, np[0], np[1], np[2], np[3]))
    fatal_error(e, "Max of %d Protect Zones exceeded.", kZoneEntries);
}

bool next_visible_segment(const ZoneList& list, std::int16_t start, std::int16_t end,
                          std::int16_t coordinate, std::int16_t& piece_start,
                          std::int16_t& piece_end) {
  if (start > end) return false;
  constexpr int kNever = INT_MAX;
  Walk w(list);
  int sum = 0;
  // Counts every entry that is counted at q and not yet passed.
  auto take_upto = [&](int q) {
    for (const ZoneEntry* z; (z = w.get()) && counted_at(*z, q); w.advance())
      if (active(*z, coordinate)) sum += z->index;
  };
  // The position at which the next active entry changes the count.
  auto next_change = [&]() -> int {
    const ZoneEntry* z;
    while ((z = w.get()) && !active(*z, coordinate)) w.advance();
    if (!z) return kNever;
    return z->index > 0 ? z->border : z->border + 1;
  };

  // Every step below passes at least one entry, so both loops end within the pool size.
  int p = start;
  take_upto(p);
  while (sum > 0) {
    const int q = next_change();
    if (q > end) return false;
    p = q;
    take_upto(p);
  }
  int last = end;
  for (int q; (q = next_change()) <= end;) {
    take_upto(q);
    if (sum > 0) {
      last = q - 1;
      break;
    }
  }
  piece_start = static_cast<std::int16_t>(p);
  piece_end = static_cast<std::int16_t>(last);
  return true;
}

void draw_clipped(Engine& e, const ZoneList& list, std::int16_t from, std::int16_t to,
                  std::int16_t coordinate, std::int16_t thickness, bool vertical) {
  std::int16_t s = from, piece_start, piece_end;
  while (next_visible_segment(list, s, to, coordinate, piece_start, piece_end)) {
    if (vertical)
      draw_v_segment(e, piece_start, piece_end, coordinate, thickness);
    else
      draw_h_segment(e, piece_start, piece_end, coordinate, thickness);
    if (piece_end >= to) break;  // also keeps piece_end + 1 from wrapping
    s = static_cast<std::int16_t>(piece_end + 1);
  }
}

void draw_outline(Engine& e, std::int16_t top, std::int16_t left, std::int16_t bottom,
                  std::int16_t right, std::int16_t thickness) {
  const ZoneList& h = e.zones.pzone_h;
  const ZoneList& v = e.zones.pzone_v;
  if (left != right) {
    draw_clipped(e, h, left, right, top, thickness, false);
    if (top != bottom) draw_clipped(e, h, left, right, bottom, thickness, false);
  }
  if (top != bottom) {
    draw_clipped(e, v, top, bottom, left, thickness, true);
    if (left != right) draw_clipped(e, v, top, bottom, right, thickness, true);
  }
}

}  // namespace kerv
