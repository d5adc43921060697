// The flex box: adjusted parameters, the wall traced as a rounded rectangle and slit at its
// corners, tabs on its straight stretches and the matching slots in the plates.
#include "generators/flex_box.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generators/flex.h"
#include "generators/param_read.h"
#include "kernel/bend_surface.h"
#include "kernel/sketch_json.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Builds the parts of a box whose wall is a single strip bent round four rounded corners.
// Parameters are first pulled into range and then checked, so whatever is still wrong is thrown
// before any geometry is laid. The wall goes through the flex panel's own functions as a drawn
// sketch; the slit zones along it leave the straight stretches, and those decide where the tabs
// go. One list of tabs then drives both the wall outline and the plates' slots, so tab placement
// must change in that list to keep them matched.
constexpr double kMinStretch = 15;
constexpr double kTabInset = 1;
constexpr double kTabPitch = 30;
// Steps per quarter turn; both ends of an arc are kept, so a plate outline has 4 x 17 = 68 points.
constexpr int kArcSegments = 16;

struct BoxParams {
  double width, depth, height, radius;
  bool lid;
  HingePattern pattern;
  Json patternRecord;
};

BoxParams readBox(const Json& params) {
  BoxParams p;
  p.width = paramNumber(params, "width", 180);
  p.depth = paramNumber(params, "depth", 110);
  p.height = paramNumber(params, "height", 70);
  p.radius = paramNumber(params, "radius", 25);
  p.lid = boolOr(member(params, "lid"), true);
  const Json* pattern = member(params, "pattern");
  p.pattern = hingePatternFromJson(pattern);
  p.patternRecord = pattern && pattern->is_object() ? *pattern : Json(nullptr);
  return p;
}

double platesOf(const BoxParams& p, double t) { return t + (p.lid ? t : 0); }
// The least wall height between the plates. A column of n slits needs n + 1 bridges, and the extra
// 2t leaves length for the slits: with t = 3, 3 slits and a bridge of 4 it is max(12, 16 + 6) = 22
// mm. If the pattern numbers are NaN, std::max keeps its first argument, 4t.
double leastWall(const BoxParams& p, double t) {
  return std::max(4 * t, (p.pattern.slits + 1) * p.pattern.bridge + 2 * t);
}

// Measures that are not numbers, or past any sheet, would only give geometry without meaning.
bool measurable(const BoxParams& p) {
  for (double x : {p.width, p.depth, p.height, p.radius}) {
    // The negated <= also refuses NaN, for which a plain > would be false. Negative measures pass
    // here and are raised by flexBoxAdjust or reported by flexBoxProblems.
    if (!(std::fabs(x) <= kMaxBendExtent)) return false;
  }
  return true;
}

const std::string kMeasures = "las medidas de la caja flexible tienen que ser numeros de hasta " +
                              jsNumber(kMaxBendExtent) + " mm";

// Arc lengths not in any zone, within [0, L].
std::vector<ArcInterval> straightStretches(const std::vector<ArcInterval>& zones, double L) {
  std::vector<ArcInterval> out;
  double at = 0;
  // Zones must come sorted by start. `at` marks the end of what is covered so far, and std::max
  // stops it moving back over overlaps: zones 10-20 and 15-30 on a length of 50 leave 0-10 and
  // 30-50.
  for (const ArcInterval& z : zones) {
    if (z.a > at) out.push_back({at, z.a});
    at = std::max(at, z.b);
  }
  if (at < L) out.push_back({at, L});
  return out;
}

// Divides each stretch, less the inset at both ends, into equal cells and centres one tab in each.
// A stretch of 72 mm has 70 usable, so n = 2 and q = 35, with 15 mm tabs at 11-26 and 46-61. Under
// 30 mm usable there is one tab half as wide as the usable length; under 7.5 mm there is none.
std::vector<ArcInterval> tabsOn(const std::vector<ArcInterval>& stretches) {
  std::vector<ArcInterval> tabs;
  for (const ArcInterval& s : stretches) {
    const double usable = (s.b - kTabInset) - (s.a + kTabInset);
    if (usable < kMinStretch / 2) continue;
    const int n = std::max(1, static_cast<int>(std::floor(usable / kTabPitch)));
    const double q = usable / n;
    const double w = std::min(kMinStretch, q / 2);
    for (int k = 0; k < n; ++k) {
      const double c = s.a + kTabInset + q * (k + 0.5);
      tabs.push_back({c - w / 2, c + w / 2});
    }
  }
  return tabs;
}

