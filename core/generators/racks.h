// Racks: the open storage rack of shelves tabbed through two sides, and the drawer unit, a rack
// sized from its drawers with an open box sliding on every level.
#pragma once

#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

inline constexpr double kRackFingerWidth = 15;
// Levels a rack and drawers a drawer unit take at most, as many as their panels offer.
inline constexpr int kMaxRackLevels = 12;

// The validation messages, in order.
std::vector<std::string> rackProblems(const Json& params, double thickness);
// The rack's notices: a rack too tall for its depth.
std::vector<std::string> rackWarnings(const Json& params, double thickness);
// Throws RackError.
GeneratorResult rack(const Json& params, const MaterialInfo& material, const FitSettings& fit);

// The rack that holds these drawers.
Json drawerRackAsRack(const Json& params, const MaterialInfo& material);
std::vector<std::string> drawerRackProblems(const Json& params, const MaterialInfo& material);
std::vector<std::string> drawerRackWarnings(const Json& params, const MaterialInfo& material);
// Throws DrawerRackError; the box's and the rack's own failures pass through.
GeneratorResult drawerRack(const Json& params, const MaterialInfo& material,
                           const FitSettings& fit);

std::vector<FlatPartPtr> buildRack(const GeneratorInput& input);
std::vector<FlatPartPtr> buildDrawerRack(const GeneratorInput& input);

}  // namespace varkel
