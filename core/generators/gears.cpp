// The involute spur gear and the flat wheel, each one plate traced from a sketch.
#include "generators/gears.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "generators/param_read.h"
#include "generators/traced_shape.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns loosely typed parameters into closed outlines plus holes to cut, which go to
// tracedShapeParts to become parts. A gear goes from read numbers to radii, then to one outline
// walked tooth by tooth, then to an optional bore. A wheel is read raw, clamped into workable
// proportions, then traced as a rim, spoke windows and a bore. The wheel's outline and window
// functions refuse bad proportions with a PrimitiveError instead of correcting them, so the
// clamping has to come first.
constexpr double kPi = std::numbers::pi;
const double kPressureAngle = 20 * kPi / 180;

// The polar angle an involute has turned since leaving the base circle, when its pressure angle
// reaches alpha; at 20 degrees it is about 0.0149 radians.
double involute(double alpha) { return std::tan(alpha) - alpha; }

SketchNode polarNode(double radius, double angle, NodeKind kind = NodeKind::kCorner) {
  return smoothNode(radius * std::cos(angle), radius * std::sin(angle), kind);
}

SketchOp cutOf(Sketch sketch) {
  SketchOp op;
  op.sketch = std::move(sketch);
  op.op = SketchOpKind::kCut;
  return op;
}

bool whole(double x) { return std::isfinite(x) && std::floor(x) == x; }

// δ(ρ): half the angle a spoke of width w takes at radius ρ.
double spokeHalfAngle(double w, double radius) {
  // The angle shrinks as the radius grows, so a spoke keeps parallel sides instead of widening
  // like a wedge. The cap at 1 keeps asin defined at radii below w / 2.
  return std::asin(std::min(1.0, w / (2 * radius)));
}

// Needs more than 1 mm of window between hub and rim, and neighbouring spokes still apart where
// they meet the hub. wheelWindows throws on the same two conditions, so both must change together.
bool spokesFit(const WheelParams& p, double spokes, double w) {
  const double hub = p.bore / 2 + w;
  return p.inner > hub + 1 && 2 * kPi / spokes > 2 * spokeHalfAngle(w, hub);
}

// Most spokes, from `spokes` down to 3, that fit around the hub: the count reached by taking
// spokes away one at a time, found directly.
double spokesThatFit(const WheelParams& p, double spokes, double w) {
  if (!(p.inner > p.bore / 2 + w + 1)) return 3;
  const double delta = spokeHalfAngle(w, p.bore / 2 + w);
  // The count must stay strictly below pi / delta, hence ceil minus 1; the loops that follow
  // absorb rounding. With bore 1 and w 0.5, delta is asin(0.25) = 0.2527 and the quotient 12.43,
  // so a request for 16 becomes 12.
  double s = std::min(spokes, std::ceil(kPi / delta) - 1);
  if (!(s >= 3)) return 3;
  while (s > 3 && !spokesFit(p, s, w)) s -= 1;
  while (s + 1 <= spokes && spokesFit(p, s + 1, w)) s += 1;
  return s;
}

}  // namespace

GearParams gearParams(const Json& params) {
  GearParams p;
  p.teeth = paramNumber(params, "teeth", p.teeth);
  p.module = paramNumber(params, "module", p.module);
  p.bore = paramNumber(params, "bore", p.bore);
  p.points = paramNumber(params, "points", p.points);
  p.backlash = paramNumber(params, "backlash", p.backlash);
  return p;
}

GearSizes gearSizes(const GearParams& params) {
  GearSizes s;
  s.teeth = static_cast<int>(jsClamp(jsRound(params.teeth), 8, kMaxGearTeeth));
  const double m = params.module;
  // With 16 teeth and module 4: pitch 32, outer 36, root 27 and base about 30.07.
  s.pitch = m * s.teeth / 2;
  s.outer = s.pitch + m;
  s.root = s.pitch - 1.25 * m;
  s.base = s.pitch * std::cos(kPressureAngle);
  return s;
}

