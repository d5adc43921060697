/*
 * Carries the corners of the outer ring's bounds through the part's frame at both faces and keeps
 * the extremes on each world axis, so a tilted part can get a box looser than its solid.
 */
#include "part/part_box.h"

#include <algorithm>
#include <cmath>

#include "kernel/frame.h"

namespace varkel {

Box3 partBox(const FlatPart& part) {
  const Bounds2 b = ringBounds(part.nominal.outer);
  // Starts inside out, so the first corner sets both ends whatever its sign.
  Box3 box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  for (double x : {b.minX, b.maxX}) {
    for (double y : {b.minY, b.maxY}) {
      for (double depth : {0.0, part.thickness}) {
        const Vec3 q = frameToWorld(part.frame, {x, y}, depth);
        box.min = {std::min(box.min.x, q.x), std::min(box.min.y, q.y), std::min(box.min.z, q.z)};
        box.max = {std::max(box.max.x, q.x), std::max(box.max.y, q.y), std::max(box.max.z, q.z)};
      }
    }
  }
  return box;
}

Box3 grownBox(const Box3& box, double by) {
  return {sub3(box.min, {by, by, by}), add3(box.max, {by, by, by})};
}

bool boxesMeet(const Box3& a, const Box3& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace varkel
