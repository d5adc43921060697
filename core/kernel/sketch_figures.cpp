// Telling a builder's figure back from its sketch, and building it again with other dimensions.
#include "kernel/sketch_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/js_number.h"

namespace varkel {

namespace {

// Compares node kinds and positions of a sketch with the layout of known figures and returns the
// dimensions that describe it, or nothing when it departs from them. Straight figures are told
// apart by node count and by the distinct x and y levels of their nodes; round ones by every node
// lying at the same distance from a centre. The rebuild functions take such a figure, possibly
// with changed dimensions, and hand it to the matching sketch builder. Recognition and rebuilding
// share the figure's kind string, so a new kind has to be added to both.
constexpr double kPi = std::numbers::pi;

// The tolerance scales with the first argument but never drops below 1e-6, so comparing with 0
// works. At 1000 it is 0.001, so 1000 and 1000.0005 count as equal.
bool nearlyEqual(double first, double second) {
  return std::fabs(first - second) <= 1e-6 * std::max(1.0, std::fabs(first));
}

// Works on its own sorted copy and returns ascending values, which callers rely on when they
// subtract levels. Each value is compared with the first of its group, so {5, 0, 5.000001} gives
// {0, 5}.
std::vector<double> distinctValues(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::vector<double> out;
  for (double v : values) {
    if (out.empty() || !nearlyEqual(out.back(), v)) out.push_back(v);
  }
  return out;
}

// The range excludes `to`, and an empty range counts as a match.
bool allOfKind(const Sketch& sketch, NodeKind kind, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (sketch.nodes[i].kind != kind) return false;
  }
  return true;
}

std::optional<StraightFigure> trapezoidOf(const Sketch& sketch, double height) {
  std::vector<double> ys;
  for (const SketchNode& n : sketch.nodes) ys.push_back(n.at.y);
  // Levels ascend, so widths[0] is the bottom base and widths[1] the top one.
  std::vector<double> levels = distinctValues(ys);
  if (levels.size() != 2) return std::nullopt;
  double widths[2];
  for (int level = 0; level < 2; ++level) {
    std::vector<double> xs;
    for (const SketchNode& n : sketch.nodes) {
      if (nearlyEqual(levels[level], n.at.y)) xs.push_back(n.at.x);
    }
    // Each base needs exactly two nodes; with three on one level and one on the other there is no
    // second base.
    if (xs.size() != 2) return std::nullopt;
    widths[level] = std::fabs(xs[1] - xs[0]);
  }
  return StraightFigure{"trapezoid", widths[0], widths[1], height};
}

// The radius of the circle through three points; nothing when they are collinear.
std::optional<double> circumradius(Vec2 a, Vec2 b, Vec2 c) {
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  // d is four times the signed area of the triangle, so it vanishes when the points are in line,
  // and the centre below divides by it.
  if (std::fabs(d) < 1e-12) return std::nullopt;
  const double a2 = dot2(a, a), b2 = dot2(b, b), c2 = dot2(c, c);
  const Vec2 centre{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                    (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
  // All three points are equally far from the centre, so any would do. For (1, 0), (0, 1) and (-1,
  // 0) d is 4, the centre is the origin and the radius 1.
  return distance2(centre, a);
}

// Expects the right-angled corner first, then the end of the horizontal leg, then the smooth nodes
// of the curve, and last the end of the vertical leg.
std::optional<StraightFigure> gussetOf(const Sketch& sketch) {
  const size_t n = sketch.nodes.size();
  if (n < 5) return std::nullopt;
  const SketchNode &first = sketch.nodes[0], &second = sketch.nodes[1], &last = sketch.nodes[n - 1];
  if (first.kind != NodeKind::kCorner || second.kind != NodeKind::kCorner ||
      last.kind != NodeKind::kCorner || !allOfKind(sketch, NodeKind::kSmooth, 2, n - 1)) {
    return std::nullopt;
  }
  const Vec2 along = sub2(second.at, first.at), up = sub2(last.at, first.at);
  // The legs must leave the first node towards +x and +y, so a mirrored or rotated gusset is not
  // recognised.
  if (!nearlyEqual(along.y, 0) || !(along.x > 0) || !nearlyEqual(up.x, 0) || !(up.y > 0)) {
    return std::nullopt;
  }
  // The circle is taken through both ends of the curve and the node halfway along the list.
  std::optional<double> radius = circumradius(second.at, sketch.nodes[n / 2].at, last.at);
  if (!radius) return std::nullopt;
  return StraightFigure{"gusset", along.x, up.y, *radius};
}

struct Circle {
  Vec2 centre;
  double r = 0;
};

// The mean distance from `centre` when every node lies within 1e-6 of it (relative).
std::optional<double> equidistantFrom(const Sketch& sketch, Vec2 centre) {
  if (sketch.nodes.empty()) return std::nullopt;
  std::vector<double> distances;
  double sum = 0;
  for (const SketchNode& node : sketch.nodes) {
    distances.push_back(distance2(node.at, centre));
    sum += distances.back();
  }
  const double mean = sum / distances.size();
  // Nodes that all coincide have a mean distance of 0, which is no circle.
  if (!(mean > 0)) return std::nullopt;
  for (double d : distances) {
    if (std::fabs(d - mean) > 1e-6 * mean) return std::nullopt;
  }
  return mean;
}

// The mean of the nodes, not of the area, which is the centre when they are evenly spaced. Needs
// at least one node; both callers check the count first.
Vec2 centroidOf(const Sketch& sketch) {
  Vec2 sum;
  for (const SketchNode& node : sketch.nodes) sum = add2(sum, node.at);
  return scale2(sum, 1.0 / sketch.nodes.size());
}

// Unevenly spread nodes pull the centroid off the true centre, and the distance test then refuses
// them.
std::optional<Circle> discOf(const Sketch& sketch) {
  if (!sketch.closed || sketch.nodes.size() < 8) return std::nullopt;
  if (!allOfKind(sketch, NodeKind::kSmooth, 0, sketch.nodes.size())) return std::nullopt;
  const Vec2 centre = centroidOf(sketch);
  std::optional<double> r = equidistantFrom(sketch, centre);
  if (!r) return std::nullopt;
  return Circle{centre, *r};
}

std::optional<RoundFigure> halfMoonOf(const Sketch& sketch) {
  const size_t n = sketch.nodes.size();
  if (!sketch.closed || n < 4) return std::nullopt;
  if (sketch.nodes[0].kind != NodeKind::kCorner || sketch.nodes[n - 1].kind != NodeKind::kCorner ||
      !allOfKind(sketch, NodeKind::kSmooth, 1, n - 1)) {
    return std::nullopt;
  }
  // The two corners are the ends of the diameter, so their midpoint is the centre the arc must be
  // equidistant from.
  const Vec2 centre = scale2(add2(sketch.nodes[0].at, sketch.nodes[n - 1].at), 0.5);
  std::optional<double> r = equidistantFrom(sketch, centre);
  if (!r) return std::nullopt;
  // The count is that of arc segments, one less than the nodes: 17 nodes give 16.
  return RoundFigure{"half", centre, *r, static_cast<double>(n - 1), std::nullopt};
}

std::optional<RoundFigure> polygonOf(const Sketch& sketch) {
  const size_t n = sketch.nodes.size();
  if (!sketch.closed || n < 3 || n > 12) return std::nullopt;
  if (!allOfKind(sketch, NodeKind::kCorner, 0, n)) return std::nullopt;
  const Vec2 centre = centroidOf(sketch);
  std::optional<double> r = equidistantFrom(sketch, centre);
  if (!r) return std::nullopt;
  auto angleOf = [&](size_t i) {
    Vec2 d = sub2(sketch.nodes[i].at, centre);
    return std::atan2(d.y, d.x);
  };
  const double start = angleOf(0);
  for (size_t i = 1; i < n; ++i) {
    // Each vertex must stand 1/n of a turn counter-clockwise from the one before. remainder
    // removes whole turns: in a square starting at 45° the last vertex reads -45° against an
    // expected 315°, and the -360° between them becomes 0.
    const double off = std::remainder(angleOf(i) - (start + i * 2 * kPi / n), 2 * kPi);
    if (std::fabs(off) > 1e-6) return std::nullopt;
  }
  return RoundFigure{"poly", centre, *r, static_cast<double>(n), std::nullopt};
}

}  // namespace

std::optional<StraightFigure> recognizeStraightFigure(const Sketch& sketch) {
  const size_t n = sketch.nodes.size();
  if (!sketch.closed || n < 3) return std::nullopt;
  std::vector<double> xs, ys;
  for (const SketchNode& node : sketch.nodes) {
    xs.push_back(node.at.x);
    ys.push_back(node.at.y);
  }
  const auto [minX, maxX] = std::minmax_element(xs.begin(), xs.end());
  const auto [minY, maxY] = std::minmax_element(ys.begin(), ys.end());
  const double width = *maxX - *minX, height = *maxY - *minY;
  // A sketch with no width or no height encloses nothing that dimensions could describe.
  if (!(width > 0) || !(height > 0)) return std::nullopt;

  const bool corners = allOfKind(sketch, NodeKind::kCorner, 0, n);
  // Figures made only of corners must be centred on the origin; a gusset may lie anywhere.
  const bool centred = nearlyEqual(*minX + *maxX, 0) && nearlyEqual(*minY + *maxY, 0);
  if (corners && centred) {
    const std::vector<double> dx = distinctValues(xs), dy = distinctValues(ys);
    switch (n) {
      case 3:
        // Two x levels and two y levels put the three nodes on corners of the bounding box, with
        // the legs parallel to the axes.
        if (dx.size() == 2 && dy.size() == 2) return StraightFigure{"triangle", width, height, {}};
        return std::nullopt;
      case 4:
        return trapezoidOf(sketch, height);
      case 6:
        // The arm width is the gap between the two lowest levels and must agree on both axes.
        // Levels -10, -7, 10 in x and -5, -2, 5 in y give an arm of 3.
        if (dx.size() == 3 && dy.size() == 3 && nearlyEqual(dx[1] - dx[0], dy[1] - dy[0])) {
          return StraightFigure{"bracket", width, height, dx[1] - dx[0]};
        }
        return std::nullopt;
      case 12:
        // Here the arm is the gap between the two middle levels: -10, -2, 2, 10 gives 4.
        if (dx.size() == 4 && dy.size() == 4 && nearlyEqual(dx[2] - dx[1], dy[2] - dy[1])) {
          return StraightFigure{"cross", width, height, dx[2] - dx[1]};
        }
        return std::nullopt;
      default:
        break;
    }
  }
  // Sketches made only of corners end with nothing here, since a gusset needs smooth nodes.
  return gussetOf(sketch);
}

Sketch rebuildStraightFigure(const StraightFigure& figure, const Sketch& old) {
  const double c = figure.c.value_or(1);
  if (figure.kind == "triangle") return triangleSketch(figure.a, figure.b);
  if (figure.kind == "trapezoid") return trapezoidSketch(figure.a, figure.b, c);
  if (figure.kind == "bracket") return bracketSketch(figure.a, figure.b, c);
  if (figure.kind == "cross") return crossSketch(figure.a, figure.b, c);
  if (figure.kind == "gusset") {
    // The arc runs from the second node to the last, so its segments are the node count less 2: 18
    // nodes give 16, also the fallback when the old sketch is too small to be a gusset.
    const double segments = old.nodes.size() >= 5 ? old.nodes.size() - 2.0 : 16.0;
    return gussetSketch(figure.a, figure.b, c, segments);
  }
  // An unknown kind leaves the sketch as it was.
  return old;
}

FigureLabels straightFigureLabels(const StraightFigure& figure) {
  if (figure.kind == "triangle") return {"Triángulo", "Base", "Altura", std::nullopt};
  if (figure.kind == "trapezoid") {
    // A rectangle has no kind of its own; it is a trapezoid whose bases are equal.
    return {nearlyEqual(figure.a, figure.b) ? "Rectángulo" : "Trapecio", "Base de abajo",
            "Base de arriba", "Altura"};
  }
  if (figure.kind == "bracket") return {"Escuadra", "Ancho", "Alto", "Grueso del brazo"};
  if (figure.kind == "cross") return {"Cruz", "Largo", "Ancho", "Grueso del brazo"};
  return {"Cartela", "Ancho", "Alto", "Radio de la curva"};
}

std::optional<RoundFigure> recognizeRoundFigure(const Sketch& sketch,
                                                const std::vector<SketchOp>& ops) {
  // Tried first and final: a half moon with operations on it is not offered as any other figure.
  if (std::optional<RoundFigure> half = halfMoonOf(sketch)) {
    if (ops.empty()) return half;
    return std::nullopt;
  }
  if (ops.empty()) {
    if (std::optional<RoundFigure> polygon = polygonOf(sketch)) return polygon;
  }
  std::optional<Circle> disc = discOf(sketch);
  if (!disc) return std::nullopt;
  const double points = static_cast<double>(sketch.nodes.size());
  if (ops.empty()) return RoundFigure{"disc", disc->centre, disc->r, points, std::nullopt};
  if (ops.size() != 1 || ops[0].op != SketchOpKind::kCut) return std::nullopt;
  std::optional<Circle> hole = discOf(ops[0].sketch);
  // A ring needs a hole that shares the centre, within a millionth of the outer radius, and is
  // smaller than the disc.
  if (!hole || distance2(hole->centre, disc->centre) > 1e-6 * disc->r || !(hole->r < disc->r)) {
    return std::nullopt;
  }
  return RoundFigure{"ring", disc->centre, disc->r, points, hole->r};
}

SketchShape rebuildRoundFigure(const RoundFigure& figure) {
  if (figure.kind == "poly") {
    // Sides are rounded to a whole number and kept from 3 to 12, the same range polygonOf accepts,
    // so the rebuilt polygon can be recognised again.
    return {regularPolygonSketch(figure.center, figure.r, jsClamp(jsRound(figure.points), 3, 12)),
            {}};
  }
  if (figure.kind == "half") return {halfMoonSketch(figure.center, figure.r, figure.points), {}};
  SketchShape shape{circleSketch(figure.center, figure.r, figure.points), {}};
  if (figure.kind == "ring") {
    // Keeps some wall and some hole: with r = 50 the inner radius stays between 1 and 49, and a
    // missing one becomes 25.
    const double inner =
        figure.inner ? jsClamp(*figure.inner, 0.02 * figure.r, 0.98 * figure.r) : figure.r / 2;
    SketchOp cut;
    cut.sketch = circleSketch(figure.center, inner, figure.points);
    cut.op = SketchOpKind::kCut;
    shape.ops.push_back(std::move(cut));
  }
  return shape;
}

}  // namespace varkel
