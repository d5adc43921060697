// Laminated wheel: side discs, band layers with lugs (alternate ones turned), holes through all.
#include "generators/laminated_wheel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "generators/gears.h"
#include "generators/param_read.h"
#include "kernel/sketch_shapes.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Builds a wheel as a stack of flat layers: a smaller plain disc at each end and lugged bands
// between them, all pierced by the same holes. Parameters go through three steps:
// laminatedWheelParamsOf reads them, laminatedWheelParams clamps them to what the material holds,
// and laminatedWheel checks them again before tracing the outlines. The clamping and the checks
// repeat the same radii (pins at 0.35 or 0.5, rim holes at 0.7) and the same minimum web, so a
// change to one must be made in the other.
constexpr double kPi = std::numbers::pi;

// A number that is given and not zero: what counts as set for the optional sizes.
bool isSet(const std::optional<double>& value) {
  return value && *value != 0 && !std::isnan(*value);
}

bool wholeBetween(double x, double lo, double hi) {
  return std::isfinite(x) && std::floor(x) == x && x >= lo && x <= hi;
}

double rimRadius(const LaminatedWheelParams& p) {
  return (isSet(p.rimDiameter) ? *p.rimDiameter : 0.8 * p.diameter) / 2;
}

// Any rim setting moves the alignment pins inwards, to 0.35 of the rim radius, which makes room
// for holes at 0.7 of it.
bool hasRimFeatures(const LaminatedWheelParams& p) {
  return p.rimHoles > 0 || isSet(p.rimDiameter) || isSet(p.rimHoleDiameter);
}

SketchOp cutCircle(Vec2 centre, double diameter) {
  SketchOp op;
  op.sketch = circleSketch(centre, diameter / 2, 24);
  op.op = SketchOpKind::kCut;
  return op;
}

Vec2 polar(double radius, double angle) {
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

[[noreturn]] void refuse(const std::string& message) { throw VarkelError("Error", message); }

}  // namespace

LaminatedWheelParams laminatedWheelParamsOf(const Json& params) {
  LaminatedWheelParams p;
  p.diameter = paramNumber(params, "diameter", p.diameter);
  p.layers = paramNumber(params, "layers", p.layers);
  p.lugs = paramNumber(params, "lugs", p.lugs);
  p.tread = paramNumber(params, "tread", p.tread);
  p.bore = paramNumber(params, "bore", p.bore);
  p.alignmentDiameter = paramNumber(params, "alignmentDiameter", p.alignmentDiameter);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Absent or null leaves the optional empty, which later means the default size. Any other value
  // that is not a number becomes NaN.
  if (const Json* x = member(params, "rimDiameter"); x && !x->is_null()) {
    p.rimDiameter = paramNumber(params, "rimDiameter", nan);
  }
  if (const Json* x = member(params, "rimHoleDiameter"); x && !x->is_null()) {
    p.rimHoleDiameter = paramNumber(params, "rimHoleDiameter", nan);
  }
  p.rimHoles = paramNumber(params, "rimHoles", p.rimHoles);
  p.stagger = paramNumber(params, "stagger", p.stagger);
  return p;
}

