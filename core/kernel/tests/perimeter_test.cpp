// Tests for the perimeter parameterisation of rings and for edge references.
#include "kernel/perimeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace varkel {
namespace {

// Each axis is checked on its own, so `tol` bounds the error per coordinate and not the distance.
// A failure is reported at these lines, which is why callers that loop set a SCOPED_TRACE first.
void expectNear2(Vec2 actual, Vec2 expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

// 100 × 50: vertex parameters 0, 1/3, 1/2, 5/6 over a perimeter of 300.
Ring plate() { return rectRing(100, 50); }

// `step` is only a target edge length: the vertex count is rounded, so circle(20, 3) has 125.66 /
// 3 = 41.9, hence 42 vertices. The ring is counter-clockwise from (radius, 0), and its first
// vertex is not repeated at the end.
Ring circle(double radius, double step) {
  const int n = static_cast<int>(std::round(2 * std::numbers::pi * radius / step));
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    ring.push_back(Vec2{radius * std::cos(a), radius * std::sin(a)});
  }
  return ring;
}

// There is one entry more than there are vertices, because the closing edge back to vertex 0 adds
// the last one. That edge has zero length for a single vertex, which gives {0, 0}, while an empty
// ring still yields the starting 0.
TEST(PerimeterTest, CumulativeLengthsEndWithThePerimeter) {
  EXPECT_EQ(cumulativeLengths(plate()), (std::vector<double>{0, 100, 150, 250, 300}));
  EXPECT_EQ(cumulativeLengths(Ring{}), std::vector<double>{0});
  EXPECT_EQ(cumulativeLengths(Ring{{2, 2}}), (std::vector<double>{0, 0}));
}

TEST(PerimeterTest, PointAtParameterWrapsModuloOne) {
  struct Case {
    double t;
    Vec2 p;
  };
  // 0.9 is a length of 270, 20 down the left side from (0, 50), hence (0, 30). -0.25 wraps to
  // 0.75, a length of 225. -1e-17 is the delicate one: adding 1 to it gives exactly 1.0 in double
  // precision, and the result must still be vertex 0.
  for (const Case& c :
       {Case{0, {0, 0}}, Case{0.25, {75, 0}}, Case{1.0 / 3, {100, 0}}, Case{0.5, {100, 50}},
        Case{0.75, {25, 50}}, Case{0.9, {0, 30}}, Case{1, {0, 0}}, Case{1.25, {75, 0}},
        Case{-0.25, {25, 50}}, Case{-1e-17, {0, 0}}}) {
    SCOPED_TRACE(c.t);
    expectNear2(pointAtParameter(plate(), c.t), c.p);
  }
}

// With a zero perimeter a fraction of the length means nothing, so the answers are fixed by rule:
// the origin for no vertices, otherwise the shared point, with parameter 0 and a path of one
// point. Coincident vertices collapse to one parameter.
TEST(PerimeterTest, DegenerateRingsHaveFixedPoints) {
  EXPECT_EQ(pointAtParameter(Ring{}, 0.3), (Vec2{0, 0}));
  EXPECT_EQ(pointAtParameter(Ring{{4, 5}}, 0.3), (Vec2{4, 5}));
  EXPECT_EQ(pointAtParameter(Ring{{4, 5}, {4, 5}, {4, 5}}, 0.3), (Vec2{4, 5}));
  EXPECT_EQ(parameterOfPoint(Ring{{4, 5}, {4, 5}}, Vec2{0, 0}), 0);
  EXPECT_EQ(vertexParameters(Ring{{4, 5}, {4, 5}}), std::vector<double>{0});
  EXPECT_EQ(spanPath(Ring{{4, 5}, {4, 5}}, Span{0.1, 0.2}), (Polyline{{4, 5}}));
  EXPECT_EQ(spanPath(Ring{{4, 5}}, Span{0.1, 0.2}), (Polyline{{4, 5}}));
}

TEST(PerimeterTest, ParameterOfPointInvertsPointAtParameter) {
  // Irregular, with a zero-length edge that must be skipped.
  const Ring ring{{0, 0}, {40, -5}, {40, -5}, {55, 20}, {30, 45}, {-10, 30}};
  // The loop stops at 49/50, since t = 1 is the same point as t = 0 and would come back as 0.
  for (int i = 0; i < 50; ++i) {
    const double t = i / 50.0;
    SCOPED_TRACE(t);
    EXPECT_NEAR(parameterOfPoint(ring, pointAtParameter(ring, t)), t, 1e-12);
  }
}

TEST(PerimeterTest, ParameterOfPointProjectsOntoTheClosestEdge) {
  EXPECT_NEAR(parameterOfPoint(plate(), Vec2{75, -3}), 0.25, 1e-15);
  EXPECT_NEAR(parameterOfPoint(plate(), Vec2{105, 25}), 125.0 / 300, 1e-15);
  EXPECT_EQ(parameterOfPoint(plate(), Vec2{0, 0}), 0);    // vertex 0 is 0, never 1
  EXPECT_EQ(parameterOfPoint(plate(), Vec2{-4, -3}), 0);  // beyond a corner
  EXPECT_EQ(parameterOfPoint(plate(), Vec2{100, 0}), 1.0 / 3);
  // The centre is 25 from both the bottom and the top side. The bottom edge comes first and gives
  // 50/300; the top one would give 200/300.
  EXPECT_DOUBLE_EQ(parameterOfPoint(plate(), Vec2{50, 25}), 50.0 / 300);  // first edge on ties
}

TEST(PerimeterTest, VertexParametersAreFractionsOfThePerimeter) {
  const std::vector<double> params = vertexParameters(plate());
  ASSERT_EQ(params.size(), 4u);
  EXPECT_EQ(params[0], 0);
  EXPECT_DOUBLE_EQ(params[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(params[2], 0.5);
  EXPECT_DOUBLE_EQ(params[3], 5.0 / 6);
}

TEST(SpanTest, PathFollowsTheRingAndCanWrapPastVertexZero) {
  struct Case {
    std::string name;
    Span span;
    Polyline path;
  };
  // Equal ends mean one full turn, not an empty path, so the start point is repeated at the end. A
  // span that starts on a vertex lists that vertex once. {-0.1, 1.1} is reduced to {0.9, 0.1}
  // before walking, so its nominal width of 1.2 does not add a turn.
  const std::vector<Case> cases = {
      {"within one edge", {0.1, 0.2}, {{30, 0}, {60, 0}}},
      {"across a corner", {0.25, 0.4}, {{75, 0}, {100, 0}, {100, 20}}},
      {"wrapping past vertex 0", {0.9, 0.1}, {{0, 30}, {0, 0}, {30, 0}}},
      {"starting on a vertex", {1.0 / 3, 0.5}, {{100, 0}, {100, 50}}},
      {"whole loop", {0.25, 0.25}, {{75, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}, {75, 0}}},
      {"parameters outside [0, 1)", {-0.1, 1.1}, {{0, 30}, {0, 0}, {30, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Polyline path = spanPath(plate(), c.span);
    ASSERT_EQ(path.size(), c.path.size());
    for (size_t i = 0; i < path.size(); ++i) expectNear2(path[i], c.path[i]);
  }
}

TEST(SpanTest, PathLengthIsTheSpanFractionOfThePerimeter) {
  const Ring ring = circle(20, 3);
  const double perimeter = ringPerimeter(ring);
  for (const Span& span : {Span{0.1, 0.35}, Span{0.8, 0.05}, Span{0.5, 0.5}}) {
    SCOPED_TRACE(span.from);
    double width = span.to - span.from;
    // {0.8, 0.05} gives -0.75 and so a quarter of the ring; {0.5, 0.5} gives 0 and so the whole of
    // it.
    if (width <= 0) width += 1;
    EXPECT_NEAR(polylineLength(spanPath(ring, span)), width * perimeter, 1e-9);
  }
}

TEST(SpanTest, ChordAndSagitta) {
  const SpanEnds chord = spanChord(plate(), Span{0.9, 0.1});
  expectNear2(chord.from, Vec2{0, 30});
  expectNear2(chord.to, Vec2{30, 0});

  // Both ends lie on the bottom side, so the path is its own chord and nothing bulges.
  EXPECT_EQ(spanSagitta(plate(), Span{0.1, 0.2}), 0);
  // Path (50, 0), (100, 0), (100, 25): the corner lies 1250 / |(50, 25)| from the chord.
  EXPECT_NEAR(spanSagitta(plate(), Span{50.0 / 300, 125.0 / 300}), 1250 / std::hypot(50, 25), 1e-9);
  // A quarter of a finely sampled circle bulges r·(1 − cos 45°).
  const Ring round = circle(50, 0.5);
  EXPECT_NEAR(spanSagitta(round, Span{0, 0.25}), 50 * (1 - std::cos(std::numbers::pi / 4)), 0.01);
}

TEST(StraightRunTest, RectangleHasFourSidesAndACircleNone) {
  const std::vector<Span> runs = straightRuns(plate());
  ASSERT_EQ(runs.size(), 4u);
  // The last side ends at vertex 0, whose parameter is reported as 0 and not 1, so its `to` is
  // smaller than its `from`.
  const std::vector<Span> expected{{0, 1.0 / 3}, {1.0 / 3, 0.5}, {0.5, 5.0 / 6}, {5.0 / 6, 0}};
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(runs[i].from, expected[i].from);
    EXPECT_DOUBLE_EQ(runs[i].to, expected[i].to);
  }
  EXPECT_TRUE(straightRuns(circle(50, 2)).empty());
  EXPECT_TRUE(straightRuns(Ring{{0, 0}, {10, 0}}).empty());
}

TEST(StraightRunTest, RunsSpanCollinearVerticesButNeitherCurvesNorVertexZero) {
  struct Case {
    std::string name;
    Ring ring;
    StraightRunOptions options;
    size_t runs;
  };
  // A midpoint on a side is absorbed, leaving 4 runs. When that midpoint is vertex 0, the bottom
  // side is cut into two runs there, giving 5. In the gentle bend the bottom contributes two runs
  // and the other three sides one each.
  const std::vector<Case> cases = {
      {"midpoint on a side", {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}}, {}, 4},
      {"vertex 0 in the middle of a side", {{50, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, {}, 5},
      {"short side below the minimum", rectRing(100, 5), {}, 2},
      {"short side with a lower minimum", rectRing(100, 5), {4, 0.05}, 4},
      // Each edge turns 0.03 rad: the third edge is 0.06 off the first, so the bend splits into
      // two runs although neighbours stay within the tolerance.
      {"gentle bend", {{0, 0}, {10, 0}, {20, 0.3}, {29.99, 0.9}, {29.99, 20}, {0, 20}}, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(straightRuns(c.ring, c.options).size(), c.runs);
  }
}

TEST(EdgeRefTest, EndsOnVerticesFollowThemAndOthersKeepTheirFraction) {
  const Ring before = plate();
  const EdgeRef corner = makeEdgeRef(before, Vec2{100, 0}, Vec2{100, 50});
  EXPECT_TRUE(corner.ends[0]);
  EXPECT_TRUE(corner.ends[1]);
  const EdgeRef partial = makeEdgeRef(before, Vec2{50, 0}, Vec2{100, 0});
  EXPECT_FALSE(partial.ends[0]);
  EXPECT_TRUE(partial.ends[1]);

  // Make the plate taller: the right side's vertex parameters move.
  const Ring after = rectRing(100, 80);
  const SpanEnds side = resolveEdgeRef(after, corner);
  expectNear2(side.from, Vec2{100, 0});
  expectNear2(side.to, Vec2{100, 80});
  const SpanEnds half = resolveEdgeRef(after, partial);
  // The partial end sits at 50/300 = 1/6. On the taller plate the perimeter is 360, so the same
  // fraction lands at (60, 0) and not at the old (50, 0).
  expectNear2(half.from, pointAtParameter(after, partial.span.from));
  expectNear2(half.to, Vec2{100, 0});
  EXPECT_TRUE(edgeRefValid(after, corner));
}

// The offsets bracket the snapping distance from both sides: 1.5e-5 and 1.9e-5 snap, 2.1e-5 and
// 3e-5 do not.
TEST(EdgeRefTest, VertexSnapUsesTwoClippingUnits) {
  const Ring ring = plate();
  const EdgeRef near = makeEdgeRef(ring, Vec2{100 - 1.5e-5, 0}, Vec2{100, 1.9e-5});
  EXPECT_TRUE(near.ends[0]);
  EXPECT_TRUE(near.ends[1]);
  const EdgeRef far = makeEdgeRef(ring, Vec2{100 - 3e-5, 0}, Vec2{100, 2.1e-5});
  EXPECT_FALSE(far.ends[0]);
  EXPECT_FALSE(far.ends[1]);
}

TEST(EdgeRefTest, SnappingMeasuresCircularDistance) {
  // 0.99 is nearer to vertex 0 (at 0, i.e. 1) than to the last vertex at 5/6.
  const EdgeRef ref{Span{5.0 / 6, 0.99}, {true, true}};
  // Across the wrap 0.99 is 0.01 from vertex 0 and about 0.157 from 5/6. A plain difference would
  // choose 5/6 for it and put both ends on (0, 50).
  const SpanEnds ends = resolveEdgeRef(plate(), ref);
  expectNear2(ends.from, Vec2{0, 50});
  expectNear2(ends.to, Vec2{0, 0});
}

TEST(EdgeRefTest, CollapsedEdgeIsInvalid) {
  // The notch vertices lie at 199.5 and 200.5 of a perimeter of 300. After the collapse both stand
  // at 200, so the two ends resolve to one point and no edge is left.
  const Ring before{{0, 0}, {100, 0}, {100, 50}, {50.5, 50}, {49.5, 50}, {0, 50}};
  const EdgeRef notch = makeEdgeRef(before, Vec2{50.5, 50}, Vec2{49.5, 50});
  EXPECT_TRUE(edgeRefValid(before, notch));
  // The short edge shrinks to nothing when its two vertices meet.
  const Ring collapsed{{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 50}, {0, 50}};
  EXPECT_FALSE(edgeRefValid(collapsed, notch));
}

}  // namespace
}  // namespace varkel