// Walks the y = 0 edge forwards and the y = d edge backwards, so tabs must be in ascending order
// or the ring crosses itself. Tabs stick out by t, the plate's thickness; without a lid the y = 0
// edge stays straight.
Ring wallOutline(const std::vector<ArcInterval>& tabs, double L, double d, double t, bool lid) {
  Ring ring{{0, 0}};
  if (lid) {
    for (const ArcInterval& e : tabs) {
      ring.insert(ring.end(), {{e.a, 0}, {e.a, -t}, {e.b, -t}, {e.b, 0}});
    }
  }
  ring.insert(ring.end(), {{L, 0}, {L, d}});
  for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
    ring.insert(ring.end(), {{it->b, d}, {it->b, d + t}, {it->a, d + t}, {it->a, d}});
  }
  ring.push_back({0, d});
  return orientRing(ring, true);
}

Ring plateOutline(double W, double D, double r) {
  const double o = kFlexBoxOverhang;
  // Growing the radius by the overhang keeps the plate's corners concentric with the wall's: x1 -
  // R = W + o - (r + o) = W - r. The straight sides are simply the gaps between consecutive arcs.
  const double x0 = -o, y0 = -o, x1 = W + o, y1 = D + o, R = r + o;
  const Vec2 centres[4] = {{x1 - R, y0 + R}, {x1 - R, y1 - R}, {x0 + R, y1 - R}, {x0 + R, y0 + R}};
  Ring ring;
  for (int c = 0; c < 4; ++c) {
    const double start = -std::numbers::pi / 2 + c * std::numbers::pi / 2;
    for (int i = 0; i <= kArcSegments; ++i) {
      const double a = start + (std::numbers::pi / 2) * i / kArcSegments;
      ring.push_back({centres[c].x + R * std::cos(a), centres[c].y + R * std::sin(a)});
    }
  }
  return ring;
}

Json wallSketch(double W, double D, double r) {
  Sketch sketch;
  sketch.closed = true;
  // The path starts at a node without radius halfway along one side, so the strip's two ends meet
  // on a straight side and not in a slit corner.
  sketch.nodes = {smoothNode(W / 2, 0, NodeKind::kCorner), smoothNode(0, 0, NodeKind::kCorner, r),
                  smoothNode(0, D, NodeKind::kCorner, r), smoothNode(W, D, NodeKind::kCorner, r),
                  smoothNode(W, 0, NodeKind::kCorner, r)};
  return toJson(sketch);
}

Ring mirroredY(const Ring& ring) {
  Ring out;
  for (Vec2 p : ring) out.push_back({p.x, -p.y});
  return out;
}

}  // namespace

Json flexBoxAdjust(const Json& params, const MaterialInfo& material) {
  const BoxParams p = readBox(params);
  const double t = material.thickness;
  Json out = params.is_object() ? params : Json::object();
  // Unusable measures go back untouched, so that flexBoxProblems can report them instead of
  // clamping NaN into something arbitrary.
  if (!measurable(p)) return out;
  // The radius is settled first because width and depth are then raised to fit it. The 3t floor
  // wins over the size of the box: at 20 x 20 with t = 3 the room is only 2.5, so the radius
  // becomes 9 and both sides grow to 33.
  const double radius =
      std::min(std::max(p.radius, 3 * t), std::max(3 * t, (std::min(p.width, p.depth) - 15) / 2));
  out["radius"] = radius;
  out["width"] = std::max(p.width, 2 * radius + 15);
  out["depth"] = std::max(p.depth, 2 * radius + 15);
  out["height"] = std::max(p.height, platesOf(p, t) + leastWall(p, t));
  return out;
}

