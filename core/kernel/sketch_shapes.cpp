// The sketch builders behind the flat catalogue figures and the editor's drawing tools.
#include "kernel/sketch_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns a few measurements into closed outlines for flat figures. Each builder tests its arguments
// first and throws PrimitiveError when they cannot give a figure, then works out the nodes in
// order and hands them to closedOf, which sets the closed flag. Sharp points come from corner,
// curved stretches from smoothNode, with polar placing points on circular arcs. The straight-sided
// outlines are listed counter-clockwise. Calls share no state, and rotateSketch takes a finished
// sketch and returns a turned copy.
constexpr double kPi = std::numbers::pi;

// Not-a-number is not positive either.
bool positive(double x) { return x > 0; }

// Infinity equals its own floor, so only the finiteness test refuses it. A count of 4.5 fails
// because its floor is 4.
bool wholeAtLeast(double n, double least) {
  return std::isfinite(n) && std::floor(n) == n && n >= least;
}

// `what` opens the Spanish message, so callers pass the noun with its article, as in "la base".
void requirePositive(double value, const char* what) {
  if (!positive(value)) {
    throw PrimitiveError(std::string(what) + " tiene que ser mayor que cero, y llego " +
                         jsNumber(value));
  }
}

// Checks nothing about the nodes; the builders must have ruled out impossible measurements before
// they get here.
Sketch closedOf(std::vector<SketchNode> nodes) {
  Sketch sketch;
  sketch.nodes = std::move(nodes);
  sketch.closed = true;
  return sketch;
}

SketchNode corner(double x, double y) { return smoothNode(x, y, NodeKind::kCorner); }

Vec2 polar(Vec2 centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// Takes the cosine and sine ready-made so that a whole sketch needs them worked out once. Positive
// angles turn counter-clockwise: c = 0, s = 1 sends (1, 0) to (0, 1).
Vec2 rotated(Vec2 p, double c, double s) { return {p.x * c - p.y * s, p.x * s + p.y * c}; }

}  // namespace

Sketch rectSketch(Vec2 a, Vec2 b) {
  // Any two opposite corners will do: (5, 1) and (2, 4) give x from 2 to 5 and y from 1 to 4.
  const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  // Points on one horizontal or vertical line leave a side of zero and are refused, and so is a
  // NaN in either point.
  if (!positive(x1 - x0) || !positive(y1 - y0)) {
    throw PrimitiveError("un rectangulo necesita ancho y alto mayores que cero");
  }
  return closedOf({corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)});
}

Sketch circleSketch(Vec2 centre, double radius, double points) {
  if (!positive(radius))
    throw PrimitiveError("un circulo necesita radio, y llego " + jsNumber(radius));
  if (!wholeAtLeast(points, 4)) {
    throw PrimitiveError("un circulo necesita al menos cuatro puntos, y llegaron " +
                         jsNumber(points));
  }
  const int n = static_cast<int>(points);
  std::vector<SketchNode> nodes;
  nodes.reserve(n);
  // Stops short of n because node n would land on node 0 again. The product below starts with a
  // double, so dividing by n is not integer division.
  for (int i = 0; i < n; ++i) {
    Vec2 p = polar(centre, radius, 2 * kPi * i / n);
    nodes.push_back(smoothNode(p.x, p.y));
  }
  return closedOf(std::move(nodes));
}

Sketch regularPolygonSketch(Vec2 centre, double radius, double sides) {
  if (!positive(radius))
    throw PrimitiveError("un poligono necesita radio, y llego " + jsNumber(radius));
  if (!wholeAtLeast(sides, 3) || sides > 12) {
    throw PrimitiveError("un poligono regular va de 3 a 12 lados, y se pidieron " +
                         jsNumber(sides));
  }
  const int n = static_cast<int>(sides);
  std::vector<SketchNode> nodes;
  for (int i = 0; i < n; ++i) {
    // The quarter-turn start sets a vertex on top: four sides give 90, 180, 270 and 360 degrees, a
    // square standing on its point.
    Vec2 p = polar(centre, radius, kPi / 2 + 2 * kPi * i / n);
    nodes.push_back(corner(p.x, p.y));
  }
  return closedOf(std::move(nodes));
}

Sketch halfMoonSketch(Vec2 centre, double radius, double segments) {
  if (!positive(radius)) {
    throw PrimitiveError("una media luna necesita radio, y llego " + jsNumber(radius));
  }
  if (!wholeAtLeast(segments, 3)) {
    throw PrimitiveError("una media luna necesita al menos tres puntos, y llegaron " +
                         jsNumber(segments));
  }
  const int n = static_cast<int>(segments);
  std::vector<SketchNode> nodes;
  nodes.reserve(n + 1);
  // Both ends are included, so n segments need n + 1 nodes, 17 for the default 16. The ends are
  // corners because the arc meets the closing diameter at an angle there.
  for (int i = 0; i <= n; ++i) {
    Vec2 p = polar(centre, radius, kPi * i / n);
    nodes.push_back(smoothNode(p.x, p.y, i == 0 || i == n ? NodeKind::kCorner : NodeKind::kSmooth));
  }
  return closedOf(std::move(nodes));
}

