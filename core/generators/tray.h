// The open tray: a lidless box whose wall tops carry a flat rim, with optional inner walls hanging
// from the rim's inner edge and an optional bottom.
#pragma once

#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

inline constexpr double kTrayFingerWidth = 15;

struct TrayRim {
  double rim = 0;                     // the rim width the tray is built with
  std::vector<std::string> warnings;  // the clamp, when the asked width did not fit
};
// The rim width clamped between what the walls need and what the tray leaves.
TrayRim trayRim(const Json& params, double thickness);
// The validation messages, in order.
std::vector<std::string> trayProblems(const Json& params, double thickness);
// Throws TrayError, or the box's BoxError unchanged.
GeneratorResult tray(const Json& params, const MaterialInfo& material, const FitSettings& fit);

std::vector<FlatPartPtr> buildTray(const GeneratorInput& input);

}  // namespace varkel
