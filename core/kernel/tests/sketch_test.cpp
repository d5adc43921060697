// Tests for sketch curves, point insertion, corner rounding and bevelling, tracing and JSON.
#include "kernel/sketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/sketch_corners.h"
#include "kernel/sketch_json.h"
#include "kernel/sketch_trace.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {
namespace {

constexpr double kPi = std::numbers::pi;
// Largest distance in millimetres accepted between a curve and its polyline. Tests that sample
// with the default options count on that default being no coarser than this.
constexpr double kTol = 0.05;

// A closed sketch lists each point once and the edge back to the first is implied. Repeating the
// first point at the end makes an invalid sketch with two overlapping nodes.
Sketch makeSketch(const std::vector<Vec2>& points, bool closed, NodeKind kind = NodeKind::kSmooth) {
  Sketch sketch;
  for (Vec2 p : points) sketch.nodes.push_back(smoothNode(p.x, p.y, kind));
  sketch.closed = closed;
  return sketch;
}

// Nodes run counter-clockwise from the lower left corner (x0, y0), so node 2 is the opposite
// corner. The tests rely on this order when they set radii by index.
Sketch cornerSquare(double size, double x0 = 0, double y0 = 0) {
  return makeSketch({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, true,
                    NodeKind::kCorner);
}

// Evaluates the cubic Bézier directly from its Bernstein form, so sampled polylines can be checked
// against a curve that did not go through the flattening code. t = 0 gives p0 and t = 1 gives p3.
Vec2 cubicAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double t) {
  const double s = 1 - t;
  return add2(add2(scale2(p0, s * s * s), scale2(p1, 3 * s * s * t)),
              add2(scale2(p2, 3 * s * t * t), scale2(p3, t * t * t)));
}

// Distance to the nearest edge, not to the nearest vertex. For a closed path the modulo adds the
// edge from the last point to the first; an open path needs at least two points to have an edge at
// all.
double distanceToPath(Vec2 p, const std::vector<Vec2>& path, bool closed) {
  double best = std::numeric_limits<double>::infinity();
  const size_t edges = closed ? path.size() : path.size() - 1;
  for (size_t i = 0; i < edges; ++i) {
    best = std::min(best, closestOnSegment(p, path[i], path[(i + 1) % path.size()]).d);
  }
  return best;
}

// Largest distance of a point of either path from the other.
double pathGap(const std::vector<Vec2>& a, const std::vector<Vec2>& b, bool closed) {
  // Both directions are needed: a path covering just part of the other lies close to it
  // everywhere, and only the reverse pass notices the missing part.
  double gap = 0;
  for (Vec2 p : a) gap = std::max(gap, distanceToPath(p, b, closed));
  for (Vec2 p : b) gap = std::max(gap, distanceToPath(p, a, closed));
  return gap;
}

// The closing edge is included. The fillet tests use this to show that no coincident points remain
// where an arc ends on another vertex.
double shortestEdge(const Ring& ring) {
  double shortest = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < ring.size(); ++i) {
    shortest = std::min(shortest, distance2(ring[i], ring[(i + 1) % ring.size()]));
  }
  return shortest;
}

// Rounding or bevelling a corner removes its vertex, so the tests tell a treated corner from an
// untouched one by whether the original point is still in the ring.
bool hasPoint(const Ring& ring, Vec2 p) {
  return std::any_of(ring.begin(), ring.end(), [&](Vec2 q) { return distance2(p, q) < 1e-9; });
}

// Only SketchError is turned into text; any other exception passes through and fails the test. The
// fixed text returned when nothing is thrown cannot match an expected message, so a missing
// refusal shows up in the comparison.
std::string thrownMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const SketchError& e) {
    return e.what();
  }
  return "(no SketchError)";
}

// ---------------------------------------------------------------------------------------------

TEST(SketchValidateTest, FirstProblemWins) {
  // The last two points are 5e-7 apart, which is not zero but still counts as overlapping. The
  // position reported is that of the first point of the pair, 1.
  Sketch tooClose = makeSketch({{0, 0}, {10, 0}, {10, 5e-7}}, false);
  // The overlap is between node 3 and node 0 across the implied closing edge, so it is reported at
  // position 3.
  Sketch closingOverlap = makeSketch({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true);
  Sketch tense = makeSketch({{0, 0}, {10, 0}}, false);
  tense.tension = 1.5;
  Sketch badRadius = makeSketch({{0, 0}, {10, 0}, {10, 10}}, true);
  badRadius.nodes[1].radius = -2;
  // Wrong in two ways, too few points for a closed sketch and a tension of 3. Only the point count
  // may be reported.
  Sketch closedPairWithBadTension = makeSketch({{0, 0}, {10, 0}}, true);
  closedPairWithBadTension.tension = 3;
  Sketch nanRadius = makeSketch({{0, 0}, {10, 0}}, false);
  nanRadius.nodes[0].radius = std::nan("");
  Sketch fine = makeSketch({{0, 0}, {10, 0}, {10, 10}}, true);
  // A tension of 0 is the lower end of the valid range and a radius of 0 is allowed, so neither
  // may be taken for a problem.
  fine.tension = 0;
  fine.nodes[2].radius = 0;

  struct Case {
    const char* name;
    Sketch sketch;
    std::string message;  // empty: valid
  } cases[] = {
      {"one point", makeSketch({{0, 0}}, false), "un boceto necesita al menos dos puntos"},
      {"closed pair", makeSketch({{0, 0}, {10, 0}}, true),
       "un boceto cerrado necesita al menos tres puntos"},
      {"overlap", tooClose, "el boceto tiene dos puntos encimados en la posicion 1"},
      {"closing overlap", closingOverlap, "el boceto tiene dos puntos encimados en la posicion 3"},
      {"tension", tense, "la tension va de 0 a 1 y llego 1.5"},
      {"negative radius", badRadius, "el punto 1 pide un radio de -2"},
      {"NaN radius", nanRadius, "el punto 0 pide un radio de NaN"},
      {"earlier check wins", closedPairWithBadTension,
       "un boceto cerrado necesita al menos tres puntos"},
      {"valid", fine, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> problems = validateSketch(c.sketch);
    if (c.message.empty()) {
      EXPECT_TRUE(problems.empty());
      EXPECT_NO_THROW(sampleSegments(c.sketch));
    } else {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0], c.message);
      // Sampling validates first and throws the same text that validateSketch returns, so both
      // ways of finding the problem have to agree.
      EXPECT_EQ(thrownMessage([&] { sampleSegments(c.sketch); }), c.message);
    }
  }
}

