// Rings, regions with holes, exact predicates on them, segment queries and curve flattening.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "kernel/vec.h"

namespace varkel {

// Closed polygon; the closing edge runs from the last point back to the first, which is not
// repeated. Counter-clockwise means positive signed area.
using Ring = std::vector<Vec2>;
// Open path, never implicitly closed.
using Polyline = std::vector<Vec2>;

// Normalised form: outer counter-clockwise, every hole clockwise. Holes are expected, not
// enforced, to lie inside the outer ring.
struct Region {
  Ring outer;
  std::vector<Ring> holes;
};

// The bounds of nothing have min at +infinity and max at −infinity.
struct Bounds2 {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
};

// Default tolerance for zero lengths, coincidence, collinearity and degenerate edges (mm).
inline constexpr double GEOM_EPS = 1e-6;
// Integer clipping units per millimetre.
inline constexpr double CLIP_SCALE = 100000;
// Two clipping units: a perimeter reference end closer than this to a vertex lies on it.
inline constexpr double END_SNAP = 2 / CLIP_SCALE;

Region makeRegion(Ring outer, std::vector<Ring> holes = {});

double signedArea(const Ring& ring);
// A ring of zero area counts as clockwise.
bool isCounterClockwise(const Ring& ring);
Ring orientRing(const Ring& ring, bool ccw);
Region normalizeRegion(const Region& region);
double regionArea(const Region& region);
double ringPerimeter(const Ring& ring);
double regionPerimeter(const Region& region);
double polylineLength(const Polyline& polyline);
Bounds2 ringBounds(const std::vector<Vec2>& points);
// Holes are ignored.
Bounds2 regionBounds(const Region& region);
std::vector<Vec2> translateRing(const std::vector<Vec2>& points, double dx, double dy);
Region translateRegion(const Region& region, double dx, double dy);

// Drops points within `tol` of the last kept one on both axes, then a tail that closes back
// onto the first point.
std::vector<Vec2> dedupePoints(const std::vector<Vec2>& points, double tol = 1e-6);
// Deduplicates, then drops collinear vertices and 180° spikes; never returns fewer than 3
// vertices unless the deduplicated ring already had fewer.
Ring simplifyRing(const Ring& ring, double tol = 1e-6);

// Inside or exactly on the boundary.
bool pointInRing(const Ring& ring, Vec2 p);
// Exactly collinear and within the closed bounding box of a and b.
bool pointOnSegment(Vec2 p, Vec2 a, Vec2 b);
// Whether c–d meets a–b in a way that matters: a proper crossing, or a collinear overlap
// longer than `tol` (touching end to end is no crossing).
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d, double tol);
bool ringSelfIntersects(const Ring& ring, double tol = 1e-6);

// pointInRing for many points against one ring, with pointInRing's answers. Only an edge whose
// height range covers the point can put it on the boundary or cross the ray from it, so a large
// ring files its edges by horizontal band and a query looks at one band. Keeps a reference to
// the ring, which must outlive the locator unchanged.
class RingLocator {
 public:
  explicit RingLocator(const Ring& ring);
  bool contains(Vec2 p) const;

 private:
  size_t bandOf(double y) const;

  const Ring* ring_;
  bool filed_ = false;
  double minY_ = 0;
  double maxY_ = 0;
  double bandsPerMm_ = 0;
  size_t bands_ = 0;
  // The file: band b holds edges_[bandStart_[b]] up to, not including, edges_[bandStart_[b + 1]];
  // edge i runs from ring[i] back to the point before it, as pointInRing walks them.
  std::vector<uint32_t> bandStart_;
  std::vector<uint32_t> edges_;
};

Ring rectRing(double w, double h, double x0 = 0, double y0 = 0);
Ring rectRingCorners(double x0, double y0, double x1, double y1);

struct SegmentHit {
  Vec2 at;
  double t = 0;  // along a–b
  double u = 0;  // along c–d
};

struct RayHit {
  Vec2 at;
  double t = 0;  // in units of the ray's direction
};

struct SegmentClosest {
  Vec2 at;
  double t = 0;  // clamped to [0, 1]
  double d = 0;  // distance from the queried point
};

struct LineProjection {
  Vec2 at;
  double t = 0;  // unclamped
  bool inside = false;
};

std::optional<SegmentHit> segmentIntersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d, double eps = 1e-6);
std::optional<RayHit> raySegmentIntersection(Vec2 origin, Vec2 dir, Vec2 c, Vec2 d,
                                             double eps = 1e-6);
SegmentClosest closestOnSegment(Vec2 p, Vec2 a, Vec2 b);
// None when a and b coincide.
std::optional<LineProjection> projectOnLine(Vec2 p, Vec2 a, Vec2 b);

// Emits the ends of the flat pieces of the cubic Bézier in order; p0 itself is never emitted.
void flattenCubic(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double tol, int maxDepth,
                  const std::function<void(Vec2)>& emit);
void flattenQuadratic(Vec2 p0, Vec2 c, Vec2 p2, double tol, int maxDepth,
                      const std::function<void(Vec2)>& emit);

}  // namespace varkel
