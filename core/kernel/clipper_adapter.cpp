// Converts rings to Clipper's integer paths around a shared centre, runs Clipper, converts back.
#include "kernel/clipper_adapter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <polyclipping/clipper.hpp>
#include <string>
#include <unordered_set>
#include <utility>

#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

namespace cl = ClipperLib;

// Keeps every scaled coordinate (and its sum with a delta) far inside Clipper's 62-bit range
// and exactly representable as a double.
constexpr double kMaxMagnitudeMm = 1e9;
constexpr double kMiterLimit = 2;
constexpr double kArcToleranceMm = 0.001;
// Radius up to which round ends keep kArcToleranceMm; a metre, beyond any part.
constexpr double kFineArcRadiusMm = 1000;

bool usable(double v) { return std::isfinite(v) && std::abs(v) <= kMaxMagnitudeMm; }

void checkCoordinate(double v) {
  if (!usable(v)) {
    throw GeometryError("coordenada no válida para operar con regiones: " + jsNumber(v));
  }
}

void checkDelta(double v) {
  if (!usable(v)) {
    throw GeometryError("desplazamiento no válido para operar con regiones: " + jsNumber(v));
  }
}

cl::cInt toUnits(double mm) { return static_cast<cl::cInt>(jsRound(mm * CLIP_SCALE)); }

// A ring as it is to reach Clipper: as stored, or walked backwards to turn it. Turning rings
// while converting them spares a turned copy of every operand.
struct RingView {
  const Ring* ring;
  bool reversed;

  template <typename Visit>
  void forEach(Visit&& visit) const {
    if (reversed) {
      for (auto p = ring->rbegin(); p != ring->rend(); ++p) visit(*p);
    } else {
      for (const Vec2& p : *ring) visit(p);
    }
  }
};
using RingViews = std::vector<RingView>;

RingViews asStored(const std::vector<Ring>& rings) {
  RingViews views;
  views.reserve(rings.size());
  for (const Ring& ring : rings) views.push_back(RingView{&ring, false});
  return views;
}

// Turned exactly as orientRing turns them for normalizeRegion.
void appendNormalised(RingViews& views, const Region& region) {
  views.push_back(RingView{&region.outer, !isCounterClockwise(region.outer)});
  for (const Ring& hole : region.holes) views.push_back(RingView{&hole, isCounterClockwise(hole)});
}

RingViews normalised(const std::vector<Region>& regions) {
  size_t count = 0;
  for (const Region& region : regions) count += 1 + region.holes.size();
  RingViews views;
  views.reserve(count);
  for (const Region& region : regions) appendNormalised(views, region);
  return views;
}

// The most edges that one line meets: horizontal lines (y = c), or vertical ones (x = c).
// Clipper sweeps a horizontal line up the batch and every step walks the edges that line meets:
// a comb of a thousand upright teeth costs it a thousand times more than the same comb lying down.
size_t sweepWidth(std::initializer_list<const RingViews*> batch, bool vertical) {
  std::vector<std::pair<double, int>> events;
  for (const RingViews* views : batch) {
    for (const RingView& view : *views) {
      const Ring& ring = *view.ring;
      for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % ring.size()];
        const double lo = vertical ? std::min(a.x, b.x) : std::min(a.y, b.y);
        const double hi = vertical ? std::max(a.x, b.x) : std::max(a.y, b.y);
        events.emplace_back(lo, -1);  // edges starting at a coordinate count before those ending
        events.emplace_back(hi, +1);
      }
    }
  }
  std::sort(events.begin(), events.end());
  size_t active = 0, widest = 0;
  for (const auto& [at, change] : events) {
    if (change < 0) {
      widest = std::max(widest, ++active);
    } else {
      --active;
    }
  }
  return widest;
}

// Below this many edges the clipper is quick whichever way it sweeps.
constexpr size_t kSweepCheckEdges = 2000;

