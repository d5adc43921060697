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

// The same on regions, every ring turned as normalizeRegion turns it (outer counter-clockwise,
// holes clockwise) while it is converted: the answer equals clipBoolean on the normalised rings,
// without a normalised copy of the operands.
std::vector<Ring> clipBoolean(ClipOp op, const std::vector<Region>& subject,
                              const std::vector<Region>& clip);

// Offsets the paths by deltaMm with miter limit 2 and arc tolerance 0.001 mm. Throws
// GeometryError for coordinates or a delta that are not finite or beyond ±1e9 mm.
std::vector<Ring> clipOffset(const std::vector<Ring>& paths, double deltaMm, OffsetPaths kind);
// Offsets the region's rings as closed polygons, turned as normalizeRegion turns them. Holes the
// offset would see more than once (walked over again, or given again with the same points) are
// seen once: they change nothing in what it keeps.
std::vector<Ring> clipOffset(const Region& region, double deltaMm);

// Every edge of one closed ring swept along every edge of the other (the sum of their outlines),
// unioned with the non-zero rule: outer rings positive, holes negative. Coordinates are summed
// as they are, not centred. Throws GeometryError like clipBoolean.
std::vector<Ring> clipOutlineSum(const Ring& pattern, const Ring& path);

// How many different rings the list holds as the clipper sees them: a ring given again with the
// same points (in Clipper's units, from any start, in either turn) or walked over again counts
// once.
size_t distinctRings(const std::vector<Ring>& rings);

}  // namespace varkel
