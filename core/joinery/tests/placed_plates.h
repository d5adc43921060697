// Placed plates for joint tests: rectangles in any frame, cut by features, checked by the oracle.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/frame.h"
#include "kernel/region_ops.h"
#include "part/assembly_check.h"
#include "part/tests/shared_pairs.h"

namespace varkel::testing {

// A plate whose outline is the rectangle x0..x1, y0..y1 of its own plane.
inline FlatPartPtr plate(const std::string& id, double x0, double y0, double x1, double y1,
                         const Frame& frame, double thickness = 3) {
  auto p = std::make_shared<FlatPart>();
  p->id = id;
  p->label = id;
  p->materialId = "ply";
  p->thickness = thickness;
  p->nominal = makeRegion(rectRingCorners(x0, y0, x1, y1));
  p->frame = frame;
  return p;
}

inline FlatPartPtr withRegion(const FlatPartPtr& part, Region region) {
  auto copy = std::make_shared<FlatPart>(*part);
  copy->nominal = std::move(region);
  return copy;
}

// The part with the features applied; it must stay one piece.
inline FlatPartPtr cutBy(const FlatPartPtr& part, const std::vector<Feature>& features) {
  std::vector<Region> regions = applyFeatures(part->nominal, features);
  EXPECT_EQ(regions.size(), 1u) << part->id << " fell apart";
  return regions.empty() ? part : withRegion(part, regions.front());
}

inline FlatPartPtr minus(const FlatPartPtr& part, const std::vector<Ring>& rings) {
  return cutBy(part, {Feature{"subtract", rings, std::nullopt}});
}

inline FlatPartPtr moved(const FlatPartPtr& part, Vec3 shift) {
  auto copy = std::make_shared<FlatPart>(*part);
  copy->frame.origin = add3(part->frame.origin, shift);
  return copy;
}

// The extent of a ring of that part along a world direction.
inline std::pair<double, double> extentAlong(const FlatPart& part, const Ring& ring, Vec3 dir) {
  double lo = INFINITY, hi = -INFINITY;
  for (Vec2 q : ring) {
    const double s = dot3(frameToWorld(part.frame, q, part.thickness / 2), dir);
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return {lo, hi};
}

// The short side of a rectangle, from its area and perimeter alone.
inline double rectWidth(const Ring& ring) {
  const double a = std::fabs(signedArea(ring)), half = ringPerimeter(ring) / 2;
  return (half - std::sqrt(half * half - 4 * a)) / 2;
}

}  // namespace varkel::testing
