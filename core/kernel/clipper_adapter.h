// The one door to the Clipper library: rings in millimetres in, rings in millimetres out.
#pragma once

#include <vector>

#include "kernel/geometry.h"

namespace varkel {

enum class ClipOp { kUnion, kDifference, kIntersection, kExclusiveOr };

enum class OffsetPaths {
  kClosed,     // closed polygons, mitred corners
  kOpenRound,  // open paths with round ends and mitred joins
};

// Boolean operation with the non-zero fill rule on both sides. Every ring is a closed path;
// the result is Clipper's flat list of output rings (outer rings positive, holes negative).
// Throws GeometryError for coordinates that are not finite or lie beyond ±1e9 mm.
std::vector<Ring> clipBoolean(ClipOp op, const std::vector<Ring>& subject,
                              const std::vector<Ring>& clip);

// Offsets the paths by deltaMm with miter limit 2 and arc tolerance 0.001 mm. Throws
// GeometryError for coordinates or a delta that are not finite or beyond ±1e9 mm.
std::vector<Ring> clipOffset(const std::vector<Ring>& paths, double deltaMm, OffsetPaths kind);

}  // namespace varkel
