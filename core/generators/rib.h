// The rib: a disc with radial slots that receive fins standing at an angle to it.
#pragma once

#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

// The rib's problems, in order; some stop the build, the rest are notices.
std::vector<std::string> ribProblems(const Json& params, const MaterialInfo& material,
                                     const FitSettings& fit);
// Throws RibError.
GeneratorResult ribComponent(const Json& params, const MaterialInfo& material,
                             const FitSettings& fit);

std::vector<FlatPartPtr> buildRib(const GeneratorInput& input);

}  // namespace varkel