TEST(SketchSampleTest, OpenTwoPointsIsAStraightSegment) {
  const Sketch sketch = makeSketch({{1, 2}, {11, 7}}, false);
  const std::vector<Polyline> segments = sampleSegments(sketch);
  ASSERT_EQ(segments.size(), 1u);
  // Compared exactly: a segment without neighbours has no bend, so flattening must add no point
  // between its two ends.
  EXPECT_EQ(segments[0], (Polyline{{1, 2}, {11, 7}}));
  EXPECT_EQ(samplePoints(sketch), (std::vector<Vec2>{{1, 2}, {11, 7}}));
  EXPECT_DOUBLE_EQ(sketchLength(sketch), std::hypot(10, 5));
  EXPECT_FALSE(sketchPolyline(sketch).closed);
}

TEST(SketchSampleTest, ClosedSmoothTriangleIsARoundedCurveThroughItsPoints) {
  const Sketch sketch = makeSketch({{0, 0}, {40, 0}, {20, 30}}, true);
  const std::vector<Polyline> segments = sampleSegments(sketch);
  const std::vector<Vec2> points = samplePoints(sketch);
  // Each start is the index in the joined point list where a segment begins. That point must be
  // exactly the node, not an approximation of it.
  const std::vector<int> starts = segmentStarts(segments);
  ASSERT_EQ(starts.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(points[starts[i]], sketch.nodes[i].at);
  EXPECT_NE(points.back(), points.front());

  // Every point of the exact curve lies within the tolerance of the polyline, and back.
  for (int i = 0; i < 3; ++i) {
    // The sketch sets no tension, and its samples are checked against a curve built with tension
    // 1, so this also pins 1 as the default.
    const BezierControls c = bezierControls(sketch, i, 1);
    const Vec2 a = sketch.nodes[i].at;
    const Vec2 b = sketch.nodes[(i + 1) % 3].at;
    for (int k = 0; k <= 200; ++k) {
      EXPECT_LE(distanceToPath(cubicAt(a, c.c1, c.c2, b, k / 200.0), segments[i], false),
                kTol + 1e-9);
    }
  }
  // Rounded: it bulges past the straight triangle.
  EXPECT_GT(std::abs(signedArea(points)), 600);
  EXPECT_TRUE(pointInRing(points, {20, 10}));
  EXPECT_NEAR(sketchLength(sketch), ringPerimeter(points), 1e-12);
}

TEST(SketchControlsTest, TensionOneIsUniformCatmullRom) {
  const std::vector<Vec2> p = {{0, 0}, {10, 5}, {25, 3}, {30, 20}};
  const Sketch sketch = makeSketch(p, false);
  // The middle segment is the one with a real neighbour at both ends, so all four points enter the
  // formula and no end rule is involved.
  const BezierControls c = bezierControls(sketch, 1, 1);
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    SCOPED_TRACE(t);
    const Vec2 bezier = cubicAt(p[1], c.c1, c.c2, p[2], t);
    // The usual Catmull-Rom polynomial for one coordinate. It gives b at t = 0 and cc at t = 1; a
    // and d only shape the tangents there.
    auto component = [&](double a, double b, double cc, double d) {
      return 0.5 * (2 * b + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t * t +
                    (-a + 3 * b - 3 * cc + d) * t * t * t);
    };
    EXPECT_NEAR(bezier.x, component(p[0].x, p[1].x, p[2].x, p[3].x), 1e-12);
    EXPECT_NEAR(bezier.y, component(p[0].y, p[1].y, p[2].y, p[3].y), 1e-12);
  }
}

