// Kerf compensation of evaluated parts into toolpaths, and the cutting statistics of toolpaths.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "fabrication/fabrication_types.h"
#include "kernel/geometry.h"
#include "model/document.h"
#include "model/materials.h"
#include "part/flat_part.h"
#include "part/part_memo.h"

namespace varkel {

// What half a kerf does to a nominal outline. Compensation and the review both read it, so the
// review warns about exactly what compensation would refuse.
struct KerfOutcome {
  std::vector<Region> regions;  // the compensated outline, normalised
  int lostHoles = 0;            // nominal holes minus the holes of the first region, at least 0
};
KerfOutcome compensateRegion(const Region& nominal, double kerf);
using KerfOutcomePtr = std::shared_ptr<const KerfOutcome>;

// Compensations remembered by part record and kerf. The statistics, the nesting and the review of
// one evaluation all compensate the same parts, and an unchanged part keeps its record from one
// evaluation to the next: each outline is offset once.
class KerfMemo {
 public:
  KerfOutcomePtr outcome(const FlatPartPtr& part, double kerf);

 private:
  // Kerfs remembered per part: a user trying kerfs back and forth finds the last few.
  static constexpr size_t kKerfsPerPart = 4;
  RecordMemo<std::vector<std::pair<double, KerfOutcomePtr>>> memo_;
};

// compensateRegion of the part's outline, through the memo when there is one.
KerfOutcomePtr compensatedOutline(const FlatPartPtr& part, double kerf, KerfMemo* memo);

// The part's outline moved out by half the material's kerf, holes moved in. Throws ToolpathError
// when the part is of another material, vanishes, splits or loses holes.
Toolpath compensatePart(const FlatPartPtr& part, const MaterialInfo& material,
                        KerfMemo* memo = nullptr);

// Beam travel, compensated area, time at the material's speed and count of the toolpaths.
CutStats cutStats(const std::vector<Toolpath>& toolpaths, const MaterialInfo& material);

// The statistics of a whole model: every part compensated with its own material, summed over the
// materials in use. Bought parts are not cut and count for nothing. A part that cannot be
// compensated is left out of the sums (the review already blocks its export); `failed` receives
// such parts when given.
CutStats documentCutStats(const Document& doc, const std::vector<FlatPartPtr>& parts,
                          std::vector<FlatPartPtr>* failed = nullptr, KerfMemo* memo = nullptr);

}  // namespace varkel