// True when vertical lines meet far fewer edges than horizontal ones: then the batch is handed to
// the clipper turned a quarter, which is exact in integer units and changes nothing but the sweep.
bool sweepsBetterTurned(std::initializer_list<const RingViews*> batch) {
  size_t edges = 0;
  for (const RingViews* views : batch) {
    for (const RingView& view : *views) edges += view.ring->size();
  }
  if (edges < kSweepCheckEdges) return false;
  const size_t across = sweepWidth(batch, false);
  return across > kSweepCheckEdges / 4 && across > 4 * sweepWidth(batch, true);
}

// Subtracting the centre of the whole batch keeps the integers small.
class Conversion {
 public:
  // Coordinates are checked in the order Clipper receives them, so the error names the first bad
  // coordinate of the turned rings.
  explicit Conversion(std::initializer_list<const RingViews*> batch) {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const RingViews* views : batch) {
      for (const RingView& view : *views) {
        view.forEach([&](const Vec2& p) {
          checkCoordinate(p.x);
          checkCoordinate(p.y);
          if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            return;
          }
          minX = std::min(minX, p.x);
          maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y);
          maxY = std::max(maxY, p.y);
        });
      }
    }
    if (any) {
      cx_ = toUnits((minX + maxX) / 2);
      cy_ = toUnits((minY + maxY) / 2);
    }
    turned_ = sweepsBetterTurned(batch);
  }

  // Sweeps the other way round from now on.
  void turn() { turned_ = !turned_; }

  // A point in Clipper's units: centred, and turned a quarter clockwise when the sweep asks.
  cl::IntPoint toClipper(const Vec2& p) const {
    const cl::cInt x = toUnits(p.x) - cx_, y = toUnits(p.y) - cy_;
    return turned_ ? cl::IntPoint(y, -x) : cl::IntPoint(x, y);
  }
  Vec2 fromClipper(const cl::IntPoint& q) const {
    const cl::cInt x = turned_ ? -q.Y : q.X, y = turned_ ? q.X : q.Y;
    return Vec2{static_cast<double>(x + cx_) / CLIP_SCALE,
                static_cast<double>(y + cy_) / CLIP_SCALE};
  }

  // Clipper copies every path it is given, so one buffer serves all the rings in turn instead
  // of a converted copy of the whole operand.
  template <typename Add>
  void feed(const RingViews& views, Add&& add) const {
    cl::Path path;
    for (const RingView& view : views) {
      path.clear();
      path.reserve(view.ring->size());
      view.forEach([&](const Vec2& p) { path.push_back(toClipper(p)); });
      add(path);
    }
  }

  std::vector<Ring> toRings(const cl::Paths& paths) const {
    std::vector<Ring> rings;
    rings.reserve(paths.size());
    for (const cl::Path& path : paths) {
      Ring ring;
      ring.reserve(path.size());
      for (const cl::IntPoint& q : path) ring.push_back(fromClipper(q));
      rings.push_back(std::move(ring));
    }
    return rings;
  }

 private:
  cl::cInt cx_ = 0;
  cl::cInt cy_ = 0;
  bool turned_ = false;
};

// ---- Rings given more than once

bool samePoint(const cl::IntPoint& a, const cl::IntPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The shortest stretch the path repeats to make itself up (its whole length when it does not),
// from the prefix function over its points: linear however the path is built.
size_t windingPeriod(const cl::Path& path) {
  const size_t n = path.size();
  if (n < 2) return n;
  std::vector<size_t> prefix(n, 0);
  for (size_t i = 1; i < n; ++i) {
    size_t k = prefix[i - 1];
    while (k > 0 && !samePoint(path[i], path[k])) k = prefix[k - 1];
    if (samePoint(path[i], path[k])) ++k;
    prefix[i] = k;
  }
  const size_t period = n - prefix[n - 1];
  return n % period == 0 ? period : n;
}

// A path read from its lowest point: two paths with the same points in the same turn, started
// anywhere, read alike.
struct PathKey {
  const cl::Path* path;
  size_t start;
  const cl::IntPoint& at(size_t k) const { return (*path)[(start + k) % path->size()]; }
  bool operator==(const PathKey& other) const {
    if (path->size() != other.path->size()) return false;
    for (size_t k = 0; k < path->size(); ++k) {
      if (!samePoint(at(k), other.at(k))) return false;
    }
    return true;
  }
};

struct PathKeyHash {
  size_t operator()(const PathKey& key) const {
    const std::hash<cl::cInt> h;
    const cl::IntPoint& p = key.at(0);
    const cl::IntPoint& q = key.at(key.path->size() > 1 ? 1 : 0);
    return h(p.X) ^ (h(p.Y) * 0x9e3779b97f4a7c15ULL) ^ (h(q.X) * 31) ^ (h(q.Y) * 131) ^
           key.path->size();
  }
};

PathKey keyOf(const cl::Path& path) {
  size_t start = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const cl::IntPoint& p = path[i];
    const cl::IntPoint& best = path[start];
    if (p.X < best.X || (p.X == best.X && p.Y < best.Y)) start = i;
  }
  return PathKey{&path, start};
}