TEST(SketchControlsTest, TensionZeroGivesStraightSegmentsBetweenSmoothPoints) {
  Sketch sketch = makeSketch({{0, 0}, {30, 0}, {30, 20}, {0, 20}}, true);
  sketch.tension = 0;
  // Exact equality shows that the curve is flat enough to need no extra points, so only the four
  // nodes come back.
  EXPECT_EQ(samplePoints(sketch), (std::vector<Vec2>{{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
}

TEST(SketchControlsTest, CornerNodesAndHandles) {
  Sketch sketch = makeSketch({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  sketch.nodes[1].kind = NodeKind::kCorner;
  // Arriving at and leaving the corner, the curve points straight at the neighbours.
  const BezierControls before = bezierControls(sketch, 0, 1);
  const BezierControls after = bezierControls(sketch, 1, 1);
  const Vec2 corner = sketch.nodes[1].at;
  // A cross product of 0 puts the control point on the line through the corner and its neighbour,
  // and the positive dot product puts it on the neighbour's side rather than beyond the corner.
  EXPECT_NEAR(cross2(sub2(before.c2, corner), sub2(sketch.nodes[0].at, corner)), 0, 1e-12);
  EXPECT_GT(dot2(sub2(before.c2, corner), sub2(sketch.nodes[0].at, corner)), 0);
  EXPECT_NEAR(cross2(sub2(after.c1, corner), sub2(sketch.nodes[2].at, corner)), 0, 1e-12);
  EXPECT_GT(dot2(sub2(after.c1, corner), sub2(sketch.nodes[2].at, corner)), 0);

  // A single handle is mirrored: the outgoing control is (20, 20) + (3, 4) = (23, 24) and the
  // incoming one is (20, 20) − (3, 4) = (17, 16). The node counts as a corner even though its
  // handles are aligned.
  sketch.nodes[2] = handleNode({20, 20}, {3, 4});
  EXPECT_EQ(sketch.nodes[2].kind, NodeKind::kCorner);
  EXPECT_EQ(bezierControls(sketch, 1, 1).c2, (Vec2{17, 16}));
  // Tension 0.3 leaves the control point where it was: explicit handles are used as given and not
  // scaled.
  EXPECT_EQ(bezierControls(sketch, 2, 0.3).c1, (Vec2{23, 24}));
}

TEST(SketchSampleTest, SegmentStartsAndNearestPoint) {
  const Sketch square = cornerSquare(10);
  const std::vector<Polyline> segments = sampleSegments(square);
  // Each straight segment holds two points, but a shared end is stored once in the joined list, so
  // the starts advance by one and the square has four points in all.
  EXPECT_EQ(segmentStarts(segments), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(samplePoints(square).size(), 4u);

  const NearestOnSegments near = nearestOnSegments(segments, {4, -1});
  EXPECT_EQ(near.segment, 0);
  EXPECT_EQ(near.at, (Vec2{4, 0}));
  EXPECT_DOUBLE_EQ(near.distance, 1);
  // On a shared corner the first segment wins.
  EXPECT_EQ(nearestOnSegments(segments, {11, -1}).segment, 0);
  // With no segments there is nothing to be near, and the index −1 says so; callers have to check
  // it before using it.
  EXPECT_EQ(nearestOnSegments({}, {0, 0}).segment, -1);
}

TEST(SketchSampleTest, ToleranceOutsideItsRangeIsTamed) {
  const Sketch circle = makeSketch({{50, 0}, {0, 50}, {-50, 0}, {0, -50}}, true);
  // Sampling at the smallest accepted tolerance is the reference: 0 and negative values are raised
  // to it. NaN falls back to the default tolerance instead.
  const size_t atFloor = samplePoints(circle, {kMinSampleTolerance, 18}).size();
  const size_t atDefault = samplePoints(circle).size();
  EXPECT_EQ(samplePoints(circle, {0, 18}).size(), atFloor);
  EXPECT_EQ(samplePoints(circle, {-1, 18}).size(), atFloor);
  EXPECT_EQ(samplePoints(circle, {std::nan(""), 18}).size(), atDefault);
  EXPECT_LT(atFloor, 2000u);
  // Depth beyond the deepest flattening is capped, depth 0 gives the chords.
  EXPECT_EQ(samplePoints(circle, {0, 60}).size(), atFloor);
  // With no subdivision allowed, each of the four segments stays a single chord whatever its
  // error.
  EXPECT_EQ(samplePoints(circle, {kTol, 0}).size(), 4u);
}

TEST(SketchSampleTest, AnOutlineTooDetailedToTraceIsRefused) {
  // Wild handles a kilometre long on two hundred nodes, flattened at the finest tolerance.
  Sketch wild;
  wild.closed = true;
  for (int i = 0; i < 200; ++i) {
    const double a = 2 * kPi * i / 200;
    // The nodes lie on a circle of radius 1e5, while the handles are at least 1e6 long and change
    // direction from one node to the next. Every segment therefore swings far out and needs a
    // great many points.
    wild.nodes.push_back(handleNode({1e5 * std::cos(a), 1e5 * std::sin(a)}, {1e6, (i % 2) * 1e6}));
  }
  const std::string message = thrownMessage([&] { samplePoints(wild, {0, 18}); });
  // rfind with position 0 succeeds only at the very start, so this is a prefix test. The whole
  // message is printed if it fails.
  EXPECT_EQ(message.rfind("el boceto pasa de 2000000 puntos al trazarlo", 0), 0u) << message;
}

// ---------------------------------------------------------------------------------------------

TEST(SketchInsertTest, KeepsTheCurveAndPutsTheNodeOnIt) {
  Sketch tense = makeSketch({{0, 0}, {20, 10}, {40, -5}, {60, 15}}, false);
  tense.tension = 0.5;
  Sketch withCorner = makeSketch({{0, 0}, {40, 0}, {40, 30}, {10, 35}}, true);
  withCorner.nodes[1].kind = NodeKind::kCorner;
  Sketch withHandles = makeSketch({{0, 0}, {30, 0}, {30, 30}}, true);
  withHandles.nodes[0] = handleNode({0, 0}, {5, -8});
  struct Case {
    const char* name;
    Sketch sketch;
    // Segment i starts at node i. In the closed triangle, segment 2 runs from the last node back
    // to node 0, so the new node goes to the end of the list.
    int segment;
  } cases[] = {
      {"smooth triangle, closing segment", makeSketch({{0, 0}, {40, 0}, {20, 30}}, true), 2},
      {"open with tension", tense, 1},
      {"corner node", withCorner, 0},
      {"explicit handles", withHandles, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Polyline> before = sampleSegments(c.sketch);
    const Polyline& target = before[c.segment];
    // A curve offers a sample near its middle. A segment flattened to two points has none, and its
    // midpoint is computed instead.
    const Vec2 mid =
        target.size() > 2 ? target[target.size() / 2] : scale2(add2(target[0], target[1]), 0.5);
    // Moved off the outline on purpose, so the insertion has to project the point back and cannot
    // simply store it.
    const Vec2 p = add2(mid, {0.7, 0.4});
    const Sketch after = insertNode(c.sketch, c.segment, p);

    ASSERT_EQ(after.nodes.size(), c.sketch.nodes.size() + 1);
    const SketchNode& inserted = after.nodes[c.segment + 1];
    EXPECT_EQ(inserted.kind, NodeKind::kSmooth);
    EXPECT_LE(distanceToPath(inserted.at, target, false), kTol);
    // Being on the curve is not enough: the new node must also be about as near to the requested
    // point as the outline ever gets.
    EXPECT_NEAR(distance2(inserted.at, p), nearestOnSegments({target}, p).distance, kTol);
    // Each polyline may stray from its exact curve by the tolerance, so two samplings of one curve
    // can differ by twice as much.
    EXPECT_LE(pathGap(samplePoints(c.sketch), samplePoints(after), c.sketch.closed), 2 * kTol);
  }
}

TEST(SketchInsertTest, AtASegmentEndTheSketchIsUnchanged) {
  const Sketch sketch = makeSketch({{0, 0}, {40, 0}, {20, 30}}, true);
  // These are the two ends of segment 1. A node placed there would coincide with an existing one
  // and make the sketch invalid.
  for (Vec2 p : {Vec2{40, 0}, Vec2{20, 30}}) {
    SCOPED_TRACE(p.x);
    // Comparing the JSON covers everything that is stored, including kinds, handles and radii, not
    // just the positions.
    EXPECT_EQ(toJson(insertNode(sketch, 1, p)), toJson(sketch));
  }
}

TEST(SketchInsertTest, Refusals) {
  // Three open nodes give segments 0 and 1. Index 2 would be the closing edge, which an open
  // sketch does not have.
  const Sketch open = makeSketch({{0, 0}, {10, 0}, {10, 10}}, false);
  Sketch rounded = cornerSquare(10);
  // The radius is on node 3, away from segment 0 where the point would go. Any rounding in the
  // sketch blocks insertion.
  rounded.nodes[3].radius = 1;
  // The overlap is in segment 0 while the insertion asks for segment 1, so the whole sketch is
  // validated, not just the segment concerned.
  Sketch overlapping = makeSketch({{0, 0}, {0, 0}, {10, 10}}, false);
  EXPECT_EQ(thrownMessage([&] { insertNode(open, -1, {5, 0}); }), "Tramo inválido");
  EXPECT_EQ(thrownMessage([&] { insertNode(open, 2, {5, 0}); }), "Tramo inválido");
  EXPECT_EQ(thrownMessage([&] {
              insertNode(rounded, 0, {5, 0});
            }),
            "Quita el redondeo antes de añadir puntos.");
  EXPECT_EQ(thrownMessage([&] {
              insertNode(overlapping, 1, {5, 5});
            }),
            "el boceto tiene dos puntos encimados en la posicion 0");
}

// ---------------------------------------------------------------------------------------------

TEST(SketchCornerTest, RectangleCornersAndTheirRuns) {
  // A 20 × 10 rectangle with an extra point halfway along the bottom edge.
  const Ring ring = {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}};
  const std::vector<CornerInfo> corners = analyseCorners(ring);
  ASSERT_EQ(corners.size(), 5u);
  EXPECT_FALSE(corners[1].isCorner);
  // The edge runs straight on at this vertex, so the angle is π and there is nothing to round.
  EXPECT_DOUBLE_EQ(corners[1].angle, kPi);
  for (int i : {0, 2, 3, 4}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(corners[i].isCorner);
    EXPECT_FALSE(corners[i].againstCurve);
    EXPECT_NEAR(corners[i].angle, kPi / 2, 1e-12);
    // At a right angle a fillet uses up its own radius along each side. Half of the 10 mm side
    // gives 5, a size that all corners can take at once.
    EXPECT_NEAR(corners[i].maxRadius, 5, 1e-12);
    // Runs pass over the flat vertex in the bottom edge. Each corner therefore sees one full side
    // of 20 and one of 10, and never a half of 10 + 10.
    EXPECT_NEAR(corners[i].runBack + corners[i].runFwd, 30, 1e-12);
  }
  EXPECT_EQ(usableCorners(ring).size(), 4u);
  // A needle (a 0° spike) is no corner either.
  const std::vector<CornerInfo> needle = analyseCorners({{0, 0}, {10, 0}, {0, 1e-9}});
  EXPECT_FALSE(needle[1].isCorner);
}

TEST(SketchCornerTest, RadiusLimitsLeaveRoomForTheNeighbours) {
  const Ring square = rectRing(10, 10);
  struct Case {
    // Corner 0 may take what its neighbour leaves of the edge, 10 − 4 = 6, but never less than
    // half: a neighbour asking for 8 would leave 2, and the limit stays at 5. A negative request
    // counts as none.
    double neighbour;  // radius asked at vertex 1
    double limit;      // at vertex 0
  } cases[] = {{0, 10}, {4, 6}, {8, 5}, {-3, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.neighbour);
    const std::vector<double> limits =
        cornerRadiusLimits(square, [&](int i) { return i == 1 ? c.neighbour : 0.0; });
    EXPECT_NEAR(limits[0], c.limit, 1e-9);
  }
}

TEST(SketchFilletTest, RoundedSquareKeepsToTheArcs) {
  const Ring square = rectRing(10, 10);
  const double r = 2;
  const CornerResult result = filletCorners(square, [&](int) { return r; });
  EXPECT_TRUE(result.skipped.empty());
  EXPECT_GT(signedArea(result.ring), 0);
  // Each rounded corner loses r² − πr²/4, four of them (4 − π)r² ≈ 3.43. The tolerance is the
  // length of the four arcs times the flattening error, about 0.63.
  EXPECT_NEAR(signedArea(result.ring), 100 - (4 - kPi) * r * r, 4 * r * kPi / 2 * kTol);
  const std::vector<Vec2> centres = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  for (Vec2 p : result.ring) EXPECT_TRUE(pointInRing(square, p));
  for (Vec2 centre : centres) {
    // Packs both coordinates into one number for the failure message: the centre (8, 2) appears as
    // 8.02.
    SCOPED_TRACE(centre.x + centre.y / 100);
    std::vector<Vec2> arc;
    for (Vec2 p : result.ring) {
      // Selects the points of this corner's arc: its vertices must lie on the circle itself,
      // within 1e-9.
      if (std::abs(distance2(p, centre) - r) < 1e-9) arc.push_back(p);
    }
    ASSERT_GE(arc.size(), 3u);
    for (size_t k = 0; k + 1 < arc.size(); ++k) {
      const Vec2 mid = scale2(add2(arc[k], arc[k + 1]), 0.5);
      // A chord comes closest to the centre at its midpoint, so this is where the arc's deviation
      // is largest.
      EXPECT_GE(distance2(mid, centre), r - kTol);
    }
  }
}

TEST(SketchFilletTest, LimitsAndMessages) {
  const Ring square = rectRing(10, 10);
  struct Case {
    const char* name;
    std::vector<double> radii;
    std::vector<std::string> reasons;
    // Refused corners stay sharp and are not reduced to the radius that would fit. With 7 and 4 on
    // one edge, corner 0 is limited to 6 and left alone, while corner 1 keeps its 4 and loses (1 −
    // π/4) · 16.
    double areaLoss;  // 0: untouched
  } cases[] = {
      {"all too big",
       {6, 6, 6, 6},
       {"la esquina 0 acepta hasta 5.00 mm y se pidieron 6.00",
        "la esquina 1 acepta hasta 5.00 mm y se pidieron 6.00",
        "la esquina 2 acepta hasta 5.00 mm y se pidieron 6.00",
        "la esquina 3 acepta hasta 5.00 mm y se pidieron 6.00"},
       0},
      {"alone, past half the edge", {8, 0, 0, 0}, {}, (1 - kPi / 4) * 64},
      {"alone, the whole edge", {10, 0, 0, 0}, {}, (1 - kPi / 4) * 100},
      {"neighbour leaves too little",
       {7, 4, 0, 0},
       {"la esquina 0 acepta hasta 6.00 mm y se pidieron 7.00"},
       (1 - kPi / 4) * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CornerResult result = filletCorners(square, [&](int i) { return c.radii[i]; });
    std::vector<std::string> reasons;
    for (const SkippedCorner& s : result.skipped) reasons.push_back(s.reason);
    EXPECT_EQ(reasons, c.reasons);
    // The tolerance of 0.8 covers the largest arc in the table: radius 10 has a quarter arc of
    // 15.7 mm, and 0.05 mm along it comes to 0.785 mm².
    EXPECT_NEAR(100 - signedArea(result.ring), c.areaLoss, 0.05 * 16);
    if (c.areaLoss == 0) {
      EXPECT_EQ(result.ring, square);
    }
    // A radius of 10 uses the whole edge, so the arc ends exactly on the neighbouring vertices,
    // and a repeated point there would leave an edge of length zero.
    EXPECT_GT(shortestEdge(result.ring), 1e-6);
  }
}

TEST(SketchFilletTest, LabelsAndOnly) {
  const Ring square = rectRing(10, 10);
  FilletOptions options;
  // The label replaces "la esquina N" at the start of each reason, which lets callers name corners
  // in their own numbering.
  options.label = [](int i) { return "el vértice " + jsNumber(i); };
  options.only = std::set<int>{2};
  // Corner 3 asks for 9 but is left out, so corner 2 may use its whole edge.
  const CornerResult result = filletCorners(
      square, [](int i) { return i == 2   ? 7.0
                                 : i == 3 ? 9.0
                                          : 12.0; }, options);
  // If the excluded neighbours' 12 and 9 still counted, corner 2 would be held to half the edge,
  // 5, and its 7 would be refused.
  EXPECT_TRUE(result.skipped.empty());
  EXPECT_TRUE(hasPoint(result.ring, {0, 0}));
  EXPECT_TRUE(hasPoint(result.ring, {0, 10}));
  EXPECT_FALSE(hasPoint(result.ring, {10, 10}));

  // With the restriction lifted every corner is considered again. 11 exceeds even the full 10 mm
  // edge, so it is refused although the neighbours ask for nothing.
  options.only.reset();
  const CornerResult refused = filletCorners(
      square, [](int i) { return i == 1 ? 11.0 : 0.0; }, options);
  ASSERT_EQ(refused.skipped.size(), 1u);
  EXPECT_EQ(refused.skipped[0].index, 1);
  EXPECT_EQ(refused.skipped[0].reason, "el vértice 1 acepta hasta 10.00 mm y se pidieron 11.00");
}

TEST(SketchFilletTest, AgainstACurveIsRefused) {
  // Straight bottom, left and top; the right side is an arc sampled every 5°, meeting the
  // bottom and the top at 45°.
  Ring ring = {{0, 0}, {20, 0}};
  // The arc has its centre at (10, 10) and radius √200, which passes through (20, 0) and (20, 20)
  // at ±45°. The loop stops at ±40° because those two ends are added as vertices of their own.
  for (int deg = -40; deg <= 40; deg += 5) {
    const double a = deg * kPi / 180;
    ring.push_back({10 + std::sqrt(200.0) * std::cos(a), 10 + std::sqrt(200.0) * std::sin(a)});
  }
  ring.push_back({20, 20});
  ring.push_back({0, 20});
  const std::vector<CornerInfo> corners = analyseCorners(ring);
  EXPECT_TRUE(corners[1].isCorner);
  EXPECT_TRUE(corners[1].againstCurve);
  EXPECT_EQ(corners[1].maxRadius, 0);
  EXPECT_FALSE(corners[0].againstCurve);
  const std::vector<double> limits = cornerRadiusLimits(ring, [](int) { return 0.0; });
  EXPECT_EQ(limits[1], 0);
  // The curve at corner 1 takes nothing from corner 0, which may use its whole 20 mm edges.
  EXPECT_NEAR(limits[0], 20, 1e-9);

  const CornerResult result = filletCorners(ring, [](int i) { return i <= 1 ? 2.0 : 0.0; });
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].index, 1);
  EXPECT_EQ(result.skipped[0].reason,
            "la esquina 1 tiene una curva de un lado: un redondeo es tangente a dos rectas, y "
            "contra una curva no hay radio que sirva");
  EXPECT_TRUE(hasPoint(result.ring, {20, 0}));
  // One refused corner does not stop the others: corner 0 is still rounded.
  EXPECT_FALSE(hasPoint(result.ring, {0, 0}));
}

// ---------------------------------------------------------------------------------------------

Ring lShape() { return {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}; }

TEST(SketchChamferTest, CornerSpecBevelsOnlyTheConvexCornersOfTheMaterial) {
  const CornerSpec spec{CornerKind::kChamfer, 2, std::nullopt};
  const CornerResult result = applyCornerSpec(lShape(), spec);
  EXPECT_TRUE(result.skipped.empty());
  // Five convex corners become two points each, and the inner corner at (10, 10) stays as one: 5 ·
  // 2 + 1 = 11.
  EXPECT_EQ(result.ring.size(), 11u);
  EXPECT_TRUE(hasPoint(result.ring, {10, 10}));
  // A bevel of 2 on a right angle cuts off a triangle of 2 · 2 / 2 = 2 mm².
  EXPECT_NEAR(signedArea(result.ring), 300 - 5 * 2, 1e-9);

  // Drawn the other way round, the region is normalised first and the result is the same.
  Ring clockwise = lShape();
  std::reverse(clockwise.begin(), clockwise.end());
  // Which corners are convex depends on the drawing direction. Without normalising first, the
  // clockwise outline would have its one inner corner bevelled and the five outer ones left.
  const RegionCorners region = applyCornersToRegion(clockwise, {}, spec);
  EXPECT_EQ(region.skipped, 0);
  EXPECT_NEAR(signedArea(region.outer), 290, 1e-9);
  EXPECT_TRUE(hasPoint(region.outer, {10, 10}));
}

TEST(SketchChamferTest, SizesUpToHalfTheShorterEdge) {
  const Ring square = rectRing(10, 10);
  // The other corners ask for nothing, and still 6 is refused: a bevel is held to half the edge,
  // whereas a fillet in the same place could have used the space its neighbour leaves free.
  const CornerResult tooBig = chamferCorners(square, [](int i) { return i == 0 ? 6.0 : 0.0; });
  EXPECT_EQ(tooBig.ring, square);
  ASSERT_EQ(tooBig.skipped.size(), 1u);
  EXPECT_EQ(tooBig.skipped[0].reason,
            "la esquina 0 acepta un bisel de hasta 5.00 mm y se pidieron 6.00");

  // Half of every edge from both ends: the bevels meet at the midpoints, a diamond remains.
  const CornerResult diamond = chamferCorners(square, [](int) { return 5.0; });
  // Eight bevel points fall in pairs on the four midpoints and must be merged, or the ring would
  // contain edges of length zero. Area: 100 − 4 · 12.5 = 50.
  EXPECT_EQ(diamond.ring.size(), 4u);
  EXPECT_NEAR(signedArea(diamond.ring), 50, 1e-9);

  ChamferOptions only;
  only.only = std::set<int>{3};
  const CornerResult one = chamferCorners(
      square, [](int) { return 1.0; }, only);
  EXPECT_EQ(one.ring.size(), 5u);
  EXPECT_FALSE(hasPoint(one.ring, {0, 10}));
}

TEST(SketchCornerSpecTest, ExceptionsGoToTheNearestCornerWithinTwoMillimetres) {
  const Ring square = rectRing(10, 10);  // vertex parameters 0, 0.25, 0.5, 0.75
  struct Case {
    const char* name;
    // A fraction of the 40 mm perimeter, so 2 mm is 0.05. 0.299 is 1.96 mm from vertex 1 and
    // reaches it, while 0.32 is 2.8 mm away and does not. 0.99 is 0.4 mm short of vertex 0 across
    // the wrap, and 1.5 is read as 0.5.
    double at;
    int rounded;  // -1: none
  } cases[] = {
      {"near vertex 1", 0.26, 1},      {"across the wrap", 0.99, 0}, {"wrapped parameter", 1.5, 2},
      {"just within reach", 0.299, 1}, {"out of reach", 0.32, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The general size is 0, so only the corner matched by the exception can change.
    const CornerSpec spec{CornerKind::kFillet, 0, std::vector<CornerException>{{c.at, 3}}};
    const CornerResult result = applyCornerSpec(square, spec);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hasPoint(result.ring, square[i]), i != c.rounded);
  }
  // An exception can also spare one corner of a treated ring.
  const CornerSpec spare{CornerKind::kChamfer, 1, std::vector<CornerException>{{0.5, 0}}};
  const CornerResult spared = applyCornerSpec(square, spare);
  // Three corners are bevelled into two points each and the spared one stays: 3 · 2 + 1 = 7.
  EXPECT_EQ(spared.ring.size(), 7u);
  EXPECT_TRUE(hasPoint(spared.ring, {10, 10}));
}

TEST(SketchCornerSpecTest, NothingToDo) {
  const Ring square = rectRing(10, 10);
  const CornerSpec zero{CornerKind::kFillet, 0, std::nullopt};
  // An empty list of exceptions must behave like no list at all, and a negative size like no
  // treatment.
  const CornerSpec emptyExcept{CornerKind::kChamfer, -1, std::vector<CornerException>{}};
  EXPECT_EQ(applyCornerSpec(square, std::nullopt).ring, square);
  EXPECT_EQ(applyCornerSpec(square, zero).ring, square);
  EXPECT_EQ(applyCornerSpec(square, emptyExcept).ring, square);
  // Two points enclose nothing and have no corners, so such a ring comes back as it was even with
  // a real size asked.
  const Ring pair = {{0, 0}, {1, 0}};
  EXPECT_EQ(applyCornerSpec(pair, CornerSpec{CornerKind::kFillet, 1, std::nullopt}).ring, pair);
}

TEST(SketchCornerSpecTest, RegionWithAHole) {
  // Outer drawn clockwise and hole counter-clockwise: both come out normalised.
  Ring outer = rectRing(100, 100);
  std::reverse(outer.begin(), outer.end());
  const Ring hole = rectRing(20, 20, 40, 40);
  struct Case {
    CornerKind kind;
    // Each corner loses 2 mm² to the bevel and (1 − π/4) · 4 to the fillet. Rounding the hole adds
    // material in its corners, so the hole shrinks from 400 by the same amount.
    double outerArea;
    double holeArea;
  } cases[] = {
      {CornerKind::kChamfer, 10000 - 4 * 2, 400},  // hole corners are concave in the material
      {CornerKind::kFillet, 10000 - (4 - kPi) * 4, 400 - (4 - kPi) * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind == CornerKind::kChamfer ? "chamfer" : "fillet");
    const RegionCorners result =
        applyCornersToRegion(outer, {hole}, CornerSpec{c.kind, 2, std::nullopt});
    ASSERT_EQ(result.holes.size(), 1u);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_NEAR(signedArea(result.outer), c.outerArea, 0.5);
    // Normalised holes run clockwise and have a negative signed area, hence the sign change.
    EXPECT_NEAR(-signedArea(result.holes[0]), c.holeArea, 0.5);
  }
  const RegionCorners skipped =
      applyCornersToRegion(outer, {hole}, CornerSpec{CornerKind::kFillet, 15, std::nullopt});
  EXPECT_EQ(skipped.skipped, 4);  // the hole's corners take at most 10
}

// ---------------------------------------------------------------------------------------------

TEST(SketchTraceTest, NodeRadiiAreFilletsNamedByNode) {
  // Node 2 is the corner at (10, 10), whose disappearance from the traced ring shows that the
  // radius was applied.
  Sketch sketch = cornerSquare(10);
  sketch.nodes[2].radius = 2;
  const RadiiTrace one = traceWithRadii(sketch);
  EXPECT_EQ(one.plain, (Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(one.skipped.empty());
  EXPECT_FALSE(hasPoint(one.ring, {10, 10}));
  EXPECT_NEAR(signedArea(one.ring), 100 - (1 - kPi / 4) * 4, kPi * kTol);  // chords cut in

  sketch.nodes[2].radius = 6;
  sketch.nodes[3].radius = 6;
  const RadiiTrace refused = traceWithRadii(sketch);
  ASSERT_EQ(refused.skipped.size(), 2u);
  EXPECT_EQ(refused.skipped[0].index, 2);
  EXPECT_EQ(refused.skipped[0].reason, "el punto 2 acepta hasta 5.00 mm y se pidieron 6.00");
  // When every rounding is refused, the ring is exactly the plain outline, which is kept beside it
  // in either case.
  EXPECT_EQ(refused.ring, refused.plain);
}

TEST(SketchTraceTest, NodeIndicesSurviveCurvedSegments) {
  // Two curved segments before the rounded corner: its vertex index is not its node index.
  Sketch sketch =
      makeSketch({{0, 0}, {40, -5}, {50, 20}, {50, 40}, {0, 40}}, true, NodeKind::kCorner);
  // A smooth node bends both segments that meet at it, and their sample points push later vertices
  // to higher indices than their nodes.
  sketch.nodes[1].kind = NodeKind::kSmooth;
  // The edge from node 2 to node 3 is only 20 long, so 30 cannot fit, and the refusal has to name
  // node 3 and not the vertex index.
  sketch.nodes[3].radius = 30;
  const RadiiTrace trace = traceWithRadii(sketch);
  ASSERT_EQ(trace.skipped.size(), 1u);
  EXPECT_EQ(trace.skipped[0].index, 3);
  EXPECT_EQ(trace.skipped[0].reason.rfind("el punto 3 acepta hasta ", 0), 0u);
}

TEST(SketchTraceTest, OpenSketchEndsAreNeverRounded) {
  Sketch sketch = makeSketch({{0, 0}, {10, 0}, {10, 10}}, false, NodeKind::kCorner);
  for (SketchNode& node : sketch.nodes) node.radius = 3;
  const RadiiTrace trace = traceWithRadii(sketch);
  // The radii on the two ends are ignored without being listed: an end joins one segment only, so
  // there is no corner to round or to refuse.
  EXPECT_TRUE(trace.skipped.empty());
  EXPECT_EQ(trace.ring.front(), (Vec2{0, 0}));
  EXPECT_EQ(trace.ring.back(), (Vec2{10, 10}));
  EXPECT_FALSE(hasPoint(trace.ring, {10, 0}));
  // At a right angle the arc touches each side one radius from the corner, at (10 − 3, 0) and (10,
  // 0 + 3).
  EXPECT_TRUE(hasPoint(trace.ring, {7, 0}));
  EXPECT_TRUE(hasPoint(trace.ring, {10, 3}));
}

double totalArea(const std::vector<Region>& regions) {
  double sum = 0;
  for (const Region& r : regions) sum += regionArea(r);
  return sum;
}

TEST(SketchTraceTest, OperationsComposeRegions) {
  const Sketch base = cornerSquare(20);
  Sketch open = cornerSquare(4, 2, 2);
  open.closed = false;
  // The strip sticks out 1 mm above and below the base, so it cuts all the way through and leaves
  // two pieces: 400 − 2 · 20 = 360.
  const Sketch strip = makeSketch({{9, -1}, {11, -1}, {11, 21}, {9, 21}}, true, NodeKind::kCorner);
  struct Case {
    const char* name;
    Sketch sketch;
    std::vector<SketchOp> ops;
    size_t regions;
    size_t holes;
    double area;
    // Positions of sketches that are not closed: 0 is the main sketch and operations count from 1.
    // An open main sketch leaves nothing to compose, while an open operation is passed over and
    // the next one still applies.
    std::vector<int> unfinished;
  } cases[] = {
      {"open main sketch", open, {{base, SketchOpKind::kCut, {}}}, 0, 0, 0, {0}},
      {"cut a hole", base, {{cornerSquare(10, 5, 5), SketchOpKind::kCut, {}}}, 1, 1, 300, {}},
      {"add beside", base, {{cornerSquare(10, 15, 5), SketchOpKind::kAdd, {}}}, 1, 0, 450, {}},
      {"open op ignored",
       base,
       {{open, SketchOpKind::kCut, {}}, {cornerSquare(10, 5, 5), SketchOpKind::kCut, {}}},
       1,
       1,
       300,
       {1}},
      {"cut everything, then stop",
       base,
       {{cornerSquare(30, -5, -5), SketchOpKind::kCut, {}}, {open, SketchOpKind::kAdd, {}}},
       0,
       0,
       0,
       {}},
      {"split in two", base, {{strip, SketchOpKind::kCut, {}}}, 2, 0, 360, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SketchTrace trace = traceSketchWithOps(c.sketch, c.ops);
    EXPECT_EQ(trace.polygons.size(), c.regions);
    size_t holes = 0;
    for (const Region& r : trace.polygons) holes += r.holes.size();
    EXPECT_EQ(holes, c.holes);
    EXPECT_NEAR(totalArea(trace.polygons), c.area, 1e-6);
    EXPECT_EQ(trace.unfinished, c.unfinished);
  }
}

TEST(SketchTraceTest, ManyOperationsComposeAsOneAtATime) {
  // A thousand holes cut from a plate, then a tab added and two more holes: the cuts of a run are
  // applied together, with the answer of applying them one at a time.
  std::vector<SketchOp> ops;
  for (int k = 0; k < 1000; ++k) {
    // Fifty columns by twenty rows, 4 mm apart from (2, 2). The last hole ends at (199, 79), so
    // none touches another or the edge of the plate and each stays a separate hole.
    ops.push_back({cornerSquare(1, 2 + 4 * (k % 50), 2 + 4 * (k / 50)), SketchOpKind::kCut, {}});
  }
  // The tab shares the edge x = 200 with the plate and has to fuse with it into one region. The
  // two cuts after it lie inside the tab, so they only work if the addition is applied before
  // them.
  ops.push_back({cornerSquare(20, 200, 0), SketchOpKind::kAdd, {}});
  ops.push_back({cornerSquare(2, 205, 5), SketchOpKind::kCut, {}});
  ops.push_back({cornerSquare(2, 210, 5), SketchOpKind::kCut, {}});
  const SketchTrace plate = traceSketchWithOps(
      makeSketch({{0, 0}, {200, 0}, {200, 100}, {0, 100}}, true, NodeKind::kCorner), ops);
  ASSERT_EQ(plate.polygons.size(), 1u);
  EXPECT_EQ(plate.polygons[0].holes.size(), 1002u);
  // The plate less a thousand 1 mm² holes, plus the 20 × 20 tab, less two holes of 4 mm².
  EXPECT_NEAR(regionArea(plate.polygons[0]), 20000 - 1000 + 400 - 8, 1e-6);

  // One at a time the composition stops at the cut that leaves nothing: what follows it is never
  // read, so an open sketch, a rounding that does not fit and a sketch that does not validate
  // after it are neither listed nor refused.
  Sketch open = cornerSquare(4, 2, 2);
  open.closed = false;
  Sketch rounded = cornerSquare(10, 5, 5);
  rounded.nodes[0].radius = 8;
  // Two radii of 8 on a 10 mm edge do not fit together, so this sketch would add to the skipped
  // list if it were traced.
  rounded.nodes[1].radius = 8;
  Sketch broken = cornerSquare(10, 5, 5);
  // Two nodes in one place fail validation, so reading this sketch at all would throw.
  broken.nodes[1].at = broken.nodes[0].at;
  const std::vector<SketchOp> emptied{{cornerSquare(2, 1, 1), SketchOpKind::kCut, {}},
                                      {cornerSquare(30, -5, -5), SketchOpKind::kCut, {}},
                                      {open, SketchOpKind::kCut, {}},
                                      {rounded, SketchOpKind::kCut, {}},
                                      {broken, SketchOpKind::kCut, {}}};
  const SketchTrace nothing = traceSketchWithOps(cornerSquare(20), emptied);
  EXPECT_TRUE(nothing.polygons.empty());
  EXPECT_TRUE(nothing.unfinished.empty());
  EXPECT_TRUE(nothing.skipped.empty());
  // Before anything is emptied, the same broken sketch is refused.
  EXPECT_NE(thrownMessage([&] {
              // The first cut leaves most of the square, so composition goes on and reaches the
              // invalid sketch.
              traceSketchWithOps(cornerSquare(20), {{cornerSquare(2, 1, 1), SketchOpKind::kCut, {}},
                                                    {broken, SketchOpKind::kCut, {}}});
            }),
            "(no SketchError)");
}

TEST(SketchTraceTest, DirectionAndSkippedRoundings) {
  Sketch clockwise = cornerSquare(20);
  std::reverse(clockwise.nodes.begin(), clockwise.nodes.end());
  const SketchTrace lone = traceSketchWithOps(clockwise, {});
  ASSERT_EQ(lone.polygons.size(), 1u);
  // Without operations the outline is returned as drawn, here clockwise. One cut is enough for the
  // outer ring to come out counter-clockwise, so callers cannot assume one direction for both.
  EXPECT_LT(signedArea(lone.polygons[0].outer), 0);

  Sketch hole = cornerSquare(10, 5, 5);
  hole.nodes[0].radius = 8;
  const SketchTrace cut = traceSketchWithOps(clockwise, {{hole, SketchOpKind::kCut, {}}});
  ASSERT_EQ(cut.polygons.size(), 1u);
  EXPECT_GT(signedArea(cut.polygons[0].outer), 0);
  ASSERT_EQ(cut.skipped.size(), 0u);  // alone on its square, 8 fits

  hole.nodes[1].radius = 8;
  const SketchTrace refused = traceSketchWithOps(clockwise, {{hole, SketchOpKind::kCut, {}}});
  // Refusals inside an operation's sketch reach the result too, with that sketch's own node
  // numbers. Both corners share an edge, so each is held to 5.
  ASSERT_EQ(refused.skipped.size(), 2u);
  EXPECT_EQ(refused.skipped[1].reason, "el punto 1 acepta hasta 5.00 mm y se pidieron 8.00");
}

// ---------------------------------------------------------------------------------------------

TEST(SketchJsonTest, RoundTripKeepsOrderOptionalKeysAndUnknownKeys) {
  const std::string text =
      R"({"closed":true,"nodes":[{"kind":"corner","at":{"x":0,"y":0},"id":"n1"},)"
      R"({"at":{"x":10.5,"y":0},"kind":"smooth","radius":2,"handleIn":{"x":-1,"y":0},)"
      R"("handleOut":{"x":1,"y":0}},{"at":{"x":5,"y":8},"radius":null}],"tension":0.5,)"
      R"("dims":[{"a":1}]})";
  const Sketch sketch = sketchFromJson(*parseJson(text));
  ASSERT_EQ(sketch.nodes.size(), 3u);
  EXPECT_TRUE(sketch.closed);
  EXPECT_EQ(sketch.tension, 0.5);
  EXPECT_EQ(sketch.nodes[0].kind, NodeKind::kCorner);
  EXPECT_EQ(sketch.nodes[2].kind, NodeKind::kSmooth);
  // A radius of null is read as no radius, and the key is then left out when the sketch is written
  // again.
  EXPECT_FALSE(sketch.nodes[2].radius.has_value());
  // Known keys come out in a fixed order whatever their order in the input, and a missing kind is
  // written as smooth. Keys the reader does not know, such as "id" and "dims", are kept and follow
  // the known ones.
  EXPECT_EQ(jsonStringify(toJson(sketch)),
            R"({"nodes":[{"at":{"x":0,"y":0},"kind":"corner","id":"n1"},)"
            R"({"at":{"x":10.5,"y":0},"kind":"smooth","radius":2,"handleIn":{"x":-1,"y":0},)"
            R"("handleOut":{"x":1,"y":0}},{"at":{"x":5,"y":8},"kind":"smooth"}],"closed":true,)"
            R"("tension":0.5,"dims":[{"a":1}]})");

  const std::string ops = R"([{"sketch":{"nodes":[],"closed":false},"op":"add","locked":true}])";
  const std::vector<SketchOp> read = sketchOpsFromJson(*parseJson(ops));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].op, SketchOpKind::kAdd);
  // substr drops the enclosing brackets, because a single operation is written and not the list.
  EXPECT_EQ(jsonStringify(toJson(read[0])), ops.substr(1, ops.size() - 2));
  // A null value means that there are no operations, whereas a value of another type is refused,
  // as the malformed cases show.
  EXPECT_TRUE(sketchOpsFromJson(Json()).empty());

  const std::string corner = R"({"kind":"fillet","size":3,"except":[{"at":0.25,"size":0}]})";
  EXPECT_EQ(jsonStringify(toJson(cornerSpecFromJson(*parseJson(corner)))), corner);
  EXPECT_EQ(jsonStringify(toJson(cornerSpecFromJson(*parseJson(R"({"size":1})")))),
            R"({"kind":"chamfer","size":1})");
}

TEST(SketchJsonTest, MalformedInputIsASketchError) {
  Json tooMany = Json{{"nodes", Json::array()}};
  // Runs one step past the maximum. The null entries are themselves invalid nodes, so getting the
  // message about the count shows that the size is checked before any node is read.
  for (int i = 0; i <= kMaxSketchNodes; ++i) tooMany["nodes"].push_back(nullptr);
  // Shared by the three tables below, which differ only in the reader they are run through.
  struct Case {
    const char* name;
    Json value;
    std::string message;
  } sketches[] = {
      {"not an object", Json::array(), "el boceto está mal escrito: se esperaba un objeto"},
      {"no nodes", Json{{"closed", true}}, "el boceto no tiene una lista de puntos"},
      {"node not an object", *parseJson(R"({"nodes":[{"at":{"x":0,"y":0}},3]})"),
       "el punto 1 del boceto está mal escrito"},
      {"no position", *parseJson(R"({"nodes":[{"kind":"corner"}]})"),
       "el punto 0 no tiene una posición válida"},
      {"text coordinate", *parseJson(R"({"nodes":[{"at":{"x":"1","y":0}}]})"),
       "el punto 0 no tiene una posición válida"},
      {"far away", *parseJson(R"({"nodes":[{"at":{"x":2e6,"y":0}}]})"),
       "el punto 0 queda a más de 1000000 mm del origen"},
      {"unknown kind", *parseJson(R"({"nodes":[{"at":{"x":0,"y":0},"kind":"pointy"}]})"),
       "el punto 0 es de un tipo desconocido: pointy"},
      {"text radius", *parseJson(R"({"nodes":[{"at":{"x":0,"y":0},"radius":"abc"}]})"),
       "el punto 0 pide un radio de abc"},
      {"far handle", *parseJson(R"({"nodes":[{"at":{"x":0,"y":0},"handleIn":{"x":0,"y":5e6}}]})"),
       "una manija del punto 0 queda a más de 1000000 mm del origen"},
      {"bad handle", *parseJson(R"({"nodes":[{"at":{"x":0,"y":0},"handleOut":[1,2]}]})"),
       "el punto 0 tiene una manija que no es un punto"},
      {"closed as text", *parseJson(R"({"nodes":[],"closed":"yes"})"),
       "el boceto tiene que decir con true o false si está cerrado"},
      {"tension as text", *parseJson(R"({"nodes":[],"tension":"x"})"),
       "la tension va de 0 a 1 y llego x"},
      {"too many nodes", tooMany, "el boceto tiene 100001 puntos y el máximo es 100000"},
  };
  for (const Case& c : sketches) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thrownMessage([&] { sketchFromJson(c.value); }), c.message);
  }

  // Operations are numbered from 1 in messages and nodes from 0. An error in a nested sketch keeps
  // its own text behind the number of the operation.
  const Case ops[] = {
      {"not a list", Json::object(), "las operaciones del boceto tienen que ser una lista"},
      {"no sketch", *parseJson(R"([{"op":"cut"}])"),
       "la operación 1 está mal escrita: le falta su boceto"},
      {"unknown op",
       *parseJson(R"([{"sketch":{"nodes":[]},"op":"cut"},{"sketch":{"nodes":[]},"op":"xor"}])"),
       "la operación 2 no es de corte (cut) ni de suma (add): xor"},
      {"bad sketch inside", *parseJson(R"([{"sketch":{"nodes":[7]},"op":"add"}])"),
       "la operación 1: el punto 0 del boceto está mal escrito"},
  };
  for (const Case& c : ops) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thrownMessage([&] { sketchOpsFromJson(c.value); }), c.message);
  }

  // A missing kind is accepted elsewhere as a bevel, but one that is present and unknown is
  // refused. The exceptions are numbered from 1.
  const Case corners[] = {
      {"not an object", Json(2), "el tratamiento de esquinas está mal escrito"},
      {"unknown kind", *parseJson(R"({"kind":"round","size":2})"),
       "las esquinas se redondean (fillet) o se biselan (chamfer), no round"},
      {"text size", *parseJson(R"({"kind":"fillet","size":"2"})"),
       "el tamaño de las esquinas tiene que ser un número"},
      {"except not a list", *parseJson(R"({"size":2,"except":{}})"),
       "las excepciones de esquina tienen que ser una lista"},
      {"except without at", *parseJson(R"({"size":2,"except":[{"at":0.5,"size":1},{"size":1}]})"),
       "la excepción de esquina 2 está mal escrita"},
  };
  for (const Case& c : corners) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thrownMessage([&] { cornerSpecFromJson(c.value); }), c.message);
  }
}

}  // namespace
}  // namespace varkel
