// The panel tube: flat panels standing tangent around an axis.
#pragma once

#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

inline constexpr double kMinFacetWidth = 1.5;

// Throws a plain error with the tube's message.
std::vector<FlatPartPtr> panelTube(const Json& params, const MaterialInfo& material);

std::vector<FlatPartPtr> buildPanelTube(const GeneratorInput& input);

}  // namespace varkel
