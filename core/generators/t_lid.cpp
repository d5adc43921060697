// The T-lid generator: one plate, its two arms, and the pivot record the wall holes follow.
#include "generators/t_lid.h"

#include <algorithm>
#include <cmath>

#include "generators/param_read.h"
#include "support/errors.h"

namespace varkel {

namespace {

// Builds the T-shaped plate from its sizes and the fit: tLid reads and checks them in turn, the
// first failure deciding the message, then draws the outline and records the pivot. The side play
// helper also serves the stepped lid.
[[noreturn]] void refuse(const std::string& message) { throw VarkelError("Error", message); }

}  // namespace

double lidSidePlay(const FitSettings& fit) { return std::max(0.0, fit.movingPlay()) / 2; }

Ring tLidOutline(double W, double D, double r, double a, double o, double s) {
  // The play s moves only the plate's edges; the arm tips stay at -r and W + r, measured from the
  // nominal width. Each arm is therefore r + s long from the plate's edge.
  return {{s, 0},     {W - s, 0}, {W - s, o}, {W + r, o},  {W + r, o + a}, {W - s, o + a},
          {W - s, D}, {s, D},     {s, o + a}, {-r, o + a}, {-r, o},        {s, o}};
}

GeneratorResult tLid(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  const double t = material.thickness;
  const double W = paramNumber(params, "width", 180), D = paramNumber(params, "depth", 110);
  const double r = paramNumber(params, "armReach", 16);
  const double a = paramNumber(params, "armDepth", t);
  const double o = paramNumber(params, "pivotOffset", t);
  const double s = lidSidePlay(fit);
  auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  if (!positive(W) || !positive(D) || !positive(r) || !positive(t) || !(2 * t < D)) {
    refuse("Medidas de tapa T inválidas");
  }
  if (!positive(a)) refuse("Ancho de brazo inválido");
  // The arm starts at least one thickness from the edge y = 0 and has to end before the opposite
  // edge.
  if (!std::isfinite(o) || o < t || !(o + a < D))
    refuse("La posición del pivote no cabe en la tapa");
  // Keeps the left edge s to the left of the right edge W - s.
  if (!std::isfinite(s) || !(2 * s < W)) refuse("Holgura lateral inválida");

  auto part = std::make_shared<FlatPart>(*makeGeneratorPart(
      "tapa-t", "TAPA T", material, makeRegion(tLidOutline(W, D, r, a, o, s)), Frame{}));
  part->activeEdges = std::vector<Span>{};
  part->lidPivot = Json{{"width", W}, {"reach", r}, {"armDepth", a}, {"offset", o}};
  return {"tapa-t", "Tapa T", {part}, {W + 2 * r, D, t}};
}

std::vector<FlatPartPtr> buildTLid(const GeneratorInput& input) {
  return tLid(input.params, input.material, readFit(input.fit)).parts;
}

}  // namespace varkel
