// The stepped lid generator: the rear bar, the neck and the lid proper as one plate.
#include "generators/stepped_lid.h"

#include <cmath>

#include "generators/param_read.h"
#include "generators/t_lid.h"
#include "support/errors.h"

namespace varkel {

// Builds the plate as one twelve-point outline, drawn from the rear bar at y = 0 through the neck
// to the lid proper, after refusing sizes that would fold it. The side play narrows only the lid
// proper, while the pivot record keeps the neck width and the bar's reach and depth.
GeneratorResult steppedLid(const Json& params, const MaterialInfo& material,
                           const FitSettings& fit) {
  const double t = material.thickness;
  const double W = paramNumber(params, "width", 180), D = paramNumber(params, "depth", 110);
  const double r = paramNumber(params, "armReach", 16);
  const double si = paramNumber(params, "shoulderInset", 24);
  const double nd = paramNumber(params, "neckDepth", 14);
  const double a = paramNumber(params, "armDepth", t);
  const double s = lidSidePlay(fit);
  bool sound = true;
  for (double v : {W, D, r, si, nd, t, a}) sound = sound && std::isfinite(v) && v > 0;
  // These keep the neck width positive, the bar within the overall width W, and some depth left
  // for the lid beyond the neck.
  if (!sound || !(2 * si < W) || !(r <= si) || !(a + nd < D)) {
    throw VarkelError("Error", "Medidas de tapa escalonada inválidas");
  }
  if (!std::isfinite(s) || !(2 * s < W)) throw VarkelError("Error", "Holgura lateral inválida");

  // x = 0 is the neck's left edge. With W = 180 and si = 24 the neck is 132 wide and the lid runs
  // from -24 + s to 156 - s.
  const double f = W - 2 * si;
  const Ring outline{{-r, 0},           {f + r, 0},           {f + r, a},      {f, a},
                     {f, a + nd},       {f + si - s, a + nd}, {f + si - s, D}, {-si + s, D},
                     {-si + s, a + nd}, {0, a + nd},          {0, a},          {-r, a}};
  auto part = std::make_shared<FlatPart>(*makeGeneratorPart(
      "tapa-escalonada", "TAPA ESCALONADA", material, makeRegion(outline), Frame{}));
  part->activeEdges = std::vector<Span>{};
  part->lidPivot = Json{{"width", f}, {"reach", r}, {"armDepth", a}, {"offset", 0}};
  return {"tapa-escalonada", "Tapa escalonada", {part}, {W, D, t}};
}

std::vector<FlatPartPtr> buildSteppedLid(const GeneratorInput& input) {
  return steppedLid(input.params, input.material, readFit(input.fit)).parts;
}

}  // namespace varkel
