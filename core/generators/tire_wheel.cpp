// Tire wheel: tire rings with lugs, a spoked inner side and rim, stave slots and the staves.
#include "generators/tire_wheel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "generators/axle_pin.h"
#include "generators/gears.h"
#include "generators/generator_parts.h"
#include "generators/param_read.h"
#include "kernel/sketch_shapes.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Builds a wheel as a stack of flat layers pinned together by staves, all centred on the z axis.
// The JSON parameters are read first, then rounded and clamped against the material thickness, and
// the wheel is refused if the slots or spokes still don't fit. Each layer is a base sketch with an
// ordered list of cuts and additions, traced into one region and lifted to its height. The stave
// slots are computed once and cut into the tire rings and both sides at the same angles, so one
// straight pin passes through them all.
constexpr double kPi = std::numbers::pi;

Vec2 polar(double radius, double angle) {
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

// Round outlines take a node per 2 mm of diameter, at least 48 and never more than the largest
// wheel the panel offers needs.
Sketch circleOf(double radius, Vec2 centre = {0, 0}, double nodes = 0) {
  if (nodes == 0) nodes = std::clamp(jsRound(2 * radius), 48.0, kMaxWheelRimNodes);
  return circleSketch(centre, radius, nodes);
}

Sketch cornerSketch(const std::vector<Vec2>& points) {
  Sketch sketch;
  sketch.closed = true;
  for (Vec2 p : points) sketch.nodes.push_back(smoothNode(p.x, p.y, NodeKind::kCorner));
  return sketch;
}

SketchOp opOf(Sketch sketch, SketchOpKind kind) {
  SketchOp op;
  op.sketch = std::move(sketch);
  op.op = kind;
  return op;
}

// One arm along its centre line, sampled at 13 points from radius r0 to r1 at angle σ + turn(s),
// its width going linearly from w0 at the root to w1 at the tip.
Sketch arm(double sigma, double r0, double r1, double w0, double w1,
           const std::function<double(double)>& turn) {
  constexpr int kSteps = 12;
  std::vector<Vec2> centre;
  for (int i = 0; i <= kSteps; ++i) {
    const double s = static_cast<double>(i) / kSteps;
    centre.push_back(polar(r0 + (r1 - r0) * s, sigma + turn(s)));
  }
  std::vector<Vec2> left, right;
  for (int i = 0; i <= kSteps; ++i) {
    const double s = static_cast<double>(i) / kSteps;
    // The direction at a point is taken from its two neighbours. At either end the index is
    // clamped, so the chord runs from the end point to its only neighbour.
    const Vec2 chord = sub2(centre[std::min(kSteps, i + 1)], centre[std::max(0, i - 1)]);
    const Vec2 normal = perp2(normalize2(chord));
    const double half = (w0 + (w1 - w0) * s) / 2;
    left.push_back(add2(centre[i], scale2(normal, half)));
    right.push_back(sub2(centre[i], scale2(normal, half)));
  }
  // The right side is appended backwards, so the outline goes up one edge and down the other; in
  // the same order it would cross itself.
  left.insert(left.end(), right.rbegin(), right.rend());
  return cornerSketch(left);
}

struct SpokeSizes {
  double hub = 0;  // y
  double arm = 0;  // b
  double spokes = 0;
  std::string style;
};

// Cut the hole of radius e, add back the hub, then the spokes from the hub into the ring.
std::vector<SketchOp> spokeOps(double e, const SpokeSizes& z) {
  // The cut must come first: it clears the whole disc, and a hub added before it would be removed.
  std::vector<SketchOp> ops{opOf(circleOf(e), SketchOpKind::kCut),
                            opOf(circleOf(z.hub), SketchOpKind::kAdd)};
  const double Q = 2 * kPi / z.spokes, b = z.arm, y = z.hub;
  // Centre lines start at 0.8 y, inside the hub, and end 0.6 b beyond the hole's edge, so the arms
  // overlap solid material at both ends. With b = 3 the overlap in the ring is 1.8 mm.
  const double tip = e + 0.6 * b;
  auto add = [&](Sketch s) { ops.push_back(opOf(std::move(s), SketchOpKind::kAdd)); };
  for (int i = 0; i < static_cast<int>(z.spokes); ++i) {
    const double sigma = i * Q;
    if (z.style == "recto") {
      add(arm(sigma, 0.8 * y, tip, 1.3 * b, 0.75 * b, [](double) { return 0.0; }));
    } else if (z.style == "y") {
      const double fork = y + (e - y) * 0.45;
      add(arm(sigma, 0.8 * y, fork, 1.3 * b, b, [](double) { return 0.0; }));
      // The disc covers the joint where the stem meets the two branches, whose ends are cut at
      // different angles.
      add(circleOf(0.75 * b, polar(fork, sigma), 16));
      for (double side : {1.0, -1.0}) {
        // With 5 spokes Q is 72°, so the branches end 20.2° either side of the stem, leaving 31.7°
        // to the next spoke's nearest branch.
        add(arm(sigma, fork, tip, 0.8 * b, 0.6 * b, [=](double s) { return side * 0.28 * Q * s; }));
      }
    } else {
      // Two arms curving the same way and spreading apart towards the rim.
      for (double side : {1.0, -1.0}) {
        // Both arms leave the hub at the same angle. The 0.6 power opens the pair early, while the
        // 1.4 power bends it mostly near the rim. At the tip they stand at 0.46 Q and 0.24 Q:
        // 33.1° and 17.3° for 5 spokes. A style other than "recto" or "y" also lands here.
        add(arm(sigma, 0.8 * y, tip, 0.9 * b, 0.6 * b, [=](double s) {
          return 0.35 * Q * std::pow(s, 1.4) + side * 0.11 * Q * std::pow(s, 0.6);
        }));
      }
    }
  }
  return ops;
}

// The one region a layer traces to, its holes under 1 mm² dropped.
Region traced(const Sketch& base, const std::vector<SketchOp>& ops, const std::string& name) {
  SampleOptions options;
  options.tolerance = 0.05;
  SketchTrace trace = traceSketchWithOps(base, ops, options);
  if (trace.polygons.size() != 1) {
    throw TireWheelError(
        name + " qued\u00F3 partida: agrand\u00E1 la rueda o reduc\u00ED rayos y listones");
  }
  Region region = std::move(trace.polygons.front());
  // The sign of the area depends on the winding, so its magnitude is compared.
  std::erase_if(region.holes, [](const Ring& h) { return std::fabs(signedArea(h)) < 1; });
  return region;
}

FlatPartPtr layerPart(std::string id, std::string label, const MaterialInfo& material,
                      Region region, double z) {
  Frame frame = IDENTITY_FRAME;
  frame.origin.z = z;
  return makeGeneratorPart(std::move(id), std::move(label), material, std::move(region), frame);
}

}  // namespace