Sketch slotSketch(Vec2 from, Vec2 to, double width, double capPoints) {
  const double length = distance2(from, to);
  // The negated comparison also refuses a NaN distance, and the limit keeps the division by length
  // below away from zero.
  if (!(length >= 1e-9)) throw PrimitiveError("una ranura necesita dos extremos distintos");
  if (!positive(width))
    throw PrimitiveError("una ranura necesita ancho, y llego " + jsNumber(width));
  if (!wholeAtLeast(capPoints, 2)) {
    throw PrimitiveError("cada punta necesita al menos dos puntos, y llegaron " +
                         jsNumber(capPoints));
  }
  const int n = static_cast<int>(capPoints);
  const Vec2 d = scale2(sub2(to, from), 1 / length);
  // d points along the slot and p to its left; each node below is an end centre or the midpoint
  // plus multiples of these two, so the slot may lie at any angle.
  const Vec2 p = perp2(d);
  const double s = width / 2;
  std::vector<SketchNode> nodes;
  nodes.reserve(2 * n + 4);
  auto push = [&](Vec2 at, bool isCorner) {
    nodes.push_back(smoothNode(at.x, at.y, isCorner ? NodeKind::kCorner : NodeKind::kSmooth));
  };
  // Goes round the far end from its right side over the tip to its left side. From (0, 0) to (10,
  // 0) with width 4, this runs (10, -2), (12, 0), (10, 2).
  for (int k = 0; k <= n; ++k) {
    const double theta = kPi * k / n;
    push(sub2(add2(to, scale2(d, s * std::sin(theta))), scale2(p, s * std::cos(theta))),
         k == 0 || k == n);
  }
  // One smooth node halfway along each straight side; with the two caps of n + 1 nodes, that makes
  // the 2n + 4 reserved above.
  push(add2(add2(from, scale2(d, length / 2)), scale2(p, s)), false);
  // The same half turn with both signs flipped, so the outline continues in one direction: in the
  // example (0, 2), (-2, 0), (0, -2).
  for (int k = 0; k <= n; ++k) {
    const double theta = kPi * k / n;
    push(add2(sub2(from, scale2(d, s * std::sin(theta))), scale2(p, s * std::cos(theta))),
         k == 0 || k == n);
  }
  push(sub2(add2(from, scale2(d, length / 2)), scale2(p, s)), false);
  return closedOf(std::move(nodes));
}

Sketch slotByLength(Vec2 centre, double length, double width, double capPoints) {
  // At length equal to width the two end centres would coincide, which is a circle and not a slot.
  // A negative width can pass here but is refused by slotSketch.
  if (!positive(length - width)) {
    throw PrimitiveError("una ranura de " + jsNumber(length) + " mm de largo y " + jsNumber(width) +
                         " de ancho no existe: las dos puntas ya miden " + jsNumber(width));
  }
  // Each cap reaches half a width past its centre. Length 30 and width 10 put the centres at 10
  // either side, and the caps bring the total back to 30.
  const double half = (length - width) / 2;
  return slotSketch({centre.x - half, centre.y}, {centre.x + half, centre.y}, width, capPoints);
}

Sketch triangleSketch(double base, double height) {
  requirePositive(base, "la base");
  requirePositive(height, "la altura");
  const double x = base / 2, y = height / 2;
  return closedOf({corner(-x, -y), corner(x, -y), corner(-x, y)});
}

Sketch trapezoidSketch(double bottom, double top, double height) {
  requirePositive(bottom, "la base de abajo");
  requirePositive(height, "la altura");
  // Zero is allowed, unlike the other two measurements, and the negated test also catches NaN.
  if (!(top >= 0)) {
    throw PrimitiveError("la base de arriba no puede ser negativa, y llego " + jsNumber(top));
  }
  const double b = bottom / 2, t = top / 2, h = height / 2;
  // Two top corners this close would be practically the same point, so a single apex replaces
  // them.
  if (top < 1e-9) return closedOf({corner(-b, -h), corner(b, -h), corner(0, h)});
  return closedOf({corner(-b, -h), corner(b, -h), corner(t, h), corner(-t, h)});
}

Sketch bracketSketch(double width, double height, double arm) {
  requirePositive(width, "el ancho");
  requirePositive(height, "el alto");
  requirePositive(arm, "el grueso del brazo");
  // Equality is refused too: an arm as thick as either side leaves no notch.
  if (arm >= width || arm >= height) {
    throw PrimitiveError("un brazo de " + jsNumber(arm) + " no deja escuadra en " +
                         jsNumber(width) + " x " + jsNumber(height) +
                         ": seria un rectangulo lleno");
  }
  // Size 40 x 30 with arm 10 starts at (-20, -15) and puts the inner corner at (-10, -5).
  const double x0 = -width / 2, y0 = -height / 2;
  return closedOf({corner(x0, y0), corner(x0 + width, y0), corner(x0 + width, y0 + arm),
                   corner(x0 + arm, y0 + arm), corner(x0 + arm, y0 + height),
                   corner(x0, y0 + height)});
}