// The turned rings of a region (outline first, then its holes) with every hole walked once and
// given once. An offset keeps what lies inside the outline and inside no hole, so while the
// outline itself is walked once this changes nothing in the answer, and it spares the clipper a
// time that grows with the cube of the edges lying on one another. An outline walked several
// times over is kept as it is when it has holes (its extra turns can cover them); alone, it is
// walked once too.
cl::Paths withoutRepeats(cl::Paths rings) {
  if (rings.empty()) return rings;
  cl::Path& outline = rings.front();
  const size_t outlinePeriod = windingPeriod(outline);
  if (rings.size() == 1) {
    outline.resize(outlinePeriod);
    return rings;
  }
  if (outlinePeriod < outline.size()) return rings;
  cl::Paths kept;
  kept.reserve(rings.size());
  kept.push_back(std::move(outline));
  std::unordered_set<PathKey, PathKeyHash> seen;
  seen.reserve(rings.size());
  for (size_t i = 1; i < rings.size(); ++i) {
    cl::Path& hole = rings[i];
    hole.resize(windingPeriod(hole));
    kept.push_back(std::move(hole));  // reserved: the keys' paths never move
    if (!kept.back().empty() && !seen.insert(keyOf(kept.back())).second) kept.pop_back();
  }
  return kept;
}

[[noreturn]] void clipperFailed() {
  throw GeometryError("no se pudo operar con regiones: el recorte de polígonos falló");
}

cl::ClipType clipType(ClipOp op) {
  switch (op) {
    case ClipOp::kUnion:
      return cl::ctUnion;
    case ClipOp::kDifference:
      return cl::ctDifference;
    case ClipOp::kIntersection:
      return cl::ctIntersection;
    case ClipOp::kExclusiveOr:
      return cl::ctXor;
  }
  return cl::ctUnion;
}

std::vector<Ring> booleanOfViews(ClipOp op, const RingViews& subject, const RingViews& clip) {
  Conversion conversion{&subject, &clip};
  // Clipper gives up on a few degenerate crossings it cannot put in order; swept the other way
  // round, the same rings usually go through.
  for (int attempt = 0; attempt < 2; ++attempt) {
    cl::Paths solution;
    try {
      cl::Clipper clipper;
      conversion.feed(subject, [&](const cl::Path& p) { clipper.AddPath(p, cl::ptSubject, true); });
      conversion.feed(clip, [&](const cl::Path& p) { clipper.AddPath(p, cl::ptClip, true); });
      if (clipper.Execute(clipType(op), solution, cl::pftNonZero, cl::pftNonZero)) {
        return conversion.toRings(solution);
      }
    } catch (const cl::clipperException&) {
    }
    conversion.turn();
  }
  clipperFailed();
}

// Round ends follow their arc within 0.001 mm; only a band far wider than any part gets a
// coarser arc, so that no round end takes more than a few thousand points.
double arcTolerance(double deltaMm) {
  return std::max(kArcToleranceMm, std::abs(deltaMm) * kArcToleranceMm / kFineArcRadiusMm);
}