// Absent values keep the struct's defaults. Nothing is range-checked here: tireWheel rejects
// non-finite numbers and tireWheelParams applies the limits.
TireWheelParams tireWheelParamsOf(const Json& params) {
  TireWheelParams p;
  p.diameter = paramNumber(params, "diameter", p.diameter);
  p.band = paramNumber(params, "band", p.band);
  p.layers = paramNumber(params, "layers", p.layers);
  p.lugs = paramNumber(params, "lugs", p.lugs);
  p.tread = paramNumber(params, "tread", p.tread);
  p.staves = paramNumber(params, "staves", p.staves);
  const Json* style = member(params, "spokeStyle");
  if (style && style->is_string()) p.spokeStyle = style->get<std::string>();
  p.spokes = paramNumber(params, "spokes", p.spokes);
  p.rimLayers = paramNumber(params, "rimLayers", p.rimLayers);
  p.lock = boolOr(member(params, "lock"), true);
  return p;
}

// The order matters: the diameter fixes R, the lugs and tread fix the least band, the band fixes
// the stave circle, and the layers cap the rim layers. Inputs must already be finite.
TireWheelParams tireWheelParams(const TireWheelParams& params, double t) {
  TireWheelParams p = params;
  p.diameter = std::max(params.diameter, 20 * t);
  const double R = p.diameter / 2;
  p.layers = jsClamp(jsRound(params.layers), 1, 12);
  // Zero or fewer lugs means a smooth tire; a positive count below 3 becomes 3.
  p.lugs = params.lugs > 0 ? jsClamp(jsRound(params.lugs), 3, 60) : 0;
  const bool lugged = p.lugs > 0;
  if (lugged) p.tread = jsClamp(params.tread, 0.2, 3);
  const double least = 3 * t + (lugged ? p.tread : 0);
  // The lower limit wins when the two conflict. With t = 3, R = 30 and a 3 mm tread, R − 7t is 9
  // but the least is 12, so the band is 12.
  p.band = std::min(std::max(params.band, least), std::max(least, R - 7 * t));
  const double staveCircle = R - p.band + 1.5 * t;
  // Neighbouring stave centres must be at least 4t apart in a straight line: one stave width of 2t
  // plus 2t of material. For a circle of 22.5 and t = 3 that allows 11, which the next line caps
  // at 8. The inner min keeps asin within its domain.
  const double most = std::floor(kPi / std::asin(std::min(1.0, 4 * t / (2 * staveCircle))));
  p.staves = jsClamp(jsRound(params.staves), 3, std::max(3.0, std::min(8.0, most)));
  p.spokes = jsClamp(jsRound(params.spokes), 3, 12);
  p.rimLayers = jsClamp(jsRound(params.rimLayers), 1, p.layers);
  return p;
}

