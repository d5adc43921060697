// Finger-joint layout: counts, profiles with the clearance shared between flanks, combs as cuts.
#include "joinery/finger_joints.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Splits an edge, less a margin at both ends, into 2·fingers + 1 equal segments and turns
// alternate ones into steps or notches. Two routes share that split. fingerProfile yields a
// stepped line that panelWithEdges strings into a panel outline, while fingerBands feeds
// fingerJointFeatures, which returns rectangles to subtract from two finished parts. On both
// routes a notch grows by half the clearance and the finger that fills it shrinks by the other
// half. Depths come from depthThrough, so an impossible angle surfaces as AngleError, and a layout
// that does not fit as JointError.
bool isWholeCount(double n) { return std::isfinite(n) && n >= 1 && n == std::floor(n); }

// With startsDeviated false the odd segments deviate, `fingers` of them; with true the even ones
// do, fingers + 1 of them, both ends included.
bool deviated(size_t k, bool startsDeviated) { return (k % 2 == 0) == startsDeviated; }

// The corner vertex is needed between a and o unless they meet or it already lies on a–o.
bool needsCorner(Vec2 a, Vec2 o, Vec2 corner) {
  const Vec2 d = sub2(o, a);
  const double len = length2(d);
  // Returning here also keeps the divisions by len below away from zero.
  if (std::fabs(d.x) <= 1e-6 && std::fabs(d.y) <= 1e-6) return false;
  const Vec2 w = sub2(corner, a);
  const double distance = std::fabs(cross2(d, w)) / len;
  // Position of the corner along a–o as a fraction, 0 at a and 1 at o. A corner in line with a–o
  // but beyond either end still has to be inserted.
  const double t = dot2(w, d) / (len * len);
  const bool onSegment = distance <= 1e-6 && t >= -1e-6 && t <= 1 + 1e-6;
  return !onSegment;
}

// start and end are distances along the edge; a positive depth goes to its left, into the
// material. The rectangle begins 1e-4 outside the edge so that the subtraction crosses the outline
// instead of sharing a side with it.
Ring notchRect(const JointEdge& edge, double start, double end, double depth) {
  const Vec2 u = normalize2(sub2(edge.to, edge.from));
  const Vec2 p = perp2(u);
  auto at = [&](double along, double across) {
    return add2(edge.from, add2(scale2(u, along), scale2(p, across)));
  };
  return {at(start, -1e-4), at(end, -1e-4), at(end, depth), at(start, depth)};
}

// A sign of 1 steps into the panel and makes notches, -1 steps out and makes tabs. A thickness of
// 3 at a dihedral of 30 degrees gives a depth of 6.
FingerProfile preset(const ProfileContext& context, double fingers, double sign,
                     bool startsDeviated, double margin) {
  FingerProfile profile;
  profile.fingers = fingers;
  profile.depth =
      sign * depthThrough(context.thickness, context.dihedral.value_or(DEFAULT_DIHEDRAL));
  profile.startsDeviated = startsDeviated;
  profile.margin = margin;
  profile.clearance = context.clearance;
  return profile;
}

}  // namespace

int fingerCountFor(double length, double targetWidth, int min, int max) {
  // The negated comparisons send NaN to min as well.
  if (!(length > 0) || !(targetWidth > 0)) return min;
  // Solves length = (2n + 1) · width for n: 100 at a target of 15 gives (6.67 - 1) / 2 = 2.83,
  // rounded to 3, so seven segments of 14.29.
  const double n = jsRound((length / targetWidth - 1) / 2);
  if (!(n > min)) return min;
  // Capped before the cast, which would be undefined for a value outside int.
  if (n > max) return max;
  return static_cast<int>(n);
}

// Same inversion as fingerCountFor but rounded down, with the narrowest segment widened by half
// the clearance it will lose. Length 100 and clearance 0.2 give (100 / 1.6 - 1) / 2 = 30.75, so
// 30. The result is 1 even where one finger is too narrow, so a count of 1 passes
// fingerOverflowMessage.
int maxFingersFor(double length, double clearance, double margin) {
  const double r = length - 2 * margin;
  if (!(r > 0)) return 1;
  const double n = std::floor((r / (MIN_FINGER_WIDTH + clearance / 2) - 1) / 2);
  if (!(n > 1)) return 1;
  return n >= INT_MAX ? INT_MAX : static_cast<int>(n);
}

std::optional<std::string> fingerOverflowMessage(double fingers, double length, double clearance,
                                                 double margin) {
  const int most = maxFingersFor(length, clearance, margin);
  if (fingers <= most) return std::nullopt;
  // The sentence starts with its verb because fingerBands puts the subject in front of it.
  return "pide " + jsNumber(fingers) + " dientes, pero en " + jsToFixed(length, 1) +
         " mm sólo caben " + jsNumber(most) + " con el ancho mínimo fabricable de " +
         jsNumber(MIN_FINGER_WIDTH) + " mm (saldrían de " +
         jsToFixed(segmentWidth(length, fingers, margin), 2) +
         " mm). Bajá la cantidad de dientes o alargá el borde";
}

