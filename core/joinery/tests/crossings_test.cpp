// Crossings: half-laps meeting where asked, slot widths at an angle, every cutting mode through
// the assembly oracle, refusals, the automatic search and its cache, and void carving.
#include "joinery/crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "joinery/tests/placed_plates.h"
#include "model/part_paths.h"

namespace varkel {
namespace {

using testing::extentAlong;
using testing::minus;
using testing::moved;
using testing::plate;
using testing::rectWidth;
using testing::sharedPairs;

constexpr double kPi = std::numbers::pi;

// Plate a lies in the xz plane (material |y| ≤ t/2), its outline x −50..50 and z −20..20.
FlatPartPtr plateA(double t, const std::string& id = "a") {
  return plate(id, -50, -20, 50, 20, makeFrame({0, -t / 2, 0}, {1, 0, 0}, {0, 1, 0}), t);
}

// Plate b contains the z axis and meets a at θ; its outline runs from −half to half along its u
// and from y0 to y1 along its own y (world z = −y).
FlatPartPtr plateB(double t, double theta, double y0 = -20, double y1 = 20,
                   const std::string& id = "b", double half = 50) {
  const Vec3 n{std::sin(theta), std::cos(theta), 0};
  return plate(id, -half, y0, half, y1,
               makeFrame(scale3(n, -t / 2), {std::cos(theta), -std::sin(theta), 0}, n), t);
}

TEST(CrossLayout, HalfLapSlotsMeetWhereAsked) {
  for (double meet : {0.5, 0.8}) {
    SCOPED_TRACE("meet " + std::to_string(meet));
    FlatPartPtr a = plateA(3), b = plateB(3, kPi / 2);
    CrossOptions options;
    options.clearance = 0.1;
    options.meet = meet;
    std::optional<CrossLayout> x = crossLayout(*a, *b, options);
    ASSERT_TRUE(x && x->slotA && x->slotB);
    EXPECT_NEAR(x->length, 40, 1e-9);
    EXPECT_NEAR(x->dihedral, kPi / 2, 1e-12);
    EXPECT_NEAR(rectWidth(*x->slotA), 3.1, 1e-9);
    EXPECT_NEAR(rectWidth(*x->slotB), 3.1, 1e-9);
    // Along the crossing line (world −z from z = 20) the slots come from opposite ends and
    // overlap by the clearance around the meeting point.
    const Vec3 z{0, 0, 1};
    auto [a0, a1] = extentAlong(*a, *x->slotA, z);
    auto [b0, b1] = extentAlong(*b, *x->slotB, z);
    const double lowerTop = std::min(a1, b1), upperBottom = std::max(a0, b0);
    const double meetZ = 20 - 40 * meet;
    EXPECT_NEAR(lowerTop, meetZ + 0.05, 1e-9);
    EXPECT_NEAR(upperBottom, meetZ - 0.05, 1e-9);
    EXPECT_TRUE(std::min(a0, b0) < -20 && std::max(a1, b1) > 20);  // each opens at an edge
    EXPECT_EQ(sharedPairs({minus(a, {*x->slotA}), minus(b, {*x->slotB})}),
              std::vector<std::string>{});
  }
}

TEST(CrossLayout, SlotWidthAtAnAngle) {
  CrossOptions options;
  options.clearance = 0.1;
  std::optional<CrossLayout> x = crossLayout(*plateA(3), *plateB(3, kPi / 3), options);
  ASSERT_TRUE(x && x->slotA && x->slotB);
  const double expected = 3 / std::sin(kPi / 3) + 3 * std::fabs(1 / std::tan(kPi / 3)) + 0.1;
  EXPECT_NEAR(expected, 5.296, 1e-3);
  EXPECT_NEAR(rectWidth(*x->slotA), expected, 1e-9);
  EXPECT_NEAR(rectWidth(*x->slotB), expected, 1e-9);
}

// Plate b is half as tall as a, so a keeps 10 mm beyond the crossing at both ends.
TEST(CrossLayout, EveryCuttingModeLeavesNoSharedVolume) {
  struct Mode {
    const char* mode;
    const char* owner;
    bool cutsA, cutsB;
  };
  for (const Mode& m : std::vector<Mode>{{"lap", "", true, true},
                                         {"carve", "", true, false},
                                         {"slot", "a", true, false},
                                         {"tenon", "", true, false}}) {
    for (double theta : {kPi / 2, kPi / 3, 2 * kPi / 3, kPi / 4}) {
      for (double t : {3.0, 6.0}) {
        for (double clearance : {0.0, 0.2}) {
          SCOPED_TRACE(std::string(m.mode) + " owner " + m.owner + ", " +
                       std::to_string(theta * 180 / kPi) + "°, " + std::to_string(t) +
                       " mm, clearance " + std::to_string(clearance));
          FlatPartPtr a = plateA(t), b = plateB(t, theta, -10, 10);
          CrossOptions options{clearance, m.mode, 0.5, m.owner};
          std::optional<CrossLayout> x = crossLayout(*a, *b, options);
          ASSERT_TRUE(x);
          EXPECT_EQ(x->slotA.has_value(), m.cutsA);
          EXPECT_EQ(x->slotB.has_value(), m.cutsB);
          EXPECT_NEAR(x->length, 20, 1e-9);
          // Before cutting the plates overlap; after, not at all.
          EXPECT_EQ(sharedPairs({a, b}).size(), 1u);
          FlatPartPtr ca = x->slotA ? minus(a, {*x->slotA}) : a;
          FlatPartPtr cb = x->slotB ? minus(b, {*x->slotB}) : b;
          EXPECT_EQ(sharedPairs({ca, cb}), std::vector<std::string>{});
        }
      }
    }
  }
}

TEST(CrossLayout, TenonNeedsMaterialBeyondAndCarveDoesNot) {
  FlatPartPtr a = plateA(3), b = plateB(3, kPi / 2);  // both end at z = ±20
  EXPECT_FALSE(crossLayout(*a, *b, {0.1, "tenon", 0.5, ""}));
  EXPECT_FALSE(crossLayout(*a, *b, {0.1, "slot", 0.5, ""}));
  std::optional<CrossLayout> carve = crossLayout(*a, *b, {0.1, "carve", 0.5, ""});
  ASSERT_TRUE(carve && carve->slotA);
  EXPECT_FALSE(carve->slotB);
  // Where the common length reaches a's own edge the imprint runs out past it.
  auto [lo, hi] = extentAlong(*a, *carve->slotA, {0, 0, 1});
  EXPECT_NEAR(lo, -20.1, 1e-9);
  EXPECT_NEAR(hi, 20.1, 1e-9);
  std::optional<CrossLayout> free = crossLayout(*a, *b, {0.1, "free", 0.5, ""});
  ASSERT_TRUE(free);
  EXPECT_FALSE(free->slotA || free->slotB);
}

TEST(CrossLayout, NoCrossing) {
  FlatPartPtr a = plateA(3);
  // Parallel, apart, barely touching along the line, and a slot that would leave no room.
  EXPECT_FALSE(crossLayout(*a, *moved(plateA(3, "c"), {0, 10, 0})));
  EXPECT_FALSE(crossLayout(*a, *moved(plateB(3, kPi / 2), {0, 0, 100})));
  EXPECT_FALSE(crossLayout(*a, *moved(plateB(3, kPi / 2), {0, 0, 39.9})));
  EXPECT_TRUE(crossLayout(*a, *moved(plateB(3, kPi / 2), {0, 0, 39.7})));
  // b crossing a at a's very end: no material around the meeting point.
  EXPECT_FALSE(crossLayout(*a, *moved(plateB(3, kPi / 2), {49.5, 0, 0})));
}

TEST(AutoCrossings, SkipsSameNodeAndDeclaredPairsAndCachesByPair) {
  FlatPartPtr a = plateA(3, "n1/a");
  FlatPartPtr b = plateB(3, kPi / 2, -20, 20, "n2/b");
  FlatPartPtr far = moved(plateB(3, kPi / 2, -20, 20, "n3/d"), {0, 0, 500});
  // c crosses a too, but comes from a's node; from a node of its own it is a crossing.
  FlatPartPtr sibling = moved(plateB(3, kPi / 2, -20, 20, "n1/c"), {20, 0, 0});
  FlatPartPtr stranger = moved(plateB(3, kPi / 2, -20, 20, "n4/c"), {20, 0, 0});
  AutoCrossOptions options;
  options.clearance = 0.1;
  EXPECT_EQ(autoCrossings({a, b, stranger, far}, options).size(), 2u);
  CrossingCache cache;
  std::vector<CrossLayout> found = autoCrossings({a, b, sibling, far}, options, &cache);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].a + " " + found[0].b, "n1/a n2/b");
  EXPECT_EQ(cache.misses, 1u);

