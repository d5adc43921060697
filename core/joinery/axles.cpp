// Axle holes: where each axle line crosses the plates of other nodes, how large the hole is, the
// lug that keeps material around it, and the lugs a document adds by hand.
#include "joinery/axles.h"

#include <cmath>
#include <map>
#include <numbers>

#include "joinery/holes.h"
#include "joinery/joint_geometry.h"
#include "kernel/frame.h"
#include "kernel/region_ops.h"
#include "model/part_paths.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Finds where axles pass through plates and shapes the material around them. axleLines reduces the
// parts to one line per node that carries an axis record, and axleHoles intersects each line with
// the plates of the other nodes, returning holes with suggested lugs and problems without altering
// a part. applyLugs is a separate step that joins the document's own lugs to the outlines. Both
// get their lug outline from lugShape, so a change there affects suggested and applied lugs alike.
struct AxleLine {
  std::string node;
  Vec3 start, dir;
  AxisRecord axis;
};

std::vector<AxleLine> axleLines(const std::vector<FlatPartPtr>& parts) {
  std::vector<AxleLine> lines;
  for (const FlatPartPtr& part : parts) {
    std::optional<AxisRecord> axis = axisRecordOf(*part);
    if (!axis) continue;
    const std::string node = nodePartOf(part->id);
    // The first part with an axis record speaks for its node; later ones are ignored, so a node
    // made of several such parts does not drill the same plate repeatedly.
    bool known = false;
    for (const AxleLine& l : lines) known = known || l.node == node;
    if (known) continue;
    const Frame& f = part->frame;
    // An axis along u lies in the plate, so its line is lifted to the middle of the thickness.
    // Otherwise the axle runs along the normal from the frame's origin.
    if (axis->alongU) {
      lines.push_back({node, add3(f.origin, scale3(f.n, part->thickness / 2)), f.u, *axis});
    } else {
      lines.push_back({node, f.origin, f.n, *axis});
    }
  }
  return lines;
}

std::string quoted(const std::string& text) { return "\u00AB" + text + "\u00BB"; }

}  // namespace

std::optional<AxisRecord> axisRecordOf(const FlatPart& part) {
  if (!part.axis.is_object()) return std::nullopt;
  const Json& a = part.axis;
  AxisRecord axis;
  axis.diameter = numberOr(member(a, "diameter"), 0);
  axis.length = numberOr(member(a, "length"), 0);
  const Json* profile = member(a, "profile");
  if (profile && profile->is_string()) axis.profile = profile->get<std::string>();
  const Json* along = member(a, "along");
  axis.alongU = along && along->is_string() && *along == "u";
  if (const Json* width = member(a, "width"); width && width->is_number()) {
    axis.width = width->get<double>();
  }
  axis.bought = boolOr(member(a, "bought"), false);
  return axis;
}

// The optional keys are written only when they differ from what axisRecordOf assumes in their
// absence, so a record survives the round trip.
Json axisRecordJson(const AxisRecord& axis) {
  Json out{{"diameter", axis.diameter}, {"length", axis.length}, {"profile", axis.profile}};
  if (axis.alongU) out["along"] = "u";
  if (axis.width) out["width"] = *axis.width;
  if (axis.bought) out["bought"] = true;
  return out;
}

double axleHoleDiameter(double diameter, const std::string& profile, double play, double cosine,
                        std::optional<double> width) {
  // A square section turns its corners through the hole; a pin's is its width by its thickness.
  double diagonal = diameter;
  // A square of 6 needs a diagonal of about 8.49, and a pin 8 wide and 6 thick needs 10. For other
  // profiles the width is ignored.
  if (profile == "square") {
    diagonal = width ? std::hypot(*width, diameter) : diameter * std::numbers::sqrt2;
  }
  // Tilt stretches the section the plate sees: 8 at a cosine of 0.8 becomes 10, and play is added
  // afterwards, unscaled. The floor keeps the division finite.
  return diagonal / std::max(std::fabs(cosine), kMinAxleCosine) + play;
}

