// Round one-plate generators: the involute spur gear and the flat wheel with lugs and spokes.
#pragma once

#include <vector>

#include "generators/registry.h"
#include "kernel/sketch_shapes.h"

namespace varkel {

struct GearParams {
  double teeth = 16;
  double module = 4;
  double bore = 0;    // axle hole diameter; 0 none
  double points = 4;  // samples per flank
  double backlash = 0.2;
};

// Most teeth a gear may ask for (what its panel offers) and most samples per flank.
inline constexpr double kMaxGearTeeth = 120;
inline constexpr double kMaxGearFlankPoints = 16;

struct GearSizes {
  int teeth = 0;  // fewer than 8 are raised to 8, more than kMaxGearTeeth lowered to it
  double pitch = 0, outer = 0, root = 0, base = 0;  // radii
};

GearParams gearParams(const Json& params);
GearSizes gearSizes(const GearParams& params);
// The closed tooth outline, counter-clockwise. Throws PrimitiveError for a tooth count that is
// not whole or a module not above 0.
Sketch gearSketch(const GearParams& params);
// The outline with the bore cut out.
SketchShape gearShape(const GearParams& params);
// The radius of the bore hole; 0 without one.
double gearBoreRadius(const GearParams& params);

struct WheelParams {
  double outer = 60;  // radius of the outline
  double inner = 44;  // radius where the rim ring starts
  double lugs = 18;   // 0 for a round rim
  double tread = 6;   // lug depth
  double spokes = 6;  // 0 for a solid disc
  double spokeWidth = 7;
  double bore = 5;
};

// Most lugs and spokes a wheel may ask for: what its panel offers.
inline constexpr double kMaxWheelLugs = 60;
inline constexpr double kMaxWheelSpokes = 16;
// Most nodes of a round rim: one per millimetre of the largest radius the panel offers.
inline constexpr double kMaxWheelRimNodes = 300;

WheelParams wheelParamsOf(const Json& params);
// Clamped into a wheel that can be built: spokes thinned, then fewer, until they fit the hub.
WheelParams wheelParams(const WheelParams& params);
Sketch wheelOutline(const WheelParams& params);
std::vector<Sketch> wheelWindows(const WheelParams& params);
SketchShape wheelShape(const WheelParams& params);

std::vector<FlatPartPtr> buildGearParts(const GeneratorInput& input);
std::vector<FlatPartPtr> buildWheelParts(const GeneratorInput& input);

}  // namespace varkel
