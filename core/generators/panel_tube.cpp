// The panel tube: the polygon of panels whose inner faces sit at the apothem, rounded to whole
// panels over the turn it covers.
#include "generators/panel_tube.h"

#include <cmath>
#include <numbers>
#include <string>

#include "generators/param_read.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Lays flat rectangular panels around an axis as the sides of a regular polygon, or of part of
// one. panelTube validates everything first, derives the facet width from the full polygon, then
// places as many panels as the requested angle rounds to. This bound applies to the diameter as
// well as the length.
constexpr double kMaxTubeLength = 1e6;

[[noreturn]] void refuse(const std::string& message) { throw VarkelError("Error", message); }

}  // namespace

std::vector<FlatPartPtr> panelTube(const Json& params, const MaterialInfo& material) {
  const double length = paramNumber(params, "length", 200);
  const double diameter = paramNumber(params, "diameter", 100);
  const double count = paramNumber(params, "count", 12);
  const double angle = paramNumber(params, "angle", 360);
  const Json* axisValue = member(params, "axis");
  // A missing axis means x, while one that is not a string becomes "?" and fails the validation
  // below.
  const std::string axis = !axisValue               ? "x"
                           : axisValue->is_string() ? axisValue->get<std::string>()
                                                    : "?";
  const double t = material.thickness;
  bool valid = true;
  for (double x : {length, diameter, count, angle, t}) valid = valid && std::isfinite(x);
  valid = valid && length > 0 && t > 0 && diameter > 2 * t && count >= 3 && count <= 60 &&
          std::floor(count) == count && angle > 0 && angle <= 360 &&
          (axis == "x" || axis == "y" || axis == "z") && length <= kMaxTubeLength &&
          diameter <= kMaxTubeLength;
  if (!valid) refuse("Dimensiones de tubo inválidas.");
  // The diameter is measured across the outer faces, so the inner ones sit t closer to the axis.
  // For diameter 100, t = 3 and 12 panels the apothem is 47 and each facet 25.19 wide.
  const double apothem = diameter / 2 - t;
  const double w = 2 * apothem * std::tan(std::numbers::pi / count);
  if (w < kMinFacetWidth) {
    refuse("Cada faceta mide " + jsToFixed(w, 2) + " mm; el mínimo fabricable es " +
           jsToFixed(kMinFacetWidth, 2) +
           " mm. Aumentá el diámetro o reducí la cantidad de facetas.");
  }
  // The pitch stays that of the full polygon, so the angle covered is rounded: 12 panels over 100
  // degrees give 3.33, hence 3 panels spanning 90. A tiny angle still yields one.
  const int panels = std::max(1, static_cast<int>(jsRound(count * angle / 360)));
  Vec3 along{1, 0, 0}, A{0, 1, 0}, B{0, 0, 1};
  // The three vectors are permuted cyclically, which keeps them right-handed for each axis.
  if (axis == "y") along = {0, 1, 0}, A = {0, 0, 1}, B = {1, 0, 0};
  if (axis == "z") along = {0, 0, 1}, A = {1, 0, 0}, B = {0, 1, 0};
  std::vector<FlatPartPtr> parts;
  for (int k = 0; k < panels; ++k) {
    // The half step puts the first panel's edge, not its middle, at angle zero: 12 panels are
    // centred at 15, 45, 75 degrees and so on.
    const double sigma = (k + 0.5) * 2 * std::numbers::pi / count;
    const Vec3 radial = add3(scale3(A, std::cos(sigma)), scale3(B, std::sin(sigma)));
    auto part = std::make_shared<FlatPart>(*makeGeneratorPart(
        "panel-" + std::to_string(k + 1), "TUBO · PANEL " + std::to_string(k + 1), material,
        makeRegion(rectRingCorners(-length / 2, -w / 2, length / 2, w / 2)),
        makeFrame(scale3(radial, apothem), along, radial)));
    part->activeEdges = std::vector<Span>{};
    parts.push_back(std::move(part));
  }
  return parts;
}

std::vector<FlatPartPtr> buildPanelTube(const GeneratorInput& input) {
  return panelTube(input.params, input.material);
}

}  // namespace varkel