Sketch crossSketch(double length, double width, double arm, std::optional<double> slot) {
  requirePositive(length, "el largo");
  requirePositive(width, "el ancho");
  requirePositive(arm, "el grueso del brazo");
  if (arm >= length || arm >= width) {
    throw PrimitiveError("un brazo de " + jsNumber(arm) + " no deja cruz en " + jsNumber(length) +
                         " x " + jsNumber(width));
  }
  if (slot) {
    requirePositive(*slot, "el ancho de la ranura");
    if (*slot >= arm) {
      throw PrimitiveError("una ranura de " + jsNumber(*slot) + " no entra en un brazo de " +
                           jsNumber(arm) + ": no quedaria material a los costados");
    }
  }
  // Half sizes: s reaches along x, c along y, and l is half the thickness of both arms.
  const double s = length / 2, c = width / 2, l = arm / 2;
  std::vector<SketchNode> nodes = {corner(-l, -c), corner(l, -c), corner(l, -l), corner(s, -l),
                                   corner(s, l),   corner(l, l),  corner(l, c)};
  // The notch goes between the two top corners of the vertical arm, so it must be added before the
  // left-hand corners. A slot of 4 goes down at x = 2 to y = 0 and back up at x = -2, making 16
  // corners instead of 12.
  if (slot) {
    const double d = *slot / 2;
    for (Vec2 p : {Vec2{d, c}, Vec2{d, 0}, Vec2{-d, 0}, Vec2{-d, c}}) {
      nodes.push_back(corner(p.x, p.y));
    }
  }
  for (Vec2 p : {Vec2{-l, c}, Vec2{-l, l}, Vec2{-s, l}, Vec2{-s, -l}, Vec2{-l, -l}}) {
    nodes.push_back(corner(p.x, p.y));
  }
  return closedOf(std::move(nodes));
}

Sketch gussetSketch(double width, double height, double radius, double segments) {
  requirePositive(width, "el ancho");
  requirePositive(height, "el alto");
  if (!wholeAtLeast(segments, 3)) {
    throw PrimitiveError("la curva necesita al menos tres puntos, y llegaron " +
                         jsNumber(segments));
  }
  const int n = static_cast<int>(segments);
  const double chord = std::hypot(width, height);
  // At this radius the arc spans a quarter circle between the ends of the legs; a smaller request
  // is raised to it, and a larger one flattens the arc towards the hypotenuse.
  const double least = chord / std::numbers::sqrt2;
  // A radius that is not a number asks for nothing beyond the least one.
  const double u = radius > least ? radius : least;
  // Distance from the middle of the hypotenuse to the arc's centre, which lies on the side away
  // from the right angle so that the arc curves inwards. Legs 30 and 40 at the least radius give
  // chord 50, q = 25 and centre (35, 35).
  const double q = std::sqrt(std::max(0.0, u * u - chord * chord / 4));
  const Vec2 centre{width / 2 + q * height / chord, height / 2 + q * width / chord};
  // atan2 can put the two angles on either side of its jump at π, so beta is brought within half a
  // turn of alpha below. With legs of 10, -π/2 and π become -π/2 and -π, a quarter turn instead of
  // three.
  const double alpha = std::atan2(0 - centre.y, width - centre.x);
  double beta = std::atan2(height - centre.y, 0 - centre.x);
  while (beta - alpha > kPi) beta -= 2 * kPi;
  while (beta - alpha < -kPi) beta += 2 * kPi;

  // The arc was worked out with the right angle at (0, 0); this shift is added to each node to
  // centre the legs' box on the origin.
  const double dx = -width / 2, dy = -height / 2;
  std::vector<SketchNode> nodes = {corner(dx, dy), corner(width + dx, dy)};
  nodes.reserve(n + 2);
  // Only the inside points of the arc: both ends are placed as exact corners, not through polar.
  for (int k = 1; k < n; ++k) {
    Vec2 p = polar(centre, u, alpha + (beta - alpha) * k / n);
    nodes.push_back(smoothNode(p.x + dx, p.y + dy));
  }
  nodes.push_back(corner(dx, height + dy));
  return closedOf(std::move(nodes));
}

Sketch rotateSketch(const Sketch& sketch, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Sketch out = sketch;
  // A turn about the origin is linear, so the same formula suits a handle whether it is a position
  // or an offset. Radius, kind and the closed flag come over with the copy.
  for (SketchNode& node : out.nodes) {
    node.at = rotated(node.at, c, s);
    if (node.handleIn) node.handleIn = rotated(*node.handleIn, c, s);
    if (node.handleOut) node.handleOut = rotated(*node.handleOut, c, s);
  }
  return out;
}

}  // namespace varkel
