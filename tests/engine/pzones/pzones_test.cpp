// Protect zones: the border lists, the visible pieces of a rule, the zone limit and the
// clipped outlines.
#include "engine/layout/pzones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/print/graphics.h"
#include "engine/run/startup.h"
#include "tests/support/engine_fixture.h"

namespace {

using kerv::kZoneEntries;
using kerv::ZoneList;
using kerv::ZoneState;
using Piece = std::pair<int, int>;
using Pieces = std::vector<Piece>;

// Corners are inclusive positions in the order protect_zone takes them. They are held as int so
// that the tests can compute with them freely; the casts to 16 bits happen at the calls.
struct Zone {
  int top, left, bottom, right;
};

// Builds a fresh state through the same calls the engine offers. init_pzones leaves the guard
// entries alone, so arming them first is enough for guard_intact to work later. Callers may pass
// ten zones at most: an eleventh is refused and fails the expectation here.
ZoneState with_zones(const std::vector<Zone>& zones) {
  ZoneState z;
  kerv::arm_zone_guards(z);
  kerv::init_pzones(z);
  for (const Zone& r : zones)
    EXPECT_TRUE(kerv::protect_zone(
        z, static_cast<std::int16_t>(r.top), static_cast<std::int16_t>(r.left),
        static_cast<std::int16_t>(r.bottom), static_cast<std::int16_t>(r.right)));
  return z;
}

// Every piece of from..to, taken one after the other as a rule is drawn.
Pieces pieces(const ZoneList& list, int from, int to, int coordinate) {
  Pieces out;
  std::int16_t s = static_cast<std::int16_t>(from), a = 0, b = 0;
  // The cap of 100 pieces lets a test on a damaged, circular list fail or finish instead of
  // looping for good.
  while (out.size() < 100 &&
         kerv::next_visible_segment(list, s, static_cast<std::int16_t>(to),
                                    static_cast<std::int16_t>(coordinate), a, b)) {
    out.emplace_back(a, b);
    // Leaving here matters when to is 32767: b + 1 would no longer fit 16 bits and the next search
    // would start again at -32768.
    if (b >= to) break;
    // The next start may lie inside a zone. After the piece 0..199 the search resumes at 200, and
    // next_visible_segment itself skips to 401 if the zone ends at 400.
    s = static_cast<std::int16_t>(b + 1);
  }
  return out;
}

// The maximal runs of from..to for which visible(p) holds.
template <typename F>
Pieces runs(int from, int to, F visible) {
  // This is the slow reference the border walk is compared with. It counts in int, so p can step
  // past 32767 and end the loop. With from beyond to the result is empty, just as pieces gives.
  Pieces out;
  for (int p = from; p <= to; ++p) {
    if (!visible(p)) continue;
    // A position directly after the last run extends it, any other opens a new run: visible
    // positions 0, 1 and 3 give {0, 1} and {3, 3}.
    if (!out.empty() && out.back().second == p - 1)
      out.back().second = p;
    else
      out.emplace_back(p, p);
  }
  return out;
}

// The entry after the last usable one serves as the guard. All five of its fields are compared, so
// a stray write to a single field shows unless it happens to store 0xAA.
bool guard_intact(const ZoneList& list) {
  const kerv::ZoneEntry& g = list.entry[kZoneEntries];
  return g.border == 0xAA && g.post1 == 0xAA && g.post2 == 0xAA && g.index == 0xAA &&
         g.next == 0xAA;
}

TEST(Pieces, RulesAreCutAroundAZoneInclusiveOfItsEdges) {
  // top 100, left 200, bottom 300, right 400
  const ZoneState z = with_zones({{100, 200, 300, 400}});
  // The coordinate is the rule's fixed position across its direction: the row of a horizontal
  // rule, the column of a vertical one. At row 200 the zone's rows 100..300 apply and columns
  // 200..400 are cut out; at row 301 they no longer apply and the rule stays whole.
  struct Case {
    bool vertical;
    int from, to, coordinate;
    Pieces expected;
  } cases[] = {
      {false, 0, 500, 200, {{0, 199}, {401, 500}}},
      {false, 0, 500, 301, {{0, 500}}},
      {false, 0, 500, 300, {{0, 199}, {401, 500}}},
      {false, 0, 500, 100, {{0, 199}, {401, 500}}},
      {false, 0, 500, 99, {{0, 500}}},
      {true, 0, 500, 400, {{0, 99}, {301, 500}}},
      {true, 0, 500, 401, {{0, 500}}},
      {true, 0, 500, 200, {{0, 99}, {301, 500}}},  // along the left border
      {true, 0, 500, 199, {{0, 500}}},
      {false, 250, 350, 200, {}},            // wholly inside
      {false, 200, 400, 100, {}},            // exactly the zone's edge
      {false, 300, 500, 200, {{401, 500}}},  // starts inside
      {false, 0, 300, 200, {{0, 199}}},      // ends inside
      {false, 199, 401, 200, {{199, 199}, {401, 401}}},
      {false, 500, 0, 200, {}},  // start beyond end
  };
  for (const Case& c : cases) {
    // Each direction has its own list. pzone_h is searched along left and right borders, pzone_v
    // along top and bottom borders, and the other two edges decide whether a border applies at the
    // coordinate.
    const ZoneList& list = c.vertical ? z.pzone_v : z.pzone_h;
    EXPECT_EQ(pieces(list, c.from, c.to, c.coordinate), c.expected)
        << (c.vertical ? "vertical " : "horizontal ") << c.from << ".." << c.to << " at "
        << c.coordinate;
  }
}

TEST(Pieces, SeveralZonesCutTheirUnion) {
  struct Case {
    const char* what;
    std::vector<Zone> zones;
    int from, to, coordinate;
    Pieces expected;
  } cases[] = {
      {"none", {}, 0, 500, 0, {{0, 500}}},
      {"touching", {{0, 100, 50, 200}, {0, 201, 50, 300}}, 0, 500, 10, {{0, 99}, {301, 500}}},
      {"touching, declared the other way",
       {{0, 201, 50, 300}, {0, 100, 50, 200}},
       0,
       500,
       10,
       {{0, 99}, {301, 500}}},
      {"one dot apart",
       {{0, 100, 50, 200}, {0, 202, 50, 300}},
       0,
       500,
       10,
       {{0, 99}, {201, 201}, {301, 500}}},
      {"overlapping", {{0, 100, 50, 250}, {0, 200, 50, 300}}, 0, 500, 10, {{0, 99}, {301, 500}}},
      {"nested", {{0, 100, 50, 400}, {0, 200, 50, 300}}, 0, 500, 10, {{0, 99}, {401, 500}}},
      {"same borders", {{0, 100, 50, 200}, {0, 100, 50, 200}}, 0, 500, 10, {{0, 99}, {201, 500}}},
      {"start inside the first of two touching",
       {{0, 100, 50, 200}, {0, 201, 50, 300}},
       150,
       500,
       10,
       {{301, 500}}},
      {"only the active one cuts",
       {{0, 100, 50, 200}, {60, 300, 90, 400}},
       0,
       500,
       70,
       {{0, 299}, {401, 500}}},
      {"a point zone", {{10, 10, 10, 10}}, 0, 20, 10, {{0, 9}, {11, 20}}},
      {"inverted corners are turned round",
       {{300, 400, 100, 200}},
       0,
       500,
       200,
       {{0, 199}, {401, 500}}},
      {"inverted left and right only", {{100, 400, 300, 200}}, 0, 500, 300, {{0, 199}, {401, 500}}},
  };
  for (const Case& c : cases) {
    const ZoneState z = with_zones(c.zones);
    EXPECT_EQ(pieces(z.pzone_h, c.from, c.to, c.coordinate), c.expected) << c.what;
  }
}

// A zone that ends at 32767 has no position after it, and one that begins at -32768 has none
// before it. Computing border + 1 or border - 1 in 16 bits would wrap there and yield a piece at
// the opposite end of the range. For the zone 100..32767 the rule must give 0..99 and then
// nothing.
TEST(Pieces, BordersAtTheEndsOfTheNumberRangeDoNotWrap) {
  struct Case {
    Zone zone;
    int from, to, coordinate;
    Pieces expected;
  } cases[] = {
      {{0, 100, 10, 32767}, 0, 32767, 5, {{0, 99}}},
      {{0, 100, 10, 32767}, 32767, 32767, 5, {}},
      {{0, -32768, 10, 100}, -32768, 32767, 5, {{101, 32767}}},
      {{0, -32768, 10, 32767}, -32768, 32767, 5, {}},
      {{0, 32767, 10, 32767}, 32760, 32767, 5, {{32760, 32766}}},
      {{-32768, 0, 32767, 10}, 0, 20, -32768, {{11, 20}}},
      {{0, 0, 10, 10}, 32000, 32767, 5, {{32000, 32767}}},
  };
  for (const Case& c : cases) {
    const ZoneState z = with_zones({c.zone});
    EXPECT_EQ(pieces(z.pzone_h, c.from, c.to, c.coordinate), c.expected)
        << c.from << ".." << c.to << " zone " << c.zone.left << ".." << c.zone.right;
  }
}

// Random zones, corners in either order, many touching or sharing borders: every piece of every
// rule matches a position-by-position test against the rectangles themselves.
TEST(Pieces, MatchTheCoverageOfTheRectangles) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937 rng(1234);
  // Positions stay within 0..30, which makes overlaps and shared borders frequent.
  auto pos = [&] { return static_cast<int>(rng() % 31); };
  for (int round = 0; round < 400; ++round) {
    // Zero to ten zones, since ten is the most protect_zone accepts.
    std::vector<Zone> zones(rng() % 11);
    for (Zone& r : zones) {
      r = {pos(), pos(), pos(), pos()};
      // The address test keeps the first zone from reading an element before the vector. If the
      // previous zone has its left and right inverted, the new left falls inside that zone instead
      // of beside it: after left 20, right 5 it becomes 6.
      if (rng() % 3 == 0 && &r != &zones[0]) r.left = (&r - 1)->right + 1;  // touching
    }
    const ZoneState z = with_zones(zones);
    for (int vertical = 0; vertical < 2; ++vertical)
      for (int coordinate = -1; coordinate <= 31; ++coordinate) {
        // Both ends are drawn from -2..33, so rules stick out beyond the zones and some start
        // beyond their end, where both sides must be empty.
        const int from = static_cast<int>(rng() % 36) - 2, to = static_cast<int>(rng() % 36) - 2;
        // For a vertical rule p runs from top to bottom and the coordinate is tested against left
        // and right; for a horizontal one the roles swap. min and max accept corners in either
        // order.
        auto visible = [&](int p) {
          for (const Zone& r : zones) {
            const int a = vertical ? r.top : r.left, b = vertical ? r.bottom : r.right;
            const int c = vertical ? r.left : r.top, d = vertical ? r.right : r.bottom;
            if (p >= std::min(a, b) && p <= std::max(a, b) && coordinate >= std::min(c, d) &&
                coordinate <= std::max(c, d))
              return false;
          }
          return true;
        };
        ASSERT_EQ(pieces(vertical ? z.pzone_v : z.pzone_h, from, to, coordinate),
                  runs(from, to, visible))
            << "round " << round << (vertical ? " vertical " : " horizontal ") << from << ".." << to
            << " at " << coordinate;
      }
  }
}

