// Sketch builders (their nodes, traced areas and refusals) and recognising their figures again.
#include "kernel/sketch_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/region_ops.h"
#include "kernel/sketch_figures.h"
#include "support/errors.h"

namespace varkel {
namespace {

constexpr double kPi = std::numbers::pi;

// Traces the sketch with its operations and adds up the areas of the resulting regions, 0 when
// nothing is left. Each region is normalised first, because a sketch without operations leaves the
// trace in the direction it was drawn.
double tracedArea(const Sketch& sketch, const std::vector<SketchOp>& ops = {}) {
  SketchTrace trace = traceSketchWithOps(sketch, ops);
  double area = 0;
  for (const Region& r : trace.polygons) area += regionArea(normalizeRegion(r));
  return area;
}

SketchOp cutOf(Sketch sketch) {
  SketchOp op;
  op.sketch = std::move(sketch);
  op.op = SketchOpKind::kCut;
  return op;
}

// Nodes are compared index by index, so the same outline started at another node or drawn the
// other way round does not count as equal. Position (within 1e-9), kind and the closed flag are
// compared; radii, handles and tension are not.
bool sameNodes(const Sketch& a, const Sketch& b) {
  if (a.nodes.size() != b.nodes.size() || a.closed != b.closed) return false;
  for (size_t i = 0; i < a.nodes.size(); ++i) {
    if (distance2(a.nodes[i].at, b.nodes[i].at) > 1e-9 || a.nodes[i].kind != b.nodes[i].kind) {
      return false;
    }
  }
  return true;
}

TEST(SketchShapes, NodesWhereTheFiguresPutThem) {
  Sketch circle = circleSketch({0, 0}, 40);
  // With no count asked the circle gets sixteen nodes, 22.5° apart from (40, 0). Node 4 is
  // therefore at 90°, and its y of +40 instead of −40 is what fixes the direction.
  ASSERT_EQ(circle.nodes.size(), 16u);
  EXPECT_TRUE(circle.closed);
  EXPECT_NEAR(circle.nodes[0].at.x, 40, 1e-12);
  EXPECT_NEAR(circle.nodes[0].at.y, 0, 1e-12);
  EXPECT_NEAR(circle.nodes[4].at.y, 40, 1e-12);  // counter-clockwise
  for (const SketchNode& n : circle.nodes) EXPECT_EQ(n.kind, NodeKind::kSmooth);

  Sketch hexagon = regularPolygonSketch({0, 0}, 40, 6);
  ASSERT_EQ(hexagon.nodes.size(), 6u);
  // Unlike the circle, which starts on the x axis, a polygon has its first vertex straight above
  // the centre.
  EXPECT_NEAR(hexagon.nodes[0].at.x, 0, 1e-12);
  EXPECT_NEAR(hexagon.nodes[0].at.y, 40, 1e-12);

  // A top base of 0 must give one apex node, not two coincident ones, which sketch validation
  // refuses as overlapping. Height 70 is centred on the origin, so the apex lies at y = 35.
  Sketch apex = trapezoidSketch(120, 0, 70);
  ASSERT_EQ(apex.nodes.size(), 3u);
  EXPECT_EQ(apex.nodes[2].at, (Vec2{0, 35}));

  Sketch half = halfMoonSketch({5, 5}, 40, 16);
  // Asking for 16 gives 17 nodes, as both ends of the diameter are nodes. Node 8 is halfway round,
  // at y = 5 + 40 = 45, and the last one lies at x = 5 − 40 = −35.
  ASSERT_EQ(half.nodes.size(), 17u);
  EXPECT_EQ(half.nodes.front().kind, NodeKind::kCorner);
  EXPECT_EQ(half.nodes.back().kind, NodeKind::kCorner);
  EXPECT_EQ(half.nodes[8].kind, NodeKind::kSmooth);
  EXPECT_NEAR(half.nodes[8].at.y, 45, 1e-12);
  EXPECT_NEAR(half.nodes.back().at.x, -35, 1e-12);

  // A slot 80 × 12: end centres at ±34, 20 nodes, the caps' tips at ±40.
  Sketch slot = slotByLength({0, 0}, 80, 12);
  // The half-width is 6, so the cap centres are at 40 − 6 = 34. The second half repeats the first
  // ten places later: tips at 4 and 14. Node 8 closes the first cap as a corner, and node 9 is a
  // smooth node on the straight side y = 6.
  ASSERT_EQ(slot.nodes.size(), 20u);
  EXPECT_NEAR(slot.nodes[4].at.x, 40, 1e-12);    // tip of the cap around (34, 0)
  EXPECT_NEAR(slot.nodes[14].at.x, -40, 1e-12);  // tip of the cap around (−34, 0)
  EXPECT_NEAR(slot.nodes[9].at.y, 6, 1e-12);
  EXPECT_EQ(slot.nodes[8].kind, NodeKind::kCorner);
  EXPECT_EQ(slot.nodes[9].kind, NodeKind::kSmooth);

  // Gusset 60 × 30 with no radius asked: the least radius hypot(60, 30)/√2, centre (45, 45)
  // before centring, and the arc through both (60, 0) and (0, 30).
  Sketch gusset = gussetSketch(60, 30, 0);
  ASSERT_EQ(gusset.nodes.size(), 18u);
  // A chord equal to √2 times the radius spans a quarter circle. Here the chord is hypot(60, 30) =
  // 67.082, so the radius is 47.434, which is also the distance from (45, 45) to both (60, 0) and
  // (0, 30).
  const double u = std::hypot(60.0, 30.0) / std::numbers::sqrt2;
  EXPECT_NEAR(u, 47.434, 1e-3);
  // Starts at 1 because node 0 is the right-angled corner, not a point of the arc. Centring moves
  // everything by half the size, (30, 15), hence the subtraction from the arc's centre.
  for (size_t i = 1; i < gusset.nodes.size(); ++i) {
    EXPECT_NEAR(distance2(gusset.nodes[i].at, {45 - 30, 45 - 15}), u, 1e-9) << i;
  }
  EXPECT_EQ(gusset.nodes[0].at, (Vec2{-30, -15}));
}

TEST(SketchShapes, TracedAreasMatchTheFigures) {
  struct Case {
    const char* name;
    Sketch sketch;
    std::vector<SketchOp> ops;
    double area;
    // Straight figures are exact up to rounding. Curved ones get 1 % of the ideal area, or 2 mm²
    // for the slot, since a smooth curve through nodes on a circle is not exactly that circle.
    double tolerance;
  };
  // Expected areas avoid counting overlaps twice: the bracket is 90 × 25 plus the remaining 65 ×
  // 25, and the cross is two 120 × 30 bars less their shared 30 × 30 centre. The trapezoid uses
  // its mean width, (120 + 60) / 2 = 90. The slot is 68 × 12 between cap centres plus a whole
  // circle of radius 6.
  const std::vector<Case> cases = {
      {"rect", rectSketch({10, 40}, {-20, 0}), {}, 30 * 40, 1e-6},
      {"triangle", triangleSketch(80, 80), {}, 3200, 1e-6},
      {"trapezoid", trapezoidSketch(120, 60, 70), {}, 90 * 70, 1e-6},
      {"bracket", bracketSketch(90, 90, 25), {}, 90 * 25 + 65 * 25, 1e-6},
      {"cross", crossSketch(120, 120, 30), {}, 2 * 120 * 30 - 900, 1e-6},
      {"slotted cross", crossSketch(120, 120, 30, 3.1), {}, 2 * 120 * 30 - 900 - 3.1 * 60, 1e-6},
      {"hexagon", regularPolygonSketch({0, 0}, 40, 6), {}, 1.5 * std::sqrt(3.0) * 1600, 1e-6},
      // Curves through their nodes bulge slightly past the inscribed polygons.
      {"disc", circleSketch({0, 0}, 40), {}, kPi * 1600, 0.01 * kPi * 1600},
      {"ring",
       circleSketch({0, 0}, 40),
       {cutOf(circleSketch({0, 0}, 15))},
       kPi * (1600 - 225),
       0.01 * kPi * 1600},
      {"half moon", halfMoonSketch({0, 0}, 40), {}, kPi * 800, 0.01 * kPi * 800},
      {"slot", slotByLength({0, 0}, 80, 12), {}, 68 * 12 + kPi * 36, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(tracedArea(c.sketch, c.ops), c.area, c.tolerance);
  }
}

TEST(SketchShapes, RefusalsSayWhatIsWrong) {
  // NaN compares false with every number, so a check written as "radius <= 0" would let it
  // through. The builder has to refuse it explicitly and print it as NaN.
  const double nan = std::nan("");
  struct Case {
    // The builder call is wrapped so that it runs inside the try block below. Calling it while the
    // table is being filled would throw before any case is checked.
    std::function<void()> build;
    const char* message;
  };
  // Some calls break two rules at once and so pin the order of the checks: trapezoidSketch(5, -1,
  // 0) must complain about the height, not about the negative top base.
  const std::vector<Case> cases = {
      {[] {
         rectSketch({0, 0}, {10, 0});
       },
       "un rectangulo necesita ancho y alto mayores que cero"},
      {[] {
         circleSketch({0, 0}, 0);
       },
       "un circulo necesita radio, y llego 0"},
      {[] {
         circleSketch({0, 0}, 5, 3);
       },
       "un circulo necesita al menos cuatro puntos, y llegaron 3"},
      {[] {
         // Counts arrive as floating-point numbers. 4.5 is above the minimum of four, yet it is
         // refused and shown as received instead of being cut down to 4.
         circleSketch({0, 0}, 5, 4.5);
       },
       "un circulo necesita al menos cuatro puntos, y llegaron 4.5"},
      {[&] {
         regularPolygonSketch({0, 0}, nan, 6);
       },
       "un poligono necesita radio, y llego NaN"},
      {[] {
         regularPolygonSketch({0, 0}, 5, 13);
       },
       "un poligono regular va de 3 a 12 lados, y se pidieron 13"},
      {[] {
         slotSketch({1, 1}, {1, 1}, 4);
       },
       "una ranura necesita dos extremos distintos"},
      {[] {
         slotSketch({0, 0}, {9, 0}, -1);
       },
       "una ranura necesita ancho, y llego -1"},
      {[] {
         slotSketch({0, 0}, {9, 0}, 2, 1);
       },
       "cada punta necesita al menos dos puntos, y llegaron 1"},
      {[] {
         // With length equal to width the two cap centres coincide and only a circle would remain,
         // so the limit itself is refused as well.
         slotByLength({0, 0}, 12, 12);
       },
       "una ranura de 12 mm de largo y 12 de ancho no existe: las dos puntas ya miden 12"},
      {[] {
         halfMoonSketch({0, 0}, -2);
       },
       "una media luna necesita radio, y llego -2"},
      {[] {
         halfMoonSketch({0, 0}, 2, 2);
       },
       "una media luna necesita al menos tres puntos, y llegaron 2"},
      {[] { triangleSketch(0, 0); }, "la base tiene que ser mayor que cero, y llego 0"},
      {[] { triangleSketch(5, -1); }, "la altura tiene que ser mayor que cero, y llego -1"},
      {[] { trapezoidSketch(0, 5, 5); },
       "la base de abajo tiene que ser mayor que cero, y llego 0"},
      {[] { trapezoidSketch(5, -1, 0); }, "la altura tiene que ser mayor que cero, y llego 0"},
      {[] { trapezoidSketch(5, -1, 5); }, "la base de arriba no puede ser negativa, y llego -1"},
      {[] { bracketSketch(90, 90, 90); },
       "un brazo de 90 no deja escuadra en 90 x 90: seria un rectangulo lleno"},
      {[] { bracketSketch(90, 0, 5); }, "el alto tiene que ser mayor que cero, y llego 0"},
      {[] { crossSketch(120, 20, 30); }, "un brazo de 30 no deja cruz en 120 x 20"},
      {[] { crossSketch(120, 120, 0); },
       "el grueso del brazo tiene que ser mayor que cero, y llego 0"},
      {[] { crossSketch(120, 120, 30, 0); },
       "el ancho de la ranura tiene que ser mayor que cero, y llego 0"},
      {[] { crossSketch(120, 120, 30, 30); },
       "una ranura de 30 no entra en un brazo de 30: no quedaria material a los costados"},
      {[] { gussetSketch(60, 30, 0, 2); }, "la curva necesita al menos tres puntos, y llegaron 2"},
      {[] { gussetSketch(-1, 30, 0); }, "el ancho tiene que ser mayor que cero, y llego -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.build();
      // ADD_FAILURE marks the test as failed but does not stop it, so the remaining cases still
      // run.
      ADD_FAILURE() << "no error";
    } catch (const PrimitiveError& e) {
      // One side has to be a std::string: comparing two const char pointers with EXPECT_EQ would
      // compare addresses, not text.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(SketchFigures, StraightFiguresComeBackWithTheirDimensions) {
  struct Case {
    Sketch sketch;
    StraightFigure expected;
  };
  // The meaning of a, b and c depends on the kind: bottom base, top base and height for a
  // trapezoid, width, height and arm for a bracket, and for a gusset c is the radius of its curve.
  // A triangle has no c.
  const std::vector<Case> cases = {
      {triangleSketch(80, 60), {"triangle", 80, 60, {}}},
      {trapezoidSketch(120, 60, 70), {"trapezoid", 120, 60, 70}},
      {trapezoidSketch(50, 50, 20), {"trapezoid", 50, 50, 20}},
      {bracketSketch(90, 70, 25), {"bracket", 90, 70, 25}},
      {crossSketch(120, 100, 30), {"cross", 120, 100, 30}},
      {gussetSketch(60, 30, 80, 12), {"gusset", 60, 30, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.kind);
    std::optional<StraightFigure> found = recognizeStraightFigure(c.sketch);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, c.expected.kind);
    EXPECT_NEAR(found->a, c.expected.a, 1e-9);
    EXPECT_NEAR(found->b, c.expected.b, 1e-9);
    // Checked with ASSERT before c is read, because dereferencing an empty optional is undefined.
    ASSERT_EQ(found->c.has_value(), c.expected.c.has_value());
    if (c.expected.c) EXPECT_NEAR(*found->c, *c.expected.c, 1e-6);
    // Rebuilt from what was recognised, the sketch is the same; with new dimensions it is
    // recognised with those.
    EXPECT_TRUE(sameNodes(rebuildStraightFigure(*found, c.sketch), c.sketch));
    StraightFigure bigger = *found;
    // Only a grows, and the result must still be buildable. For the gusset, 70 × 30 needs a radius
    // of at least hypot(70, 30)/√2 ≈ 53.9, which its 80 covers.
    bigger.a += 10;
    Sketch rebuilt = rebuildStraightFigure(bigger, c.sketch);
    // The original sketch is passed along so that the number of nodes survives, which matters for
    // the gusset built with 12 curve points instead of the default.
    EXPECT_EQ(rebuilt.nodes.size(), c.sketch.nodes.size());
    std::optional<StraightFigure> again = recognizeStraightFigure(rebuilt);
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->a, found->a + 10, 1e-9);

    // One point dragged off the pattern: not that figure any more.
    Sketch dragged = c.sketch;
    // The shift has a part along each axis, so an edge that ran along x or y into this node no
    // longer does.
    dragged.nodes[1].at.x += 3.3;
    dragged.nodes[1].at.y += 1.7;
    EXPECT_FALSE(recognizeStraightFigure(dragged));
  }
  // A slotted cross is not reported as a plain one, which would lose its slot. The trapezoid with
  // no top base has three nodes, yet it is not taken for a triangle either.
  EXPECT_FALSE(recognizeStraightFigure(crossSketch(120, 120, 30, 3.1)));
  EXPECT_FALSE(recognizeStraightFigure(trapezoidSketch(120, 0, 70)));
  Sketch open = triangleSketch(10, 10);
  open.closed = false;
  EXPECT_FALSE(recognizeStraightFigure(open));
}

TEST(SketchFigures, LabelsNameTheFigure) {
  // Equal bases change the name only: the kind stays "trapezoid", and the label is chosen by
  // comparing a with b.
  EXPECT_EQ(straightFigureLabels({"trapezoid", 50, 50, 20}).name, "Rectángulo");
  FigureLabels trapezoid = straightFigureLabels({"trapezoid", 50, 40, 20});
  EXPECT_EQ(trapezoid.name, "Trapecio");
  EXPECT_EQ(trapezoid.b, "Base de arriba");
  FigureLabels triangle = straightFigureLabels({"triangle", 5, 5, {}});
  EXPECT_EQ(triangle.name, "Triángulo");
  EXPECT_FALSE(triangle.c);
  EXPECT_EQ(*straightFigureLabels({"gusset", 5, 5, 9}).c, "Radio de la curva");
  EXPECT_EQ(straightFigureLabels({"cross", 5, 5, 1}).a, "Largo");
}

TEST(SketchFigures, RoundFiguresComeBackAndRebuild) {
  struct Case {
    const char* kind;
    SketchShape shape;
    double r;
    double points;
  };
  const std::vector<Case> cases = {
      {"disc", {circleSketch({3, -2}, 40), {}}, 40, 16},
      {"ring", {circleSketch({3, -2}, 40, 20), {cutOf(circleSketch({3, -2}, 15, 20))}}, 40, 20},
      {"half", {halfMoonSketch({0, 0}, 25, 10), {}}, 25, 10},
      {"poly", {regularPolygonSketch({7, 7}, 40, 5), {}}, 40, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::optional<RoundFigure> found = recognizeRoundFigure(c.shape.sketch, c.shape.ops);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, c.kind);
    EXPECT_NEAR(found->r, c.r, 1e-9);
    // The count is the one given to the builder, not the number of nodes: the half moon asked for
    // 10 has 11 nodes and still reports 10.
    EXPECT_EQ(found->points, c.points);
    SketchShape rebuilt = rebuildRoundFigure(*found);
    EXPECT_TRUE(sameNodes(rebuilt.sketch, c.shape.sketch));
    ASSERT_EQ(rebuilt.ops.size(), c.shape.ops.size());
    for (size_t i = 0; i < rebuilt.ops.size(); ++i) {
      EXPECT_TRUE(sameNodes(rebuilt.ops[i].sketch, c.shape.ops[i].sketch));
    }
  }
  std::optional<RoundFigure> ring =
      recognizeRoundFigure(circleSketch({0, 0}, 40), {cutOf(circleSketch({0, 0}, 15))});
  ASSERT_TRUE(ring && ring->inner);
  EXPECT_NEAR(*ring->inner, 15, 1e-9);

  // What a ring is not: a second operation, an eccentric or larger hole, an added disc.
  Sketch disc = circleSketch({0, 0}, 40);
  EXPECT_FALSE(recognizeRoundFigure(
      disc, {cutOf(circleSketch({0, 0}, 15)), cutOf(circleSketch({0, 0}, 10))}));
  EXPECT_FALSE(recognizeRoundFigure(disc, {cutOf(circleSketch({1, 0}, 15))}));
  EXPECT_FALSE(recognizeRoundFigure(disc, {cutOf(circleSketch({0, 0}, 45))}));
  // The same concentric circle that makes a ring as a cut, so the kind of operation is the only
  // reason left to refuse it.
  SketchOp add = cutOf(circleSketch({0, 0}, 15));
  add.op = SketchOpKind::kAdd;
  EXPECT_FALSE(recognizeRoundFigure(disc, {add}));
  // A half moon or polygon with an operation, a polygon drawn clockwise, a dragged disc node.
  EXPECT_FALSE(recognizeRoundFigure(halfMoonSketch({0, 0}, 9), {cutOf(circleSketch({0, 0}, 2))}));
  Sketch clockwise = regularPolygonSketch({0, 0}, 40, 6);
  // The first vertex stays where it was, so only the direction differs from a polygon that would
  // be recognised.
  std::reverse(clockwise.nodes.begin() + 1, clockwise.nodes.end());
  EXPECT_FALSE(recognizeRoundFigure(clockwise, {}));
  // This changes the shared disc, so it has to come after the ring checks above that need it
  // intact.
  disc.nodes[3].at.x += 0.5;
  EXPECT_FALSE(recognizeRoundFigure(disc, {}));

  // A rebuilt ring keeps its hole inside the disc, at half the radius when none is given.
  RoundFigure tight{"ring", {0, 0}, 40, 16, 50};
  EXPECT_NEAR(length2(rebuildRoundFigure(tight).ops[0].sketch.nodes[0].at), 0.98 * 40, 1e-9);
  tight.inner.reset();
  EXPECT_NEAR(length2(rebuildRoundFigure(tight).ops[0].sketch.nodes[0].at), 20, 1e-9);
  // Rebuilding brings the count into range, 20.4 becoming 12 sides, whereas regularPolygonSketch
  // itself refuses 13. A negative radius is not adjusted and still ends in the builder's error.
  RoundFigure polygon{"poly", {0, 0}, 10, 20.4, {}};
  EXPECT_EQ(rebuildRoundFigure(polygon).sketch.nodes.size(), 12u);
  EXPECT_THROW(rebuildRoundFigure({"disc", {0, 0}, -1, 16, {}}), PrimitiveError);
}

}  // namespace
}  // namespace varkel
