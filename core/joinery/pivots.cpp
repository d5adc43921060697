// Lid pivots: the axle of a lid through the walls its arms reach, the hole and lug in each.
#include "joinery/pivots.h"

#include <cmath>

#include "joinery/holes.h"
#include "joinery/joint_geometry.h"
#include "kernel/frame.h"
#include "model/part_paths.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

// Finds where the axle of a lid crosses other flat parts and describes the round hole, and
// optional lug, to cut there. Lid data becomes a LidAxle, crossWall places a wall along it, and
// holeIn turns that crossing into a PivotHole in the wall's own plane. autoLidHoles searches the
// lid and wall pairs and drops poor fits silently, while boundLidHoles follows given bindings and
// reports the ones that fail. lidPairs and findLidBindings reuse the automatic search with the
// play read from the document.
double pivotHoleDiameter(double armDepth, double thickness, double play) {
  // The arm's section is a rectangle, so turning it sweeps a circle as wide as its diagonal: a 4
  // mm arm in a 3 mm lid with play 0.2 needs 5 + 0.2 = 5.2 mm.
  return std::hypot(armDepth, thickness) + play;
}

namespace {

struct LidAxle {
  Vec3 point;  // on the lid's mid-plane, at local (0, offset + armDepth/2)
  Vec3 dir;    // the lid's u axis
  // Measured along dir from point, the arms fill [-reach, 0] and [width, width + reach].
  double width = 0, reach = 0, armDepth = 0;
  bool withLug = true;
};

std::optional<LidAxle> lidAxleOf(const FlatPart& lid) {
  if (!lid.lidPivot.is_object()) return std::nullopt;
  const Json& p = lid.lidPivot;
  LidAxle axle;
  axle.width = numberOr(member(p, "width"), 0);
  axle.reach = numberOr(member(p, "reach"), 0);
  axle.armDepth = numberOr(member(p, "armDepth"), 0);
  const double offset = numberOr(member(p, "offset"), 0);
  // The flag is negative, so a lid that doesn't carry it gets a lug.
  axle.withLug = !boolOr(member(p, "sinOreja"), false);
  axle.point = frameToWorld(lid.frame, {0, offset + axle.armDepth / 2}, lid.thickness / 2);
  axle.dir = lid.frame.u;
  return axle;
}

bool isAxlePart(const FlatPart& part) { return !part.axis.is_null(); }

// Where the axle crosses the wall: its parameter along the axle, and whether an arm covers the
// wall's whole thickness there.
struct WallCrossing {
  double cosine = 0;  // u·n_W
  double along = 0;
  bool reaches = false;
};

WallCrossing crossWall(const LidAxle& axle, const FlatPart& wall) {
  WallCrossing x;
  x.cosine = dot3(axle.dir, wall.frame.n);
  // An axle parallel to the wall has no single crossing; leaving here avoids dividing by zero and
  // keeps reaches false.
  if (x.cosine == 0) return x;
  // Solves for the point on the wall's mid-plane, half a thickness from its frame plane along the
  // normal.
  x.along =
      (dot3(sub3(wall.frame.origin, axle.point), wall.frame.n) + wall.thickness / 2) / x.cosine;
  // Half the length of axle inside the wall, longer when the crossing is oblique.
  const double spread = wall.thickness / (2 * std::fabs(x.cosine));
  const double lo = x.along - spread, hi = x.along + spread, tol = 1e-6;
  // One arm must span the whole wall. With width 100, reach 5 and a square 3 mm wall at along =
  // -1.5, the span is [-3, 0] and passes; at along = 50 it is [48.5, 51.5], between the arms, and
  // fails. The tolerance admits walls flush with an arm's end.
  x.reaches = (lo >= -axle.reach - tol && hi <= tol) ||
              (lo >= axle.width - tol && hi <= axle.width + axle.reach + tol);
  return x;
}

PivotHole holeIn(const FlatPart& lid, const LidAxle& axle, const FlatPart& wall,
                 const WallCrossing& x, double play) {
  PivotHole hole;
  hole.lidId = lid.id;
  hole.partId = wall.id;
  const LocalPoint at = worldToFrame(wall.frame, add3(axle.point, scale3(axle.dir, x.along)));
  hole.at = {at.x, at.y};
  hole.diameter = pivotHoleDiameter(axle.armDepth, lid.thickness, play);
  hole.ring = pivotHoleRing(hole.at, hole.diameter);
  if (axle.withLug) {
    // A 5.2 mm hole in a 3 mm wall gets a lug 5.2 + 2 * 1.5 * 3 = 14.2 mm across.
    hole.lug = pivotHoleRing(hole.at, hole.diameter + 2 * kPivotRingFactor * wall.thickness);
  }
  hole.bearing = wall.thickness;
  return hole;
}

std::string quoted(const std::string& text) { return "\u00AB" + text + "\u00BB"; }

// The first match wins, and the pointer is borrowed, so it must not outlive the parts.
const FlatPart* findPart(const std::vector<FlatPartPtr>& parts, const std::string& id) {
  for (const FlatPartPtr& p : parts) {
    if (p->id == id) return p.get();
  }
  return nullptr;
}

double playOf(const Document& doc) {
  const Json* fit = doc->field("fit");
  const Json* play = fit ? member(*fit, "play") : nullptr;
  // An explicit play wins even when it is 0; otherwise it follows the clearance, so 0.1 gives 0.3.
  if (play && play->is_number()) return play->get<double>();
  return numberOr(fit ? member(*fit, "clearance") : nullptr, 0) + 0.2;
}

}  // namespace

