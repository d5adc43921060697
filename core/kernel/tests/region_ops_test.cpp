// Tests for region booleans, offsets, strokes, features and the rebuilding of regions from rings.
#include "kernel/region_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/clipper_adapter.h"
#include "support/errors.h"

namespace varkel {
namespace {

// The whole vertex list is turned round, so the old last vertex becomes the first. Tests that
// compare rings exactly rely on this: reversing twice restores both direction and starting vertex.
Ring reversed(Ring ring) { return Ring(ring.rbegin(), ring.rend()); }

Region square(double size, double x0 = 0, double y0 = 0) {
  return makeRegion(rectRing(size, size, x0, y0));
}

double totalArea(const std::vector<Region>& regions) {
  double sum = 0;
  for (const Region& r : regions) sum += regionArea(r);
  return sum;
}

size_t holeCount(const std::vector<Region>& regions) {
  size_t n = 0;
  for (const Region& r : regions) n += r.holes.size();
  return n;
}

// Every result of the algebra is normalised: outer rings ccw, holes cw.
void expectNormalised(const std::vector<Region>& regions) {
  // The comparisons are strict, so a ring of zero area fails as well as one that turns the wrong
  // way.
  for (const Region& r : regions) {
    EXPECT_GT(signedArea(r.outer), 0);
    for (const Ring& hole : r.holes) EXPECT_LT(signedArea(hole), 0);
  }
}

// This checks only the bounding box, so callers that care about the shape also check the area or
// the vertex count.
void expectBounds(const Ring& ring, double minX, double minY, double maxX, double maxY,
                  double tol = 1e-9) {
  const Bounds2 b = ringBounds(ring);
  EXPECT_NEAR(b.minX, minX, tol);
  EXPECT_NEAR(b.minY, minY, tol);
  EXPECT_NEAR(b.maxX, maxX, tol);
  EXPECT_NEAR(b.maxY, maxY, tol);
}

TEST(BooleanTest, AreasAndPiecesOfTwoSquares) {
  struct Case {
    std::string name;
    std::vector<Region> (*op)(const std::vector<Region>&, const std::vector<Region>&);
    Region b;
    size_t pieces;
    double area;
  };
  const Region a = square(10);
  // The overlapping squares share 5 × 5 = 25, which gives 100 + 100 - 25 = 175 for the union, 75
  // for the difference and 150 for the exclusive or. The latter is two L shapes that touch only at
  // (5, 10) and (10, 5), so they count as two pieces without a hole.
  const std::vector<Case> cases = {
      {"union overlapping", union_, square(10, 5, 5), 1, 175},
      {"union disjoint", union_, square(10, 20, 0), 2, 200},
      {"difference corner", difference, square(10, 5, 5), 1, 75},
      {"intersection overlapping", intersection, square(10, 5, 5), 1, 25},
      {"intersection disjoint", intersection, square(10, 20, 0), 0, 0},
      {"exclusive or overlapping", exclusiveOr, square(10, 5, 5), 2, 150},
      {"union with a clockwise copy", union_, makeRegion(reversed(rectRing(10, 10, 5, 5))), 1, 175},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Region> result = c.op({a}, {c.b});
    EXPECT_EQ(result.size(), c.pieces);
    EXPECT_EQ(holeCount(result), 0u);
    EXPECT_NEAR(totalArea(result), c.area, 1e-9);
    expectNormalised(result);
  }
}

TEST(BooleanTest, DifferenceMakesAClockwiseHoleOrNothing) {
  const std::vector<Region> holed = difference({square(10)}, {square(4, 3, 3)});
  ASSERT_EQ(holed.size(), 1u);
  ASSERT_EQ(holed[0].holes.size(), 1u);
  EXPECT_LT(signedArea(holed[0].holes[0]), 0);
  EXPECT_NEAR(regionArea(holed[0]), 84, 1e-9);
  expectBounds(holed[0].holes[0], 3, 3, 7, 7);

  // A square that covers the operand completely leaves an empty list, not a region with an empty
  // outline.
  EXPECT_TRUE(difference({square(10)}, {square(12, -1, -1)}).empty());
}

TEST(BooleanTest, HolesOfBothOperandsTakePart) {
  const Region frame = makeRegion(rectRing(10, 10), {rectRing(6, 6, 2, 2)});  // hole given ccw
  // The union fills part of the hole back in.
  const std::vector<Region> merged = union_({frame}, {square(2, 4, 4)});
  // The frame holds 100 - 36 = 64. The small square lies wholly inside the opening, so it adds its
  // full 4 without touching the frame.
  EXPECT_NEAR(totalArea(merged), 64 + 4, 1e-9);
  expectNormalised(merged);
  // The intersection with something inside the hole is empty.
  EXPECT_TRUE(intersection({frame}, {square(2, 4, 4)}).empty());
}

TEST(BooleanTest, EmptyOperandsShortCut) {
  // The operand is clockwise on purpose: handing it back unchanged would fail the comparison with
  // rectRing below, so the shortcut has to normalise too.
  const std::vector<Region> cw{makeRegion(reversed(rectRing(10, 10)))};
  const std::vector<Region> none;
  const std::vector<std::pair<std::string, std::vector<Region>>> whole = {
      {"union of nothing and b", union_(none, cw)},
      {"union of a and nothing", union_(cw, none)},
      {"difference of a and nothing", difference(cw, none)},
      {"exclusive or of a and nothing", exclusiveOr(cw, none)},
      {"exclusive or of nothing and b", exclusiveOr(none, cw)},
  };
  for (const auto& [name, result] : whole) {
    SCOPED_TRACE(name);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].outer, rectRing(10, 10));  // normalised, not clipped
  }
  EXPECT_TRUE(difference(none, cw).empty());
  EXPECT_TRUE(intersection(none, cw).empty());
  EXPECT_TRUE(intersection(cw, none).empty());
}

