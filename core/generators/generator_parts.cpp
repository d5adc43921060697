// Fit reading, parameters, parts and panel cutting shared by the generators.
#include "generators/generator_parts.h"

#include "model/document.h"

namespace varkel {

// Small helpers that read numbers out of JSON, fill a flat part from a material, and carve a panel
// outline with a list of features, each working from its arguments alone.
FitSettings readFit(const Json& fit) {
  FitSettings settings;
  settings.clearance = numberOr(member(fit, "clearance"), 0);
  // Play stays unset unless it is a number, so movingPlay can tell an explicit 0 from no play at
  // all.
  if (const Json* play = member(fit, "play"); play && play->is_number()) {
    settings.play = play->get<double>();
  }
  return settings;
}

double numberParam(const Json& params, std::string_view key, double fallback) {
  return numberOr(member(params, key), fallback);
}

FlatPartPtr makeGeneratorPart(std::string id, std::string label, const MaterialInfo& material,
                              Region nominal, const Frame& frame) {
  auto part = std::make_shared<FlatPart>();
  part->id = std::move(id);
  part->label = std::move(label);
  part->materialId = material.id;
  part->thickness = material.thickness;
  part->nominal = std::move(nominal);
  part->frame = frame;
  return part;
}

std::vector<Region> cutPanel(const Ring& outline, const std::vector<Feature>& operations) {
  // A run of subtractions removes their union: one boolean instead of one per feature.
  std::vector<Feature> merged;
  for (const Feature& f : operations) {
    if (f.rings.empty()) continue;
    // Only neighbouring subtractions merge, since one must not move across another operation:
    // subtract, subtract, add, subtract becomes three steps. Features without rings were skipped
    // above and do not break a run.
    if (f.op == "subtract" && !merged.empty() && merged.back().op == "subtract") {
      merged.back().rings.insert(merged.back().rings.end(), f.rings.begin(), f.rings.end());
    } else {
      merged.push_back(f);
    }
  }
  return applyFeatures(makeRegion(outline), merged);
}

}  // namespace varkel
