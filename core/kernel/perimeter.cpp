// Perimeter parameterisation of rings: points, paths and straight runs by fraction, edge refs.
#include "kernel/perimeter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varkel {

namespace {

// Addresses places on a ring by the fraction of its perimeter travelled from vertex 0, wrapped
// into [0, 1). A table of cumulative edge lengths converts fractions to points and points to
// fractions, and also yields span paths, sagittas and straight runs. Edge references build on
// this: they store a span and whether each end sat on a vertex, and are resolved against a ring by
// snapping those ends to its vertices. Lengths are recomputed on each call, so nothing needs
// refreshing when a ring changes.
constexpr double kMergeDistance = 1e-9;
// Compared with a squared length, so it stands for an edge of 1e-9.
constexpr double kDegenerateEdgeSquared = 1e-18;

Vec2 lerp(Vec2 a, Vec2 b, double f) { return add2(a, scale2(sub2(b, a), f)); }

// Distance is measured around the loop, so 0.98 snaps to a vertex at 0 rather than one at 0.9. The
// list must not be empty; vertexParameters returns at least {0}.
double snapToVertex(double t, const std::vector<double>& vertexParams) {
  double best = vertexParams.front();
  double bestDistance = circularDistance(t, best);
  for (double v : vertexParams) {
    const double d = circularDistance(t, v);
    if (d < bestDistance) {
      best = v;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

// Entry i is the length up to vertex i and entry n the whole perimeter, closing edge included: a
// square of side 10 gives 0, 10, 20, 30, 40.
std::vector<double> cumulativeLengths(const Ring& ring) {
  const size_t n = ring.size();
  std::vector<double> cum(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) cum[i + 1] = cum[i] + distance2(ring[i], ring[(i + 1) % n]);
  return cum;
}

Vec2 pointAtParameter(const Ring& ring, double t) {
  const size_t n = ring.size();
  if (n == 0) return Vec2{0, 0};
  const std::vector<double> cum = cumulativeLengths(ring);
  const double perimeter = cum[n];
  if (n == 1 || perimeter == 0) return ring[0];
  const double s = wrapUnit(t) * perimeter;
  // Rounding can put s at the perimeter itself; the closing edge then ends on vertex 0.
  const size_t k = std::upper_bound(cum.begin(), cum.end(), s) - cum.begin();
  // k is the first entry beyond s, so the edge is the one before it. On that square s = 10 gives k
  // = 2 and edge 1, its start; zero-length edges at that length are passed over.
  const size_t edge = std::min(k, n) - 1;
  const Vec2& a = ring[edge];
  const Vec2& b = ring[(edge + 1) % n];
  const double len = distance2(a, b);
  if (len == 0) return a;
  return lerp(a, b, std::min((s - cum[edge]) / len, 1.0));
}

Polyline spanPath(const Ring& ring, const Span& span) {
  const size_t n = ring.size();
  if (n < 2) return ring;
  const std::vector<double> cum = cumulativeLengths(ring);
  const double perimeter = cum[n];
  if (perimeter == 0) return Polyline{ring[0]};
  const double a = wrapUnit(span.from);
  const double b = wrapUnit(span.to);
  // A span may run through vertex 0: from 0.9 to 0.1 is 0.2 wide. Equal ends mean the whole loop.
  const double width = b > a ? b - a : (b < a ? b - a + 1 : 1);

  std::vector<std::pair<double, size_t>> inside;
  for (size_t i = 0; i < n; ++i) {
    double ahead = cum[i] / perimeter - a;
    if (ahead < 0) ahead += 1;
    // Vertices exactly at either end are left out, since the end points are added separately
    // below.
    if (ahead > 0 && ahead < width) inside.emplace_back(ahead, i);
  }
  // Past vertex 0 the indices start again, so ring order is not travel order. A stable sort keeps
  // coincident vertices in ring order.
  std::stable_sort(inside.begin(), inside.end(),
                   [](const auto& l, const auto& r) { return l.first < r.first; });

  Polyline raw;
  raw.reserve(inside.size() + 2);
  raw.push_back(pointAtParameter(ring, a));
  for (const auto& [ahead, i] : inside) raw.push_back(ring[i]);
  raw.push_back(pointAtParameter(ring, b));

  Polyline path;
  path.reserve(raw.size());
  for (const Vec2& p : raw) {
    // Compares neighbours only, so the path of a whole loop still finishes on the point it started
    // from.
    if (!path.empty() && std::abs(p.x - path.back().x) <= kMergeDistance &&
        std::abs(p.y - path.back().y) <= kMergeDistance) {
      continue;
    }
    path.push_back(p);
  }
  return path;
}

SpanEnds spanChord(const Ring& ring, const Span& span) {
  return SpanEnds{pointAtParameter(ring, span.from), pointAtParameter(ring, span.to)};
}

// Greatest distance of the path from the line through its ends: (0, 0), (5, 3), (10, 0) gives 30 /
// 10 = 3. A path of fewer than three points has none.
double spanSagitta(const Ring& ring, const Span& span) {
  const Polyline path = spanPath(ring, span);
  if (path.size() < 3) return 0;
  const SpanEnds chord = spanChord(ring, span);
  const Vec2 dir = sub2(chord.to, chord.from);
  const double len = length2(dir);
  double sagitta = 0;
  for (const Vec2& p : path) {
    // A whole-loop span has no chord line; measure from its start point instead.
    const double d = len > GEOM_EPS ? std::abs(cross2(dir, sub2(p, chord.from))) / len
                                    : distance2(chord.from, p);
    sagitta = std::max(sagitta, d);
  }
  return sagitta;
}

double parameterOfPoint(const Ring& ring, Vec2 p) {
  const size_t n = ring.size();
  const std::vector<double> cum = cumulativeLengths(ring);
  const double perimeter = cum[n];
  if (perimeter == 0) return 0;
  double bestDistance = 0;
  double bestLength = 0;
  bool found = false;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& a = ring[i];
    const Vec2& b = ring[(i + 1) % n];
    const Vec2 ab = sub2(b, a);
    const double len2 = dot2(ab, ab);
    if (len2 < kDegenerateEdgeSquared) continue;
    const double t = std::clamp(dot2(sub2(p, a), ab) / len2, 0.0, 1.0);
    const double d = distance2(p, add2(a, scale2(ab, t)));
    // The strict comparison keeps the earliest edge when several are equally near.
    if (!found || d < bestDistance) {
      found = true;
      bestDistance = d;
      bestLength = cum[i] + t * distance2(a, b);
    }
  }
  return wrapUnit(bestLength / perimeter);
}

std::vector<Span> straightRuns(const Ring& ring, const StraightRunOptions& options) {
  const size_t n = ring.size();
  if (n < 3) return {};
  const std::vector<double> cum = cumulativeLengths(ring);
  const double perimeter = cum[n];
  if (perimeter == 0) return {};
  const auto direction = [&](size_t edge) {
    return normalize2(sub2(ring[(edge + 1) % n], ring[edge]));
  };
  std::vector<Span> runs;
  size_t l = 0;
  while (l < n) {
    // Comparing with the run's first edge keeps a gentle curve from passing as straight.
    const Vec2 first = direction(l);
    // The cross product of two unit directions is the sine of the angle between them, and that is
    // what the tolerance limits.
    size_t d = l + 1;
    while (d < n && std::abs(cross2(first, direction(d))) <= options.tolerance) ++d;
    if (cum[d] - cum[l] >= options.minLength) {
      // A run reaching the last edge ends at 0, the wrapped form of 1. Runs are not joined across
      // vertex 0, so a side with that vertex in its middle gives two.
      runs.push_back(Span{cum[l] / perimeter, d == n ? 0.0 : cum[d] / perimeter});
    }
    l = std::max(d, l + 1);
  }
  return runs;
}

std::vector<double> vertexParameters(const Ring& ring) {
  const size_t n = ring.size();
  const std::vector<double> cum = cumulativeLengths(ring);
  const double perimeter = cum[n];
  if (perimeter == 0) return {0};
  std::vector<double> params(n);
  for (size_t i = 0; i < n; ++i) params[i] = cum[i] / perimeter;
  return params;
}

EdgeRef makeEdgeRef(const Ring& ring, Vec2 from, Vec2 to) {
  const auto onVertex = [&](Vec2 p) {
    return std::any_of(ring.begin(), ring.end(),
                       [&](const Vec2& v) { return distance2(p, v) <= END_SNAP; });
  };
  return EdgeRef{Span{parameterOfPoint(ring, from), parameterOfPoint(ring, to)},
                 {onVertex(from), onVertex(to)}};
}

SpanEnds resolveEdgeRef(const Ring& ring, const EdgeRef& ref) {
  const std::vector<double> vertexParams = vertexParameters(ring);
  // A marked end follows its corner when the ring changes size. The corner at 0.25 of a 10 by 10
  // square lies at 0.333 once the ring is 20 by 10, and 0.25 snaps to it.
  const double from = ref.ends[0] ? snapToVertex(ref.span.from, vertexParams) : ref.span.from;
  const double to = ref.ends[1] ? snapToVertex(ref.span.to, vertexParams) : ref.span.to;
  return SpanEnds{pointAtParameter(ring, from), pointAtParameter(ring, to)};
}

// Fails when both ends resolve to one place, as when they snap to the same vertex.
bool edgeRefValid(const Ring& ring, const EdgeRef& ref) {
  const SpanEnds ends = resolveEdgeRef(ring, ref);
  return distance2(ends.from, ends.to) > GEOM_EPS;
}

double wrapUnit(double t) {
  double r = std::fmod(t, 1.0);
  if (r < 0) r += 1.0;
  // fmod keeps the sign, so -0.25 becomes 0.75 above; a tiny negative value can round up to 1 and
  // is returned as 0.
  return r >= 1.0 ? 0.0 : r;
}

double circularDistance(double a, double b) {
  const double d = std::abs(wrapUnit(a) - wrapUnit(b));
  // The shorter way round: 0.95 and 0.05 are 0.1 apart, not 0.9.
  return std::min(d, 1 - d);
}

}  // namespace varkel