TEST(OffsetTest, SquareGrowsWithSharpCornersAndShrinksAway) {
  const Region sq = square(10);
  const std::vector<Region> grown = offsetRegion(sq, 1);
  ASSERT_EQ(grown.size(), 1u);
  // Four vertices show that the corners are mitred; rounded or bevelled ones would add points.
  EXPECT_EQ(grown[0].outer.size(), 4u);
  expectBounds(grown[0].outer, -1, -1, 11, 11);
  EXPECT_NEAR(regionArea(grown[0]), 144, 1e-9);

  const std::vector<Region> shrunk = offsetRegion(sq, -2);
  ASSERT_EQ(shrunk.size(), 1u);
  EXPECT_NEAR(regionArea(shrunk[0]), 36, 1e-9);
  // Moving each side in by 6 passes the centre, which is only 5 away, so nothing remains.
  EXPECT_TRUE(offsetRegion(sq, -6).empty());
}

TEST(OffsetTest, ZeroDeltaReturnsTheNormalisedRegionUntouched) {
  const Region cw = makeRegion(reversed(rectRing(10, 10)), {rectRing(2, 2, 4, 4)});
  const std::vector<Region> result = offsetRegion(cw, 0);
  ASSERT_EQ(result.size(), 1u);
  // Exact equality covers the starting vertex and the order as well as the shape. The hole was
  // given counter-clockwise and must come back clockwise.
  EXPECT_EQ(result[0].outer, rectRing(10, 10));
  EXPECT_EQ(result[0].holes[0], reversed(rectRing(2, 2, 4, 4)));
}

TEST(OffsetTest, HolesShrinkWhenTheOutlineGrows) {
  const Region frame = makeRegion(rectRing(20, 20), {reversed(rectRing(10, 10, 5, 5))});
  const std::vector<Region> grown = offsetRegion(frame, 1);
  ASSERT_EQ(grown.size(), 1u);
  ASSERT_EQ(grown[0].holes.size(), 1u);
  expectBounds(grown[0].outer, -1, -1, 21, 21);
  // A positive delta moves every boundary away from the material, so the opening from 5 to 15
  // closes in to 6 to 14. With -1 the signs swap: the outline is 18 wide and the opening 12.
  expectBounds(grown[0].holes[0], 6, 6, 14, 14);

  const std::vector<Region> shrunk = offsetRegion(frame, -1);
  ASSERT_EQ(shrunk.size(), 1u);
  EXPECT_NEAR(regionArea(shrunk[0]), 18 * 18 - 12 * 12, 1e-9);
}

