// Parts extruded along their normals: the volume each one fills and the volume two of them share.
#pragma once

#include <cstddef>
#include <vector>

#include "part/flat_part.h"

namespace varkel {

// Shared volume below this is rounding, not interference: one clipping unit (1e-5 mm) across a
// 3 × 15 mm finger flank is 4.5e-4 mm³, and an assembly has a few dozen flanks per pair of parts.
inline constexpr double kSharedVolumeTolerance = 0.01;  // mm³

// Area of the outline (holes taken out) times the thickness.
double partVolume(const FlatPart& part);

// The volume two parts have in common, each one its outline with holes swept from its frame's
// plane along n for its thickness. Exact for parallel and for perpendicular plates; plates at any
// other angle are integrated numerically, within a few parts in a thousand. A bent part counts as
// its rigid facets.
double sharedVolume(const FlatPart& a, const FlatPart& b);

struct SharedPair {
  size_t a = 0, b = 0;  // indices into the checked parts, a < b
  double volume = 0;
};

struct AssemblyCheck {
  std::vector<SharedPair> shared;  // pairs sharing more than the tolerance, in index order
  double totalVolume = 0;          // the sum of every part's volume
};

// Every pair of parts whose solids overlap by more than the tolerance.
AssemblyCheck checkAssembly(const std::vector<FlatPartPtr>& parts,
                            double tolerance = kSharedVolumeTolerance);

}  // namespace varkel