Ring pivotHoleRing(Vec2 centre, double diameter, double n) {
  // Written as a negation so that NaN is rejected too.
  if (!(diameter > 0)) {
    throw PivotError("un agujero necesita diametro, y llego " + jsNumber(diameter));
  }
  // NaN fails the first test and infinity the last, so the cast to int below only sees finite
  // whole numbers.
  if (!(n >= 8) || n != std::floor(n) || !std::isfinite(n)) {
    throw PivotError("un agujero de pivote necesita al menos ocho puntos, llegaron " + jsNumber(n));
  }
  return circleRing(centre, diameter, static_cast<int>(n));
}

std::vector<PivotHole> autoLidHoles(const std::vector<FlatPartPtr>& parts, double play) {
  std::vector<PivotHole> out;
  for (const FlatPartPtr& lid : parts) {
    std::optional<LidAxle> axle = lidAxleOf(*lid);
    if (!axle) continue;
    for (const FlatPartPtr& wall : parts) {
      if (wall == lid || !wall->lidPivot.is_null() || isAxlePart(*wall)) continue;
      const WallCrossing x = crossWall(*axle, *wall);
      // Allows about 2.6 degrees of tilt, with the wall's normal pointing either way along the
      // axle.
      if (std::fabs(x.cosine) < 0.999 || !x.reaches) continue;
      PivotHole hole = holeIn(*lid, *axle, *wall, x, play);
      if (!insideRegion(wall->nominal, hole.at)) continue;
      if (materialToEdge(wall->nominal, hole.at, hole.diameter) < 0.1) continue;
      out.push_back(std::move(hole));
    }
  }
  return out;
}

std::vector<PivotHole> boundLidHoles(const std::vector<FlatPartPtr>& parts,
                                     const std::vector<LidBinding>& bindings, double play,
                                     const std::function<void(const std::string&)>& onProblem) {
  std::vector<PivotHole> out;
  // Calling an empty std::function throws, so without a listener the problems are dropped.
  auto report = [&](const std::string& text) {
    if (onProblem) onProblem(text);
  };
  for (const LidBinding& binding : bindings) {
    const FlatPart* lid = findPart(parts, binding.lidId);
    const FlatPart* wall = findPart(parts, binding.panelId);
    if (!lid || !wall) continue;
    std::optional<LidAxle> axle = lidAxleOf(*lid);
    if (!axle) continue;
    const WallCrossing x = crossWall(*axle, *wall);
    // Tested before the reach, because a wall parallel to the axle also has reaches false and
    // would otherwise get the message about a short arm.
    if (std::fabs(x.cosine) < 0.999) {
      report(quoted(lid->label) + " quedo torcida respecto de " + quoted(wall->label) +
             ": el eje entraria en diagonal y el agujero de giro no se puede hacer. Enderezala y "
             "el pivote vuelve solo.");
      continue;
    }
    if (!x.reaches) {
      report(quoted(lid->label) + ": el brazo no alcanza todo el espesor de " +
             quoted(wall->label) + ". Acerca la tapa o aumenta el brazo.");
      continue;
    }
    // The position comes from the parts' present frames, not from the point stored in the binding.
    out.push_back(holeIn(*lid, *axle, *wall, x, play));
  }
  return out;
}

std::vector<LidBinding> lidBindingsOf(const Document& doc) {
  std::vector<LidBinding> out;
  const Json* list = doc->field("tLidBindings");
  if (!list || !list->is_array()) return out;
  for (const Json& b : *list) {
    const Json* lid = member(b, "lidId");
    const Json* panel = member(b, "panelId");
    if (!lid || !panel || !lid->is_string() || !panel->is_string()) continue;
    const Json* at = member(b, "at");
    Vec2 point{0, 0};
    // A record without a point is still kept, at (0, 0); only its two ids are required.
    if (at) point = {numberOr(member(*at, "x"), 0), numberOr(member(*at, "y"), 0)};
    out.push_back({lid->get<std::string>(), panel->get<std::string>(), point});
  }
  return out;
}

std::set<std::string> lidPairs(const std::vector<FlatPartPtr>& parts, const Document& doc) {
  std::set<std::string> keys;
  for (const LidBinding& b : lidBindingsOf(doc)) {
    if (findPart(parts, b.lidId) && findPart(parts, b.panelId)) {
      keys.insert(pairKey(partPathOf(b.lidId), partPathOf(b.panelId)));
    }
  }
  // A pair both bound and found automatically yields the same key, which the set holds once.
  for (const PivotHole& h : autoLidHoles(parts, playOf(doc))) {
    keys.insert(pairKey(partPathOf(h.lidId), partPathOf(h.partId)));
  }
  return keys;
}

std::vector<LidBinding> findLidBindings(const Document& doc,
                                        const std::vector<FlatPartPtr>& parts) {
  std::vector<LidBinding> out;
  for (const PivotHole& h : autoLidHoles(parts, playOf(doc))) {
    // The hole's centre, in the wall's plane, becomes the binding's point.
    out.push_back({h.lidId, h.partId, h.at});
  }
  return out;
}

}  // namespace varkel
