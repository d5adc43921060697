// The finger-jointed box: walls, base, lid styles and grid dividers from its outside sizes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

inline constexpr double kBoxFingerWidth = 15;

// Throws BoxError with every validation message, or with the first generation failure.
GeneratorResult box(const Json& params, const MaterialInfo& material, const FitSettings& fit);
// The validation messages, in order; without a fit, clearance 0 and play 0.2.
std::vector<std::string> boxProblems(const Json& params, const MaterialInfo& material,
                                     const std::optional<FitSettings>& fit = std::nullopt);
// The height a divider may reach above the floor with this lid.
double boxUsableHeight(const Json& params, const MaterialInfo& material, const FitSettings& fit);
// The tray lid's play on each side pair, and the height of its skirt.
double trayLidPlay(const Json& params, const FitSettings& fit);
double trayLidSkirt(const Json& params, double thickness);

std::vector<FlatPartPtr> buildBox(const GeneratorInput& input);

}  // namespace varkel
