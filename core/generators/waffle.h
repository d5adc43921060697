// The waffle: a silhouette turned into profile plates and the cross sections that slot into them.
#pragma once

#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

// The form's largest counts: more from a file are held to them.
inline constexpr int kMaxWaffleAlong = 20;
inline constexpr int kMaxWaffleAcross = 30;

struct WaffleResult {
  std::vector<FlatPartPtr> parts;
  std::vector<std::string> problems;
};
// Throws WaffleError.
WaffleResult waffleParts(const Json& params, const MaterialInfo& material, const FitSettings& fit);

std::vector<FlatPartPtr> buildWaffle(const GeneratorInput& input);

}  // namespace varkel