std::vector<AxleHole> axleHoles(const std::vector<FlatPartPtr>& parts, double play) {
  std::vector<AxleHole> out;
  for (const AxleLine& line : axleLines(parts)) {
    for (const FlatPartPtr& part : parts) {
      if (nodePartOf(part->id) == line.node) continue;
      const Vec3 n = part->frame.n;
      const double e = dot3(line.dir, n);
      // An axle nearly parallel to the plate has no usable crossing, and the division by e below
      // would blow up.
      if (std::fabs(e) < kMinAxleCosine) continue;
      const double t = part->thickness;
      // Distance along the axle to the plate's middle plane. An axle starting at z = 0 and
      // pointing up meets a 4 mm plate based at z = 10 after 12 mm.
      const double along = (dot3(n, part->frame.origin) + t / 2 - dot3(n, line.start)) / e;
      if (along < -kAxleReachTolerance || along > line.axis.length + kAxleReachTolerance) {
        continue;
      }
      const LocalPoint local = worldToFrame(part->frame, add3(line.start, scale3(line.dir, along)));
      const Vec2 at{local.x, local.y};
      if (!insideRegion(part->nominal, at)) continue;
      const double cosine = std::fabs(e);
      // A tilted axle also moves sideways by t·tan from one face of the plate to the other; the
      // hole takes that in so the axle passes at any angle it may cross.
      const double shift = t * std::sqrt(std::max(0.0, 1 - cosine * cosine)) / cosine;
      AxleHole hole;
      hole.partId = part->id;
      hole.at = at;
      hole.diameter =
          axleHoleDiameter(line.axis.diameter, line.axis.profile, play, e, line.axis.width) + shift;
      hole.ring = circleRing(at, hole.diameter, 32);
      // The length of axle inside the plate, which grows with tilt: 3 mm at a cosine of 0.8 gives
      // 3.75.
      hole.bearing = t / cosine;
      if (cosine < kObliqueAxleCosine) {
        const double degrees = jsRound(std::acos(cosine) * 180 / std::numbers::pi);
        hole.problems.push_back("el eje cruza " + quoted(part->label) + " a " + jsNumber(degrees) +
                                "\u00B0 de la perpendicular: el agujero sale redondo y el eje "
                                "entra en diagonal, as\u00ED que le queda juego de m\u00E1s en "
                                "un sentido");
      }
      const double left = materialToEdge(part->nominal, at, hole.diameter);
      if (left < 0) {
        hole.problems.push_back("el eje sale por el borde de " + quoted(part->label));
      } else if (left < 1.5 * t) {
        // The lug leaves 1.5 t around the hole, the same margin that triggers it: a 6.2 hole in 3
        // mm plate gets a 15.2 lug, 4.5 on each side. The vector runs from the nearest outline
        // point to the hole, so the lug's straight part reaches inwards.
        const double d = hole.diameter + 3 * t;
        hole.lug = lugShape(at, d, sub2(at, nearestOnRing(part->nominal.outer, at)), d);
      }
      if (hole.bearing < line.axis.diameter) {
        hole.problems.push_back(quoted(part->label) + " abraza el eje sobre " +
                                jsToFixed(hole.bearing, 1) + " mm y el eje mide " +
                                jsToFixed(line.axis.diameter, 1) +
                                ": va a bailar. Dobl\u00E1 el panel o pon\u00E9 un buje");
      }
      out.push_back(std::move(hole));
    }
  }
  return out;
}

Ring lugShape(Vec2 centre, double d, Vec2 fromOutline, double extension) {
  const double length = length2(fromOutline);
  // With the centre on the outline there is no direction to normalise, so a plain circle stands
  // in.
  if (length <= 1e-9 || extension <= 0) return circleRing(centre, d, 32);
  const Vec2 v = scale2(fromOutline, 1 / length);
  const Vec2 side = perp2(v);
  const double r = d / 2;
  Ring ring;
  // From one side through the outside (−v) to the other: a counter-clockwise half circle.
  for (int i = 0; i <= 32; ++i) {
    const double a = std::numbers::pi * i / 32;
    ring.push_back(add2(centre, add2(scale2(side, r * std::cos(a)), scale2(v, -r * std::sin(a)))));
  }
  // These two corners close the shape with straight sides. For d = 10 and extension 10 it reaches
  // 5 towards the outline and 10 the other way.
  ring.push_back(add2(centre, add2(scale2(side, -r), scale2(v, extension))));
  ring.push_back(add2(centre, add2(scale2(side, r), scale2(v, extension))));
  return ring;
}

std::vector<FlatPartPtr> applyLugs(const Document& doc, const std::vector<FlatPartPtr>& parts,
                                   const std::function<void(const std::string&)>& onProblem) {
  const Json* lugs = doc->field("lugs");
  if (!lugs || !lugs->is_array() || lugs->empty()) return parts;
  // The pointers refer to entries inside the document's own list, so they hold only while it stays
  // unchanged.
  std::map<std::string, std::vector<const Json*>> byPath;
  for (const Json& lug : *lugs) {
    const Json* path = member(lug, "partPath");
    if (path && path->is_string()) byPath[path->get<std::string>()].push_back(&lug);
  }
  std::vector<FlatPartPtr> out;
  out.reserve(parts.size());
  for (const FlatPartPtr& part : parts) {
    auto found = byPath.find(partPathOf(part->id));
    if (found == byPath.end()) {
      // Parts without lugs keep their original pointer; only a part that gains one is copied.
      out.push_back(part);
      continue;
    }
    Region region = part->nominal;
    bool changed = false;
    for (const Json* lug : found->second) {
      const Json* at = member(*lug, "at");
      const Vec2 p{numberOr(at ? member(*at, "x") : nullptr, 0),
                   numberOr(at ? member(*at, "y") : nullptr, 0)};
      const double d = numberOr(member(*lug, "d"), 0);
      // Measured against the region as grown so far, so a lug may rest on one added before it, and
      // the order in the document matters.
      const Ring ring = lugShape(p, d, sub2(p, nearestOnRing(region.outer, p)), d);
      std::vector<Region> joined = union_({region}, {makeRegion(ring)});
      // A lug that touches nothing leaves two regions after the union. It is reported and skipped,
      // and the region stays as it was for the next lug. The negated test also rejects a NaN
      // diameter.
      if (joined.size() != 1 || !(d > 0)) {
        const Json* id = member(*lug, "id");
        if (onProblem) {
          onProblem("la oreja " + (id && id->is_string() ? id->get<std::string>() : "") + " de " +
                    quoted(part->label) + " qued\u00F3 suelta: no toca el contorno de la pieza");
        }
        continue;
      }
      region = std::move(joined.front());
      changed = true;
    }
    if (!changed) {
      out.push_back(part);
      continue;
    }
    auto lugged = std::make_shared<FlatPart>(*part);
    lugged->nominal = std::move(region);
    out.push_back(std::move(lugged));
  }
  return out;
}

}  // namespace varkel