// Nominal width before clearance: length 100, three fingers and a margin of 10 give 80 / 7 =
// 11.43. The count is not checked here.
double segmentWidth(double length, double fingers, double margin) {
  return (length - 2 * margin) / (2 * fingers + 1);
}

Polyline fingerProfile(double length, const FingerProfile& profile) {
  const double n = profile.fingers;
  const double margin = profile.margin;
  const double clearance = profile.clearance;
  if (!isWholeCount(n)) throw JointError("fingers debe ser un entero >= 1, llego " + jsNumber(n));
  if (profile.depth == 0) throw JointError("depth no puede ser 0");
  if (margin < 0) throw JointError("margin no puede ser negativo, llego " + jsNumber(margin));
  // Also refuses a zero length and a NaN margin, so the segment width below is positive.
  if (!(2 * margin < length)) {
    throw JointError("los margenes (" + jsNumber(2 * margin) + ") consumen el borde entero (" +
                     jsNumber(length) + ")");
  }
  if (clearance < 0) {
    throw JointError("clearance no puede ser negativo, llego " + jsNumber(clearance));
  }
  const double w = segmentWidth(length, n, margin);
  // The sign of the depth decides whether deviated segments grow or shrink. With clearance 0.2 an
  // inner notch of 10 becomes 10.1 and a tab of 10 becomes 9.9, which adds up to the full 0.2 of
  // play.
  const double s = (profile.depth > 0 ? -1 : 1) * clearance / 2;
  // An inner segment can lose clearance / 4 at both flanks; at or below that sum its flanks would
  // meet or cross.
  if (w <= std::fabs(s)) {
    throw JointError("segmento de " + jsToFixed(w, 3) + " mm demasiado corto para un juego de " +
                     jsNumber(clearance) + " mm; bajá la cantidad de dedos o achicá el juego");
  }
  const size_t segments = 2 * static_cast<size_t>(n) + 1;
  std::vector<double> x(segments + 1);
  // x[k] is where segment k starts. The first and last entries are the ends of the comb and are
  // left out of the shift below.
  for (size_t k = 0; k <= segments; ++k) x[k] = margin + static_cast<double>(k) * w;
  // Every interior flank moves a quarter of the clearance toward the material that stays.
  for (size_t k = 1; k < segments; ++k) {
    x[k] += deviated(k - 1, profile.startsDeviated) ? -s / 2 : s / 2;
  }
  auto levelOf = [&](size_t k) {
    return deviated(k, profile.startsDeviated) ? profile.depth : 0.0;
  };

  Polyline points;
  points.reserve(2 * segments + 4);
  double current = 0;
  // With a margin the line starts on the edge itself; without one it starts directly at the level
  // of segment 0, so no step is drawn at the corner.
  if (margin > 0) {
    points.push_back({0, 0});
    points.push_back({margin, 0});
  } else {
    current = levelOf(0);
    points.push_back({0, current});
  }
  for (size_t k = 0; k < segments; ++k) {
    const double level = levelOf(k);
    // A change of level adds two points with the same x, the vertical flank. Length 30, one
    // finger, depth 3 and no clearance give (0,0) (10,0) (10,3) (20,3) (20,0) (30,0).
    if (level != current) {
      points.push_back({x[k], current});
      points.push_back({x[k], level});
      current = level;
    }
  }
  if (margin > 0) {
    // The last segment has an even index, so it deviates exactly when the first one does and must
    // step back before the closing margin.
    if (current != 0) {
      points.push_back({x[segments], current});
      points.push_back({x[segments], 0});
    }
    points.push_back({length, 0});
  } else {
    points.push_back({length, current});
  }
  // A margin followed by a deviated segment emits (margin, 0) twice; the repeat is dropped here.
  return dedupePoints(points, 1e-6);
}