// Entries linked one by one, with begin and end borders in any number and order (counts that do
// not balance) and near both ends of the number range: the pieces follow the covered-position
// count.
TEST(Pieces, FollowTheBorderCountOnUnbalancedLists) {
  std::mt19937 rng(99);
  // The 31 positions from each base lie below zero, at the bottom of the 16-bit range and at its
  // top, where the last one is exactly 32767.
  for (const int base : {-40, -32768, 32767 - 30}) {
    for (int round = 0; round < 300; ++round) {
      ZoneList list;
      // The count includes both the empty list and a completely filled pool.
      const int n = static_cast<int>(rng() % (kZoneEntries + 1));
      for (int i = 0; i < n; ++i) {
        // hi is at most 6, so at coordinate 7 no entry applies and the whole rule must stay
        // visible.
        const int lo = static_cast<int>(rng() % 4), hi = lo + static_cast<int>(rng() % 4);
        kerv::insert_border(list, i, static_cast<std::int16_t>(base + static_cast<int>(rng() % 31)),
                            static_cast<std::int16_t>(lo), static_cast<std::int16_t>(hi),
                            rng() % 2 ? 1 : -1);
      }
      for (int coordinate = 0; coordinate < 8; ++coordinate) {
        const int from = base + static_cast<int>(rng() % 31);
        // Without the limit, to could exceed 32767 and would change its value when pieces casts
        // it.
        const int to = std::min(32767, from + static_cast<int>(rng() % 31));
        // Entries are read by number and not through their links, so the reference does not depend
        // on the order insert_border produced. A begin border counts from its own position, an end
        // border only after it, which makes both edges of a zone covered.
        auto visible = [&](int p) {
          int count = 0;
          for (int i = 0; i < n; ++i) {
            const kerv::ZoneEntry& z = list.entry[i];
            if (coordinate < z.post1 || coordinate > z.post2) continue;
            if (z.index > 0 && z.border <= p) ++count;
            if (z.index < 0 && z.border < p) --count;
          }
          // Surplus end borders push the count below zero, which still means visible. At -1 a
          // following begin border only brings it back to 0 and hides nothing.
          return count <= 0;
        };
        ASSERT_EQ(pieces(list, from, to, coordinate), runs(from, to, visible))
            << "base " << base << " round " << round << " " << from << ".." << to << " at "
            << coordinate;
      }
    }
  }
}