TEST(OffsetTest, KerfClosesSlotsNarrowerThanTheKerf) {
  struct Case {
    double slotWidth;
    size_t holes;
  };
  // A kerf of 0.3 moves each side by half of it, 0.15. The 0.1 slot would end up 0.2 less than
  // nothing and disappears; the 1.0 slot keeps 0.7, from 20.15 to 20.85.
  for (const Case& c : {Case{0.1, 0}, Case{1.0, 1}}) {
    SCOPED_TRACE(c.slotWidth);
    const Region plate = makeRegion(rectRing(40, 30), {rectRing(c.slotWidth, 10, 20, 10)});
    const std::vector<Region> cut = kerfOffset(plate, 0.3);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].holes.size(), c.holes);
    expectBounds(cut[0].outer, -0.15, -0.15, 40.15, 30.15);
    if (c.holes == 1) expectBounds(cut[0].holes[0], 20.15, 10.15, 20.85, 19.85);
  }
}

TEST(OffsetTest, FarFromTheOriginStaysExact) {
  // The inputs are exact in binary, so an error beyond the 1e-9 tolerance must come from the
  // offset itself, for instance from precision lost in scaling large coordinates.
  const std::vector<Region> grown = offsetRegion(square(10, 123456.25, -98765.5), 0.5);
  ASSERT_EQ(grown.size(), 1u);
  expectBounds(grown[0].outer, 123455.75, -98766, 123466.75, -98755);
}

// A regular polygon of `n` corners, counter-clockwise, as drawings carry round holes.
Ring polygonRing(Vec2 c, double r, int n) {
  Ring ring;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    ring.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return ring;
}

// The copies are joined without a break, so the result is one ring wound `times` times over the
// same vertices, and its signed area is that many times the original.
Ring repeated(const Ring& ring, int times) {
  Ring out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), ring.begin(), ring.end());
  return out;
}

TEST(OffsetTest, RingsGivenAgainOrWalkedAgainOffsetAsOnce) {
  // Three hundred copies of one round hole, from other starts and in either turn, and one hole
  // walked two hundred times over: the clipper's time would grow with the cube of the repeats.
  const Ring hole = polygonRing({60, 40}, 8, 32);
  Region once = makeRegion(rectRing(120, 80), {hole});
  Region copies = makeRegion(rectRing(120, 80));
  for (int i = 0; i < 300; ++i) {
    Ring copy = hole;
    // The start moves through all 32 vertices in turn, and odd copies are then reversed, so plain
    // comparison of vertex lists would not recognise the repeats.
    std::rotate(copy.begin(), copy.begin() + i % 32, copy.end());
    copies.holes.push_back(i % 2 ? reversed(copy) : copy);
  }
  const Region wound = makeRegion(rectRing(120, 80), {repeated(hole, 200)});
  const std::vector<Region> expected = offsetRegion(once, 0.075);
  ASSERT_EQ(expected.size(), 1u);
  // The cast gives both list items the same type; `copies` is not const and `wound` is, and the
  // loop cannot deduce a list of mixed pointer types.
  for (const Region* region : {static_cast<const Region*>(&copies), &wound}) {
    const std::vector<Region> got = offsetRegion(*region, 0.075);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].holes.size(), 1u);
    EXPECT_NEAR(regionArea(got[0]), regionArea(expected[0]), 1e-6);
  }
  // Alone, an outline walked over again grows as once; with holes its extra turns may cover them,
  // so it is left to the clipper as it is.
  const Ring outline = polygonRing({0, 0}, 40, 16);
  EXPECT_NEAR(totalArea(offsetRegion(makeRegion(repeated(outline, 200)), 1)),
              totalArea(offsetRegion(makeRegion(outline), 1)), 1e-6);
  // Two turns of the outline against one of the hole leave a winding of 1 inside the small square,
  // so it counts as filled and the hole vanishes. Reducing the outline to one turn here would
  // change the answer.
  EXPECT_TRUE(offsetRegion(makeRegion(repeated(outline, 2), {rectRing(4, 4, -2, -2)}), 1)
                  .front()
                  .holes.empty());

  EXPECT_EQ(distinctRings(copies.holes), 1u);
  // Repeats, reversal and other starting points count as the same ring, so the first three are
  // one. The last has the same size but another centre and is the second.
  EXPECT_EQ(distinctRings({hole, repeated(hole, 3), reversed(hole), polygonRing({0, 0}, 8, 32)}),
            2u);
  EXPECT_EQ(distinctRings({}), 0u);
}

