// The stepped lid: a separate plate with a narrowed neck at the back and a rear bar whose ends
// are the pivots.
#pragma once

#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

// Throws VarkelError with the lid's own message when its sizes do not make a lid.
GeneratorResult steppedLid(const Json& params, const MaterialInfo& material,
                           const FitSettings& fit);

std::vector<FlatPartPtr> buildSteppedLid(const GeneratorInput& input);

}  // namespace varkel
