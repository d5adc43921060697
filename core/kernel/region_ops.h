// Polygon algebra on regions: booleans, offsets, stroked paths, features and rebuilding regions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/geometry.h"

namespace varkel {

// An add or subtract step by which generators and joints cut a part.
struct Feature {
  std::string op;  // "add" or "subtract"
  std::vector<Ring> rings;
  std::optional<std::string> from;  // id of the joint or operation that produced it
};

// Booleans take lists of regions and return normalised regions.
std::vector<Region> union_(const std::vector<Region>& a, const std::vector<Region>& b);
std::vector<Region> difference(const std::vector<Region>& a, const std::vector<Region>& b);
std::vector<Region> intersection(const std::vector<Region>& a, const std::vector<Region>& b);
std::vector<Region> exclusiveOr(const std::vector<Region>& a, const std::vector<Region>& b);

// Grows the region by delta mm (shrinks when negative) with mitred corners. Holes narrower than
// 2·delta disappear.
std::vector<Region> offsetRegion(const Region& region, double delta);
std::vector<Region> kerfOffset(const Region& region, double kerf);

// A band reaching halfWidth on each side of the open path, round ends, mitred joins.
std::vector<Region> strokePolyline(const Polyline& points, double halfWidth);

// Applies the features in order; features without rings or with another op change nothing.
// The result may be empty (the part vanished) or hold several regions (the part was split).
std::vector<Region> applyFeatures(const Region& region, const std::vector<Feature>& features);

// Rebuilds regions from an unordered list of rings: positive rings are outer rings, negative
// rings holes of the smallest outer ring around them.
std::vector<Region> regionsFromPaths(const std::vector<Ring>& rings);
// The same, moving the rings into the regions instead of copying them.
std::vector<Region> regionsFromPaths(std::vector<Ring>&& rings);

}  // namespace varkel
