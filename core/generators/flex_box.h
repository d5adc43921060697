// The flex box: one slit strip bent into a rounded-rectangle wall, standing on a base plate and
// under an optional lid plate, its straight stretches tabbed through both.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

inline constexpr double kFlexBoxOverhang = 4;

// The parameters brought into range for the material.
Json flexBoxAdjust(const Json& params, const MaterialInfo& material);
// What is wrong with the parameters as given, in order.
std::vector<std::string> flexBoxProblems(const Json& params, const MaterialInfo& material);
// Base, wall and, with a lid, the lid. Throws FlexBoxError, or the flex panel's errors.
std::vector<FlatPartPtr> flexBox(const Json& params, const MaterialInfo& material,
                                 const FitSettings& fit);
std::vector<std::string> flexBoxSheetWarnings(const std::vector<FlatPartPtr>& parts,
                                              const MaterialInfo& material);
std::optional<std::string> flexBoxCornerWarning(const Json& params, const MaterialInfo& material);

std::vector<FlatPartPtr> buildFlexBox(const GeneratorInput& input);

}  // namespace varkel
