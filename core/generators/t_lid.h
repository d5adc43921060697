// The T-lid: a separate plate with an arm on each side that turns in holes drilled in the walls
// its arms pass through.
#pragma once

#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

// The half of the moving play left on each side of a loose lid: never negative.
double lidSidePlay(const FitSettings& fit);

// The plate (width W, depth D, narrowed by s on each side) with an arm of depth a reaching r past
// each side, from o to o + a along the depth.
Ring tLidOutline(double W, double D, double r, double a, double o, double s);

// Throws VarkelError with the lid's own message when its sizes do not make a lid.
GeneratorResult tLid(const Json& params, const MaterialInfo& material, const FitSettings& fit);

std::vector<FlatPartPtr> buildTLid(const GeneratorInput& input);

}  // namespace varkel
