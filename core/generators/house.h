// The gable-roofed house: two gables, two side walls and a floor drawn with finger-profiled edges,
// two roof panels slotted for the gables' tabs, a front door and windows in the side walls.
#pragma once

#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

inline constexpr double kHouseFingerWidth = 14;
// Windows a side wall takes at most, as many as the side panel offers.
inline constexpr int kMaxWindowsPerSide = 5;

// The parameters with the door and the windows clamped to what the walls hold.
Json houseOpenings(const Json& params, double thickness);
// The validation messages, in order.
std::vector<std::string> houseProblems(const Json& params, double thickness);
// Throws HouseError.
GeneratorResult house(const Json& params, const MaterialInfo& material, const FitSettings& fit);

// What the side panel shows about the roof, without clearance.
struct HouseSummary {
  double slope = 0;     // length of one roof slope, eave to ridge
  double pitchDeg = 0;  // roof pitch in degrees
  int roofTabs = 0;     // tabs along each roof slope
  double tabWidth = 0;
  double ridgeHeight = 0;
};
HouseSummary houseSummary(const Json& params, const MaterialInfo& material);

std::vector<FlatPartPtr> buildHouse(const GeneratorInput& input);

}  // namespace varkel
