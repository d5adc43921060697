// What generators share: the document fit they read, their result, and how a panel is cut.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/frame.h"
#include "kernel/region_ops.h"
#include "model/materials.h"
#include "part/flat_part.h"
#include "support/json.h"

namespace varkel {

// The document's fit as generators read it.
struct FitSettings {
  double clearance = 0;
  std::optional<double> play;
  // The play of moving parts: the fit's own, else the clearance plus 0.2.
  double movingPlay() const { return play ? *play : clearance + 0.2; }
};
FitSettings readFit(const Json& fit);

// One generator's output before evaluation places it.
struct GeneratorResult {
  std::string id, label;
  std::vector<FlatPartPtr> parts;
  Vec3 size;
};

// A number parameter; absent, or not a number, reads as the fallback.
double numberParam(const Json& params, std::string_view key, double fallback);

FlatPartPtr makeGeneratorPart(std::string id, std::string label, const MaterialInfo& material,
                              Region nominal, const Frame& frame);

// Applies the operations in order, running each stretch of subtractions as one boolean. The
// result may hold any number of regions.
std::vector<Region> cutPanel(const Ring& outline, const std::vector<Feature>& operations);

}  // namespace varkel
