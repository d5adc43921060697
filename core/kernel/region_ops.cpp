// Region booleans, offsets, strokes and features on top of the Clipper adapter.
#include "kernel/region_ops.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/clipper_adapter.h"

namespace varkel {

namespace {

std::vector<Region> normalizeAll(const std::vector<Region>& regions) {
  std::vector<Region> out;
  out.reserve(regions.size());
  for (const Region& region : regions) out.push_back(normalizeRegion(region));
  return out;
}

std::vector<Ring> ringsOf(const std::vector<Region>& normalised) {
  std::vector<Ring> rings;
  for (const Region& region : normalised) {
    rings.push_back(region.outer);
    rings.insert(rings.end(), region.holes.begin(), region.holes.end());
  }
  return rings;
}

std::vector<Region> booleanOp(ClipOp op, const std::vector<Region>& a,
                              const std::vector<Region>& b) {
  if (a.empty()) {
    const bool keepsB = op == ClipOp::kUnion || op == ClipOp::kExclusiveOr;
    return keepsB ? normalizeAll(b) : std::vector<Region>{};
  }
  if (b.empty()) return op == ClipOp::kIntersection ? std::vector<Region>{} : normalizeAll(a);
  return regionsFromPaths(clipBoolean(op, ringsOf(normalizeAll(a)), ringsOf(normalizeAll(b))));
}

// A point inside the hole: the middle of its first interior stretch along the horizontal
// through the middle of its box.
Vec2 holeSample(const Ring& hole) {
  const Bounds2 box = ringBounds(hole);
  const double y = (box.minY + box.maxY) / 2;
  std::vector<double> xs;
  const size_t n = hole.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2& a = hole[i];
    const Vec2& b = hole[(i + 1) % n];
    if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
  }
  if (xs.size() < 2) return Vec2{(box.minX + box.maxX) / 2, y};
  std::sort(xs.begin(), xs.end());
  return Vec2{(xs[0] + xs[1]) / 2, y};
}

}  // namespace

std::vector<Region> union_(const std::vector<Region>& a, const std::vector<Region>& b) {
  return booleanOp(ClipOp::kUnion, a, b);
}

std::vector<Region> difference(const std::vector<Region>& a, const std::vector<Region>& b) {
  return booleanOp(ClipOp::kDifference, a, b);
}

std::vector<Region> intersection(const std::vector<Region>& a, const std::vector<Region>& b) {
  return booleanOp(ClipOp::kIntersection, a, b);
}

std::vector<Region> exclusiveOr(const std::vector<Region>& a, const std::vector<Region>& b) {
  return booleanOp(ClipOp::kExclusiveOr, a, b);
}

std::vector<Region> offsetRegion(const Region& region, double delta) {
  const Region normalised = normalizeRegion(region);
  if (delta == 0) return {normalised};
  return regionsFromPaths(clipOffset(ringsOf({normalised}), delta, OffsetPaths::kClosed));
}

std::vector<Region> kerfOffset(const Region& region, double kerf) {
  return offsetRegion(region, kerf / 2);
}

std::vector<Region> strokePolyline(const Polyline& points, double halfWidth) {
  if (points.size() < 2 || halfWidth <= 0) return {};
  return regionsFromPaths(clipOffset({points}, halfWidth, OffsetPaths::kOpenRound));
}

std::vector<Region> applyFeatures(const Region& region, const std::vector<Feature>& features) {
  std::vector<Region> current{region};
  for (const Feature& feature : features) {
    const bool subtract = feature.op == "subtract";
    if (feature.rings.empty() || (!subtract && feature.op != "add")) continue;
    std::vector<Region> tools;
    tools.reserve(feature.rings.size());
    for (const Ring& ring : feature.rings) tools.push_back(makeRegion(ring));
    current = subtract ? difference(current, tools) : union_(current, tools);
  }
  return current;
}

std::vector<Region> regionsFromPaths(const std::vector<Ring>& rings) {
  std::vector<Region> regions;
  std::vector<double> outerAreas;
  std::vector<const Ring*> holes;
  for (const Ring& ring : rings) {
    if (ring.size() < 3) continue;
    const double area = signedArea(ring);
    if (area > 0) {
      regions.push_back(Region{ring, {}});
      outerAreas.push_back(area);
    } else if (area < 0) {
      holes.push_back(&ring);
    }
  }
  for (const Ring* hole : holes) {
    const Vec2 sample = holeSample(*hole);
    const double holeArea = -signedArea(*hole);
    std::optional<size_t> owner;
    for (size_t i = 0; i < regions.size(); ++i) {
      // An island lying inside the hole may contain the sample too; only a ring larger than
      // the hole can be the one around it.
      if (outerAreas[i] <= holeArea) continue;
      if (owner && outerAreas[i] >= outerAreas[*owner]) continue;
      if (pointInRing(regions[i].outer, sample)) owner = i;
    }
    if (owner) regions[*owner].holes.push_back(*hole);
  }
  return regions;
}

}  // namespace varkel