LaminatedWheelParams laminatedWheelParams(const LaminatedWheelParams& params, double t,
                                          double kerf) {
  LaminatedWheelParams p = params;
  // The least material left between cuts. For t = 3 and a kerf of 0.2 it is 6.
  const double web = std::max(2 * t, 4 * kerf);
  // The order matters from here on: each limit is computed from values already clamped, diameter
  // first, then tread, lugs, rim, bore, pins and rim holes.
  p.diameter = std::max(params.diameter, 8 * t);
  const double R = p.diameter / 2;
  p.layers = jsClamp(jsRound(params.layers), 3, 15);
  p.tread = jsClamp(params.tread, 0.05, std::min(t, 0.08 * R));
  const double root = R - p.tread;
  // Never more lugs than the panel offers (48), nor than leave a web of material between them.
  p.lugs =
      jsClamp(jsRound(params.lugs), 6, std::min(48.0, std::max(6.0, std::floor(kPi * root / web))));
  // The side discs may reach the bottom of the tread but not beyond it, so the lugs stand clear of
  // them.
  const double rim =
      std::min(isSet(params.rimDiameter) ? *params.rimDiameter : 0.8 * p.diameter, 2 * root);
  const double d = rim / 2;
  p.bore = jsClamp(params.bore, 0, 2 * (std::min(root, d) - web));
  const double pins = hasRimFeatures(params) ? 0.35 * d : 0.5 * root;
  // The three limits keep a web between pin and bore, between pin and rim, and between
  // neighbouring pins, whose centres lie sqrt(3) times their radius apart. With diameter 100, t =
  // 3, tread 2, bore 5 and no rim settings the pins sit at 24, the limits are 31, 20 and 35.57,
  // and 20 wins. If no more than 0.5 is left, the pins are dropped.
  const double largestPin =
      std::min({2 * (pins - p.bore / 2 - web), 2 * (d - pins - web), std::sqrt(3.0) * pins - web});
  p.alignmentDiameter = largestPin > 0.5 ? jsClamp(params.alignmentDiameter, 0, largestPin) : 0;
  // A value that does not count as set is passed on untouched, so a NaN still reaches
  // laminatedWheel and is refused there.
  p.rimDiameter = isSet(params.rimDiameter) ? std::optional<double>(rim) : params.rimDiameter;
  const double holes = jsRound(params.rimHoles);
  p.rimHoles = 0;
  if (holes > 0) {
    const double b = 0.7 * d;
    // One or two holes become three, and more than sixteen become sixteen.
    const double count = jsClamp(holes, 3, 16);
    double largest = std::min(
        {2 * (d - b - web), 2 * (b - p.bore / 2 - web), 2 * b * std::sin(kPi / count) - web});
    if (p.alignmentDiameter > 0) {
      // Pins and rim holes share the web between their circles. With a rim radius of 40, pins of 5
      // at radius 14 and a web of 6, rim holes at 28 may measure 2 * (28 - 14 - 6) - 5 = 11.
      largest = std::min(largest, 2 * (b - pins - web) - p.alignmentDiameter);
    }
    const double h = std::min(
        isSet(params.rimHoleDiameter) ? *params.rimHoleDiameter : 0.08 * p.diameter, largest);
    // Holes that would come out this small are left out altogether; rimHoles is already zero at
    // this point.
    if (h > 0.5) {
      p.rimHoles = count;
      p.rimHoleDiameter = h;
    }
  }
  return p;
}

