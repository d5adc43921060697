// Tests for ring and region measures, exact predicates, segment queries and Bézier flattening.
#include "kernel/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace varkel {
namespace {

// Checks ring and region measures, point and segment predicates and curve flattening against small
// shapes whose answers can be worked out by hand. Most tests either call a function directly or
// run a local table of named cases under SCOPED_TRACE, so a failure reports its case. Two groups
// use a second computation as reference: RingLocator is compared with pointInRing over a dense set
// of points, and flattened curves are compared with points computed from the curve formula. The
// helpers build fresh rings on each call and the tests share no state, so they can run in any
// order.
void expectNear2(Vec2 actual, Vec2 expected, double tol = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

// The result starts at the old last vertex, so comparing with it by EXPECT_EQ pins the vertex
// order as well as the winding.
Ring reversed(Ring ring) { return Ring(ring.rbegin(), ring.rend()); }

// A U shape: 30 wide, 20 high, with a 10 wide notch from the top down to y = 10.
Ring uShape() {
  // Listed counter-clockwise. The area is 30 * 20 less the 10 * 10 notch, which gives the 500
  // expected below.
  return Ring{{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
}

TEST(RingTest, SignedAreaFollowsOrientation) {
  const Ring square = rectRing(10, 10);
  EXPECT_DOUBLE_EQ(signedArea(square), 100);
  EXPECT_DOUBLE_EQ(signedArea(reversed(square)), -100);
  EXPECT_DOUBLE_EQ(signedArea(uShape()), 500);
  EXPECT_TRUE(isCounterClockwise(square));
  EXPECT_FALSE(isCounterClockwise(reversed(square)));
  EXPECT_DOUBLE_EQ(signedArea(rectRing(4, 3, 100, -50)), 12);
  EXPECT_DOUBLE_EQ(signedArea(rectRingCorners(5, 5, 0, 0)), 25);  // two flips keep it ccw
  // Only x runs backwards here, a single flip, so the same 5 by 5 square comes out clockwise and
  // negative.
  EXPECT_DOUBLE_EQ(signedArea(rectRingCorners(5, 0, 0, 5)), -25);
}

TEST(RingTest, ZeroAreaRingCountsAsClockwiseAndIsReversedForCcw) {
  const Ring flat{{0, 0}, {5, 0}, {10, 0}};
  EXPECT_FALSE(isCounterClockwise(flat));
  // A flat ring has no winding to correct, yet asking for counter-clockwise still reverses it,
  // because zero area is classed as clockwise. Asking for clockwise leaves it as it was.
  EXPECT_EQ(orientRing(flat, true), reversed(flat));
  EXPECT_EQ(orientRing(flat, false), flat);
  EXPECT_FALSE(isCounterClockwise(Ring{}));
}

TEST(RegionTest, NormalisationOrientsRingsAndAreaIgnoresInputOrientation) {
  // Both rings start out the wrong way round: the outer one clockwise, the hole counter-clockwise.
  const Region messy = makeRegion(reversed(rectRing(10, 10)), {rectRing(2, 2, 4, 4)});
  const Region normal = normalizeRegion(messy);
  EXPECT_GT(signedArea(normal.outer), 0);
  ASSERT_EQ(normal.holes.size(), 1u);
  EXPECT_LT(signedArea(normal.holes[0]), 0);
  // 100 less the 2 by 2 hole is 96. Adding the raw signed areas of this input would give -96, so
  // the measure cannot rely on the rings being normalised first.
  EXPECT_DOUBLE_EQ(regionArea(messy), 96);
  EXPECT_DOUBLE_EQ(regionArea(normal), 96);
  // The hole's edge counts towards the perimeter: 40 outside plus 8 inside.
  EXPECT_DOUBLE_EQ(regionPerimeter(messy), 48);
}

TEST(RegionTest, LengthsCloseRingsButNotPolylines) {
  const std::vector<Vec2> points{{0, 0}, {3, 0}, {3, 4}};
  // The sides are 3, 4 and the closing 5. The polyline below leaves out that last 5 and gets 7.
  EXPECT_DOUBLE_EQ(ringPerimeter(points), 12);
  EXPECT_DOUBLE_EQ(polylineLength(points), 7);
  EXPECT_EQ(ringPerimeter(Ring{}), 0);
  EXPECT_EQ(polylineLength(Polyline{{1, 1}}), 0);
}

TEST(RegionTest, BoundsOfNothingAreInvertedInfinitiesAndHolesAreIgnored) {
  // An inverted box is the neutral start for growing by min and max: the first finite point
  // replaces all four limits.
  const Bounds2 empty = ringBounds({});
  EXPECT_EQ(empty.minX, std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.minY, std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.maxX, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.maxY, -std::numeric_limits<double>::infinity());

  // The hole spans y from -5 to 15, past the outer ring at both ends, but the bounds stay at 0 to
  // 10.
  const Region sticking = makeRegion(rectRing(10, 10), {rectRing(4, 20, 3, -5)});
  const Bounds2 b = regionBounds(sticking);
  EXPECT_EQ(b.minX, 0);
  EXPECT_EQ(b.minY, 0);
  EXPECT_EQ(b.maxX, 10);
  EXPECT_EQ(b.maxY, 10);
}

TEST(RegionTest, TranslationMovesEveryRingAndKeepsArea) {
  const Region r = makeRegion(rectRing(10, 10), {reversed(rectRing(2, 2, 4, 4))});
  const Region moved = translateRegion(r, 7, -3);
  EXPECT_DOUBLE_EQ(regionArea(moved), regionArea(r));
  // The hole's lower left corner goes from (4, 4) to (4 + 7, 4 - 3) = (11, 1).
  const Bounds2 hole = ringBounds(moved.holes[0]);
  EXPECT_EQ(hole.minX, 11);
  EXPECT_EQ(hole.minY, 1);
  EXPECT_EQ(translateRing(r.outer, 7, -3), moved.outer);
}

TEST(DedupeTest, PerAxisToleranceAndClosingCopy) {
  struct Case {
    std::string name;
    std::vector<Vec2> in;
    std::vector<Vec2> out;
  };
  const double t = 1e-6;
  // dedupePoints is called without a tolerance, so these cases pin its default: a difference of t
  // on an axis is still near, 1.2 t is already apart. In the third case 1.2 t is only 0.6 t from
  // the dropped point but 1.2 t from the last kept one, so it stays. In the tail case the two last
  // points are 1.8 t apart and do not merge with each other; each has to be matched with the first
  // point.
  const std::vector<Case> cases = {
      {"near in both axes is dropped", {{0, 0}, {t / 2, t / 2}, {5, 0}}, {{0, 0}, {5, 0}}},
      {"far in one axis only is kept", {{0, 0}, {2 * t, 0}, {5, 5}}, {{0, 0}, {2 * t, 0}, {5, 5}}},
      {"compared with the last kept point",
       {{0, 0}, {0.6 * t, 0}, {1.2 * t, 0}, {5, 5}},
       {{0, 0}, {1.2 * t, 0}, {5, 5}}},
      {"closing copy removed", {{0, 0}, {5, 0}, {5, 5}, {0, 0}}, {{0, 0}, {5, 0}, {5, 5}}},
      {"several tail points near the first removed",
       {{0, 0}, {5, 0}, {5, 5}, {-0.9 * t, 0}, {0.9 * t, t}},
       {{0, 0}, {5, 0}, {5, 5}}},
      {"a lone point stays", {{1, 1}, {1, 1}}, {{1, 1}}},
      {"nothing stays nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dedupePoints(c.in), c.out);
  }
}

TEST(SimplifyTest, DropsCollinearVerticesButNeverCollapsesARing) {
  // Holds two edge midpoints and a repeated corner. The result must still start at (0, 0), since
  // the rings are compared vertex by vertex.
  const Ring squareWithMidpoints{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}, {0, 5}};
  EXPECT_EQ(simplifyRing(squareWithMidpoints), rectRing(10, 10));

  // Dropping each collinear vertex would leave no ring at all, so only the repeated (10, 0) goes
  // and the other four points stay.
  const Ring collinear{{0, 0}, {5, 0}, {10, 0}, {10, 0}, {20, 0}};
  EXPECT_EQ(simplifyRing(collinear), (Ring{{0, 0}, {5, 0}, {10, 0}, {20, 0}}));

  // The tip of a spike turns by 180°, which has no cross product.
  const Ring spiked{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 15}, {5, 10}, {0, 10}};
  const Ring simplified = simplifyRing(spiked);
  EXPECT_EQ(std::count(simplified.begin(), simplified.end(), Vec2{5, 15}), 0);
  // The spike encloses no area, so 100 shows that its removal did not take a real corner along.
  EXPECT_DOUBLE_EQ(signedArea(simplified), 100);

  // A vertex that turns by more than the tolerance stays.
  const Ring bent{{0, 0}, {5, 0.01}, {10, 0}, {10, 10}, {0, 10}};
  // The edges rise and then fall with a slope of 0.002, a turn of about 0.004. That is above the
  // default tolerance but below the 0.01 given in the next call.
  EXPECT_EQ(simplifyRing(bent).size(), 5u);
  EXPECT_EQ(simplifyRing(bent, 0.01).size(), 4u);
}

TEST(PointInRingTest, BoundaryCountsAsInsideAndNotchesAsOutside) {
  struct Case {
    Vec2 p;
    bool inside;
  };
  const std::vector<Case> cases = {
      {{5, 5}, true},    {{25, 15}, true},       {{15, 5}, true},    // interior, both arms, base
      {{15, 15}, false}, {{15, 10.0001}, false},                     // inside the notch
      {{0, 0}, true},    {{20, 10}, true},       {{10, 20}, true},   // vertices
      {{15, 10}, true},  {{30, 7}, true},        {{5, 20}, true},    // on edges
      {{-1, 5}, false},  {{31, 20}, false},      {{15, 21}, false},  // outside
      {{35, 10}, false}, {{-5, 20}, false},      {{15, 20}, false},  // level with horizontal edges
      {{-1, 10}, false}, {{5, 10}, true},        {{25, 10}, true},   // rays through vertices
  };
  // Winding must not change the answer, so each point is tried against both directions.
  for (const Ring& ring : {uShape(), reversed(uShape())}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
      EXPECT_EQ(pointInRing(ring, c.p), c.inside);
    }
  }
  EXPECT_FALSE(pointInRing(Ring{}, Vec2{0, 0}));
}

// Teeth of alternating heights on a base: many tall edges across many bands, and horizontal
// edges at several levels.
Ring comb(int teeth, double x0 = 0, double y0 = 0, double unit = 1) {
  Ring ring{{x0, y0}};
  for (int t = 0; t < teeth; ++t) {
    // Tops cycle through 2, 3 and 4 units. Each tooth rises vertically, runs flat for one unit and
    // then slants down to the foot of the next one.
    const double left = x0 + 2 * t * unit, top = y0 + (t % 3 + 2) * unit;
    ring.insert(ring.end(), {{left + unit, y0}, {left + unit, top}, {left + 2 * unit, top}});
  }
  // The closing edge lies at 6 units, above the tallest tooth, so the outline does not cross
  // itself.
  ring.insert(ring.end(), {{x0 + 2 * teeth * unit, y0 + 6 * unit}, {x0, y0 + 6 * unit}});
  // The points were laid out counter-clockwise, so the ring returned is clockwise.
  return reversed(ring);
}

TEST(RingLocatorTest, AnswersAsPointInRingDoes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Ring withNaN = comb(40);
  // Only an x is spoiled. A NaN in y would end up in the list of heights below and break the
  // ordering that std::sort requires.
  withNaN[17].x = nan;
  struct Case {
    std::string name;
    Ring ring;
  };
  const std::vector<Case> cases = {
      {"comb", comb(70)},
      {"comb the other way round", reversed(comb(70))},
      {"comb far away in fine units", comb(70, 123456.789, -98765.4321, 0.001)},
      {"a few edges", uShape()},
      {"a NaN", withNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ring& ring = c.ring;
    const RingLocator locator(ring);
    // Vertices, edge midpoints, and a grid reaching past the box, level with every vertex too.
    std::vector<Vec2> points;
    const Bounds2 box = ringBounds(ring);
    // The grid takes 97 steps across and 13 up. The loops run from -3 to 100 and from -3 to 16,
    // which is three steps beyond the box on each side.
    const double stepX = (box.maxX - box.minX) / 97, stepY = (box.maxY - box.minY) / 13;
    std::vector<double> ys;
    for (int j = -3; j <= 16; ++j) ys.push_back(box.minY + j * stepY);
    for (size_t i = 0; i < ring.size(); ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
      points.insert(points.end(), {a, Vec2{(a.x + b.x) / 2, (a.y + b.y) / 2}});
      ys.push_back(a.y);
    }
    std::sort(ys.begin(), ys.end());
    // Many vertices share a height: the 213 of comb(70) lie on just five levels. Without this, the
    // same rows would be tested again for each vertex.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (int i = -3; i <= 100; ++i) {
      for (double y : ys) points.push_back(Vec2{box.minX + i * stepX, y});
    }
    size_t inside = 0, mismatches = 0;
    for (Vec2 p : points) {
      const bool expected = pointInRing(ring, p);
      inside += expected;
      // The right-hand side runs only on a mismatch, so the count is exact while only the first
      // bad point is printed.
      if (locator.contains(p) != expected && ++mismatches == 1) {
        ADD_FAILURE() << "at " << p.x << ", " << p.y;
      }
    }
    EXPECT_EQ(mismatches, 0u);
    // Agreement means little if nearly all points have the same answer, so between a tenth and
    // nine tenths of them must lie inside.
    EXPECT_GT(inside, points.size() / 10);
    EXPECT_LT(inside, points.size() * 9 / 10);
  }
}

TEST(PointOnSegmentTest, ExactCollinearityInsideTheBox) {
  EXPECT_TRUE(pointOnSegment(Vec2{2, 1}, Vec2{0, 0}, Vec2{4, 2}));
  EXPECT_TRUE(pointOnSegment(Vec2{4, 2}, Vec2{0, 0}, Vec2{4, 2}));
  // On the same line but past the end, so collinearity alone is not enough.
  EXPECT_FALSE(pointOnSegment(Vec2{6, 3}, Vec2{0, 0}, Vec2{4, 2}));
  // Off the line by 1e-7 and already refused: this predicate has no tolerance.
  EXPECT_FALSE(pointOnSegment(Vec2{2, 1.0000001}, Vec2{0, 0}, Vec2{4, 2}));
}

TEST(SegmentsCrossTest, CrossingsOverlapsAndTouches) {
  struct Case {
    std::string name;
    Vec2 a, b, c, d;
    bool cross;
  };
  const double tol = 1e-6;
  // Collinear segments count only when they share more than tol of length: 9 to 10 is a crossing,
  // an overlap of half of tol is not. The nearly collinear pair strays at most 1e-8 from the axis
  // and shares x from 5 to 10.
  const std::vector<Case> cases = {
      {"proper crossing", {0, 0}, {10, 0}, {5, -5}, {5, 5}, true},
      {"disjoint", {0, 0}, {10, 0}, {15, -5}, {15, 5}, false},
      {"parallel apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
      {"collinear end to end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, false},
      {"collinear with a gap", {0, 0}, {10, 0}, {11, 0}, {20, 0}, false},
      {"collinear overlap", {0, 0}, {10, 0}, {9, 0}, {20, 0}, true},
      {"collinear overlap reversed", {0, 0}, {10, 0}, {20, 0}, {9, 0}, true},
      {"overlap within tolerance", {0, 0}, {10, 0}, {10 - tol / 2, 0}, {20, 0}, false},
      {"nearly collinear overlap", {0, 0}, {10, 0}, {5, 1e-8}, {15, -1e-8}, true},
      {"degenerate first segment", {0, 0}, {0, 0}, {0, 0}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segmentsCross(c.a, c.b, c.c, c.d, tol), c.cross);
  }
}

TEST(SelfIntersectionTest, OnlyCrossingsOrOverlapsOfNonAdjacentEdges) {
  struct Case {
    std::string name;
    Ring ring;
    bool intersects;
  };
  // Neighbouring edges of the square share corners, which does not count. In the bow tie the first
  // and third edges cross at (5, 5).
  const std::vector<Case> cases = {
      {"square", rectRing(10, 10), false},
      {"concave", uShape(), false},
      {"triangle", {{0, 0}, {10, 0}, {0, 10}}, false},
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
      {"collinear edges touching end to end", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"doubling back along an edge", {{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 5}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ringSelfIntersects(c.ring), c.intersects);
  }
}

TEST(SegmentIntersectionTest, HitsMissesAndParallels) {
  const auto hit = segmentIntersection(Vec2{0, 0}, Vec2{10, 0}, Vec2{4, -2}, Vec2{4, 6});
  ASSERT_TRUE(hit.has_value());
  expectNear2(hit->at, Vec2{4, 0});
  // Each parameter is a fraction of its own segment: x = 4 of 10 gives t = 0.4, and y = 0 is 2 of
  // the 8 units from -2 to 6, so u = 0.25.
  EXPECT_DOUBLE_EQ(hit->t, 0.4);
  EXPECT_DOUBLE_EQ(hit->u, 0.25);

  EXPECT_FALSE(segmentIntersection(Vec2{0, 0}, Vec2{10, 0}, Vec2{0, 1}, Vec2{10, 1}));
  EXPECT_FALSE(segmentIntersection(Vec2{0, 0}, Vec2{10, 0}, Vec2{12, -1}, Vec2{12, 1}));
  // Just past the end but within eps of it still counts.
  const auto nearEnd =
      segmentIntersection(Vec2{0, 0}, Vec2{1, 0}, Vec2{1 + 5e-7, -1}, Vec2{1 + 5e-7, 1});
  ASSERT_TRUE(nearEnd.has_value());
  // The parameter is reported as computed, about 1.0000005, and not clamped to the end, so callers
  // can receive values slightly outside 0 to 1.
  EXPECT_GT(nearEnd->t, 1);
}

TEST(SegmentIntersectionTest, RayMeasuresInUnitsOfItsDirection) {
  const auto hit = raySegmentIntersection(Vec2{0, 0}, Vec2{2, 0}, Vec2{10, -1}, Vec2{10, 1});
  ASSERT_TRUE(hit.has_value());
  // The direction is not normalised: 10 units at 2 per step make t = 5.
  EXPECT_DOUBLE_EQ(hit->t, 5);
  expectNear2(hit->at, Vec2{10, 0});
  // The line would meet the segment at t = -10, behind the origin of the ray.
  EXPECT_FALSE(raySegmentIntersection(Vec2{0, 0}, Vec2{-1, 0}, Vec2{10, -1}, Vec2{10, 1}));
  EXPECT_FALSE(raySegmentIntersection(Vec2{0, 0}, Vec2{1, 0}, Vec2{10, 1}, Vec2{10, 3}));
  EXPECT_FALSE(raySegmentIntersection(Vec2{0, 0}, Vec2{1, 0}, Vec2{5, 1}, Vec2{9, 1}));
}

TEST(SegmentProjectionTest, ClosestPointIsClampedAndLineProjectionIsNot) {
  const Vec2 a{0, 0};
  const Vec2 b{10, 0};
  const SegmentClosest before = closestOnSegment(Vec2{-3, 4}, a, b);
  // The foot of the perpendicular is at x = -3, before the start, so t is clamped to 0 and the
  // distance is the 3-4-5 hypotenuse to a.
  EXPECT_EQ(before.t, 0);
  EXPECT_EQ(before.at, a);
  EXPECT_DOUBLE_EQ(before.d, 5);
  const SegmentClosest middle = closestOnSegment(Vec2{7, -2}, a, b);
  EXPECT_DOUBLE_EQ(middle.t, 0.7);
  EXPECT_DOUBLE_EQ(middle.d, 2);
  // A segment of zero length has no direction to project on; the answer falls back to its single
  // point with t = 0.
  const SegmentClosest point = closestOnSegment(Vec2{3, 4}, a, a);
  EXPECT_EQ(point.t, 0);
  EXPECT_DOUBLE_EQ(point.d, 5);

  const auto beyond = projectOnLine(Vec2{13, 5}, a, b);
  ASSERT_TRUE(beyond.has_value());
  EXPECT_DOUBLE_EQ(beyond->t, 1.3);
  EXPECT_FALSE(beyond->inside);
  expectNear2(beyond->at, Vec2{13, 0});
  const auto within = projectOnLine(Vec2{10, 5}, a, b);
  ASSERT_TRUE(within.has_value());
  // The foot lies exactly at b, so t = 1 still counts as inside.
  EXPECT_TRUE(within->inside);
  EXPECT_FALSE(projectOnLine(Vec2{1, 1}, b, b).has_value());
}

// Distance from p to the polyline start + emitted points.
double distanceToPolyline(Vec2 p, const std::vector<Vec2>& line) {
  // Fewer than two points leave this at infinity, so a flattening that emits nothing fails the
  // tolerance checks.
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < line.size(); ++i) {
    best = std::min(best, closestOnSegment(p, line[i - 1], line[i]).d);
  }
  return best;
}

Vec2 cubicAt(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double t) {
  // Sums the Bernstein weights directly, independent of how the curve is subdivided. At t = 0.5
  // they are 1/8, 3/8, 3/8 and 1/8.
  const double s = 1 - t;
  return add2(add2(scale2(p0, s * s * s), scale2(c1, 3 * s * s * t)),
              add2(scale2(c2, 3 * s * t * t), scale2(p3, t * t * t)));
}

TEST(FlattenTest, DepthZeroAndStraightCurvesEmitOnlyTheEnd) {
  const Vec2 p0{0, 0};
  const Vec2 p3{30, 0};
  std::vector<Vec2> out;
  const auto collect = [&](Vec2 p) { out.push_back(p); };
  // The arch reaches y = 15, far beyond the 0.05 tolerance, but depth 0 allows no split. The end
  // point is emitted all the same.
  flattenCubic(p0, Vec2{0, 20}, Vec2{30, 20}, p3, 0.05, 0, collect);
  EXPECT_EQ(out, std::vector<Vec2>{p3});
  out.clear();
  // Both control points lie on the chord, so the curve is flat at once, although 18 levels are
  // available.
  flattenCubic(p0, Vec2{10, 0}, Vec2{20, 0}, p3, 0.05, 18, collect);
  EXPECT_EQ(out, std::vector<Vec2>{p3});
}

TEST(FlattenTest, CurvedCubicStaysWithinToleranceOfThePolyline) {
  struct Case {
    std::string name;
    Vec2 p0, c1, c2, p3;
  };
  // These shapes defeat simple flatness tests. The s curve passes through (15, 15), the middle of
  // its own chord, so checking the midpoint alone would take it for straight. The closed loop has
  // a chord of zero length, and the last case has only its second control point off the chord.
  const std::vector<Case> cases = {
      {"arch", {0, 0}, {0, 20}, {30, 20}, {30, 0}},
      {"s curve", {0, 0}, {40, 0}, {-10, 30}, {30, 30}},
      {"closed loop", {0, 0}, {20, 20}, {-20, 20}, {0, 0}},
      {"one control point on the chord", {0, 0}, {10, 0}, {20, 20}, {30, 0}},
  };
  const double tol = 0.05;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start has to be added here because flattenCubic emits only the points after it; without
    // it the first piece would be missing from the distance check.
    std::vector<Vec2> line{c.p0};
    flattenCubic(c.p0, c.c1, c.c2, c.p3, tol, 18, [&](Vec2 p) { line.push_back(p); });
    EXPECT_GT(line.size(), 4u);
    // The end must match exactly, not just within tolerance, so that consecutive curves join
    // without a gap.
    EXPECT_EQ(line.back(), c.p3);
    for (int i = 0; i <= 400; ++i) {
      EXPECT_LE(distanceToPolyline(cubicAt(c.p0, c.c1, c.c2, c.p3, i / 400.0), line), tol);
    }
  }
}

TEST(FlattenTest, QuadraticFollowsTheParabola) {
  const Vec2 p0{0, 0};
  const Vec2 c{10, 20};
  const Vec2 p2{20, 0};
  std::vector<Vec2> line{p0};
  // The curve peaks at (10, 10), half the height of the control point, so a single chord would
  // miss it by 10 against a tolerance of 0.01.
  flattenQuadratic(p0, c, p2, 0.01, 18, [&](Vec2 p) { line.push_back(p); });
  EXPECT_EQ(line.back(), p2);
  for (int i = 0; i <= 200; ++i) {
    const double t = i / 200.0;
    const double s = 1 - t;
    const Vec2 q = add2(add2(scale2(p0, s * s), scale2(c, 2 * s * t)), scale2(p2, t * t));
    EXPECT_LE(distanceToPolyline(q, line), 0.01);
  }
}

}  // namespace
}  // namespace varkel
