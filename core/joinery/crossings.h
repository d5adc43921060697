// Crossings between plates that pass through each other: half-laps, carved imprints, mortises
// and one-sided slots laid out along the line where their mid-planes meet.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "joinery/joint_geometry.h"
#include "kernel/geometry.h"
#include "part/flat_part.h"

namespace varkel {

// Shortest common length along the intersection line that makes a crossing.
inline constexpr double kMinCrossLength = 0.2;
// Above this |n_a·n_b| two plates are parallel and never cross.
inline constexpr double kParallelLimit = 0.999;

struct CrossOptions {
  double clearance = 0;
  // "lap" (a half-lap slot in each), "carve" (the receiver takes the other's whole imprint),
  // "slot" (one part slotted from its edge), "tenon" (a closed mortise) or "free" (no cut).
  std::string mode = "lap";
  double meet = 0.5;  // where along the common length the two half-laps meet
  std::string owner;  // "a" or "b": the part that receives the cut; empty lets the layout choose
};

struct CrossLayout {
  std::string a, b;     // part ids
  double length = 0;    // common length of the two plates along their intersection line
  double dihedral = 0;  // radians
  std::optional<Ring> slotA, slotB;  // to subtract from that part, in its own plane
};

// The crossing of two placed plates, or nothing when they are parallel, miss each other, share
// less than kMinCrossLength, or the mode cannot be cut there. Boxes may be passed when known.
std::optional<CrossLayout> crossLayout(const FlatPart& a, const FlatPart& b,
                                       const CrossOptions& options = {}, const Box3* boxA = nullptr,
                                       const Box3* boxB = nullptr);

struct AutoCrossOptions {
  double clearance = 0;
  std::set<std::string> declared;  // pairKeys of part paths that are joined already
  std::string mode = "lap";
  double meet = 0.5;
  std::string owner;
  const std::vector<Box3>* boxes = nullptr;  // each part's partBox, when the caller has them
};

// The same placed outline: the very record, or an equal outline, thickness and frame.
bool samePlacedOutline(const FlatPartPtr& before, const FlatPartPtr& now);

// Crossing results kept between passes, per pair of part ids.
struct CrossingCache {
  struct Entry {
    FlatPartPtr a, b;       // the parts it was laid out for
    std::string signature;  // the options it was laid out with
    std::optional<CrossLayout> result;
    size_t pass = 0;  // the last pass that met this pair
  };
  std::unordered_map<std::string, Entry> entries;  // by the two part ids joined by "\n"
  size_t hits = 0, misses = 0, passes = 0;
};

// Every crossing among the parts, pairs found by a sweep of their boxes; pairs from the same node
// and declared pairs are skipped. A pair whose two parts are unchanged since the last pass (same
// outline, thickness and frame) with the same options reuses its result; the cache then holds
// the pairs of this pass only.
std::vector<CrossLayout> autoCrossings(const std::vector<FlatPartPtr>& parts,
                                       const AutoCrossOptions& options,
                                       CrossingCache* cache = nullptr);

// The slot a non-parallel void carves into a part, in the part's plane; none when they miss.
std::optional<Region> voidCarveSlot(const FlatPart& part, const FlatPart& voidPart);

}  // namespace varkel