// Entry numbers as linked from the head.
std::vector<int> order(const ZoneList& list) {
  std::vector<int> out;
  // The size limit stops a circular list after kZoneEntries + 1 numbers, one more than a proper
  // list can hold, so a ring cannot pass for a full list.
  for (int i = list.head; i >= 0 && out.size() <= kZoneEntries; i = list.entry[i].next)
    out.push_back(i);
  return out;
}

TEST(InsertBorder, SortsByBorderBeginsFirstNewestInFrontOfItsEquals) {
  struct Insert {
    int border, index;
  };
  struct Case {
    std::vector<Insert> inserts;
    // The numbers are places in inserts, listed in link order. In the five-entry case 50 comes
    // first (3), then the begin border at 100 (2), then the two end borders at 100 with the newer
    // in front (1, 0), then 150 (4). With begins first, the count does not drop to zero at a
    // border that one zone ends on and another begins on.
    std::vector<int> expected;
  } cases[] = {
      {{{300, 1}, {100, 1}, {200, 1}}, {1, 2, 0}},
      {{{100, -1}, {100, 1}}, {1, 0}},
      {{{100, 1}, {100, -1}}, {0, 1}},
      {{{100, 1}, {100, 1}, {100, 1}}, {2, 1, 0}},
      {{{100, -1}, {100, -1}, {100, 1}, {50, -1}, {150, 1}}, {3, 2, 1, 0, 4}},
      {{{-5, 1}, {32767, -1}, {-32768, -1}}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    ZoneList list;
    for (std::size_t i = 0; i < c.inserts.size(); ++i)
      kerv::insert_border(list, static_cast<int>(i), static_cast<std::int16_t>(c.inserts[i].border),
                          7, 8, static_cast<std::int16_t>(c.inserts[i].index));
    EXPECT_EQ(order(list), c.expected);
  }
  ZoneList list;
  // The caller chooses the entry number, so the first insert may use any place in the pool: head
  // becomes 4, and -1 in next marks the end.
  kerv::insert_border(list, 4, 123, -5, 6, -1);
  const kerv::ZoneEntry& z = list.entry[4];
  EXPECT_EQ((std::vector<int>{z.border, z.post1, z.post2, z.index, z.next, list.head}),
            (std::vector<int>{123, -5, 6, -1, -1, 4}));
}

TEST(InsertBorder, AnEntryInsertedAgainMovesInsteadOfLinkingTwice) {
  ZoneList list;
  kerv::insert_border(list, 0, 100, 0, 0, 1);
  kerv::insert_border(list, 1, 200, 0, 0, 1);
  kerv::insert_border(list, 2, 300, 0, 0, 1);
  // Entry 0 leaves the head of the list and lands between 200 and 250's successor at 300. The
  // later move of entry 2 to 50 takes it from the tail to the head, so both ends of the list are
  // unlinked once.
  kerv::insert_border(list, 0, 250, 0, 0, 1);
  EXPECT_EQ(order(list), (std::vector<int>{1, 0, 2}));
  kerv::insert_border(list, 2, 50, 0, 0, 1);
  EXPECT_EQ(order(list), (std::vector<int>{2, 1, 0}));
}

TEST(DamagedLists, WalksStayInThePoolAndEnd) {
  ZoneState z = with_zones({{0, 100, 10, 200}});
  // Links that point outside the pool, at the guard, or round in a circle.
  for (const int bad : {-7, kZoneEntries, 57, 0x7FFF}) {
    // Work on a copy, so that each bad value meets an otherwise sound list.
    ZoneList list = z.pzone_h;
    list.entry[1].next = static_cast<std::int16_t>(bad);  // the end border, last in the list
    // A bad link counts as the end of the list. The end border holding it is still applied, hence
    // the piece from 201 on.
    EXPECT_EQ(pieces(list, 0, 500, 5), (Pieces{{0, 99}, {201, 500}})) << bad;
    // With a bad head no border is reached at all, so the rule is uncut.
    list.head = static_cast<std::int16_t>(bad);
    EXPECT_EQ(pieces(list, 0, 500, 5), (Pieces{{0, 500}})) << bad;
  }
  ZoneList ring = z.pzone_h;
  ring.entry[1].next = ring.head;  // the end border leads back to the begin border
  Pieces got = pieces(ring, 0, 500, 5);
  // Only the piece before the ring is fixed. What follows depends on where the walk gives up, so
  // the test demands no more than that it returns.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), Piece(0, 99));
  kerv::insert_border(ring, 2, 300, 0, 10, 1);  // terminates in the ring
  EXPECT_TRUE(guard_intact(ring));

  // Entry numbers outside the pool are refused; the guard is never written.
  ZoneList list = z.pzone_h;
  // kZoneEntries is the guard's own number, the nearest miss above the pool.
  for (const int bad : {-1, kZoneEntries, 1000}) kerv::insert_border(list, bad, 1, 1, 1, 1);
  EXPECT_TRUE(guard_intact(list));
  EXPECT_EQ(order(list), order(z.pzone_h));
}

TEST(ZoneLists, InitClearsEveryEntryAndLeavesTheGuard) {
  ZoneState z = with_zones({{1, 2, 3, 4}, {5, 6, 7, 8}});
  // zone_count counts borders, two for each zone, and not zones.
  EXPECT_EQ(z.zone_count, 4);
  kerv::init_pzones(z);
  EXPECT_EQ(z.zone_count, 0);
  for (const ZoneList* list : {&z.pzone_h, &z.pzone_v}) {
    EXPECT_EQ(list->head, -1);
    // The loop covers the entire pool, including entries that the two zones did not use.
    for (int i = 0; i < kZoneEntries; ++i) {
      const kerv::ZoneEntry& e = list->entry[i];
      EXPECT_EQ((std::vector<int>{e.border, e.post1, e.post2, e.index, e.next}),
                (std::vector<int>{0, 0, 0, 0, -1}))
          << i;
    }
    EXPECT_TRUE(guard_intact(*list));
  }
}

TEST(ZoneLists, TenZonesFillThePoolWithoutTouchingTheGuard) {
  ZoneState z = with_zones({});
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(kerv::protect_zone(z, static_cast<std::int16_t>(10 * i), 0,
                                   static_cast<std::int16_t>(10 * i + 5), 9));
  EXPECT_EQ(z.zone_count, 20);
  // This zone is far from the others, so only the full pool can be the reason for the refusal,
  // which must leave the count as it was.
  EXPECT_FALSE(kerv::protect_zone(z, 500, 500, 600, 600));
  EXPECT_EQ(z.zone_count, 20);
  for (const ZoneList* list : {&z.pzone_h, &z.pzone_v}) {
    EXPECT_TRUE(guard_intact(*list));
    EXPECT_EQ(order(*list).size(), static_cast<std::size_t>(kZoneEntries));
  }
  // Column 5 crosses all ten zones. Zone i covers rows 10i to 10i + 5, which leaves four rows
  // before the next one; the last zone ends at 95, so the final piece starts at 96.
  EXPECT_EQ(pieces(z.pzone_v, 0, 120, 5), (Pieces{{6, 9},
                                                  {16, 19},
                                                  {26, 29},
                                                  {36, 39},
                                                  {46, 49},
                                                  {56, 59},
                                                  {66, 69},
                                                  {76, 79},
                                                  {86, 89},
                                                  {96, 120}}));
}


// An engine with guards and buffers set up but no form running, for calling operations directly.
// The console is declared before the engine because members are built in that order and the
// engine's constructor receives it.
struct EngineOnly {
  orba_test::SpyConsole console;
  kerv::Engine e{kerv::profile_8ii(), console};
  EngineOnly() {
    kerv::arm_static_guards(e);
    kerv::allocate_buffers(e);
  }
  // The operation takes its operands from forms.np, in the order top, left, bottom, right.
  void protect(const Zone& r) {
    e.forms.np[0] = static_cast<std::int16_t>(r.top);
    e.forms.np[1] = static_cast<std::int16_t>(r.left);
    e.forms.np[2] = static_cast<std::int16_t>(r.bottom);
    e.forms.np[3] = static_cast<std::int16_t>(r.right);
    kerv::op_protect_zone(e);
  }
  std::string line() const { return e.buf.LineBuffer->d; }
};

TEST(ProtectZone, TheEleventhZoneEndsTheRunUntilInitPzones) {
  EngineOnly f;
  // The second round shows that op_init_pzones makes room for ten new zones even after a refusal
  // has ended the run.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10; ++i) f.protect({i, 0, i, 50});
    EXPECT_EQ(f.e.zones.zone_count, 20);
    try {
      f.protect({100, 100, 200, 200});
      ADD_FAILURE() << "the eleventh zone was accepted";
    } catch (const kerv::RunEnd& end) {
      EXPECT_EQ(end.code, 255);
    }
    // This has to be an ASSERT, as front() on an empty vector is undefined.
    ASSERT_FALSE(f.console.messages.empty());
    EXPECT_EQ(f.console.messages.front(), "Max of 20 Protect Zones exceeded.");
    EXPECT_EQ(f.e.zones.zone_count, 20);
    EXPECT_TRUE(guard_intact(f.e.zones.pzone_h));
    EXPECT_TRUE(guard_intact(f.e.zones.pzone_v));
    // Otherwise the second round would find the first round's message and pass without a new one.
    f.console.messages.clear();
    kerv::op_init_pzones(f.e);
    EXPECT_EQ(f.e.zones.zone_count, 0);
    EXPECT_EQ(f.e.zones.pzone_h.head, -1);
  }
}