Ring panelWithEdges(const std::vector<Vec2>& vertices, const std::vector<EdgeSpec>& specs) {
  const size_t count = vertices.size();
  if (count < 3) {
    throw JointError("un panel necesita 3 vertices o mas, llegaron " +
                     jsNumber(static_cast<double>(count)));
  }
  if (specs.size() != count) {
    const std::string n = jsNumber(static_cast<double>(count));
    throw JointError(n + " vertices necesitan " + n + " bordes, llegaron " +
                     jsNumber(static_cast<double>(specs.size())));
  }
  // Every edge is checked before the first point is laid, so the loop below can normalise
  // directions freely.
  for (size_t i = 0; i < count; ++i) {
    const double length = distance2(vertices[i], vertices[(i + 1) % count]);
    if (length < 1e-6) {
      throw JointError("el borde " + jsNumber(static_cast<double>(i)) + " tiene largo cero");
    }
    if (!(length - specs[i].trimStart - specs[i].trimEnd > 0)) {
      throw JointError("los recortes (" + jsNumber(specs[i].trimStart) + "+" +
                       jsNumber(specs[i].trimEnd) + ") consumen el borde " +
                       jsNumber(static_cast<double>(i)) + ", de " + jsToFixed(length, 2) + " mm");
    }
  }

  Ring ring;
  Vec2 firstPoint;
  for (size_t i = 0; i < count; ++i) {
    const Vec2 from = vertices[i];
    const Vec2 to = vertices[(i + 1) % count];
    const Vec2 d = normalize2(sub2(to, from));
    const Vec2 p = perp2(d);
    const EdgeSpec& spec = specs[i];
    const double usable = distance2(from, to) - spec.trimStart - spec.trimEnd;
    Polyline local =
        spec.profile ? fingerProfile(usable, *spec.profile) : Polyline{{0, 0}, {usable, 0}};
    for (size_t k = 0; k < local.size(); ++k) {
      const Vec2 q =
          add2(from, add2(scale2(d, spec.trimStart + local[k].x), scale2(p, local[k].y)));
      if (k == 0) {
        if (i == 0) {
          // Edge 0 has no predecessor yet, so its start is kept and its corner is settled after
          // the loop, against the end of the last edge.
          firstPoint = q;
        } else if (needsCorner(ring.back(), q, from)) {
          ring.push_back(from);
        }
      }
      ring.push_back(q);
    }
  }
  if (needsCorner(ring.back(), firstPoint, vertices[0])) ring.push_back(vertices[0]);
  return dedupePoints(ring, 1e-6);
}

Ring rectPanelWithEdges(double width, double height, const std::array<EdgeSpec, 4>& specs) {
  if (!(width > 0) || !(height > 0)) {
    throw JointError("panel invalido: " + jsNumber(width) + " x " + jsNumber(height));
  }
  // Counter-clockwise order keeps the left normal pointing into the panel, which is what makes a
  // positive depth cut inward.
  return panelWithEdges({{0, 0}, {width, 0}, {width, height}, {0, height}},
                        {specs.begin(), specs.end()});
}

std::vector<Interval> deviatedSegments(double length, const FingerProfile& profile) {
  std::vector<Interval> out;
  // A bad count yields an empty list here, whereas fingerProfile and fingerBands throw.
  if (!isWholeCount(profile.fingers)) return out;
  const double w = segmentWidth(length, profile.fingers, profile.margin);
  const size_t segments = 2 * static_cast<size_t>(profile.fingers) + 1;
  for (size_t k = 0; k < segments; ++k) {
    // Length 70 with three fingers, no margin and an undeviated start gives 10–20, 30–40 and
    // 50–60.
    if (!deviated(k, profile.startsDeviated)) continue;
    out.push_back({profile.margin + static_cast<double>(k) * w,
                   profile.margin + static_cast<double>(k + 1) * w});
  }
  return out;
}

std::vector<FingerBand> fingerBands(double length, double fingers, double margin,
                                    double clearance) {
  if (!isWholeCount(fingers)) {
    throw JointError("fingers debe ser un entero >= 1, llegó " + jsNumber(fingers));
  }
  if (!(2 * margin < length)) {
    throw JointError("los márgenes (" + jsNumber(2 * margin) + ") consumen un borde de " +
                     jsNumber(length));
  }
  // Runs after the margin check, so the width quoted in the message comes from a positive length.
  if (auto overflow = fingerOverflowMessage(fingers, length, clearance, margin)) {
    throw JointError("esta unión " + *overflow);
  }
  const double w = segmentWidth(length, fingers, margin);
  const size_t count = 2 * static_cast<size_t>(fingers) + 1;
  std::vector<FingerBand> bands(count);
  for (size_t k = 0; k < count; ++k) {
    bands[k] = {margin + static_cast<double>(k) * w, margin + static_cast<double>(k + 1) * w,
                k % 2 == 0};
  }
  return bands;
}