TEST(OffsetTest, AnUprightCombOffsetsAsTheSameCombLyingDown) {
  // Twenty thousand teeth standing on x: every horizontal line meets all of them, so the clipper
  // is handed the comb turned a quarter. Its answer is the lying comb's, turned back.
  Ring upright{{0, 0}};
  for (int k = 0; k < 20000; ++k) upright.push_back({0.05 * k, 10.0 + 5 * (k % 2)});
  upright.push_back({1000, 0});
  Ring lying;
  // (-y, x) is a quarter turn counter-clockwise, so it keeps the direction in which the ring
  // winds.
  for (const Vec2& p : upright) lying.push_back({-p.y, p.x});
  const std::vector<Region> standing = offsetRegion(makeRegion(upright), 0.075);
  const std::vector<Region> flat = offsetRegion(makeRegion(lying), 0.075);
  ASSERT_EQ(standing.size(), 1u);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_NEAR(regionArea(standing[0]), regionArea(flat[0]), 1e-6);
  const Bounds2 a = ringBounds(standing[0].outer), b = ringBounds(flat[0].outer);
  // The turn maps x to y and y to -x, so the standing comb's x range is the lying one's y range,
  // and its y range is the lying x range negated with its ends swapped.
  EXPECT_NEAR(a.minX, b.minY, 1e-9);
  EXPECT_NEAR(a.maxX, b.maxY, 1e-9);
  EXPECT_NEAR(a.minY, -b.maxX, 1e-9);
  EXPECT_NEAR(a.maxY, -b.minX, 1e-9);
  expectNormalised(standing);
}

TEST(StrokeTest, AHugeBandKeepsItsRoundEndsShort) {
  // A metre of half width keeps the fine arc; a million metres gets a coarser one, so its round
  // ends are thousands of points rather than millions.
  const std::vector<Region> metre = strokePolyline({{0, 0}, {10, 0}}, 1000);
  const std::vector<Region> huge = strokePolyline({{0, 0}, {10, 0}}, 1e9);
  ASSERT_EQ(metre.size(), 1u);
  ASSERT_EQ(huge.size(), 1u);
  // The straight part is 10 × 2000 and the two ends make one full disc of radius 1000. The
  // tolerance is the circumference times 0.01, the area lost if the outline were off by 0.01 all
  // the way round.
  EXPECT_NEAR(regionArea(metre[0]), 20000 + std::numbers::pi * 1e6,
              0.01 * 2 * std::numbers::pi * 1000);
  EXPECT_LT(huge[0].outer.size(), 10000u);
  // At this size the straight part adds 2e10 to about 3e18, so the ratio to the disc alone is
  // enough, and the check is relative.
  EXPECT_NEAR(regionArea(huge[0]) / (std::numbers::pi * 1e18), 1, 1e-5);
}

// A band needs at least two points and a half width above zero; otherwise the result is an empty
// list and no error.
TEST(StrokeTest, DegenerateInputsGiveNothing) {
  EXPECT_TRUE(strokePolyline({{1, 1}}, 1).empty());
  EXPECT_TRUE(strokePolyline({}, 1).empty());
  EXPECT_TRUE(strokePolyline({{0, 0}, {10, 0}}, 0).empty());
  EXPECT_TRUE(strokePolyline({{0, 0}, {10, 0}}, -1).empty());
}

TEST(StrokeTest, SegmentBecomesARoundEndedBand) {
  const std::vector<Region> band = strokePolyline({{0, 0}, {10, 0}}, 1);
  ASSERT_EQ(band.size(), 1u);
  EXPECT_TRUE(band[0].holes.empty());
  // Round ends are polygons within the arc tolerance of the true circle.
  expectBounds(band[0].outer, -1, -1, 11, 1, 0.001);
  EXPECT_NEAR(regionArea(band[0]), 20 + std::numbers::pi, 0.01);
  // This point is 0.99 from the end of the segment, inside the cap, and the next is 1.13 away,
  // outside it. A flat end would leave out the first, and a square one would cover both.
  EXPECT_TRUE(pointInRing(band[0].outer, Vec2{-0.7, 0.7}));
  EXPECT_FALSE(pointInRing(band[0].outer, Vec2{-0.8, 0.8}));
}

