// Kerf compensation of evaluated parts into toolpaths, and the cutting statistics of toolpaths.
#pragma once

#include <vector>

#include "fabrication/fabrication_types.h"
#include "kernel/geometry.h"
#include "model/document.h"
#include "model/materials.h"
#include "part/flat_part.h"

namespace varkel {

// What half a kerf does to a nominal outline. Compensation and the review both read it, so the
// review warns about exactly what compensation would refuse.
struct KerfOutcome {
  std::vector<Region> regions;  // the compensated outline, normalised
  int lostHoles = 0;            // nominal holes minus the holes of the first region, at least 0
};
KerfOutcome compensateRegion(const Region& nominal, double kerf);

// The part's outline moved out by half the material's kerf, holes moved in. Throws ToolpathError
// when the part is of another material, vanishes, splits or loses holes.
Toolpath compensatePart(const FlatPartPtr& part, const MaterialInfo& material);

// Beam travel, compensated area, time at the material's speed and count of the toolpaths.
CutStats cutStats(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material);

// The statistics of a whole model: every part compensated with its own material, summed over the
// materials in use. Bought parts are not cut and count for nothing. A part that cannot be
// compensated is left out of the sums (the review already blocks its export); `failed` receives
// such parts when given.
CutStats documentCutStats(const Document& doc, const std::vector<FlatPartPtr>& parts,
                          std::vector<FlatPartPtr>* failed = nullptr);

}  // namespace varkel