Sketch gearSketch(const GearParams& params) {
  std::vector<std::string> problems;
  if (!whole(params.teeth)) {
    problems.push_back("los dientes van de a uno entero, y llegaron " + jsNumber(params.teeth));
  }
  if (!(params.module > 0)) {
    problems.push_back("el modulo tiene que ser mayor que cero, y llego " +
                       jsNumber(params.module));
  }
  if (!problems.empty()) throw PrimitiveError(joinMessages(problems));

  const GearSizes g = gearSizes(params);
  const double m = params.module;
  const int z = g.teeth;
  const int points = std::isfinite(params.points)
                         ? static_cast<int>(jsClamp(jsRound(params.points), 1, kMaxGearFlankPoints))
                         : 4;
  const double backlash = std::isfinite(params.backlash) ? params.backlash : 0.2;
  // Half the tooth angle at the base circle: half the circular pitch less the backlash on the
  // pitch circle, carried down the involute.
  const double lambda = (kPi / 2 - backlash / m) / z + involute(kPressureAngle);
  // Half the tooth's angle at radius rho. On the pitch circle the involute terms cancel, leaving a
  // tooth pi * m / 2 - backlash thick: 6.08 mm for module 4 and backlash 0.2. The min keeps acos
  // defined if rounding lifts the ratio above 1 at the base circle.
  auto half = [&](double rho) { return lambda - involute(std::acos(std::min(1.0, g.base / rho))); };
  const double bottom = std::max(g.root, 0.1 * m);
  // An involute does not exist inside its base circle, so below it the flank drops along a radius
  // to the root. From 42 teeth on the root circle lies outside the base circle, and the step is
  // left out to avoid doubled nodes.
  const double start = std::max(bottom, g.base);
  const bool step = start - bottom > 1e-9;

  Sketch sketch;
  sketch.closed = true;
  sketch.nodes.reserve(z * (2 * points + 5));
  for (int k = 0; k < z; ++k) {
    const double theta = k * 2 * kPi / z;
    // The middle of the valley before this tooth; the next tooth's first node closes the valley
    // after it.
    sketch.nodes.push_back(polarNode(bottom, theta - kPi / z));
    if (step) sketch.nodes.push_back(polarNode(bottom, theta - half(start)));
    for (int j = 0; j <= points; ++j) {
      const double rho = start + (g.outer - start) * j / points;
      const bool end = j == 0 || j == points;
      sketch.nodes.push_back(
          polarNode(rho, theta - half(rho), end ? NodeKind::kCorner : NodeKind::kSmooth));
    }
    for (int j = points; j >= 0; --j) {
      const double rho = start + (g.outer - start) * j / points;
      const bool end = j == 0 || j == points;
      sketch.nodes.push_back(
          polarNode(rho, theta + half(rho), end ? NodeKind::kCorner : NodeKind::kSmooth));
    }
    if (step) sketch.nodes.push_back(polarNode(bottom, theta + half(start)));
  }
  return sketch;
}

double gearBoreRadius(const GearParams& params) {
  if (!(params.bore > 0)) return 0;
  // Keeps the hole inside the root circle: a root of 27 allows a radius of at most 22.95.
  return std::min(params.bore / 2, 0.85 * gearSizes(params).root);
}

SketchShape gearShape(const GearParams& params) {
  SketchShape shape{gearSketch(params), {}};
  if (const double r = gearBoreRadius(params); r > 0) {
    shape.ops.push_back(cutOf(circleSketch({0, 0}, r, 24)));
  }
  return shape;
}

WheelParams wheelParamsOf(const Json& params) {
  WheelParams p;
  p.outer = paramNumber(params, "outer", p.outer);
  p.inner = paramNumber(params, "inner", p.inner);
  p.lugs = paramNumber(params, "lugs", p.lugs);
  p.tread = paramNumber(params, "tread", p.tread);
  p.spokes = paramNumber(params, "spokes", p.spokes);
  p.spokeWidth = paramNumber(params, "spokeWidth", p.spokeWidth);
  p.bore = paramNumber(params, "bore", p.bore);
  return p;
}

WheelParams wheelParams(const WheelParams& params) {
  WheelParams p = params;
  p.outer = std::max(params.outer, 1.0);
  // A file may ask for any count; the panel stops at the kMax… counts.
  p.lugs = params.lugs > 0 ? std::min(std::max(3.0, jsRound(params.lugs)), kMaxWheelLugs) : 0;
  // Order matters: bore and inner are limited by the clamped outer, tread by the clamped inner,
  // and spokesFit reads the bore and inner set here.
  p.bore = jsClamp(params.bore, 0, 0.6 * p.outer);
  p.inner = jsClamp(params.inner, 0.2 * p.outer, 0.9 * p.outer);
  if (p.lugs > 0) p.tread = jsClamp(params.tread, 0.1, 0.6 * (p.outer - p.inner));
  p.spokes =
      params.spokes > 0 ? std::min(std::max(3.0, jsRound(params.spokes)), kMaxWheelSpokes) : 0;
  if (p.spokes > 0) {
    double w = std::max(params.spokeWidth, 0.5);
    // Thinning also shrinks the hub, which is bore / 2 + w. With bore 5, inner 44 and 16 spokes, a
    // width of 7 comes down in ten steps to about 1.38.
    for (int i = 0; i < 40 && !spokesFit(p, p.spokes, w); ++i) w = std::max(0.5, 0.85 * w);
    if (!spokesFit(p, p.spokes, w) && p.spokes > 3) p.spokes = spokesThatFit(p, p.spokes, w);
    p.spokeWidth = w;
  }
  return p;
}

