// Sketch validation, Catmull-Rom controls, sampling into polylines and point insertion.
#include "kernel/sketch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// validateSketch rejects two neighbouring nodes at this distance or closer.
constexpr double kOverlapDistance = 1e-6;
constexpr double kClosingMerge = 1e-9;
constexpr int kDeepestFlattening = 18;
constexpr int kParameterSamples = 64;
// Each round keeps two thirds of the bracket, so 35 rounds shrink the widest one, 2/64, to about
// 2e-8, far below kEndParameter.
constexpr int kNarrowingRounds = 35;
constexpr double kEndParameter = 1e-5;

Vec2 lerp(Vec2 a, Vec2 b, double t) { return add2(a, scale2(sub2(b, a), t)); }

Vec2 cubicAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double t) {
  const double s = 1 - t;
  const double a = s * s * s;
  const double b = 3 * s * s * t;
  const double c = 3 * s * t * t;
  const double d = t * t * t;
  return Vec2{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// In C++ the remainder takes the sign of i, hence the second step: i = -1 with n = 5 gives -1,
// then 4. n must not be zero; bezierControls returns early for a sketch without nodes.
int wrapIndex(int i, int n) { return ((i % n) + n) % n; }

SampleOptions sane(const SampleOptions& options) {
  SampleOptions out = options;
  out.tolerance = effectiveTolerance(out.tolerance);
  out.maxDepth = std::clamp(out.maxDepth, 0, kDeepestFlattening);
  return out;
}

// A radius of 0 counts as not rounded.
bool anyRounded(const Sketch& sketch) {
  return std::any_of(sketch.nodes.begin(), sketch.nodes.end(),
                     [](const SketchNode& n) { return n.radius && *n.radius > 0; });
}

// Parameter on the cubic closest to p: a coarse scan, then ternary narrowing around the best.
double closestParameter(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p) {
  auto distanceAt = [&](double t) { return distance2(cubicAt(p0, p1, p2, p3, t), p); };
  double best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= kParameterSamples; ++k) {
    const double t = static_cast<double>(k) / kParameterSamples;
    const double d = distanceAt(t);
    // The strict comparison keeps the lowest parameter when two samples are equally close.
    if (d < bestDistance) {
      best = t;
      bestDistance = d;
    }
  }
  // The bracket reaches one scan step to each side of the best sample, cut to the curve's own
  // range: a best of 0 searches 0 to 1/64.
  double lo = std::max(0.0, best - 1.0 / kParameterSamples);
  double hi = std::min(1.0, best + 1.0 / kParameterSamples);
  for (int round = 0; round < kNarrowingRounds; ++round) {
    const double m1 = lo + (hi - lo) / 3;
    const double m2 = hi - (hi - lo) / 3;
    if (distanceAt(m1) < distanceAt(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  // The midpoint comes close to 0 or 1 without landing on them, so insertNode recognises the ends
  // with a margin, kEndParameter, and not by equality.
  return (lo + hi) / 2;
}

}  // namespace

double effectiveTolerance(double tolerance) {
  // A tolerance of zero or NaN is never met, so every curve would flatten to full depth.
  if (!std::isfinite(tolerance)) return 0.05;
  // The finite check has to come first: std::max returns its first argument when that is NaN, so
  // NaN would pass through here.
  return std::max(tolerance, kMinSampleTolerance);
}

SketchNode smoothNode(double x, double y, NodeKind kind, std::optional<double> radius) {
  SketchNode node;
  node.at = Vec2{x, y};
  node.kind = kind;
  node.radius = radius;
  return node;
}

SketchNode handleNode(Vec2 at, Vec2 handleOut) {
  SketchNode node;
  node.at = at;
  node.kind = NodeKind::kCorner;
  // Opposite handles keep the curve's direction continuous through the node although its kind is
  // kCorner, because bezierControls prefers explicit handles to the kind.
  node.handleIn = scale2(handleOut, -1);
  node.handleOut = handleOut;
  return node;
}

int segmentCount(const Sketch& sketch) {
  const int n = static_cast<int>(sketch.nodes.size());
  return sketch.closed ? n : std::max(0, n - 1);
}

std::vector<std::string> validateSketch(const Sketch& sketch) {
  const std::vector<SketchNode>& nodes = sketch.nodes;
  if (nodes.size() < 2) return {"un boceto necesita al menos dos puntos"};
  if (sketch.closed && nodes.size() < 3) return {"un boceto cerrado necesita al menos tres puntos"};
  const int n = static_cast<int>(nodes.size());
  // Going by segments includes the closing pair of a closed sketch, while the two ends of an open
  // one may coincide.
  for (int i = 0; i < segmentCount(sketch); ++i) {
    if (distance2(nodes[i].at, nodes[(i + 1) % n].at) <= kOverlapDistance) {
      return {"el boceto tiene dos puntos encimados en la posicion " + jsNumber(i)};
    }
  }
  // Written as a negated range test so that NaN, which fails both comparisons, is reported too.
  // The radius test below does the same.
  if (sketch.tension && !(*sketch.tension >= 0 && *sketch.tension <= 1)) {
    return {"la tension va de 0 a 1 y llego " + jsNumber(*sketch.tension)};
  }
  for (int i = 0; i < n; ++i) {
    const std::optional<double>& r = nodes[i].radius;
    if (r && !(*r >= 0)) {
      return {"el punto " + jsNumber(i) + " pide un radio de " + jsNumber(*r)};
    }
  }
  return {};
}

BezierControls bezierControls(const Sketch& sketch, int i, double tension) {
  const std::vector<SketchNode>& nodes = sketch.nodes;
  const int n = static_cast<int>(nodes.size());
  if (n == 0) return {};
  const int ia = wrapIndex(i, n);
  const int ib = wrapIndex(i + 1, n);
  const SketchNode& a = nodes[ia];
  const SketchNode& b = nodes[ib];
  const bool openStart = !sketch.closed && ia == 0;
  const bool openEnd = !sketch.closed && ib == n - 1;
  // A corner or an open end stands in for its own missing neighbour, which also keeps wrapIndex
  // from joining the two ends of an open sketch.
  const Vec2 before =
      a.kind == NodeKind::kCorner || openStart ? a.at : nodes[wrapIndex(ia - 1, n)].at;
  const Vec2 after = b.kind == NodeKind::kCorner || openEnd ? b.at : nodes[wrapIndex(ib + 1, n)].at;
  // A Catmull-Rom tangent is half the difference between the neighbours and a Bézier handle a
  // third of the tangent, hence 1/6. For open smooth nodes (0,0), (6,0), (12,6) at tension 1,
  // segment 0 gets c1 = (1,0) and c2 = (6,0) - (12,6)/6 = (4,-1).
  const double f = tension / 6;
  BezierControls controls;
  // An explicit handle is used as it stands; tension scales only the derived ones.
  controls.c1 = a.handleOut ? add2(a.at, *a.handleOut) : add2(a.at, scale2(sub2(b.at, before), f));
  controls.c2 = b.handleIn ? add2(b.at, *b.handleIn) : sub2(b.at, scale2(sub2(after, a.at), f));
  return controls;
}

std::vector<Polyline> sampleSegments(const Sketch& sketch, const SampleOptions& options) {
  const std::vector<std::string> problems = validateSketch(sketch);
  if (!problems.empty()) throw SketchError(problems.front());
  const SampleOptions o = sane(options);
  const double tension = sketch.tension.value_or(1);
  const int n = static_cast<int>(sketch.nodes.size());
  const int count = segmentCount(sketch);
  std::vector<Polyline> segments;
  segments.reserve(count);
  // Shared by all segments, so the limit applies to the whole sketch. It is tested before a point
  // is stored, and the throw ends the sampling from inside the callback.
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    const Vec2 a = sketch.nodes[i].at;
    const Vec2 b = sketch.nodes[(i + 1) % n].at;
    const BezierControls c = bezierControls(sketch, i, tension);
    Polyline segment{a};
    flattenCubic(a, c.c1, c.c2, b, o.tolerance, o.maxDepth, [&](Vec2 p) {
      if (++total > static_cast<size_t>(kMaxTracePoints)) {
        throw SketchError("el boceto pasa de " + jsNumber(kMaxTracePoints) +
                          " puntos al trazarlo: tiene demasiados tramos o son demasiado largos");
      }
      segment.push_back(p);
    });
    segments.push_back(std::move(segment));
  }
  return segments;
}

std::vector<Vec2> samplePoints(const Sketch& sketch, const SampleOptions& options) {
  return joinSegments(sampleSegments(sketch, options), sketch.closed);
}

std::vector<Vec2> joinSegments(const std::vector<Polyline>& segments, bool closed) {
  std::vector<Vec2> points;
  for (size_t s = 0; s < segments.size(); ++s) {
    // Each segment starts where the previous one ended.
    const size_t skip = s == 0 || segments[s].empty() ? 0 : 1;
    // Two segments of 3 and 4 points join into 6, the shared point being taken once.
    points.insert(points.end(), segments[s].begin() + skip, segments[s].end());
  }
  // The last segment of a closed sketch ends on the first node, so that point would appear twice.
  if (closed && points.size() > 1 && distance2(points.back(), points.front()) <= kClosingMerge) {
    points.pop_back();
  }
  return points;
}

std::vector<int> segmentStarts(const std::vector<Polyline>& segments) {
  std::vector<int> starts;
  starts.reserve(segments.size());
  int at = 0;
  for (const Polyline& segment : segments) {
    starts.push_back(at);
    // One less than the size because the end point belongs to the next segment: sizes 3 and 4
    // start at 0 and 2, matching joinSegments.
    at += std::max(0, static_cast<int>(segment.size()) - 1);
  }
  return starts;
}

NearestOnSegments nearestOnSegments(const std::vector<Polyline>& segments, Vec2 p) {
  NearestOnSegments best;
  best.distance = std::numeric_limits<double>::infinity();
  auto consider = [&](size_t s, Vec2 at, double d) {
    if (d < best.distance) best = NearestOnSegments{static_cast<int>(s), at, d};
  };
  for (size_t s = 0; s < segments.size(); ++s) {
    const Polyline& line = segments[s];
    // A single point has no edge for the loop below to measure.
    if (line.size() == 1) consider(s, line[0], distance2(line[0], p));
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const SegmentClosest c = closestOnSegment(p, line[k], line[k + 1]);
      consider(s, c.at, c.d);
    }
  }
  return best;
}

SketchPolyline sketchPolyline(const Sketch& sketch, const SampleOptions& options) {
  return SketchPolyline{samplePoints(sketch, options), sketch.closed};
}

double sketchLength(const Sketch& sketch, const SampleOptions& options) {
  const std::vector<Vec2> points = samplePoints(sketch, options);
  // samplePoints drops the repeated closing point, so a closed sketch needs the ring measure to
  // count the last edge.
  return sketch.closed ? ringPerimeter(points) : polylineLength(points);
}

Sketch insertNode(const Sketch& sketch, int i, Vec2 p) {
  if (i < 0 || i >= segmentCount(sketch)) throw SketchError("Tramo inválido");
  if (anyRounded(sketch)) throw SketchError("Quita el redondeo antes de añadir puntos.");
  const std::vector<std::string> problems = validateSketch(sketch);
  if (!problems.empty()) throw SketchError(problems.front());
  if (sketch.nodes.size() >= static_cast<size_t>(kMaxSketchNodes)) {
    throw SketchError("el boceto ya tiene " + jsNumber(kMaxSketchNodes) +
                      " puntos, el máximo que admite");
  }

  const int n = static_cast<int>(sketch.nodes.size());
  const double tension = sketch.tension.value_or(1);
  // Writing every derived control as an explicit handle stops the tangents from depending on
  // neighbours; otherwise the new node would bend the adjoining segments as well.
  Sketch frozen = sketch;
  for (int j = 0; j < segmentCount(sketch); ++j) {
    const BezierControls c = bezierControls(sketch, j, tension);
    SketchNode& start = frozen.nodes[j];
    SketchNode& end = frozen.nodes[(j + 1) % n];
    start.handleOut = sub2(c.c1, start.at);
    end.handleIn = sub2(c.c2, end.at);
  }

  const int endIndex = (i + 1) % n;
  // These references point into frozen.nodes and the insertion at the end invalidates them, so
  // both handles must be rewritten before it.
  SketchNode& start = frozen.nodes[i];
  SketchNode& end = frozen.nodes[endIndex];
  const Vec2 p0 = start.at;
  const Vec2 p1 = add2(start.at, *start.handleOut);
  const Vec2 p2 = add2(end.at, *end.handleIn);
  const Vec2 p3 = end.at;
  const double t = closestParameter(p0, p1, p2, p3, p);
  // Returns the original and not the frozen copy, so a refused insertion leaves no explicit
  // handles behind.
  if (t < kEndParameter || t > 1 - kEndParameter) return sketch;

  // De Casteljau's construction cuts the cubic into two that trace the same curve. With (0,0),
  // (0,4), (4,4), (4,0) and t = 0.5, p01 = (0,2), p012 = (1,3), p123 = (3,3) and the split is
  // (2,3).
  const Vec2 p01 = lerp(p0, p1, t);
  const Vec2 p12 = lerp(p1, p2, t);
  const Vec2 p23 = lerp(p2, p3, t);
  const Vec2 p012 = lerp(p01, p12, t);
  const Vec2 p123 = lerp(p12, p23, t);
  const Vec2 split = lerp(p012, p123, t);
  // The outer handles shrink to their half of the cut; in that example the start's goes from (0,4)
  // to (0,2).
  start.handleOut = sub2(p01, p0);
  end.handleIn = sub2(p23, p3);
  SketchNode inserted = smoothNode(split.x, split.y);
  inserted.handleIn = sub2(p012, split);
  inserted.handleOut = sub2(p123, split);
  // Position i + 1 also serves the closing segment: there i is n - 1, so the node is appended
  // although endIndex is 0.
  frozen.nodes.insert(frozen.nodes.begin() + i + 1, std::move(inserted));
  return frozen;
}

}  // namespace varkel
