// Ring and region measures, exact predicates, segment queries and Bézier flattening.
#include "kernel/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace varkel {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kDegenerateChord = 1e-12;

bool withinPerAxis(Vec2 a, Vec2 b, double tol) {
  return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

Vec2 midpoint(Vec2 a, Vec2 b) { return Vec2{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double distanceToLine(Vec2 p, Vec2 a, Vec2 dir, double len) {
  return std::abs(cross2(dir, sub2(p, a))) / len;
}

enum class EdgeMeets { kNothing, kCrossing, kBoundary };

// One edge's part in pointInRing: p lies on it, it crosses the ray from p toward +x, or neither.
// Ruling out an edge that lies wholly above or below p takes two comparisons and gives exactly
// the full test's answer, and most edges of a ring are such.
EdgeMeets edgeMeets(Vec2 p, Vec2 pi, Vec2 pj) {
  if ((p.y < pi.y && p.y < pj.y) || (p.y > pi.y && p.y > pj.y)) return EdgeMeets::kNothing;
  if (pointOnSegment(p, pi, pj)) return EdgeMeets::kBoundary;
  if ((pi.y > p.y) != (pj.y > p.y)) {
    const double e = (p.x - pi.x) * (pj.y - pi.y) - (pj.x - pi.x) * (p.y - pi.y);
    if (e == 0) return EdgeMeets::kBoundary;
    if ((e < 0) != (pj.y < pi.y)) return EdgeMeets::kCrossing;
  }
  return EdgeMeets::kNothing;
}

// Below this many edges a plain scan is as quick as a band lookup.
constexpr size_t kFewestFiledEdges = 64;
// Tall edges sit in many bands; the bands are made coarse enough that the file holds about this
// many entries per edge at most, so a ring of many tall edges still costs linear memory.
constexpr size_t kFiledEntriesPerEdge = 4;

bool cubicIsFlat(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double tol) {
  const Vec2 chord = sub2(p3, p0);
  const double len = length2(chord);
  if (len < kDegenerateChord) return distance2(p0, c1) < tol && distance2(p0, c2) < tol;
  return distanceToLine(c1, p0, chord, len) < tol && distanceToLine(c2, p0, chord, len) < tol;
}

}  // namespace

Region makeRegion(Ring outer, std::vector<Ring> holes) {
  return Region{std::move(outer), std::move(holes)};
}

double signedArea(const Ring& ring) {
  const size_t n = ring.size();
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& p = ring[i];
    const Vec2& q = ring[(i + 1) % n];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum / 2;
}

bool isCounterClockwise(const Ring& ring) { return signedArea(ring) > 0; }

Ring orientRing(const Ring& ring, bool ccw) {
  if (isCounterClockwise(ring) == ccw) return ring;
  return Ring(ring.rbegin(), ring.rend());
}

Region normalizeRegion(const Region& region) {
  Region out{orientRing(region.outer, true), {}};
  out.holes.reserve(region.holes.size());
  for (const Ring& hole : region.holes) out.holes.push_back(orientRing(hole, false));
  return out;
}

double regionArea(const Region& region) {
  double area = std::abs(signedArea(region.outer));
  for (const Ring& hole : region.holes) area -= std::abs(signedArea(hole));
  return area;
}

double ringPerimeter(const Ring& ring) {
  const size_t n = ring.size();
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += distance2(ring[i], ring[(i + 1) % n]);
  return sum;
}

double regionPerimeter(const Region& region) {
  double sum = ringPerimeter(region.outer);
  for (const Ring& hole : region.holes) sum += ringPerimeter(hole);
  return sum;
}

double polylineLength(const Polyline& polyline) {
  double sum = 0;
  for (size_t i = 1; i < polyline.size(); ++i) sum += distance2(polyline[i - 1], polyline[i]);
  return sum;
}

Bounds2 ringBounds(const std::vector<Vec2>& points) {
  Bounds2 b{kInfinity, kInfinity, -kInfinity, -kInfinity};
  for (const Vec2& p : points) {
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

Bounds2 regionBounds(const Region& region) { return ringBounds(region.outer); }

std::vector<Vec2> translateRing(const std::vector<Vec2>& points, double dx, double dy) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2& p : points) out.push_back(Vec2{p.x + dx, p.y + dy});
  return out;
}

Region translateRegion(const Region& region, double dx, double dy) {
  Region out{translateRing(region.outer, dx, dy), {}};
  out.holes.reserve(region.holes.size());
  for (const Ring& hole : region.holes) out.holes.push_back(translateRing(hole, dx, dy));
  return out;
}

std::vector<Vec2> dedupePoints(const std::vector<Vec2>& points, double tol) {
  std::vector<Vec2> kept;
  kept.reserve(points.size());
  for (const Vec2& p : points) {
    if (kept.empty() || !withinPerAxis(p, kept.back(), tol)) kept.push_back(p);
  }
  while (kept.size() > 1 && withinPerAxis(kept.back(), kept.front(), tol)) kept.pop_back();
  return kept;
}

Ring simplifyRing(const Ring& ring, double tol) {
  Ring deduped = dedupePoints(ring, tol);
  const size_t n = deduped.size();
  if (n < 3) return deduped;
  Ring kept;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& prev = deduped[(i + n - 1) % n];
    const Vec2& here = deduped[i];
    const Vec2& next = deduped[(i + 1) % n];
    const Vec2 a = normalize2(sub2(here, prev));
    const Vec2 b = normalize2(sub2(next, here));
    if (std::abs(cross2(a, b)) > tol) kept.push_back(here);
  }
  return kept.size() >= 3 ? kept : deduped;
}

bool pointOnSegment(Vec2 p, Vec2 a, Vec2 b) {
  if (cross2(sub2(b, a), sub2(p, a)) != 0) return false;
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

namespace {

// The ray parity of p over some edges of the ring, true at once when p is on one of them. Edge
// edgeOf(k) runs from ring[i] back to the point before it; the answer does not depend on the order.
template <typename EdgeOf>
bool insideOverEdges(const Ring& ring, Vec2 p, size_t count, EdgeOf edgeOf) {
  const size_t n = ring.size();
  bool inside = false;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = edgeOf(k);
    switch (edgeMeets(p, ring[i], ring[i == 0 ? n - 1 : i - 1])) {
      case EdgeMeets::kBoundary:
        return true;
      case EdgeMeets::kCrossing:
        inside = !inside;
        break;
      case EdgeMeets::kNothing:
        break;
    }
  }
  return inside;
}

}  // namespace

bool pointInRing(const Ring& ring, Vec2 p) {
  return insideOverEdges(ring, p, ring.size(), [](size_t k) { return k; });
}

RingLocator::RingLocator(const Ring& ring) : ring_(&ring) {
  const size_t n = ring.size();
  // Entries are numbered in 32 bits, with room to spare for rounding at the bands' edges.
  if (n < kFewestFiledEdges || n > UINT32_MAX / (kFiledEntriesPerEdge + 1)) return;
  // Band numbers mean nothing for infinite or NaN coordinates; such rings are scanned.
  for (const Vec2& q : ring) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
  }
  const Bounds2 box = ringBounds(ring);
  minY_ = box.minY;
  maxY_ = box.maxY;
  const double height = maxY_ - minY_;
  if (!(height > 0) || !std::isfinite(height) || !std::isfinite(static_cast<double>(n) / height)) {
    return;
  }

  // An edge sits in about 1 + bands · (its height / the ring's height) bands, so this many bands
  // keep the file within its budget however tall the edges are.
  double edgeHeights = 0;
  for (size_t i = 0, j = n - 1; i < n; j = i++) edgeHeights += std::abs(ring[i].y - ring[j].y);
  const double budget = static_cast<double>((kFiledEntriesPerEdge - 2) * n) * height / edgeHeights;
  bands_ = static_cast<size_t>(std::min(static_cast<double>(n), budget));
  bands_ = std::max<size_t>(bands_, 1);
  bandsPerMm_ = static_cast<double>(bands_) / height;

  // Banding preserves order (y ≤ y' gives bandOf(y) ≤ bandOf(y')), so an edge filed under the
  // bands of its two ends and all between is found by any p.y in its height range.
  auto span = [&](size_t i, size_t j) {
    return std::pair{bandOf(std::min(ring[i].y, ring[j].y)),
                     bandOf(std::max(ring[i].y, ring[j].y))};
  };
  bandStart_.assign(bands_ + 1, 0);
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto [lo, hi] = span(i, j);
    for (size_t b = lo; b <= hi; ++b) ++bandStart_[b + 1];
  }
  for (size_t b = 0; b < bands_; ++b) bandStart_[b + 1] += bandStart_[b];
  edges_.resize(bandStart_[bands_]);
  std::vector<uint32_t> next(bandStart_.begin(), bandStart_.end() - 1);
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto [lo, hi] = span(i, j);
    for (size_t b = lo; b <= hi; ++b) edges_[next[b]++] = static_cast<uint32_t>(i);
  }
  filed_ = true;
}