Sketch wheelOutline(const WheelParams& p) {
  if (!(p.outer > 0)) {
    throw PrimitiveError("una rueda necesita radio exterior, y llego " + jsNumber(p.outer));
  }
  if (p.lugs == 0) {
    return circleSketch({0, 0}, p.outer,
                        std::clamp(jsRound(p.outer), 24.0, std::max(24.0, kMaxWheelRimNodes)));
  }
  if (!whole(p.lugs) || p.lugs < 3) {
    throw PrimitiveError("los tacos van de a tres para arriba, y llegaron " + jsNumber(p.lugs));
  }
  if (!(p.tread > 0) || !(p.tread < p.outer - p.inner)) {
    throw PrimitiveError("un taco de " + jsNumber(p.tread) +
                         " se come la llanta entera: el aro mide " +
                         jsToFixed(p.outer - p.inner, 1) + " mm");
  }
  const int lugs = static_cast<int>(p.lugs);
  const double pitch = 2 * kPi / lugs;
  Sketch sketch;
  sketch.closed = true;
  for (int k = 0; k < lugs; ++k) {
    const double a = k * pitch;
    // Four nodes on the crown, then four in the valley, each group spanning 3/8 of the pitch; the
    // 1/8 left between groups forms the sloping flanks. With 18 lugs that is 7.5 degrees of crown
    // or valley and 2.5 of slope.
    for (int i = 0; i < 4; ++i) sketch.nodes.push_back(polarNode(p.outer, a + i * pitch / 8));
    for (int i = 0; i < 4; ++i) {
      sketch.nodes.push_back(polarNode(p.outer - p.tread, a + pitch / 2 + i * pitch / 8));
    }
  }
  return sketch;
}

std::vector<Sketch> wheelWindows(const WheelParams& p) {
  if (p.spokes == 0) return {};
  if (!whole(p.spokes) || p.spokes < 3) {
    throw PrimitiveError("los radios van de a 3 para arriba, y llegaron " + jsNumber(p.spokes));
  }
  if (!(p.spokeWidth > 0)) throw PrimitiveError("un radio sin ancho no es un radio");
  const double w = p.spokeWidth;
  const double hub = p.bore / 2 + w;
  if (!(p.inner > hub + 1)) {
    throw PrimitiveError("el cubo mide " + jsToFixed(hub, 1) + " de radio y la llanta empieza en " +
                         jsToFixed(p.inner, 1) + ": no queda ventana");
  }
  const int spokes = static_cast<int>(p.spokes);
  const double pitch = 2 * kPi / spokes;
  if (pitch <= 2 * spokeHalfAngle(w, hub)) {
    throw PrimitiveError(jsNumber(spokes) + " radios de " + jsNumber(w) +
                         " mm no entran alrededor de un cubo de " + jsToFixed(2 * hub, 1) + " mm");
  }
  std::vector<Sketch> windows;
  for (int k = 0; k < spokes; ++k) {
    const double sigma = k * pitch;
    Sketch window;
    window.closed = true;
    // The window runs out along this spoke's side, across the rim, back in along the next spoke
    // and home around the hub. Spoke k is centred on sigma, so spoke 0 lies on the x axis.
    for (int i = 0; i <= 4; ++i) {
      const double rho = hub + (p.inner - hub) * i / 4;
      window.nodes.push_back(polarNode(rho, sigma + spokeHalfAngle(w, rho)));
    }
    const double arcFrom = sigma + spokeHalfAngle(w, p.inner);
    const double arcTo = sigma + pitch - spokeHalfAngle(w, p.inner);
    // Starts at 1 and stops at 7 because the spoke sides already place both ends of the arc.
    for (int i = 1; i < 8; ++i) {
      window.nodes.push_back(polarNode(p.inner, arcFrom + (arcTo - arcFrom) * i / 8));
    }
    for (int i = 4; i >= 0; --i) {
      const double rho = hub + (p.inner - hub) * i / 4;
      window.nodes.push_back(polarNode(rho, sigma + pitch - spokeHalfAngle(w, rho)));
    }
    const double hubFrom = sigma + pitch - spokeHalfAngle(w, hub);
    const double hubTo = sigma + spokeHalfAngle(w, hub);
    for (int i = 1; i < 8; ++i) {
      window.nodes.push_back(polarNode(hub, hubFrom + (hubTo - hubFrom) * i / 8));
    }
    windows.push_back(std::move(window));
  }
  return windows;
}

SketchShape wheelShape(const WheelParams& params) {
  SketchShape shape{wheelOutline(params), {}};
  for (Sketch& window : wheelWindows(params)) shape.ops.push_back(cutOf(std::move(window)));
  if (params.bore > 0) {
    // Limits the hole to 0.8 of the hub radius so a ring of material stays around it. With bore 60
    // and spokeWidth 7 the hub is 37, and the diameter becomes 59.2.
    const double diameter = std::min(params.bore, 1.6 * (params.bore / 2 + params.spokeWidth));
    shape.ops.push_back(cutOf(circleSketch({0, 0}, diameter / 2, 24)));
  }
  return shape;
}

std::vector<FlatPartPtr> buildGearParts(const GeneratorInput& input) {
  return tracedShapeParts(input, gearShape(gearParams(input.params)));
}

std::vector<FlatPartPtr> buildWheelParts(const GeneratorInput& input) {
  return tracedShapeParts(input, wheelShape(wheelParams(wheelParamsOf(input.params))));
}

}  // namespace varkel