std::vector<Ring> offsetOfViews(const RingViews& paths, double deltaMm, OffsetPaths kind,
                                bool isRegion = false) {
  checkDelta(deltaMm);
  const Conversion conversion{&paths};
  const cl::EndType ends = kind == OffsetPaths::kClosed ? cl::etClosedPolygon : cl::etOpenRound;
  cl::Paths solution;
  try {
    cl::ClipperOffset offsetter(kMiterLimit, arcTolerance(deltaMm) * CLIP_SCALE);
    if (isRegion) {
      cl::Paths converted;
      converted.reserve(paths.size());
      conversion.feed(paths, [&](const cl::Path& p) { converted.push_back(p); });
      offsetter.AddPaths(withoutRepeats(std::move(converted)), cl::jtMiter, ends);
    } else {
      conversion.feed(paths, [&](const cl::Path& p) { offsetter.AddPath(p, cl::jtMiter, ends); });
    }
    offsetter.Execute(solution, deltaMm * CLIP_SCALE);
  } catch (const cl::clipperException&) {
    clipperFailed();
  }
  return conversion.toRings(solution);
}

}  // namespace

std::vector<Ring> clipBoolean(ClipOp op, const std::vector<Ring>& subject,
                              const std::vector<Ring>& clip) {
  return booleanOfViews(op, asStored(subject), asStored(clip));
}

std::vector<Ring> clipBoolean(ClipOp op, const std::vector<Region>& subject,
                              const std::vector<Region>& clip) {
  return booleanOfViews(op, normalised(subject), normalised(clip));
}

std::vector<Ring> clipOffset(const std::vector<Ring>& paths, double deltaMm, OffsetPaths kind) {
  return offsetOfViews(asStored(paths), deltaMm, kind);
}

std::vector<Ring> clipOffset(const Region& region, double deltaMm) {
  RingViews views;
  views.reserve(1 + region.holes.size());
  appendNormalised(views, region);
  return offsetOfViews(views, deltaMm, OffsetPaths::kClosed, true);
}

std::vector<Ring> clipOutlineSum(const Ring& pattern, const Ring& path) {
  // A sum of two centred paths would hold the centre twice, so the units here are absolute.
  auto convert = [](const Ring& ring) {
    cl::Path out;
    out.reserve(ring.size());
    for (const Vec2& p : ring) {
      checkCoordinate(p.x);
      checkCoordinate(p.y);
      out.emplace_back(toUnits(p.x), toUnits(p.y));
    }
    return out;
  };
  cl::Paths solution;
  try {
    cl::MinkowskiSum(convert(pattern), convert(path), solution, true);
  } catch (const cl::clipperException&) {
    clipperFailed();
  }
  std::vector<Ring> rings;
  rings.reserve(solution.size());
  for (const cl::Path& q : solution) {
    Ring ring;
    ring.reserve(q.size());
    for (const cl::IntPoint& p : q) {
      ring.push_back(
          {static_cast<double>(p.X) / CLIP_SCALE, static_cast<double>(p.Y) / CLIP_SCALE});
    }
    rings.push_back(std::move(ring));
  }
  return rings;
}

size_t distinctRings(const std::vector<Ring>& rings) {
  cl::Paths paths;
  paths.reserve(rings.size());
  size_t unreadable = 0;
  for (const Ring& ring : rings) {
    const bool usableRing = std::all_of(ring.begin(), ring.end(),
                                        [](const Vec2& p) { return usable(p.x) && usable(p.y); });
    if (!usableRing) {
      ++unreadable;
      continue;
    }
    cl::Path path;
    path.reserve(ring.size());
    const RingView view{&ring, isCounterClockwise(ring)};
    view.forEach([&](const Vec2& p) { path.emplace_back(toUnits(p.x), toUnits(p.y)); });
    path.resize(windingPeriod(path));
    paths.push_back(std::move(path));
  }
  std::unordered_set<PathKey, PathKeyHash> seen;
  seen.reserve(paths.size());
  size_t empty = 0;
  for (const cl::Path& path : paths) {
    if (path.empty()) {
      ++empty;
    } else {
      seen.insert(keyOf(path));
    }
  }
  return seen.size() + unreadable + empty;
}

}  // namespace varkel