size_t RingLocator::bandOf(double y) const {
  const double t = (y - minY_) * bandsPerMm_;
  if (!(t >= 0)) return 0;
  if (t >= static_cast<double>(bands_)) return bands_ - 1;
  return static_cast<size_t>(t);
}

bool RingLocator::contains(Vec2 p) const {
  if (!filed_) return pointInRing(*ring_, p);
  // Outside the ring's height range no edge can matter, and a scan would answer false too.
  if (!(p.y >= minY_ && p.y <= maxY_)) return false;
  const size_t band = bandOf(p.y);
  const size_t first = bandStart_[band];
  return insideOverEdges(*ring_, p, bandStart_[band + 1] - first,
                         [&](size_t k) { return edges_[first + k]; });
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d, double tol) {
  const Vec2 r = sub2(b, a);
  const double len = length2(r);
  const double c1 = cross2(r, sub2(c, a));
  const double c2 = cross2(r, sub2(d, a));
  if (std::abs(c1) <= tol * len && std::abs(c2) <= tol * len) {
    if (len <= tol) return false;
    const double t1 = dot2(r, sub2(c, a)) / len;
    const double t2 = dot2(r, sub2(d, a)) / len;
    const double overlap = std::min(len, std::max(t1, t2)) - std::max(0.0, std::min(t1, t2));
    return overlap > tol;
  }
  const Vec2 s = sub2(d, c);
  const double p1 = cross2(s, sub2(a, c));
  const double p2 = cross2(s, sub2(b, c));
  return ((c1 > 0) != (c2 > 0)) && ((p1 > 0) != (p2 > 0));
}

