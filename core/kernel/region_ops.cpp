// Region booleans, offsets, strokes and features on top of the Clipper adapter.
#include "kernel/region_ops.h"

#include <algorithm>
#include <cmath>
#include <optional>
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

std::vector<Region> booleanOp(ClipOp op, const std::vector<Region>& a,
                              const std::vector<Region>& b) {
  if (a.empty()) {
    const bool keepsB = op == ClipOp::kUnion || op == ClipOp::kExclusiveOr;
    return keepsB ? normalizeAll(b) : std::vector<Region>{};
  }
  if (b.empty()) return op == ClipOp::kIntersection ? std::vector<Region>{} : normalizeAll(a);
  return regionsFromPaths(clipBoolean(op, a, b));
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

// The lowest vertex of a ring, the leftmost of those.
Vec2 lowestVertex(const Ring& ring) {
  Vec2 best = ring.front();
  for (const Vec2& p : ring) {
    if (p.y < best.y || (p.y == best.y && p.x < best.x)) best = p;
  }
  return best;
}

// pointInRing against the outer rings as holes look for their owner. Filing a large ring's
// edges costs about as much as eight plain scans of it, so a ring is filed once it has been
// scanned that often: a ring asked a few times never pays for filing, and one asked often pays
// at most twice what the better choice in hindsight would have cost.
class OuterRingTests {
 public:
  explicit OuterRingTests(const std::vector<Region>& regions)
      : regions_(regions), asked_(regions.size(), 0), locators_(regions.size()) {}

  bool contains(size_t i, Vec2 p) {
    if (!locators_[i] && ++asked_[i] <= kScansBeforeFiling) {
      return pointInRing(regions_[i].outer, p);
    }
    if (!locators_[i]) locators_[i].emplace(regions_[i].outer);
    return locators_[i]->contains(p);
  }

 private:
  static constexpr int kScansBeforeFiling = 8;

  const std::vector<Region>& regions_;
  std::vector<int> asked_;
  std::vector<std::optional<RingLocator>> locators_;
};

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
  if (delta == 0) return {normalizeRegion(region)};
  return regionsFromPaths(clipOffset(region, delta));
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
  return regionsFromPaths(std::vector<Ring>(rings));
}

std::vector<Region> regionsFromPaths(std::vector<Ring>&& rings) {
  std::vector<Region> regions;
  std::vector<double> outerAreas;
  struct Hole {
    Ring* ring;
    double area;
  };
  std::vector<Hole> holes;
  for (Ring& ring : rings) {
    if (ring.size() < 3) continue;
    const double area = signedArea(ring);
    if (area > 0) {
      regions.push_back(Region{std::move(ring), {}});
      outerAreas.push_back(area);
    } else if (area < 0) {
      holes.push_back(Hole{&ring, -area});
    }
  }
  if (holes.empty()) return regions;

  // A hole belongs to the smallest containing outer ring, the first of equals; trying the rings
  // from the smallest up lets the first that contains the sample end the search. An island lying
  // inside the hole may contain the sample too, so only rings larger than the hole are tried.
  std::vector<size_t> bySize(regions.size());
  for (size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
  std::stable_sort(bySize.begin(), bySize.end(),
                   [&](size_t i, size_t j) { return outerAreas[i] < outerAreas[j]; });
  std::vector<Bounds2> boxes;
  boxes.reserve(regions.size());
  for (const Region& region : regions) boxes.push_back(ringBounds(region.outer));
  OuterRingTests tests(regions);

  for (const Hole& hole : holes) {
    const Vec2 sample = holeSample(*hole.ring);
    const auto larger =
        std::upper_bound(bySize.begin(), bySize.end(), hole.area,
                         [&](double area, size_t i) { return area < outerAreas[i]; });
    for (auto it = larger; it != bySize.end(); ++it) {
      // Level with no part of the ring, the sample meets none of its edges: pointInRing is false.
      if (!(sample.y >= boxes[*it].minY && sample.y <= boxes[*it].maxY)) continue;
      if (tests.contains(*it, sample)) {
        regions[*it].holes.push_back(std::move(*hole.ring));
        break;
      }
    }
  }
  // The polygon library lists rings that start level in whatever order its sort leaves them, and
  // that differs between standard libraries: holes go from the lowest, then leftmost, vertex up,
  // so the page's module and the native program write the same part.
  for (Region& region : regions) {
    if (region.holes.size() < 2) continue;
    std::vector<std::pair<Vec2, size_t>> keys;
    keys.reserve(region.holes.size());
    for (size_t i = 0; i < region.holes.size(); ++i) {
      keys.emplace_back(lowestVertex(region.holes[i]), i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
      if (a.first.y != b.first.y) return a.first.y < b.first.y;
      return a.first.x < b.first.x;
    });
    std::vector<Ring> sorted;
    sorted.reserve(keys.size());
    for (const auto& key : keys) sorted.push_back(std::move(region.holes[key.second]));
    region.holes = std::move(sorted);
  }
  return regions;
}

}  // namespace varkel
