// The laminated wheel: a glued stack of side discs and lugged band layers with pin holes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/registry.h"
#include "kernel/vec.h"

namespace varkel {

struct LaminatedWheelParams {
  double diameter = 100;
  double layers = 5;
  double lugs = 16;
  double tread = 2;
  double bore = 5;
  double alignmentDiameter = 0;  // alignment pin holes; 0 none
  std::optional<double> rimDiameter;
  double rimHoles = 0;  // 0 or 3..16
  std::optional<double> rimHoleDiameter;
  double stagger = 0;  // fraction of a lug pitch by which alternate band layers turn
};

struct LaminatedWheel {
  std::string id;     // "rueda-laminada"
  std::string label;  // "Rueda laminada"
  std::vector<FlatPartPtr> parts;
  Vec3 size;
};

LaminatedWheelParams laminatedWheelParamsOf(const Json& params);
// Clamped to what material of thickness t and that kerf can hold: at most 48 lugs, rim holes
// only where they leave enough material.
LaminatedWheelParams laminatedWheelParams(const LaminatedWheelParams& params, double thickness,
                                          double kerf);
// From normalised parameters; refuses what cannot be built with a plain error.
LaminatedWheel laminatedWheel(const LaminatedWheelParams& params, const MaterialInfo& material);

std::vector<FlatPartPtr> buildLaminatedWheelParts(const GeneratorInput& input);

}  // namespace varkel