TEST(ProtectZone, FormCommandsTakeTopLeftBottomRight) {
  orba_test::EngineFixture f(kerv::profile_8ii());
  f.start();
  ASSERT_EQ(f.run_lines(".PROTECT_ZONE(100,200,300,400)\r\n"), -1000);
  EXPECT_EQ(pieces(f.e().zones.pzone_h, 0, 500, 200), (Pieces{{0, 199}, {401, 500}}));
  EXPECT_EQ(pieces(f.e().zones.pzone_v, 0, 500, 400), (Pieces{{0, 99}, {301, 500}}));

  // The zone declared above must be cleared first, or the last of the ten commands would be the
  // eleventh zone.
  std::string ten = ".INIT_PZONES\r\n";
  for (int i = 0; i < 10; ++i) ten += ".PROTECT_ZONE(0,0,10,10)\r\n";
  ASSERT_EQ(f.run_lines(ten), -1000);
  EXPECT_EQ(f.e().zones.zone_count, 20);
  // Identical zones each take their own entries, yet none reaches row 200. An uncut rule there
  // also shows that the earlier zone is gone.
  EXPECT_EQ(pieces(f.e().zones.pzone_h, 0, 500, 200), (Pieces{{0, 500}}));
  EXPECT_EQ(f.run_lines(".PROTECT_ZONE(0,0,10,10)\r\n"), 255);
  EXPECT_EQ(f.console().messages, std::vector<std::string>{"Max of 20 Protect Zones exceeded."});
}

