// The flex panel: surface check, unrolled blank, slits over the whole strip or only its curves,
// and the split checks before the part is made.
#include "generators/flex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "generators/param_read.h"
#include "kernel/region_ops.h"
#include "kernel/sketch_json.h"
#include "kernel/sketch_trace.h"
#include "model/param_forms.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// A missing dimension falls back to NaN rather than to a plausible size, so it travels on through
// the setup until the surface is checked.
double surfaceNumber(const Json& surface, const char* key) {
  return paramNumber(surface, key, std::numeric_limits<double>::quiet_NaN());
}

// A drawn surface becomes a guide: the drawn line itself, or, with a face, the guide inset so
// that the line is the wall's outer face, its middle or its inner face.
BendSurface drawnSurface(const Json& surface, double thickness, bool* withFace) {
  const Json* sketchValue = member(surface, "sketch");
  Sketch sketch = sketchFromJson(sketchValue ? *sketchValue : Json(nullptr));
  SampleOptions options;
  if (const Json* tolerance = member(surface, "tolerance"); tolerance && tolerance->is_number()) {
    options.tolerance = tolerance->get<double>();
  }
  BendSurface out;
  // A drawn surface leaves here as a spine, so the later steps treat it exactly like a guide given
  // directly.
  out.kind = "spine";
  out.guide = Guide{traceWithRadii(sketch, options).ring, sketch.closed};
  // The limit applies to the traced points, before any inset is computed. The SpineError reaches
  // callers as a FlexError through readFlexSetup.
  if (out.guide.points.size() > kMaxGuidePoints) {
    throw SpineError("la guia tiene " + jsNumber(double(out.guide.points.size())) +
                     " puntos y el maximo es " + jsNumber(double(kMaxGuidePoints)));
  }
  const Json* face = member(surface, "face");
  // A missing or unknown face leaves the guide where it was drawn and withFace false, which also
  // rules out slitting the curves alone.
  const std::string side = face && face->is_string() ? face->get<std::string>() : "";
  *withFace = side == "outer" || side == "center" || side == "inner";
  if (*withFace) {
    // The guide stands for the inner face, so the inset is the distance from the drawn line to
    // that face. With 3 mm material it is 3 for outer, 1.5 for center and 0 for inner.
    const double inset = side == "outer" ? thickness : side == "center" ? thickness / 2 : 0;
    out.guide = insetGuide(out.guide, inset);
  }
  return out;
}

BendSurface readSurface(const Json* surface, double thickness, bool* withFace) {
  *withFace = false;
  BendSurface out;
  if (!surface || !surface->is_object()) return out;  // refused as not developable
  const Json* kind = member(*surface, "kind");
  out.kind = kind && kind->is_string() ? kind->get<std::string>() : "";
  if (out.kind == "sketch") return drawnSurface(*surface, thickness, withFace);
  if (out.kind == "cylinder") {
    out.radius = surfaceNumber(*surface, "radius");
    out.angle = surfaceNumber(*surface, "angle");
  } else if (out.kind == "cone") {
    out.radius0 = surfaceNumber(*surface, "radius0");
    out.radius1 = surfaceNumber(*surface, "radius1");
    out.angle = surfaceNumber(*surface, "angle");
  } else if (out.kind == "spine") {
    const Json* guide = member(*surface, "guide");
    out.guide = guideFromJson(guide ? *guide : Json(nullptr));
  }
  return out;
}

Polyline mapPoints(const Polyline& points, double inner, double mid) {
  Polyline out;
  out.reserve(points.size());
  for (Vec2 p : points) {
    const double a = p.x / mid, r = inner + p.y;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

// The outline sampled every 2 mm.
std::vector<Vec2> sampledOutline(const Ring& ring) {
  std::vector<Vec2> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    // A 5 mm edge gives three steps, at 0, 1/3 and 2/3; its end is added as the start of the next
    // edge. The lower bound keeps the start of a zero-length edge, and the upper one limits the
    // points on a huge edge.
    const int steps = std::clamp(static_cast<int>(std::ceil(distance2(a, b) / 2)), 1, 100000);
    for (int k = 0; k < steps; ++k) out.push_back(add2(a, scale2(sub2(b, a), double(k) / steps)));
  }
  return out;
}

// Measures the box around the bent panel by bending points of both faces, at depth 0 and at full
// thickness. Corners alone would miss the bulge of a curve between them, hence the sampled
// outline.
Vec3 bentSize(const BendSpec& bend, const Ring& outline) {
  const std::vector<Vec2> flat = sampledOutline(outline);
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (double depth : {0.0, bend.thickness}) {
    for (Vec3 p : bendPoints(bend, flat, depth)) {
      const double c[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], c[i]), hi[i] = std::max(hi[i], c[i]);
    }
  }
  // Without points the limits are still infinite, so the size is given as zero.
  if (flat.empty()) return {0, 0, 0};
  return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

std::string whole(double x) { return jsToFixed(x, 0); }

}  // namespace