LaminatedWheel laminatedWheel(const LaminatedWheelParams& p, const MaterialInfo& material) {
  const double t = material.thickness;
  const double D = p.diameter, R = D / 2;
  const double rimHoleDiameter = isSet(p.rimHoleDiameter) ? *p.rimHoleDiameter : 0.08 * D;
  for (double x : {t, D, p.layers, p.lugs, p.tread, p.bore, p.alignmentDiameter, p.rimHoles,
                   p.stagger, rimHoleDiameter, p.rimDiameter.value_or(0)}) {
    // Must come before the range checks: several of them, such as p.bore < 0, are false for NaN
    // and would let it through.
    if (!std::isfinite(x)) {
      refuse(
          "Rueda laminada inválida: 3–15 capas, 6–48 tacos y relieve bajo (máximo espesor o 8% "
          "del radio).");
    }
  }
  if (!(t > 0) || !(D > 0) || !wholeBetween(p.layers, 3, 15) || !wholeBetween(p.lugs, 6, 48) ||
      !(p.tread > 0) || p.tread > std::min(t, 0.08 * R) || p.bore < 0 || p.alignmentDiameter < 0) {
    refuse(
        "Rueda laminada inválida: 3–15 capas, 6–48 tacos y relieve bajo (máximo espesor o 8% del "
        "radio).");
  }
  const double m = rimRadius(p);
  const double bandRoot = R - p.tread;
  const bool holes = p.rimHoles != 0;
  // laminatedWheelParams does not clamp stagger, so a value outside 0 to 1 is refused here.
  if (!(m > 0) || m > bandRoot || (holes && !wholeBetween(p.rimHoles, 3, 16)) ||
      (holes && !(rimHoleDiameter > 0)) || p.stagger < 0 || p.stagger > 1) {
    refuse(
        "Rin inválido: diámetro menor o igual al fondo de banda, 0 o 3–16 perforaciones y desfase "
        "0–100%.");
  }
  const double y = hasRimFeatures(p) ? 0.35 * m : 0.5 * bandRoot;
  const double f = std::max(2 * t, 4 * material.kerf);
  const double a = p.alignmentDiameter, bore = p.bore;
  // kPi * bandRoot / p.lugs is half a lug pitch at the bottom of the tread: 9.42 for a root radius
  // of 48 and 16 lugs.
  if (bandRoot - bore / 2 < f || kPi * bandRoot / p.lugs < f || m - bore / 2 < f ||
      (a > 0 && (y - a / 2 - bore / 2 < f || m - y - a / 2 < f || std::sqrt(3.0) * y - a < f))) {
    refuse("No queda material suficiente: aumentá el diámetro o reducí tacos y perforaciones.");
  }
  const double h = rimHoleDiameter, b = 0.7 * m;
  if (holes && (m - b - h / 2 < f || b - h / 2 - bore / 2 < f ||
                2 * b * std::sin(kPi / p.rimHoles) - h < f || (a > 0 && b - y - (h + a) / 2 < f))) {
    refuse(
        "Las perforaciones del rin dejan material insuficiente: reducí diámetro o cantidad, o "
        "aumentá el rin.");
  }

  // One layer's outline: the wheel turned by `angle`, with the holes that run through the stack.
  auto layer = [&](double outer, double lugs, double inner, double angle) {
    WheelParams wheel;
    wheel.outer = outer;
    wheel.inner = inner;
    wheel.lugs = lugs;
    wheel.tread = p.tread;
    wheel.spokes = 0;
    wheel.spokeWidth = f;
    wheel.bore = bore;
    SketchShape shape = wheelShape(wheel);
    // Only the lugs turn: the bore stays the very same ring in every layer, like the other holes.
    if (angle != 0) shape.sketch = rotateSketch(shape.sketch, angle);
    const int rimHoles = holes ? static_cast<int>(p.rimHoles) : 0;
    for (int k = 0; k < rimHoles; ++k) {
      // The half step keeps the holes off angle zero, where the first pin sits: six holes start at
      // 30 degrees and continue every 60.
      shape.ops.push_back(cutCircle(polar(b, (k + 0.5) * 2 * kPi / rimHoles), h));
    }
    if (a > 0) {
      for (int k = 0; k < 3; ++k) shape.ops.push_back(cutCircle(polar(y, k * 2 * kPi / 3), a));
    }
    SampleOptions options;
    options.tolerance = 0.05;
    SketchTrace trace = traceSketchWithOps(shape.sketch, shape.ops, options);
    // Holes that meet each other or the edge can cut the layer apart, and a layer has to be a
    // single piece.
    if (trace.polygons.size() != 1)
      refuse("Las perforaciones dividen la rueda. Reducí sus diámetros.");
    return trace.polygons.front();
  };
  const Region side = layer(m, 0, 0.8 * m, 0);
  const Region band = layer(R, p.lugs, 0.8 * bandRoot, 0);
  // A stagger of 0.5 with 16 lugs turns the layer 11.25 degrees, half of the 22.5 degree pitch.
  const Region turned =
      p.stagger == 0 ? band : layer(R, p.lugs, 0.8 * bandRoot, p.stagger * 2 * kPi / p.lugs);

  LaminatedWheel wheel{"rueda-laminada", "Rueda laminada", {}, {D, D, p.layers * t}};
  const int layers = static_cast<int>(p.layers);
  for (int n = 0; n < layers; ++n) {
    const bool outside = n == 0 || n == layers - 1;
    auto part = std::make_shared<FlatPart>();
    part->id = "capa-" + jsNumber(n + 1);
    part->label = outside ? "RUEDA \u00B7 LATERAL" : "RUEDA \u00B7 BANDA";
    part->materialId = material.id;
    part->thickness = t;
    // Five layers come out as side, band, turned, band, side; with three, the only inner layer is
    // the unturned band.
    part->nominal = outside ? side : (n % 2 == 1 ? band : turned);
    part->frame = IDENTITY_FRAME;
    // p.layers is a double, so odd counts keep their half: five layers of 3 start at -7.5 and the
    // stack is centred on z = 0.
    part->frame.origin.z = (n - p.layers / 2) * t;
    wheel.parts.push_back(std::move(part));
  }
  return wheel;
}

std::vector<FlatPartPtr> buildLaminatedWheelParts(const GeneratorInput& input) {
  const LaminatedWheelParams params = laminatedWheelParams(
      laminatedWheelParamsOf(input.params), input.material.thickness, input.material.kerf);
  return laminatedWheel(params, input.material).parts;
}

}  // namespace varkel