std::vector<std::string> flexBoxProblems(const Json& params, const MaterialInfo& material) {
  const BoxParams p = readBox(params);
  const double t = material.thickness;
  if (!measurable(p)) return {kMeasures};
  std::vector<std::string> out;
  if (p.radius < 3 * t) {
    out.push_back("el radio de las esquinas tiene que ser de por lo menos " + jsNumber(3 * t) +
                  " mm: tres espesores");
  }
  if (p.width < 2 * p.radius + 15 || p.depth < 2 * p.radius + 15) {
    out.push_back("con esquinas de " + jsNumber(p.radius) +
                  " mm, el largo y el ancho tienen que medir por lo menos " +
                  jsNumber(2 * p.radius + 15) + " mm: los lados rectos llevan las lenguetas");
  }
  const double plates = platesOf(p, t), least = leastWall(p, t);
  // Must use the same bounds as flexBoxAdjust, or adjusted parameters would be rejected by
  // flexBox.
  if (!(p.height - plates >= least)) {
    out.push_back("el alto tiene que ser de por lo menos " + jsNumber(std::ceil(plates + least)) +
                  " mm: entre las placas queda la pared");
  }
  return out;
}

std::vector<FlatPartPtr> flexBox(const Json& raw, const MaterialInfo& material,
                                 const FitSettings& fit) {
  const Json params = flexBoxAdjust(raw, material);
  std::vector<std::string> problems = flexBoxProblems(params, material);
  if (!problems.empty()) throw FlexBoxError(joinMessages(problems));
  const BoxParams p = readBox(params);
  const double t = material.thickness, W = p.width, D = p.depth, H = p.height;
  // Height left for the wall once the plates are taken off: H = 70 and t = 3 with a lid give 64.
  const double d = H - platesOf(p, t);

  Json wall{{"surface",
             Json{{"kind", "sketch"}, {"sketch", wallSketch(W, D, p.radius)}, {"face", "outer"}}},
            {"width", d},
            {"slitZones", "curves"}};
  if (!p.patternRecord.is_null()) wall["pattern"] = p.patternRecord;
  FlexSetup setup = readFlexSetup(wall, material);
  // Everything below reads surface.guide, so a surface that did not become a guide stops here.
  if (setup.bend.surface.kind != "spine") throw FlexBoxError("la pared no quedo sobre una guia");
  if (auto problem = checkSurface(setup.bend)) throw FlexError(*problem);
  // Has to be set before layFlexCuts reads the pattern.
  setup.pattern.margin = 0;  // the corners are slit right up to the straight stretches
  const FlexCuts cuts = layFlexCuts(setup, material);

  const double L = developedLength(setup.bend), n = setup.bend.neutral();
  const std::vector<ArcInterval> zones =
      slitZones(setup.bend.surface.guide, n, {setup.pattern.pitch, 0, 3 * t});
  const std::vector<ArcInterval> tabs = tabsOn(straightStretches(zones, L));

  // Closed cuts are taken out first, so tabs and shaped cuts are judged together. The open cuts
  // are tested afterwards, with an empty closed list so that nothing is subtracted twice.
  std::vector<Region> pieces =
      cutPanel(wallOutline(tabs, L, d, t, p.lid), {Feature{"subtract", cuts.cuts.closed, {}}});
  if (pieces.size() != 1) {
    throw FlexBoxError("el patron parte la pared en " + jsNumber(double(pieces.size())) +
                       " pedazos");
  }
  PatternCuts open{cuts.cuts.open, {}};
  Region wallRegion =
      cutFlexOutline(pieces.front().outer, open, material.kerf, "el patron parte la pared en");
  // Only the outer ring was handed to cutFlexOutline, so the holes left by the closed cuts must be
  // put back or they vanish from the part.
  wallRegion.holes.insert(wallRegion.holes.end(), pieces.front().holes.begin(),
                          pieces.front().holes.end());

  auto wallPart = std::make_shared<FlatPart>();
  wallPart->id = "pared";
  wallPart->label = "PARED";
  wallPart->materialId = material.id;
  wallPart->thickness = t;
  wallPart->nominal = normalizeRegion(wallRegion);
  wallPart->openCuts = cuts.cuts.open;
  wallPart->bend = toJson(setup.bend);
  wallPart->hinge = cuts.hinge;
  // With a lid, t + d equals H - t, the height at which the lid's frame is placed.
  wallPart->frame = makeFrame({0, 0, t + d}, {1, 0, 0}, {0, 1, 0});

  // Each slot is the tab's footprint where the rigid wall stands, grown by half the clearance.
  const double g = fit.clearance / 2;
  std::vector<Ring> slots;
  for (const ArcInterval& e : tabs) {
    Ring slot;
    for (auto [x, depth] :
         {std::pair{e.a - g, -g}, {e.b + g, -g}, {e.b + g, t + g}, {e.a - g, t + g}}) {
      // Tabs sit on straight stretches, so these four corners stay a rectangle. With a clearance
      // of 0.2 and t = 3, a 15 mm tab gets a slot of 15.2 x 3.2 mm.
      const Vec3 q = facetPoint(setup.bend, {x, 0}, depth);
      slot.push_back({q.x, q.z});
    }
    slots.push_back(orientRing(slot, false));
  }
  const Ring plate = plateOutline(W, D, p.radius);

  std::vector<Ring> mirroredSlots;
  // The base's frame faces opposite to the lid's, so its drawing is mirrored in y to keep its
  // slots under the same tabs. Mirroring reverses the winding, hence the rings are oriented again.
  for (const Ring& s : slots) mirroredSlots.push_back(orientRing(mirroredY(s), false));
  std::vector<FlatPartPtr> parts;
  parts.push_back(makeGeneratorPart(
      "base", "BASE", material,
      normalizeRegion(makeRegion(orientRing(mirroredY(plate), true), mirroredSlots)),
      makeFrame({0, 0, t}, {1, 0, 0}, {0, 0, -1})));
  parts.push_back(wallPart);
  if (p.lid) {
    parts.push_back(makeGeneratorPart("tapa", "TAPA", material,
                                      normalizeRegion(makeRegion(plate, slots)),
                                      makeFrame({0, 0, H - t}, {1, 0, 0}, {0, 0, 1})));
  }
  return parts;
}

