// Axles and locking pins: the round or square members that hold stacked or hinged plates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/registry.h"

namespace varkel {

// The longest axle its panel offers; the disc count of a cut axle never goes past it.
inline constexpr double kMaxAxleLength = 400;

struct AxleParams {
  double diameter = 3;  // round: the diameter; square: the side
  double length = 40;
  std::string profile = "round";  // or "square"
  bool stops = true;              // press-fit stop collars at both ends
  bool cut = false;               // cut as a stack of discs; else one bought rod
  std::optional<double> stopDiameter;
};

struct PinParams {
  double length = 12;  // useful length through the layers
  bool lock = true;
  std::optional<double> width;      // body width, the thickness when absent
  std::optional<double> headWidth;  // the body width plus the thickness when absent
};

AxleParams axleParamsOf(const Json& params);
PinParams pinParamsOf(const Json& params);

// Discs "disco{k}" or the rod "varilla", and the stops "tope1", "tope2"; throws AxleError.
std::vector<FlatPartPtr> axle(const AxleParams& params, const MaterialInfo& material,
                              double clearance);
// The pin "pasador" standing along +z from a head below z = 0, and its lock "traba" lying on the
// last layer at z = length; throws PinError.
std::vector<FlatPartPtr> pin(const PinParams& params, const MaterialInfo& material,
                             double clearance);

std::vector<FlatPartPtr> buildAxleParts(const GeneratorInput& input);
std::vector<FlatPartPtr> buildPinParts(const GeneratorInput& input);

}  // namespace varkel