// One visible piece as draw_outline should send it.
struct Seg {
  bool vertical;
  int start, end, coordinate;
};

// Equal top and bottom reduce the box to one horizontal line, equal left and right to one vertical
// line, and a point draws nothing. In the first case the edges at rows 150 and 250 lose columns
// 200..400, while the sides at columns 0 and 500 lie outside the zone and stay whole.
TEST(DrawOutline, EdgesGoTopBottomLeftRightEachCutAroundTheZones) {
  struct Case {
    const char* what;
    std::vector<Zone> zones;
    Zone box;  // top, left, bottom, right
    int thickness;
    std::vector<Seg> expected;
  } cases[] = {
      {"box across a zone",
       {{100, 200, 300, 400}},
       {150, 0, 250, 500},
       3,
       {{false, 0, 199, 150},
        {false, 401, 500, 150},
        {false, 0, 199, 250},
        {false, 401, 500, 250},
        {true, 150, 250, 0},
        {true, 150, 250, 500}}},
      {"box without zones",
       {},
       {10, 20, 30, 40},
       1,
       {{false, 20, 40, 10}, {false, 20, 40, 30}, {true, 10, 30, 20}, {true, 10, 30, 40}}},
      {"edges along the zone's borders", {{100, 200, 300, 400}}, {100, 200, 300, 400}, 1, {}},
      {"box inside a zone", {{100, 200, 300, 400}}, {150, 250, 250, 350}, 2, {}},
      {"horizontal line",
       {{100, 200, 300, 400}},
       {200, 0, 200, 500},
       1,
       {{false, 0, 199, 200}, {false, 401, 500, 200}}},
      {"vertical line",
       {{100, 200, 300, 400}},
       {0, 400, 500, 400},
       1,
       {{true, 0, 99, 400}, {true, 301, 500, 400}}},
      {"point", {}, {70, 70, 70, 70}, 5, {}},
      {"line to the last position",
       {{0, 32000, 10, 32100}},
       {5, 31900, 5, 32767},
       1,
       {{false, 31900, 31999, 5}, {false, 32101, 32767, 5}}},
  };
  for (const Case& c : cases) {
    // Two engines are compared by their line buffers, so order, extent and thickness of the
    // segments must agree without the test spelling out the printer output. The expected one gets
    // no zones, because its segments are already cut by hand.
    EngineOnly drawn, expected;
    for (const Zone& r : c.zones) drawn.protect(r);
    kerv::draw_outline(
        drawn.e, static_cast<std::int16_t>(c.box.top), static_cast<std::int16_t>(c.box.left),
        static_cast<std::int16_t>(c.box.bottom), static_cast<std::int16_t>(c.box.right),
        static_cast<std::int16_t>(c.thickness));
    for (const Seg& s : c.expected) {
      auto draw = s.vertical ? kerv::draw_v_segment : kerv::draw_h_segment;
      draw(expected.e, static_cast<std::int16_t>(s.start), static_cast<std::int16_t>(s.end),
           static_cast<std::int16_t>(s.coordinate), static_cast<std::int16_t>(c.thickness));
    }
    EXPECT_EQ(drawn.line(), expected.line()) << c.what;
    // Equal buffers alone would also pass if neither engine had produced anything, so output must
    // be present exactly when segments are expected.
    EXPECT_EQ(drawn.line().empty(), c.expected.empty()) << c.what;
  }
}

}  // namespace
