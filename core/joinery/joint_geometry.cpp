// Boxes, sweeps, chords and rings shared by the joint layouts.
#include "joinery/joint_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "kernel/frame.h"
#include "model/part_paths.h"

namespace varkel {

// Returned indices refer to the caller's `boxes`, not to the sweep order. The grown copies are
// used only for the comparisons.
std::vector<std::pair<size_t, size_t>> sweepPairs(const std::vector<Box3>& boxes, double grow) {
  std::vector<Box3> grown;
  grown.reserve(boxes.size());
  for (const Box3& b : boxes) grown.push_back(grownBox(b, grow));
  std::vector<size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return grown[a].min.x < grown[b].min.x; });
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < order.size(); ++i) {
    const Box3& a = grown[order[i]];
    for (size_t k = i + 1; k < order.size(); ++k) {
      const Box3& b = grown[order[k]];
      // The boxes are visited by rising min x, so once one starts past the end of `a` all later
      // ones do too and the scan can stop.
      if (b.min.x > a.max.x) break;
      if (!boxesMeet(a, b)) continue;
      // The sweep order need not follow the indices: meeting box 2 before box 0 must still give
      // (0, 2), which minmax ensures.
      pairs.push_back(std::minmax(order[i], order[k]));
    }
  }
  // Pairs were found in order of position along x; sorting makes the result ascend by index as the
  // header promises.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<Box3> partBoxes(const std::vector<FlatPartPtr>& parts, const std::vector<Box3>* given) {
  if (given && given->size() == parts.size()) return *given;
  std::vector<Box3> boxes;
  boxes.reserve(parts.size());
  for (const FlatPartPtr& p : parts) boxes.push_back(partBox(*p));
  return boxes;
}

std::string nodePartOf(const std::string& partId) {
  // Cuts at the last slash only: "a/b/c" gives "a/b".
  const size_t slash = partId.rfind('/');
  return slash == std::string::npos ? partId : partId.substr(0, slash);
}

std::vector<std::string> declaredCheckPaths(const std::vector<FlatPartPtr>& parts,
                                            const std::set<std::string>& declared) {
  std::vector<std::string> paths;
  if (declared.empty()) return paths;
  paths.reserve(parts.size());
  for (const FlatPartPtr& p : parts) paths.push_back(partPathOf(p->id));
  return paths;
}

// The order of the ids matters: (a, b) and (b, a) make different keys, so a lookup must pass the
// pair in the order it was stored with.
std::string pairCacheKey(const std::string& a, const std::string& b) {
  std::string key;
  key.reserve(a.size() + 1 + b.size());
  key.append(a).append(1, '\n').append(b);
  return key;
}

bool insideRegion(const Region& region, Vec2 p) {
  if (!pointInRing(region.outer, p)) return false;
  for (const Ring& hole : region.holes) {
    if (pointInRing(hole, p)) return false;
  }
  return true;
}

Ring circleRing(Vec2 centre, double diameter, int n) {
  Ring ring;
  ring.reserve(n);
  const double r = diameter / 2;
  for (int i = 0; i < n; ++i) {
    // Dividing by n leaves the last point one step short of the first, so the ring closes
    // implicitly. With n = 4 and diameter 2 the points are (1, 0), (0, 1), (-1, 0) and (0, -1)
    // around the centre.
    const double a = 2 * std::numbers::pi * i / n;
    ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return ring;
}

// `dir` must have unit length: the hits are dot products with it, and they equal s only then.
std::vector<Interval> lineChords(const Region& region, Vec2 p, Vec2 dir) {
  std::vector<double> hits;
  auto walk = [&](const Ring& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
      const double da = cross2(dir, sub2(a, p)), db = cross2(dir, sub2(b, p));
      // Half-open sides: a vertex on the line counts once, an edge along it never.
      if ((da > 0) == (db > 0)) continue;
      // The test above leaves da and db on different sides, so da - db is not zero. With da = 1
      // and db = -3 the crossing lies a quarter of the way from a to b.
      const Vec2 q = add2(a, scale2(sub2(b, a), da / (da - db)));
      hits.push_back(dot2(sub2(q, p), dir));
    }
  };
  walk(region.outer);
  for (const Ring& hole : region.holes) walk(hole);
  std::sort(hits.begin(), hits.end());
  std::vector<Interval> chords;
  // Outline and hole crossings are sorted together, so a hole splits the chord: outline hits 0 and
  // 10 with hole hits 3 and 5 give [0, 3] and [5, 10].
  for (size_t i = 0; i + 1 < hits.size(); i += 2) chords.push_back({hits[i], hits[i + 1]});
  return chords;
}

double distanceToEdges(const Region& region, Vec2 p) {
  // Stays infinite when the region has no edges.
  double best = INFINITY;
  auto walk = [&](const Ring& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      best = std::min(best, closestOnSegment(p, ring[i], ring[(i + 1) % ring.size()]).d);
    }
  };
  walk(region.outer);
  for (const Ring& hole : region.holes) walk(hole);
  return best;
}

Vec2 nearestOnRing(const Ring& ring, Vec2 p) {
  // An empty ring gives back p itself. On equal distances the earlier edge wins, because the
  // comparison is strict.
  SegmentClosest best{p, 0, INFINITY};
  for (size_t i = 0; i < ring.size(); ++i) {
    SegmentClosest c = closestOnSegment(p, ring[i], ring[(i + 1) % ring.size()]);
    if (c.d < best.d) best = c;
  }
  return best.at;
}

}  // namespace varkel
