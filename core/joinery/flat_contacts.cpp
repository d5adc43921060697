// Flat contacts: parallel plates whose faces touch, and the largest piece of their shared area.
#include "joinery/flat_contacts.h"

#include <algorithm>
#include <cmath>

#include "joinery/joint_geometry.h"
#include "kernel/frame.h"
#include "kernel/region_ops.h"

namespace varkel {

namespace {

// Whether b lies against one of a's faces: its near face at a's far face or its far face at
// a's near face, whichever way its normal points.
bool facesTouch(const FlatPart& a, const FlatPart& b) {
  // In a's frame a fills depths 0 to its thickness. The second plate runs from d0 forward when the
  // normals agree and backward when they oppose: 3 thick at depth 6 and facing the other way, it
  // fills 3 to 6 and touches the far face of a plate of 3.
  const double d0 = worldToFrame(a.frame, b.frame.origin).depth;
  const double d1 = d0 + (dot3(a.frame.n, b.frame.n) > 0 ? 1 : -1) * b.thickness;
  const double lo = std::min(d0, d1), hi = std::max(d0, d1);
  return std::fabs(lo - a.thickness) <= kContactTolerance || std::fabs(hi) <= kContactTolerance;
}

bool boundsMeet(const Bounds2& x, const Bounds2& y, double tolerance) {
  return x.minX <= y.maxX + tolerance && y.minX <= x.maxX + tolerance &&
         x.minY <= y.maxY + tolerance && y.minY <= x.maxY + tolerance;
}

}  // namespace

std::vector<FlatContact> flatContacts(const std::vector<FlatPartPtr>& parts,
                                      const std::vector<Box3>* given) {
  const std::vector<Box3> boxes = partBoxes(parts, given);
  std::vector<FlatContact> out;
  for (auto [i, j] : sweepPairs(boxes, kContactTolerance)) {
    const FlatPart& a = *parts[i];
    const FlatPart& b = *parts[j];
    if (nodePartOf(a.id) == nodePartOf(b.id)) continue;
    // Allows a tilt of about 2.6 degrees, with normals facing the same way or opposite ways.
    if (std::fabs(dot3(a.frame.n, b.frame.n)) < 0.999) continue;
    if (!facesTouch(a, b)) continue;
    Region other{carryPoints(b.nominal.outer, b.frame, a.frame), {}};
    for (const Ring& hole : b.nominal.holes) {
      other.holes.push_back(carryPoints(hole, b.frame, a.frame));
    }
    // A cheap rejection before the polygon intersection.
    if (!boundsMeet(ringBounds(a.nominal.outer), ringBounds(other.outer), kContactTolerance)) {
      continue;
    }
    // Rings carried out of an opposite-facing frame arrive mirrored, hence wound the other way,
    // and go through normalizeRegion first.
    std::vector<Region> shared = intersection({a.nominal}, {normalizeRegion(other)});
    if (shared.empty()) continue;
    // A pair gives one contact at most; smaller separate pieces of the overlap are ignored.
    const Region& piece = *std::max_element(
        shared.begin(), shared.end(),
        [](const Region& x, const Region& y) { return regionArea(x) < regionArea(y); });
    if (regionArea(piece) < kMinContactArea) continue;
    // The mean of the piece's outer corners, not its centroid by area, so a side with many
    // vertices pulls it closer.
    Vec2 centre{0, 0};
    for (Vec2 q : piece.outer) centre = add2(centre, q);
    centre = scale2(centre, 1.0 / static_cast<double>(piece.outer.size()));
    FlatContact contact;
    contact.a = a.id;
    contact.b = b.id;
    contact.atA = centre;
    contact.atB = carryPoints({centre}, a.frame, b.frame).front();
    contact.radius = distanceToEdges(piece, centre);
    out.push_back(std::move(contact));
  }
  return out;
}

}  // namespace varkel