// Reads the parameters without judging whether the surface can be bent; callers run checkSurface
// before using the geometry.
FlexSetup readFlexSetup(const Json& params, const MaterialInfo& material) {
  FlexSetup setup;
  bool withFace = false;
  try {
    setup.bend.surface = readSurface(member(params, "surface"), material.thickness, &withFace);
  } catch (const SpineError& e) {
    throw FlexError(e.what());
  }
  setup.bend.width = paramNumber(params, "width", std::numeric_limits<double>::quiet_NaN());
  setup.bend.thickness = material.thickness;
  setup.bend.k = material.bendK;
  setup.solid = boolOr(member(params, "solid"), false);
  const Json* pattern = member(params, "pattern");
  setup.pattern = hingePatternFromJson(pattern);
  // The record keeps the pattern as the caller wrote it, for the hinge data stored with the part.
  // Without a pattern object it is the recta preset.
  setup.patternRecord =
      pattern && pattern->is_object() ? *pattern : hingePatternPreset("recta").value();
  const Json* zones = member(params, "slitZones");
  // Slitting just the curves needs a drawn surface with a known face, a panel that is not solid
  // and the value "curves". Anything else slits the whole strip.
  setup.curvesOnly = withFace && !setup.solid && zones && zones->is_string() &&
                     zones->get<std::string>() == "curves";
  return setup;
}

FlexCuts layFlexCuts(const FlexSetup& setup, const MaterialInfo& material) {
  requireHingeFamily(setup.pattern);
  const BendSpec& bend = setup.bend;
  const HingePattern& pattern = setup.pattern;
  const double t = bend.thickness, n = bend.neutral(), kerf = material.kerf;
  FlexCuts out;
  if (bend.surface.kind == "cone") {
    const ConeSector sector = coneSector(bend);
    const double mid = (sector.inner + sector.outer) / 2;
    // A cone's cuts are laid on a straight panel as long as the sector's arc at mid radius, then
    // wrapped. Inner 100, outer 200 and an angle of 1 rad give a length of 150.
    const HingePanel panel{mid * sector.angle, bend.width};
    if (auto problem = patternProblem(panel, pattern)) throw FlexError(*problem);
    const PatternCuts flat = patternCuts(panel, pattern, {kerf, {0, 0}});
    for (const Polyline& line : flat.open) {
      out.cuts.open.push_back(mapPoints(line, sector.inner, mid));
    }
    for (const Ring& ring : flat.closed) {
      out.cuts.closed.push_back(mapPoints(ring, sector.inner, mid));
    }
    if (pattern.family == "recta") {
      out.hinge = Json{{"pattern", setup.patternRecord},
                       {"length", panel.length},
                       {"width", panel.width},
                       {"sector", Json{{"inner", sector.inner}, {"mid", mid}}},
                       {"slits", straightSlitLayout(panel, pattern)}};
    }
    return out;
  }
  const double L = developedLength(bend);
  const HingePanel whole{L, bend.width};
  // This check covers the whole strip, even when only its curves are slit afterwards.
  if (auto problem = patternProblem(whole, pattern)) throw FlexError(*problem);
  if (setup.curvesOnly) {
    // flexWarnings calls slitZones with the same values, so keep both calls in step or the
    // warnings will describe other zones than the ones cut.
    const std::vector<ArcInterval> zones =
        slitZones(bend.surface.guide, n, {pattern.pitch, pattern.margin, 3 * t});
    out.zones = static_cast<int>(zones.size());
    for (const ArcInterval& zone : zones) {
      const HingePanel panel{zone.b - zone.a, bend.width};
      HingePattern local = pattern;
      // The margin has already gone to slitZones, so it is cleared here to keep it from counting
      // twice.
      local.margin = 0;
      if (pattern.graded) {
        const double radius = tightestRadius(bend.surface.guide, n, zone, 3 * t);
        // A zone without a finite radius, or one for which no pitch is found, keeps the pattern's
        // own pitch. flexWarnings reports the second case.
        if (std::isfinite(radius)) {
          if (auto pitch = gradedPitch(radius, panel, local, material)) local.pitch = *pitch;
        }
      }
      // The origin shifts the cuts from the zone to the strip: a zone from 40 to 70 is a 30 mm
      // panel placed at 40.
      PatternCuts cuts = patternCuts(panel, local, {kerf, {zone.a, 0}});
      for (Polyline& line : cuts.open) out.cuts.open.push_back(std::move(line));
      for (Ring& ring : cuts.closed) out.cuts.closed.push_back(std::move(ring));
    }
    return out;
  }
  out.cuts = patternCuts(whole, pattern, {kerf, {0, 0}});
  if (pattern.family == "recta") {
    out.hinge = Json{{"pattern", setup.patternRecord},
                     {"length", L},
                     {"width", bend.width},
                     {"slits", straightSlitLayout(whole, pattern)}};
  }
  return out;
}