bool ringSelfIntersects(const Ring& ring, double tol) {
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (segmentsCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n], tol)) {
        return true;
      }
    }
  }
  return false;
}

Ring rectRing(double w, double h, double x0, double y0) {
  return Ring{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
}

Ring rectRingCorners(double x0, double y0, double x1, double y1) {
  return Ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

std::optional<SegmentHit> segmentIntersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d, double eps) {
  const Vec2 r = sub2(b, a);
  const Vec2 s = sub2(d, c);
  const double den = cross2(r, s);
  if (std::abs(den) <= eps * eps) return std::nullopt;
  const Vec2 ca = sub2(c, a);
  const double t = cross2(ca, s) / den;
  const double u = cross2(ca, r) / den;
  if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) return std::nullopt;
  return SegmentHit{add2(a, scale2(r, t)), t, u};
}

std::optional<RayHit> raySegmentIntersection(Vec2 origin, Vec2 dir, Vec2 c, Vec2 d, double eps) {
  const Vec2 s = sub2(d, c);
  const double den = cross2(dir, s);
  if (std::abs(den) <= eps * eps) return std::nullopt;
  const Vec2 co = sub2(c, origin);
  const double t = cross2(co, s) / den;
  const double u = cross2(co, dir) / den;
  if (t < -eps || u < -eps || u > 1 + eps) return std::nullopt;
  return RayHit{add2(origin, scale2(dir, t)), t};
}

SegmentClosest closestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = sub2(b, a);
  const double len2 = dot2(ab, ab);
  const double t = len2 > 0 ? std::clamp(dot2(sub2(p, a), ab) / len2, 0.0, 1.0) : 0.0;
  const Vec2 at = add2(a, scale2(ab, t));
  return SegmentClosest{at, t, distance2(p, at)};
}

std::optional<LineProjection> projectOnLine(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = sub2(b, a);
  const double len2 = dot2(ab, ab);
  // Also refuses distinct points so close that the squared length underflows.
  if (len2 == 0) return std::nullopt;
  const double t = dot2(sub2(p, a), ab) / len2;
  return LineProjection{add2(a, scale2(ab, t)), t, t >= 0 && t <= 1};
}

void flattenCubic(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double tol, int maxDepth,
                  const std::function<void(Vec2)>& emit) {
  if (maxDepth <= 0 || cubicIsFlat(p0, c1, c2, p3, tol)) {
    emit(p3);
    return;
  }
  const Vec2 p01 = midpoint(p0, c1);
  const Vec2 p12 = midpoint(c1, c2);
  const Vec2 p23 = midpoint(c2, p3);
  const Vec2 p012 = midpoint(p01, p12);
  const Vec2 p123 = midpoint(p12, p23);
  const Vec2 mid = midpoint(p012, p123);
  flattenCubic(p0, p01, p012, mid, tol, maxDepth - 1, emit);
  flattenCubic(mid, p123, p23, p3, tol, maxDepth - 1, emit);
}

void flattenQuadratic(Vec2 p0, Vec2 c, Vec2 p2, double tol, int maxDepth,
                      const std::function<void(Vec2)>& emit) {
  constexpr double kTwoThirds = 2.0 / 3.0;
  const Vec2 c1 = add2(p0, scale2(sub2(c, p0), kTwoThirds));
  const Vec2 c2 = add2(p2, scale2(sub2(c, p2), kTwoThirds));
  flattenCubic(p0, c1, c2, p2, tol, maxDepth, emit);
}

}  // namespace varkel