std::vector<FlatPartPtr> tireWheel(const TireWheelParams& raw, const MaterialInfo& material,
                                   double k) {
  const double t = material.thickness;
  // Every count is checked too: a count that is not a number has no sensible clamp.
  for (double x : {raw.diameter, raw.band, raw.tread, t, raw.layers, raw.lugs, raw.staves,
                   raw.spokes, raw.rimLayers, k}) {
    if (!std::isfinite(x))
      throw TireWheelError("la rueda necesita di\u00E1metro y medidas finitas");
  }
  // This has to precede the clamping, which would raise a diameter of −5 to 20t and build a wheel.
  if (!(raw.diameter > 0) || !(t > 0)) {
    throw TireWheelError("la rueda necesita di\u00E1metro y medidas finitas");
  }
  const TireWheelParams p = tireWheelParams(raw, t);
  const double R = p.diameter / 2;
  const bool lugged = p.lugs > 0;
  const double l = R - p.band;
  const double u = lugged ? R - p.tread : R;
  const double w = 2 * t;
  const double f = l + 1.5 * t;
  const int staves = static_cast<int>(p.staves);
  // The slot nominally spans l + t to l + 2t, and at least t must remain between it and the lug
  // roots. That comes to a band of 3t plus the tread, the minimum quoted in the message.
  if (u - (f + t / 2) < t) {
    throw TireWheelError("un anillo de " + jsToFixed(p.band, 1) +
                         " mm no da para la ranura del list\u00F3n: subilo a " +
                         jsToFixed(3 * t + (lugged ? p.tread : 0), 1) + " mm como m\u00EDnimo");
  }
  if (2 * f * std::sin(kPi / staves) < w + 2 * t) {
    throw TireWheelError(jsNumber(staves) +
                         " listones no entran alrededor del hueco: reduc\u00ED la cantidad");
  }
  // The rim sits inside the tire's hollow, so half the clearance comes off its radius all round.
  // Its own ring is t wide, which leaves reach as the radius of its opening.
  const double rimRadius = l - k / 2;
  const double reach = rimRadius - t;
  const SpokeSizes sizes{std::max(2 * t, 0.2 * reach), t, p.spokes, p.spokeStyle};
  // At least 2t must be left between hub and ring. For t = 1, l = 4 and k = 0.1, reach is 2.95 and
  // the hub 2, so the wheel is refused.
  if (reach - sizes.hub < 2 * t) {
    throw TireWheelError("el hueco del neum\u00E1tico (" + jsToFixed(2 * l, 1) +
                         " mm) no deja lugar para los rayos: agrand\u00E1 el di\u00E1metro o "
                         "achic\u00E1 el anillo");
  }

  // Stave slots: the stave's section with the clearance, radial thickness by tangential width.
  std::vector<SketchOp> slots;
  for (int j = 0; j < staves; ++j) {
    const double phi = j * 2 * kPi / staves;
    const Vec2 radial = polar(1, phi), tangent = polar(1, phi + kPi / 2);
    std::vector<Vec2> corners;
    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      corners.push_back(
          add2(scale2(radial, f + a * (t + k) / 2), scale2(tangent, b * (w + k) / 2)));
    }
    slots.push_back(opOf(cornerSketch(corners), SketchOpKind::kCut));
  }

  Sketch tire = circleOf(R);
  if (lugged) {
    WheelParams outline;
    outline.outer = R;
    outline.inner = l;
    outline.lugs = p.lugs;
    outline.tread = p.tread;
    outline.spokes = 0;
    outline.bore = 0;
    tire = wheelOutline(outline);
  }
  std::vector<SketchOp> ringOps{opOf(circleOf(l), SketchOpKind::kCut)};
  ringOps.insert(ringOps.end(), slots.begin(), slots.end());
  const std::string ringName = "el anillo del neum\u00E1tico";
  const Region ring = traced(tire, ringOps, ringName);
  // The outline is turned before the slots are cut, so the lugs move half a pitch while the slots
  // stay in line with the other layers.
  const Region turned = lugged ? traced(rotateSketch(tire, kPi / p.lugs), ringOps, ringName) : ring;
  // The inner side's opening is t smaller in radius than the tire's hollow, leaving a ledge behind
  // the rim. Sharing sizes with the rim keeps their spokes at the same angles.
  std::vector<SketchOp> sideOps = spokeOps(l - t, sizes);
  sideOps.insert(sideOps.end(), slots.begin(), slots.end());
  const Region inner = traced(tire, sideOps, "el costado interior");
  const Region rim = traced(circleOf(rimRadius), spokeOps(reach, sizes), "la llanta");

  std::vector<FlatPartPtr> parts;
  parts.push_back(layerPart("interior", "RUEDA \u00B7 COSTADO INTERIOR", material, inner, 0));
  const int layers = static_cast<int>(p.layers);
  for (int i = 0; i < layers; ++i) {
    parts.push_back(layerPart("neumatico-" + jsNumber(i + 1), "NEUM\u00C1TICO", material,
                              i % 2 == 0 ? ring : turned, (i + 1) * t));
  }
  parts.push_back(
      layerPart("exterior", "RUEDA \u00B7 COSTADO EXTERIOR", material, ring, (layers + 1) * t));
  // Rim layers share the heights of the first tire rings, since they lie within the hollow. The
  // limit rimLayers ≤ layers keeps them below the outer side's level.
  for (int i = 0; i < static_cast<int>(p.rimLayers); ++i) {
    parts.push_back(layerPart("llanta-" + jsNumber(i + 1), "LLANTA", material, rim, (i + 1) * t));
  }

  PinParams stave;
  // The pin must cross the tire rings and both sides, hence two extra thicknesses: 18 mm for 4
  // layers of 3 mm.
  stave.length = (layers + 2) * t;
  stave.width = w;
  stave.lock = p.lock;
  const std::vector<FlatPartPtr> pins = pin(stave, material, k);
  for (int j = 0; j < staves; ++j) {
    const double phi = j * 2 * kPi / staves;
    // The first direction points outwards from the centre and the second runs along the axle,
    // matching the slot's radial thickness.
    const Frame at = makeFrame({f * std::cos(phi), f * std::sin(phi), 0},
                               {std::cos(phi), std::sin(phi), 0}, {0, 0, 1});
    for (const FlatPartPtr& piece : pins) {
      // The pin is built once, so each stave needs its own copy to carry a separate id, label and
      // frame.
      auto placed = std::make_shared<FlatPart>(*piece);
      // The lock is recognised by the id that pin gives it. Any other piece takes the plain stave
      // id, so ids stay unique only while pin returns a single piece besides the lock.
      const bool lock = piece->id == "traba";
      placed->id = "liston-" + jsNumber(j + 1) + (lock ? "-traba" : "");
      placed->label = lock ? "TRABA" : "LIST\u00D3N";
      placed->frame = composeFrames(at, piece->frame);
      parts.push_back(std::move(placed));
    }
  }
  return parts;
}

std::vector<FlatPartPtr> buildTireWheelParts(const GeneratorInput& input) {
  return tireWheel(tireWheelParamsOf(input.params), input.material, readFit(input.fit).clearance);
}

}  // namespace varkel