  // Unchanged parts, even as new records with the same values, come from the cache.
  found = autoCrossings({a, std::make_shared<FlatPart>(*b), sibling, far}, options, &cache);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(cache.hits, 1u);
  EXPECT_EQ(cache.misses, 1u);

  // A moved part, or other options, lay the pair out again.
  found = autoCrossings({a, moved(b, {5, 0, 0}), sibling, far}, options, &cache);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(cache.misses, 2u);
  options.meet = 0.7;
  autoCrossings({a, b, sibling, far}, options, &cache);
  EXPECT_EQ(cache.misses, 3u);
  EXPECT_EQ(cache.entries.size(), 1u);

  // A declared pair is left alone, and leaves the cache with the pass.
  options.declared = {pairKey(partPathOf(a->id), partPathOf(b->id))};
  EXPECT_TRUE(autoCrossings({a, b, sibling, far}, options, &cache).empty());
  EXPECT_TRUE(cache.entries.empty());
}

TEST(VoidCarve, ATiltedVoidCarvesItsFootprint) {
  FlatPartPtr a = plateA(3);
  FlatPartPtr v = plateB(6, kPi / 3, -30, 5, "hueco");  // from above a's top down to z = −5
  std::optional<Region> slot = voidCarveSlot(*a, *v);
  ASSERT_TRUE(slot);
  FlatPartPtr carved = minus(a, {slot->outer});
  EXPECT_EQ(sharedPairs({carved, v}), std::vector<std::string>{});
  // The footprint is exactly as wide as the void crossing a, with no clearance.
  EXPECT_NEAR(rectWidth(slot->outer), 6 / std::sin(kPi / 3) + 3 / std::tan(kPi / 3), 1e-9);
  EXPECT_FALSE(voidCarveSlot(*a, *moved(v, {0, 0, 100})));
}

}  // namespace
}  // namespace varkel
