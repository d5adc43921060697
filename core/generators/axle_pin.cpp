// Axle and locking pin generators: sections, stacked discs or a bought rod, stops, pin and lock.
#include "generators/axle_pin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generators/generator_parts.h"
#include "generators/param_read.h"
#include "joinery/axles.h"
#include "joinery/joint_geometry.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Builds axles and locking pins as flat parts placed in space. The params readers turn Json into
// plain structs, axle and pin check them and report the problems found in one error, and only then
// draw outlines and frames. Each part leaves through withAxis, which attaches the record
// describing the axle or pin it belongs to. buildAxleParts and buildPinParts are the entries that
// take the clearance from the fit. Round sections are polygons with the number of points set here.
constexpr int kRoundPoints = 32;

// The section is centred on the origin, and size is the full side or diameter, not half of it.
Ring section(const AxleParams& p, double size) {
  if (p.profile == "square") return rectRingCorners(-size / 2, -size / 2, size / 2, size / 2);
  return circleRing({0, 0}, size, kRoundPoints);
}

Frame liftedTo(double z) {
  Frame f = IDENTITY_FRAME;
  f.origin.z = z;
  return f;
}

// Works on a copy, so whoever else holds the given part sees no change.
FlatPartPtr withAxis(FlatPartPtr part, const AxisRecord& axis) {
  auto copy = std::make_shared<FlatPart>(*part);
  copy->axis = axisRecordJson(axis);
  return copy;
}

// Absent and null both mean "not given", which lets the caller apply a default that depends on
// other values.
std::optional<double> optionalNumber(const Json& params, std::string_view key) {
  const Json* value = member(params, key);
  if (!value || value->is_null()) return std::nullopt;
  return paramNumber(params, key, 0);
}

}  // namespace

AxleParams axleParamsOf(const Json& params) {
  AxleParams p;
  p.diameter = paramNumber(params, "diameter", p.diameter);
  p.length = paramNumber(params, "length", p.length);
  const Json* profile = member(params, "profile");
  // Any other value, or none, leaves the default round profile.
  if (profile && *profile == "square") p.profile = "square";
  p.stops = boolOr(member(params, "stops"), true);
  p.cut = boolOr(member(params, "cut"), false);
  p.stopDiameter = optionalNumber(params, "stopDiameter");
  return p;
}

PinParams pinParamsOf(const Json& params) {
  PinParams p;
  p.length = paramNumber(params, "length", p.length);
  p.lock = boolOr(member(params, "lock"), true);
  // The widths stay empty here because their defaults depend on the sheet thickness, which pin
  // knows.
  p.width = optionalNumber(params, "width");
  p.headWidth = optionalNumber(params, "headWidth");
  return p;
}

std::vector<FlatPartPtr> axle(const AxleParams& p, const MaterialInfo& material, double clearance) {
  std::vector<std::string> problems;
  // The negated comparison also catches NaN, which a plain "less than or equal to zero" would let
  // through.
  if (!(p.diameter > 0) || !std::isfinite(p.diameter)) {
    problems.push_back("el eje necesita diametro, y llego " + jsNumber(p.diameter));
  }
  if (!(p.length > 0) || !std::isfinite(p.length)) {
    problems.push_back("el eje necesita largo, y llego " + jsNumber(p.length));
  }
  if (!problems.empty()) throw AxleError(joinMessages(problems));

  const double t = material.thickness;
  const AxisRecord axis{p.diameter, p.length, p.profile, false, std::nullopt, false};
  const Region body = makeRegion(section(p, p.diameter));
  std::vector<FlatPartPtr> parts;
  if (p.cut) {
    // Rounds up so the discs cover the length: 40 mm in 3 mm sheet takes 14. The small subtraction
    // keeps a quotient such as 3.0000000001 from adding a fourth disc, and the cap at 3 mm is 134
    // discs.
    const double discs = std::min(std::ceil(p.length / t - 1e-9), std::ceil(kMaxAxleLength / t));
    const int n = static_cast<int>(std::max(1.0, discs));
    for (int k = 1; k <= n; ++k) {
      const std::string label = n == 1 ? "EJE" : "EJE " + jsNumber(k) + "/" + jsNumber(n);
      parts.push_back(withAxis(
          makeGeneratorPart("disco" + jsNumber(k), label, material, body, liftedTo((k - 1) * t)),
          axis));
    }
  } else {
    // Only the rod's own record is marked as bought; the stops below keep the unmarked one.
    AxisRecord rod = axis;
    rod.bought = true;
    parts.push_back(withAxis(
        makeGeneratorPart("varilla", "EJE (comprado)", material, body, IDENTITY_FRAME), rod));
  }
  if (p.stops) {
    const double diagonal = p.profile == "square" ? p.diameter * std::numbers::sqrt2 : p.diameter;
    // The collar must reach past the section's corners. A round 3 mm axle gets max(7, 5.4) = 7 mm,
    // a round 10 mm one max(14, 18) = 18 mm.
    const double s = p.stopDiameter && *p.stopDiameter > 0
                         ? *p.stopDiameter
                         : std::max(diagonal + 4, 1.8 * p.diameter);
    const Region stop = normalizeRegion(
        makeRegion(circleRing({0, 0}, s, kRoundPoints), {section(p, p.diameter + clearance)}));
    for (int k = 1; k <= 2; ++k) {
      // The first stop fills z from -t to 0 and the second starts at the nominal length, leaving
      // that length free between them.
      parts.push_back(withAxis(makeGeneratorPart("tope" + jsNumber(k), "TOPE " + jsNumber(k),
                                                 material, stop, liftedTo(k == 1 ? -t : p.length)),
                               axis));
    }
  }
  return parts;
}