JointFeatures fingerJointFeatures(const FingerJointRequest& request, const JointContext& context) {
  if (request.kind != "finger") throw JointError("tipo de unión desconocido: " + request.kind);
  const double la = distance2(request.a.from, request.a.to);
  const double lb = distance2(request.b.from, request.b.to);
  if (std::fabs(la - lb) > 2e-5) {
    throw JointError("los dos bordes de una unión deben medir lo mismo: " + jsToFixed(la, 3) +
                     " vs " + jsToFixed(lb, 3));
  }
  // One list serves both edges, even when they run in opposite directions: band k from one end is
  // band 2n - k from the other, which has the same parity and the same distance from its corner.
  const std::vector<FingerBand> bands =
      fingerBands(la, request.fingers, request.margin, context.clearance);
  // A notch widens by this at both ends, so with clearance 0.2 a notch of 10 becomes 10.1 and the
  // finger left between two notches 9.9.
  const double e = context.clearance / 4;
  const bool ownerIsA = request.owner == "a";
  const double angle = context.dihedral.value_or(DEFAULT_DIHEDRAL);
  // A part is notched as deep as the other plate is thick, hence side B's thickness for a and side
  // A's for b.
  const double depthA = depthThrough(context.sideB.value_or(context.thickness), angle);
  const double depthB = depthThrough(context.sideA.value_or(context.thickness), angle);

  JointFeatures out;
  Feature a{"subtract", {}, std::nullopt};
  Feature b{"subtract", {}, std::nullopt};
  for (const FingerBand& band : bands) {
    // A band is cut from the part that does not own it, so no band is removed from both or left in
    // both.
    if (band.ownerBand != ownerIsA) {
      a.rings.push_back(notchRect(request.a, band.start - e, band.end + e, depthA));
    } else {
      b.rings.push_back(notchRect(request.b, band.start - e, band.end + e, depthB));
    }
  }
  out.a.push_back(std::move(a));
  out.b.push_back(std::move(b));
  return out;
}

std::vector<Interval> alternateBands(double from, double to, double targetWidth, bool odd) {
  const double length = to - from;
  // The count is odd and at least 3, so the row starts and ends with the same kind of band. From 0
  // to 70 at a target of 10 there are seven bands, and the odd ones are 10–20, 30–40 and 50–60.
  const int count = 2 * fingerCountFor(length, targetWidth) + 1;
  const double step = length / count;
  std::vector<Interval> out;
  for (int k = odd ? 1 : 0; k < count; k += 2)
    out.push_back({from + k * step, from + (k + 1) * step});
  return out;
}

Ring grownRect(double x0, double y0, double x1, double y1, double clearance) {
  const double g = clearance / 2;
  return rectRingCorners(x0 - g, y0 - g, x1 + g, y1 + g);
}

std::optional<std::string> checkAngle(double angle) {
  // NaN would slip through both comparisons below. The excluded ends are where the sine used as a
  // divisor goes to zero.
  if (!std::isfinite(angle)) return "el angulo tiene que ser un numero";
  if (angle <= 1e-6) return "un angulo de cero grados significa dos piezas superpuestas";
  if (angle >= std::numbers::pi - 1e-6) {
    return "un angulo de 180 grados significa dos piezas alineadas: no se cruzan";
  }
  return std::nullopt;
}

void requireAngle(double angle) {
  if (auto problem = checkAngle(angle)) throw AngleError(*problem);
}

double depthThrough(double thickness, double angle) {
  requireAngle(angle);
  return thickness / std::sin(angle);
}

double crossSlotWidth(double thisThickness, double otherThickness, double angle) {
  requireAngle(angle);
  // The first term is the other plate measured along this one, the second how far a slanted plate
  // drifts between this plate's two faces. Two plates of 3 at 60 degrees need 3.46 + 1.73 = 5.20;
  // at a right angle the second term vanishes.
  return otherThickness / std::sin(angle) +
         thisThickness * std::fabs(std::cos(angle) / std::sin(angle));
}

double angleShadow(double thickness, double angle) {
  requireAngle(angle);
  return thickness * std::fabs(std::cos(angle));
}

double snapAngle(double angle, double step) {
  // A step this small turns snapping off and avoids dividing by zero. With a step of 15 degrees,
  // 50 becomes 45.
  if (step <= 1e-6) return angle;
  return jsRound(angle / step) * step;
}

// The inner segments become notches; tabProfile with the same count puts tabs in the same places.
FingerProfile notchProfile(const ProfileContext& context, double fingers) {
  return preset(context, fingers, 1, false, 0);
}

// Notches sit on the even segments, so both corners of the edge are cut away.
FingerProfile notchProfileShifted(const ProfileContext& context, double fingers) {
  return preset(context, fingers, 1, true, 0);
}

FingerProfile notchProfileWithMargin(const ProfileContext& context, double fingers, double margin) {
  return preset(context, fingers, 1, false, margin);
}

FingerProfile tabProfile(const ProfileContext& context, double fingers) {
  return preset(context, fingers, -1, false, 0);
}

// Tabs stand on both end segments, held back from the corners by the margin.
FingerProfile tabProfileShiftedWithMargin(const ProfileContext& context, double fingers,
                                          double margin) {
  return preset(context, fingers, -1, true, margin);
}

}  // namespace varkel