TEST(StrokeTest, CornersAreMitred) {
  const std::vector<Region> band = strokePolyline({{0, 0}, {10, 0}, {10, 10}}, 1);
  ASSERT_EQ(band.size(), 1u);
  // The mitre tip (11, -1) is about 1.41 from the path's corner. This point is 1.40 away, so a
  // rounded join of radius 1 would leave it out.
  EXPECT_TRUE(pointInRing(band[0].outer, Vec2{10.99, -0.99}));
  const Ring& outer = band[0].outer;
  EXPECT_NE(std::find(outer.begin(), outer.end(), Vec2{11, -1}), outer.end());
}

TEST(FeatureTest, FeaturesApplyInOrder) {
  const Region plate = makeRegion(rectRing(20, 10));
  const Ring hole = rectRing(2, 2, 4, 4);
  const Ring tab = rectRing(4, 3, 8, 10);
  const Ring band = rectRing(2, 12, 9, -1);
  struct Case {
    std::string name;
    std::vector<Feature> features;
    size_t pieces;
    size_t holes;
    double area;
  };
  // The tab only touches the top side at y = 10, yet it merges and adds its full 12. The band
  // reaches past the plate at both ends, so it removes 2 × 10 and splits it. The two cases that
  // add and subtract the same hole differ only in order, and the later feature wins.
  const std::vector<Case> cases = {
      {"no features", {}, 1, 0, 200},
      {"subtract a hole", {{"subtract", {hole}, "j:1"}}, 1, 1, 196},
      {"subtract a clockwise hole", {{"subtract", {reversed(hole)}, std::nullopt}}, 1, 1, 196},
      {"add a tab", {{"add", {tab}, std::nullopt}}, 1, 0, 212},
      {"split in two", {{"subtract", {band}, std::nullopt}}, 2, 0, 180},
      {"subtract then add", {{"subtract", {hole}, {}}, {"add", {hole}, {}}}, 1, 0, 200},
      {"add then subtract", {{"add", {hole}, {}}, {"subtract", {hole}, {}}}, 1, 1, 196},
      {"several rings at once", {{"subtract", {hole, rectRing(2, 2, 14, 4)}, {}}}, 1, 2, 192},
      {"no rings changes nothing", {{"subtract", {}, {}}}, 1, 0, 200},
      {"everything removed", {{"subtract", {rectRing(30, 30, -5, -5)}, {}}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Region> result = applyFeatures(plate, c.features);
    EXPECT_EQ(result.size(), c.pieces);
    EXPECT_EQ(holeCount(result), c.holes);
    EXPECT_NEAR(totalArea(result), c.area, 1e-9);
  }
}

TEST(RegionsFromPathsTest, HolesGoToTheSmallestOuterRingAroundThem) {
  const Ring big = rectRing(100, 100);
  const Ring bigHole = reversed(rectRing(80, 80, 10, 10));
  const Ring island = rectRing(40, 40, 30, 30);  // inside bigHole
  const Ring islandHole = reversed(rectRing(10, 10, 45, 45));
  const Ring stray = reversed(rectRing(5, 5, 200, 200));
  // Holes come before the rings that own them, so ownership cannot depend on input order.
  // islandHole lies in both outer rings and goes to the smaller. The stray hole and the two-point
  // ring are dropped, and regions keep the order of their outer rings.
  const std::vector<Region> regions =
      regionsFromPaths({islandHole, bigHole, stray, big, island, {{0, 0}, {1, 1}}});
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].outer, big);
  ASSERT_EQ(regions[0].holes.size(), 1u);
  EXPECT_EQ(regions[0].holes[0], bigHole);
  EXPECT_EQ(regions[1].outer, island);
  ASSERT_EQ(regions[1].holes.size(), 1u);
  EXPECT_EQ(regions[1].holes[0], islandHole);
}

TEST(RegionsFromPathsTest, DegenerateRingsAreIgnored) {
  const std::vector<Region> regions =
      regionsFromPaths({{{0, 0}, {1, 0}}, {{0, 0}, {5, 0}, {10, 0}}, {}, reversed(rectRing(1, 1))});
  EXPECT_TRUE(regions.empty());
}