std::vector<FlatPartPtr> pin(const PinParams& p, const MaterialInfo& material, double clearance) {
  const double t = material.thickness;
  const double L = p.length;
  const double w = p.width.value_or(t);
  const double hw = p.headWidth.value_or(w + t);
  std::vector<std::string> problems;
  if (!(L > 0) || !std::isfinite(L)) {
    problems.push_back("el pasador necesita largo, y llego " + jsNumber(L));
  }
  if (!std::isfinite(w) || w < t) {
    problems.push_back("el cuerpo no puede ser mas angosto que el espesor (" + jsNumber(t) +
                       " mm)");
  }
  if (!(hw > w)) {
    problems.push_back("la cabeza tiene que ser mas ancha que el cuerpo (" + jsNumber(w) +
                       " mm) o no hace de tope");
  }
  if (!problems.empty()) throw PinError(joinMessages(problems));

  // Along x the head, the body through the layers and, with a lock, a narrowed neck the lock
  // slides into and a tip beyond it; symmetric about y = 0.
  const double f = t + L;
  // The body is at least one thickness wide, so the neck is never narrower than half a thickness.
  const double neck = w - 0.5 * t;
  // The neck has to take the lock's thickness plus the clearance. For t = 3, L = 12, w = 3 and a
  // clearance of 0.2, the body ends at 15, the neck at 18.2 and the tip at 19.7.
  const double g = f + t + std::max(0.0, clearance);
  const double total = p.lock ? g + t / 2 : f;
  std::vector<Vec2> upper{{0, hw / 2}, {t, hw / 2}, {t, w / 2}, {f, w / 2}};
  if (p.lock) {
    for (Vec2 q : std::vector<Vec2>{{f, neck / 2}, {g, neck / 2}, {g, w / 2}, {total, w / 2}}) {
      upper.push_back(q);
    }
  }
  Ring outline;
  // The mirrored lower half runs from head to tip and the upper half back again, which closes the
  // outline counter-clockwise.
  for (Vec2 q : upper) outline.push_back({q.x, -q.y});
  for (auto it = upper.rbegin(); it != upper.rend(); ++it) outline.push_back(*it);
  outline = dedupePoints(outline);

  AxisRecord axis{t, total, "square", true, w, false};
  std::vector<FlatPartPtr> parts;
  // The outline's x runs up along z from -t, so the head ends at z = 0 and the body at z = L. The
  // thickness is centred on x = 0.
  parts.push_back(withAxis(makeGeneratorPart("pasador", "PASADOR", material, makeRegion(outline),
                                             makeFrame({-t / 2, 0, -t}, {0, 0, 1}, {1, 0, 0})),
                           axis));
  if (p.lock) {
    const double v = w + 2 * t;
    // Centres a notch as wide as the neck. With the numbers above it is 1.5 mm wide in a 9 mm
    // lock, too narrow for the 3 mm body and tip to pass.
    const double x = (v - neck) / 2;
    const Ring lock{{0, 0},        {x, 0}, {x, 1.25 * t}, {x + neck, 1.25 * t},
                    {x + neck, 0}, {v, 0}, {v, 2 * t},    {0, 2 * t}};
    // The notch is 1.25 t deep and the frame starts at x = 0.75 t, so its bottom meets the pin's
    // back face at x = -t / 2. The lock rests at z = L, where the neck begins.
    parts.push_back(
        withAxis(makeGeneratorPart("traba", "TRABA", material, makeRegion(lock),
                                   makeFrame({-t / 2 + 1.25 * t, -v / 2, L}, {0, 1, 0}, {0, 0, 1})),
                 axis));
  }
  return parts;
}

std::vector<FlatPartPtr> buildAxleParts(const GeneratorInput& input) {
  return axle(axleParamsOf(input.params), input.material, readFit(input.fit).clearance);
}

std::vector<FlatPartPtr> buildPinParts(const GeneratorInput& input) {
  return pin(pinParamsOf(input.params), input.material, readFit(input.fit).clearance);
}

}  // namespace varkel