// Subtracts the closed cuts and returns the outline with them. The open cuts are tested but not
// removed, as they travel separately in the part. Any count other than one piece throws, including
// none.
Region cutFlexOutline(const Ring& outline, const PatternCuts& cuts, double kerf,
                      const std::string& splitText) {
  std::vector<Region> pieces = cutPanel(outline, {Feature{"subtract", cuts.closed, std::nullopt}});
  if (pieces.size() != 1) {
    throw FlexError(splitText + " " + jsNumber(double(pieces.size())) + " pedazos");
  }
  // Open cuts have no width, so the first check cannot see them part the panel. Here each becomes
  // a band as wide as the kerf, half to each side; the result is counted and then dropped.
  if (kerf > 0 && !cuts.open.empty()) {
    std::vector<Region> bands;
    for (const Polyline& line : cuts.open) {
      for (Region& band : strokePolyline(line, kerf / 2)) bands.push_back(std::move(band));
    }
    const size_t count = difference({pieces.front()}, bands).size();
    if (count != 1) {
      throw FlexError(splitText + " " + jsNumber(double(count)) + " pedazos con un kerf de " +
                      jsNumber(kerf) + " mm: agranda el ligamento o separa las columnas");
    }
  }
  return std::move(pieces.front());
}

GeneratorResult flexPanel(const Json& params, const MaterialInfo& material, const FitSettings&) {
  FlexSetup setup = readFlexSetup(params, material);
  // This comes before any geometry, because readSurface lets unknown kinds and NaN dimensions
  // through.
  if (auto problem = checkSurface(setup.bend)) throw FlexError(*problem);
  const Ring blank = flatBlank(setup.bend);
  FlexCuts cuts;
  // A solid panel keeps its cuts empty, so the blank passes through cutFlexOutline without slits.
  if (!setup.solid) cuts = layFlexCuts(setup, material);
  Region nominal = cutFlexOutline(blank, cuts.cuts, material.kerf, "el patron parte el panel en");
  FlatPart part;
  part.id = "flex";
  part.label = "FLEX";
  part.materialId = material.id;
  part.thickness = material.thickness;
  part.nominal = std::move(nominal);
  // The open cuts are moved out only after cutFlexOutline has read them.
  part.openCuts = std::move(cuts.cuts.open);
  part.bend = toJson(setup.bend);
  part.hinge = std::move(cuts.hinge);
  GeneratorResult result{"flex", "Panel flexible", {}, bentSize(setup.bend, blank)};
  result.parts.push_back(std::make_shared<FlatPart>(std::move(part)));
  return result;
}