std::vector<std::string> flexBoxSheetWarnings(const std::vector<FlatPartPtr>& parts,
                                              const MaterialInfo& material) {
  const SheetArea sheet = usableSheetArea(material.sheet);
  std::vector<std::string> out;
  for (const FlatPartPtr& part : parts) {
    const Bounds2 b = regionBounds(part->nominal);
    const double w = b.maxX - b.minX, h = b.maxY - b.minY;
    // A part fits if it does so either way round: a 188 x 118 plate goes on a 120 x 200 sheet once
    // turned.
    if ((w <= sheet.width && h <= sheet.height) || (w <= sheet.height && h <= sheet.width)) {
      continue;
    }
    const std::string what = part->label == "PARED"  ? "la tira de la pared"
                             : part->label == "BASE" ? "la base"
                                                     : "la tapa";
    out.push_back(what + " mide " + jsToFixed(w, 0) + " x " + jsToFixed(h, 0) +
                  " mm y la plancha util " + jsToFixed(sheet.width, 0) + " x " +
                  jsToFixed(sheet.height, 0) +
                  ": no entra entera, asi que no va al despiece ni a la plancha. Achicá la caja o "
                  "usá una plancha más grande");
  }
  return out;
}

// Takes the radius as given, not adjusted. An unknown family is left out because the estimate
// would treat it as plain straight slits.
std::optional<std::string> flexBoxCornerWarning(const Json& params, const MaterialInfo& material) {
  const BoxParams p = readBox(params);
  if (!measurable(p) || !isHingeFamily(p.pattern.family)) return std::nullopt;
  // Only the height affects this estimate, through the slit length; the panel length passed here
  // does not enter it.
  const double R =
      bendRadiusEstimate({2 * std::numbers::pi * p.radius, p.height}, p.pattern, material);
  if (!(p.radius < R)) return std::nullopt;
  return "las esquinas de " + jsNumber(p.radius) +
         " mm son más cerradas de lo que este patrón permite (≈" + jsToFixed(R, 1) +
         " mm, estimado): juntá las columnas, alargá las hendiduras o usá un patrón más flexible";
}

// Oversized parts are still returned, with a notice for each; errors from flexBox leave before any
// notice is given.
std::vector<FlatPartPtr> buildFlexBox(const GeneratorInput& input) {
  std::vector<FlatPartPtr> parts = flexBox(input.params, input.material, readFit(input.fit));
  for (const std::string& warning : flexBoxSheetWarnings(parts, input.material)) {
    input.notice(warning);
  }
  return parts;
}

}  // namespace varkel