TEST(RegionsFromPathsTest, IslandInAHoleKeepsItsOwnShape) {
  // A washer with a disc inside its opening, as a union returns it.
  const std::vector<Region> parts =
      union_({makeRegion(rectRing(30, 30), {rectRing(20, 20, 5, 5)})}, {square(6, 12, 12)});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NEAR(totalArea(parts), 900 - 400 + 36, 1e-9);
  // If the disc of area 36 were given the opening of 400 as its hole, its area would be -364. The
  // total alone could not show that mistake.
  for (const Region& r : parts) EXPECT_GE(regionArea(r), 0);
}

// regionsFromPaths's rule written out plainly: every hole's sample tried against every outer
// ring larger than the hole, the smallest that contains it (the first of equals) taking it.
std::vector<Region> plainRegionsFromPaths(const std::vector<Ring>& rings) {
  std::vector<Region> regions;
  std::vector<Ring> holes;
  for (const Ring& ring : rings) {
    if (ring.size() < 3) continue;
    // A ring with zero area meets neither condition and is left out.
    if (signedArea(ring) > 0) regions.push_back(makeRegion(ring));
    if (signedArea(ring) < 0) holes.push_back(ring);
  }
  for (const Ring& hole : holes) {
    const Bounds2 box = ringBounds(hole);
    // The sample is taken on the horizontal line at half the height of the hole's box. Between the
    // first two crossings from the left the line runs inside the hole, so their midpoint is an
    // interior point even when the box centre is not.
    const double y = (box.minY + box.maxY) / 2;
    std::vector<double> xs;
    for (size_t i = 0; i < hole.size(); ++i) {
      const Vec2 a = hole[i], b = hole[(i + 1) % hole.size()];
      // Treating a vertex on the line as below it counts a crossing there once, not twice.
      // Horizontal edges fail the test, so the division never sees b.y equal to a.y.
      if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // With fewer than two crossings, as when a very thin hole's middle height rounds onto its
    // edge, the box centre stands in and xs is not indexed out of range.
    const Vec2 sample =
        xs.size() < 2 ? Vec2{(box.minX + box.maxX) / 2, y} : Vec2{(xs[0] + xs[1]) / 2, y};
    std::optional<size_t> owner;
    for (size_t i = 0; i < regions.size(); ++i) {
      const double area = signedArea(regions[i].outer);
      // The hole is clockwise, so negating its signed area makes the sizes comparable. This keeps
      // a ring lying inside the hole from owning it, even when the sample falls in that ring.
      if (area <= -signedArea(hole) || !pointInRing(regions[i].outer, sample)) continue;
      // The strict comparison leaves a tie with the ring that came first.
      if (!owner || area < signedArea(regions[*owner].outer)) owner = i;
    }
    if (owner) regions[*owner].holes.push_back(hole);
  }
  // Each region's holes from the lowest, then leftmost, vertex up.
  auto lowest = [](const Ring& ring) {
    return *std::min_element(ring.begin(), ring.end(),
                             [](Vec2 a, Vec2 b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  };
  for (Region& region : regions) {
    // The test compares hole lists exactly, so their order matters. A stable sort keeps input
    // order for holes that share the same lowest vertex.
    std::stable_sort(region.holes.begin(), region.holes.end(), [&](const Ring& a, const Ring& b) {
      const Vec2 la = lowest(a), lb = lowest(b);
      return la.y < lb.y || (la.y == lb.y && la.x < lb.x);
    });
  }
  return regions;
}

// A 10 high body with `teeth` unit-wide teeth on top, 2 and 3 high in turn, and as wide gaps:
// hundreds of edges, many of them tall, and horizontal edges at four heights.
Ring castle(double x0, double y0, int teeth) {
  // The ring runs counter-clockwise: along the bottom, up the right side, then over the teeth from
  // right to left. Tooth t covers x0 + 2t to x0 + 2t + 1 and the gap lies to its right. Three
  // vertices plus four per tooth give 603 for 150 teeth.
  Ring ring{{x0, y0}, {x0 + 2 * teeth, y0}, {x0 + 2 * teeth, y0 + 10}};
  for (int t = teeth - 1; t >= 0; --t) {
    const double left = x0 + 2 * t, top = y0 + 10 + (t % 2 == 0 ? 2 : 3);
    ring.insert(ring.end(), {{left + 1, y0 + 10}, {left + 1, top}, {left, top}, {left, y0 + 10}});
  }
  return ring;
}

// A clockwise square hole whose sample point is its centre.
Ring holeAround(Vec2 c, double half = 0.25) {
  return reversed(rectRingCorners(c.x - half, c.y - half, c.x + half, c.y + half));
}

TEST(RegionsFromPathsTest, LargeRingsAndManyHolesGiveThePlainRulesAnswer) {
  constexpr int kTeeth = 150;  // 603 vertices
  std::vector<Ring> castles;
  std::vector<Ring> holes;
  for (int c = 0; c < 3; ++c) {
    const double x0 = c * 400, y0 = c * 7;  // side by side, their height ranges overlapping
    castles.push_back(castle(x0, y0, kTeeth));
    // For k = 3 the centre is (x0 + 22.5, y0 + 5), which falls in the island added below, so that
    // hole belongs to the island and not to the castle.
    for (int k = 0; k < 40; ++k) holes.push_back(holeAround({x0 + 1.5 + 7 * k, y0 + 2 + k % 6}));
    // A hole with an island in it, and a hole in the island.
    holes.push_back(reversed(rectRingCorners(x0 + 20, y0 + 1, x0 + 26, y0 + 9)));
    castles.push_back(rectRingCorners(x0 + 21, y0 + 2, x0 + 25, y0 + 8));
    holes.push_back(holeAround({x0 + 23, y0 + 5}));
  }
  // Samples on the teeth's sides, tops and corners and on the floor of the gaps, which count as
  // inside the castle, and level with the tops in the gaps, which do not.
  for (int t = 0; t < kTeeth; t += 7) {
    const double left = 2 * t, top = 10 + (t % 2 == 0 ? 2 : 3);
    for (Vec2 at : {Vec2{left + 1, 11}, Vec2{left + 0.5, top}, Vec2{left, top},
                    Vec2{left + 1.5, 10}, Vec2{left + 1.5, top}}) {
      holes.push_back(holeAround(at, 0.1));
    }
  }
  holes.push_back(holeAround({-50, -50}));  // inside nothing
  // The frame reaches past the last castle, which ends at x = 1100, so holes that sit in the gaps
  // between teeth find an owner in this case.
  const Ring around = rectRingCorners(-10, -10, 1300, 40);
  const Ring twin = castle(0, 0, kTeeth);  // as large as the first castle, which comes first

  std::mt19937 shuffler(7);
  std::vector<Ring> shuffled = holes;
  shuffled.insert(shuffled.end(), castles.begin(), castles.end());
  std::shuffle(shuffled.begin(), shuffled.end(), shuffler);
  struct Case {
    std::string name;
    std::vector<Ring> rings;
  };
  std::vector<Case> cases = {{"castles then holes", castles}, {"shuffled", shuffled}};
  cases[0].rings.insert(cases[0].rings.end(), holes.begin(), holes.end());
  // The copy has to be taken after the holes are appended, since the third case adds its two rings
  // to the complete list.
  cases.push_back(cases[0]);
  cases.back().name = "inside a larger ring, with a twin";
  // Inserting at the front puts the twin ahead of the identical first castle, so holes in that
  // area must go to the twin and the castle must stay without them.
  cases.back().rings.insert(cases.back().rings.begin(), {twin, around});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Region> plain = plainRegionsFromPaths(c.rings);
    const std::vector<Region> fast = regionsFromPaths(c.rings);
    // The loop indexes both lists by the plain result's size, so a mismatch has to end the test
    // here.
    ASSERT_EQ(fast.size(), plain.size());
    size_t placed = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(fast[i].outer, plain[i].outer);
      EXPECT_EQ(fast[i].holes, plain[i].holes);
      placed += plain[i].holes.size();
    }
    // Most holes find an owner and the stray one does not: the cases are not trivial.
    EXPECT_LT(placed, holes.size());
    // There are 237 holes: 42 for each of three castles, 110 around the teeth and the stray one.
    // More than 118 must therefore be placed.
    EXPECT_GT(placed, holes.size() / 2);
  }
}

TEST(ClipperAdapterTest, RegionsAreTurnedAsNormalisationTurnsThem) {
  // Outer clockwise and a hole counter-clockwise, and the same region the right way round.
  const Region wrongWay = makeRegion(reversed(rectRing(20, 20)), {rectRing(4, 4, 3, 3)});
  const Region rightWay = makeRegion(rectRing(10, 10, 12, 5), {reversed(rectRing(2, 2, 15, 8))});
  // This flattens regions into the ring list that the other overloads take, normalising first. The
  // comparisons below are exact, so the region overloads must also feed the rings in this order,
  // outline before holes.
  auto rings = [](const std::vector<Region>& regions) {
    std::vector<Ring> out;
    for (const Region& r : regions) {
      const Region n = normalizeRegion(r);
      out.push_back(n.outer);
      out.insert(out.end(), n.holes.begin(), n.holes.end());
    }
    return out;
  };
  for (ClipOp op :
       {ClipOp::kUnion, ClipOp::kDifference, ClipOp::kIntersection, ClipOp::kExclusiveOr}) {
    SCOPED_TRACE(static_cast<int>(op));
    EXPECT_EQ(clipBoolean(op, {wrongWay}, {rightWay}),
              clipBoolean(op, rings({wrongWay}), rings({rightWay})));
  }
  for (const Region& r : {wrongWay, rightWay}) {
    EXPECT_EQ(clipOffset(r, 0.7), clipOffset(rings({r}), 0.7, OffsetPaths::kClosed));
  }
}

TEST(ClipperAdapterTest, RefusesCoordinatesClipperCannotTake) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    std::string text;
  };
  for (const Case& c : {Case{nan, "NaN"}, Case{inf, "Infinity"}, Case{-inf, "-Infinity"},
                        Case{2e9, "2000000000"}, Case{-1.5e9, "-1500000000"}}) {
    SCOPED_TRACE(c.text);
    const Region bad = makeRegion(Ring{{0, 0}, {c.x, 0}, {0, 10}});
    try {
      union_({square(10)}, {bad});
      // Without this line a call that did not throw would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const GeometryError& e) {
      EXPECT_EQ(std::string(e.what()), "coordenada no válida para operar con regiones: " + c.text);
    }
    EXPECT_THROW(offsetRegion(bad, 1), GeometryError);
    EXPECT_THROW(strokePolyline(bad.outer, 1), GeometryError);
  }
  // The distance is checked as well as the coordinates, since here the square itself is
  // acceptable.
  EXPECT_THROW(offsetRegion(square(10), nan), GeometryError);
  EXPECT_THROW(offsetRegion(square(10), -inf), GeometryError);
  EXPECT_THROW(strokePolyline({{0, 0}, {1, 0}}, 5e9), GeometryError);
  // Coordinates of 1e8 must still work, so the limit lies somewhere between that and the 1.5e9
  // refused above.
  EXPECT_NO_THROW(offsetRegion(square(10, 1e8, -1e8), 1));
}

TEST(ClipperAdapterTest, HalfUnitsRoundTowardPositiveInfinity) {
  // In clipping units the corner is (-2.5, -1.5), and rounding up gives (-2, -1). Rounding halves
  // away from zero would give (-3, -2) and halves to even (-2, -2), so the two coordinates
  // together rule out both.
  const Ring ring = rectRingCorners(-2.5 / CLIP_SCALE, -1.5 / CLIP_SCALE, 10, 10);
  // Dividing and multiplying again must give the exact half; otherwise the value would not be a
  // tie and the test would prove nothing.
  ASSERT_EQ(ring[0].x * CLIP_SCALE, -2.5);
  ASSERT_EQ(ring[0].y * CLIP_SCALE, -1.5);
  // The adapter is called directly because union_ returns early when one operand is empty, and the
  // coordinates would then not be rounded.
  const std::vector<Ring> out = clipBoolean(ClipOp::kUnion, {ring}, {});
  ASSERT_EQ(out.size(), 1u);
  expectBounds(out[0], -2 / CLIP_SCALE, -1 / CLIP_SCALE, 10, 10, 1e-15);
}

}  // namespace
}  // namespace varkel
