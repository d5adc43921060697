// The tire wheel: a spoked rim sunk into a ring tire of stacked layers between two sides, held
// together by staves that are locking pins.
#pragma once

#include <string>
#include <vector>

#include "generators/registry.h"

namespace varkel {

struct TireWheelParams {
  double diameter = 70;
  double band = 12;   // radial width of the tire ring
  double layers = 4;  // tire rings
  double lugs = 24;
  double tread = 1;
  double staves = 4;
  std::string spokeStyle = "deportivo";  // "deportivo", "y" or "recto"
  double spokes = 5;
  double rimLayers = 2;
  bool lock = true;  // staves locked by a side key
};

TireWheelParams tireWheelParamsOf(const Json& params);
// Clamped into a wheel that material of thickness t can hold.
TireWheelParams tireWheelParams(const TireWheelParams& params, double thickness);
// The inner side, the tire rings, the outer side, the rim layers and the staves with their
// locks; throws TireWheelError.
std::vector<FlatPartPtr> tireWheel(const TireWheelParams& params, const MaterialInfo& material,
                                   double clearance);

std::vector<FlatPartPtr> buildTireWheelParts(const GeneratorInput& input);

}  // namespace varkel