// Collects advice about a panel that may still be built. Parameters that cannot be read give an
// empty list here, while flexPanel throws for them.
std::vector<std::string> flexWarnings(const Json& params, const MaterialInfo& material) {
  std::vector<std::string> out;
  FlexSetup setup;
  try {
    setup = readFlexSetup(params, material);
  } catch (const VarkelError&) {
    return out;
  }
  const BendSpec& bend = setup.bend;
  const BendSurface& s = bend.surface;
  const double t = material.thickness, k = material.bendK;
  std::optional<double> smallest;
  if (s.kind == "cylinder" || s.kind == "cone") {
    // A cone is judged by its tighter end.
    const double r = s.kind == "cylinder" ? s.radius : std::min(s.radius0, s.radius1);
    if (r > 0 && r < 3 * t) {
      // The outer face lies (1 - k)·t beyond the neutral layer, whose radius is r + k·t. With r 6,
      // t 3 and k 0.5 that is 1.5 / 7.5, a stretch of 20%.
      const double e = (1 - k) * t / (r + k * t) * 100;
      out.push_back("el radio interior (" + jsNumber(r) +
                    " mm) es menor que tres espesores: la cara externa se estira " +
                    jsToFixed(e, 1) + "% y tiende a rajarse");
    }
    smallest = r;
  }
  if (s.kind == "spine") {
    if (auto radius = guideMinRadius(s.guide)) {
      // A sharp corner leaves smallest unset, so the comparison with the pattern's estimate at the
      // end is skipped.
      if (radius->sharp) {
        out.push_back(
            "la guia tiene una esquina viva: una tira no dobla en punta. Redondeala a por lo "
            "menos " +
            jsNumber(3 * t) + " mm por dentro");
      } else {
        smallest = radius->radius;
        if (radius->radius < 3 * t) {
          out.push_back("la curva se cierra hasta un radio interior de " +
                        jsToFixed(radius->radius, 1) + " mm, menos de tres espesores (" +
                        jsNumber(3 * t) + " mm): la cara externa tiende a rajarse");
        }
      }
    }
  }
  // The length below needs a valid surface. The radius warnings found so far are still returned.
  if (checkSurface(bend)) return out;
  const double L = developedLength(bend);
  const SheetArea sheet = usableSheetArea(material.sheet);
  // The strip may lie either way round: 600 x 300 fits a usable area of 400 x 700 once turned.
  const bool fits = (L <= sheet.width && bend.width <= sheet.height) ||
                    (L <= sheet.height && bend.width <= sheet.width);
  if (!fits) {
    out.push_back("la tira mide " + whole(L) + " x " + whole(bend.width) +
                  " mm y la plancha util " + whole(sheet.width) + " x " + whole(sheet.height) +
                  ": no entra entera");
  }
  if (setup.solid || !isHingeFamily(setup.pattern.family)) return out;
  const HingePanel panel{L, bend.width};
  for (std::string& m : patternMaterialProblems(panel, setup.pattern, material)) {
    out.push_back(std::move(m));
  }
  // Repeats the pitch search of layFlexCuts zone by zone. The first curve without a workable pitch
  // ends the list, so one such warning appears at most and the general estimate is left out.
  if (setup.curvesOnly && setup.pattern.graded) {
    HingePattern local = setup.pattern;
    local.margin = 0;
    for (const ArcInterval& zone :
         slitZones(s.guide, bend.neutral(), {local.pitch, setup.pattern.margin, 3 * t})) {
      const double radius = tightestRadius(s.guide, bend.neutral(), zone, 3 * t);
      if (!std::isfinite(radius)) continue;
      if (!gradedPitch(radius, {zone.b - zone.a, bend.width}, local, material)) {
        out.push_back("una curva de radio " + jsToFixed(radius, 1) +
                      " mm es más cerrada de lo que este patrón permite ni con las columnas a "
                      "1,5 mm: usá un patrón más flexible o abrí la curva");
        return out;
      }
    }
  }
  const double estimate = bendRadiusEstimate(panel, setup.pattern, material);
  if (smallest && std::isfinite(estimate) && *smallest < estimate) {
    out.push_back("el radio de " + jsToFixed(*smallest, 1) +
                  " mm es más cerrado de lo que este patrón permite (≈" + jsToFixed(estimate, 1) +
                  " mm, estimado): juntá las columnas, alargá las hendiduras o usá un patrón "
                  "más flexible");
  }
  return out;
}

std::vector<FlatPartPtr> buildFlex(const GeneratorInput& input) {
  // The panel is made first, so a failure throws before any notice is sent.
  GeneratorResult result = flexPanel(input.params, input.material, readFit(input.fit));
  for (const std::string& warning : flexWarnings(input.params, input.material)) {
    input.notice(warning);
  }
  // Returning a member would copy the vector, so it is moved explicitly.
  return std::move(result.parts);
}

}  // namespace varkel
