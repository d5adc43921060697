// Corner analysis of outlines, fillets and chamfers within what the straight runs allow.
#include "kernel/sketch_corners.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "kernel/perimeter.h"
#include "kernel/sketch.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Measures every vertex of an outline by the angle between its edges, then walks both ways from
// each corner through straight vertices to find how much run a treatment may use. Fillets and
// radius limits rest on that analysis, while chamfers look only at the two adjacent edges. Both
// treatments rebuild the outline vertex by vertex through RingBuilder, and a corner that cannot
// take its size is kept and reported under its input index. applyCornerSpec turns one size plus
// positional exceptions into sizes per vertex and picks the treatment; applyCornersToRegion
// normalises the rings first, because bevels depend on their direction.
constexpr double kPi = std::numbers::pi;
// Radians. A walk passes over a vertex that turns no more than this, so points lying along a
// straight side do not split its run.
constexpr double kStraightTurn = 1e-6;
// Below this angle the two edges fold back on each other; tan(angle / 2) would be almost zero, and
// the fillet formulas divide by it.
constexpr double kSpikeAngle = 1e-6;
constexpr double kShortEdge = 1e-6;
// Compared with the cross product of two unit edges, which is the sine of the angle between them,
// so it catches both a straight pass and a folded spike.
constexpr double kParallelCross = 1e-9;
constexpr double kCutMerge = 1e-9;
// For a huge radius, 1 - tolerance / r rounds to 1 and its acos to 0; this floor keeps the
// division by the step finite.
constexpr double kMinArcStep = 1e-6;
// Enough for any real radius at the finest tolerance; bounds absurd radii from outside input.
constexpr int kMaxArcSteps = 4096;
constexpr double kExceptionReach = 2;  // mm along the perimeter
// A size equal to its limit must pass although the limit went through tan() and back.
constexpr double kLimitSlack = 1e-9;

// Rounding can push the dot product of two unit vectors just past 1, where acos would return NaN.
double clampUnit(double v) { return std::clamp(v, -1.0, 1.0); }

// The result runs from 0 for a spike to π for a straight pass and does not tell a left turn from a
// right one.
double vertexAngle(const Ring& ring, int prev, int i, int next) {
  const Vec2 a = normalize2(sub2(ring[prev], ring[i]));
  const Vec2 b = normalize2(sub2(ring[next], ring[i]));
  return std::acos(clampUnit(dot2(a, b)));
}

// Where a walk along straight edges from a corner ended.
struct Walk {
  double length = 0;
  // Index of the vertex where the walk stopped; limitsOf uses it to find which neighbour shares
  // the run.
  int end = 0;
  bool curve = false;  // it ended at a gentle turn, the start of a curve
};

// The walks are filled in only for corners. Other vertices keep a default Walk whose end is 0, so
// check usable() before reading back or fwd.
struct Analysis {
  std::vector<CornerInfo> info;
  std::vector<Walk> back;
  std::vector<Walk> fwd;
};

// Holds the ring by reference, so the ring must outlive the walker. Turns are computed once, since
// each walk reads them again.
class CornerWalker {
 public:
  CornerWalker(const Ring& ring, double minTurn, bool closed)
      : ring_(ring), n_(static_cast<int>(ring.size())), minTurn_(minTurn), closed_(closed) {
    turn_.assign(n_, 0);
    for (int i = 0; i < n_; ++i) {
      // The ends of an open path keep a turn of 0, so angle() reads π for them and they never look
      // like corners.
      if (!isEnd(i)) turn_[i] = kPi - vertexAngle(ring_, prevOf(i), i, nextOf(i));
    }
  }

  bool isEnd(int i) const { return !closed_ && (i == 0 || i == n_ - 1); }
  int prevOf(int i) const { return (i + n_ - 1) % n_; }
  int nextOf(int i) const { return (i + 1) % n_; }
  double angle(int i) const { return kPi - turn_[i]; }

  // Passes straight vertices; stops at the first one that turns, at an open end, or back home.
  Walk walk(int from, int step) const {
    Walk w;
    int j = from;
    // One lap is at most n steps, which bounds the walk on a closed ring where nothing else turns.
    for (int steps = 0; steps < n_; ++steps) {
      const int k = step > 0 ? nextOf(j) : prevOf(j);
      w.length += distance2(ring_[j], ring_[k]);
      w.end = k;
      if (k == from || isEnd(k)) return w;
      if (turn_[k] > kStraightTurn) {
        // With a minimum turn of 10°, stopping at a 5° turn marks a curve, and stopping at a 90°
        // turn marks another corner.
        w.curve = turn_[k] < minTurn_;
        return w;
      }
      j = k;
    }
    return w;
  }

 private:
  const Ring& ring_;
  int n_;
  double minTurn_;
  bool closed_;
  std::vector<double> turn_;
};

Analysis analyse(const Ring& ring, double minTurn, bool closed) {
  const int n = static_cast<int>(ring.size());
  Analysis out;
  out.info.resize(n);
  out.back.resize(n);
  out.fwd.resize(n);
  for (int i = 0; i < n; ++i) {
    out.info[i].index = i;
    out.info[i].angle = kPi;
  }
  // With fewer than three points there is no angle to measure, so each record stays a straight
  // pass with no corner.
  if (n < 3) return out;
  const CornerWalker walker(ring, minTurn, closed);
  for (int i = 0; i < n; ++i) {
    if (walker.isEnd(i)) continue;
    CornerInfo& c = out.info[i];
    c.angle = walker.angle(i);
    if (kPi - c.angle < minTurn || c.angle < kSpikeAngle) continue;
    out.back[i] = walker.walk(i, -1);
    out.fwd[i] = walker.walk(i, +1);
    c.isCorner = true;
    c.runBack = out.back[i].length;
    c.runFwd = out.fwd[i].length;
    c.againstCurve = out.back[i].curve || out.fwd[i].curve;
    // A fillet of radius r uses r / tan(angle / 2) of each edge, so the radius follows from the
    // length available. A 90° corner with runs of 10 and 6 gets 6 / 2 * tan(45°) = 3.
    c.maxRadius = c.againstCurve ? 0 : std::min(c.runBack, c.runFwd) / 2 * std::tan(c.angle / 2);
  }
  return out;
}

bool usable(const CornerInfo& c) { return c.isCorner && !c.againstCurve; }

// Lets a corner go past its half share when its neighbours ask for little. With 90° corners and
// runs of 10, a neighbour asking for 2 leaves room for 8, and one asking for 8 leaves 2, so the
// half share of 5 stands. Two accepted fillets therefore never use more than the run they share. A
// neighbour's request counts even if that neighbour is itself refused later.
std::vector<double> limitsOf(const Analysis& a, const std::vector<double>& radii) {
  const size_t n = a.info.size();
  auto tangentLength = [&](int j) {
    const CornerInfo& c = a.info[j];
    // A neighbour that will not be rounded uses none of the run, whatever radius was asked for it.
    return usable(c) && radii[j] > 0 ? radii[j] / std::tan(c.angle / 2) : 0.0;
  };
  std::vector<double> limits(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const CornerInfo& c = a.info[i];
    if (!usable(c)) continue;
    const double room =
        std::min(c.runBack - tangentLength(a.back[i].end), c.runFwd - tangentLength(a.fwd[i].end));
    limits[i] = std::max(c.maxRadius, std::max(0.0, room) * std::tan(c.angle / 2));
  }
  return limits;
}

// An empty sizeFor yields zeros, and sizeFor is not called for vertices outside `only`.
std::vector<double> sizesOf(int n, const SizeFor& sizeFor,
                            const std::optional<std::set<int>>& only) {
  std::vector<double> sizes(n, 0);
  if (!sizeFor) return sizes;
  for (int i = 0; i < n; ++i) {
    if (!only || only->count(i)) sizes[i] = sizeFor(i);
  }
  return sizes;
}

// Builds the output ring; points made by cutting a corner merge with a neighbour they touch, so a
// fillet or bevel that uses a whole edge leaves no zero-length edge behind.
class RingBuilder {
 public:
  void keep(Vec2 p) { push(p, false); }
  void cut(Vec2 p) { push(p, true); }

  Ring finish(bool closed) {
    // The first and last points also touch on a closed ring, and push never compares them. The
    // points are moved out, so the builder is used up afterwards.
    if (closed && points_.size() > 1 && (lastIsCut_ || firstIsCut_) &&
        distance2(points_.back(), points_.front()) <= kCutMerge) {
      points_.pop_back();
    }
    return std::move(points_);
  }

 private:
  void push(Vec2 p, bool isCut) {
    // Two kept points are never merged, so duplicates already in the input survive. On a square of
    // side 10 with radius 5 everywhere, each arc ends where the next begins and one point remains.
    if (!points_.empty() && (isCut || lastIsCut_) && distance2(points_.back(), p) <= kCutMerge) {
      lastIsCut_ = lastIsCut_ || isCut;
      return;
    }
    // Checked after the merge, so only points that are really added count towards the maximum.
    if (points_.size() >= static_cast<size_t>(kMaxTracePoints)) {
      throw SketchError("el contorno pasa de " + jsNumber(kMaxTracePoints) +
                        " puntos al tratar sus esquinas");
    }
    if (points_.empty()) firstIsCut_ = isCut;
    points_.push_back(p);
    lastIsCut_ = isCut;
  }

  Ring points_;
  bool lastIsCut_ = false;
  bool firstIsCut_ = false;
};

void addArc(RingBuilder& out, Vec2 p, Vec2 prev, Vec2 next, double angle, double r,
            double tolerance) {
  const Vec2 a = normalize2(sub2(prev, p));
  const Vec2 b = normalize2(sub2(next, p));
  const double tangent = r / std::tan(angle / 2);
  const Vec2 from = add2(p, scale2(a, tangent));
  const Vec2 to = add2(p, scale2(b, tangent));
  // The centre lies on the bisector at r / sin(angle / 2). For a corner at the origin with prev
  // along +y, next along +x and r = 2, the arc runs from (0, 2) to (2, 0) around (2, 2).
  const Vec2 centre = add2(p, scale2(normalize2(add2(a, b)), r / std::sin(angle / 2)));
  const double start = std::atan2(from.y - centre.y, from.x - centre.x);
  double sweep = std::atan2(to.y - centre.y, to.x - centre.x) - start;
  // Brings the sweep to the short way round. In that example the start is π and the end -π/2, so
  // the raw -3π/2 becomes π/2.
  if (sweep > kPi) sweep -= 2 * kPi;
  if (sweep < -kPi) sweep += 2 * kPi;
  // A chord spanning this step strays from the arc by r * (1 - cos(step / 2)), which equals the
  // tolerance. With r = 10 and 0.05 the step is about 0.2, so a quarter turn takes 8 chords.
  const double step = std::max(2 * std::acos(clampUnit(1 - tolerance / r)), kMinArcStep);
  const int count =
      std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 2, kMaxArcSteps);
  out.cut(from);
  for (int k = 1; k < count; ++k) {
    const double t = start + sweep * k / count;
    out.cut(Vec2{centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
  }
  out.cut(to);
}

std::string defaultLabel(int i) { return "la esquina " + jsNumber(i); }

// The vertex circularly nearest to parameter t, the first on ties; `params` ascend.
size_t nearestVertex(const std::vector<double>& params, double t) {
  const double w = wrapUnit(t);
  // Coincident vertices share a parameter; this maps any of them to the lowest index.
  const auto firstOf = [&](size_t k) {
    return static_cast<size_t>(std::lower_bound(params.begin(), params.end(), params[k]) -
                               params.begin());
  };
  const size_t above = std::lower_bound(params.begin(), params.end(), w) - params.begin();
  // Besides the two neighbours of t, vertex 0 and the last one meet across the wrap.
  std::vector<size_t> candidates{0, firstOf(params.size() - 1)};
  // For t = 0.98 over vertices at 0, 0.25, 0.5 and 0.75 nothing lies above, and vertex 0 wins
  // across the wrap with 0.02 against 0.23.
  if (above < params.size()) candidates.push_back(firstOf(above));
  if (above > 0) candidates.push_back(firstOf(above - 1));
  size_t best = candidates[0];
  for (size_t c : candidates) {
    const double d = circularDistance(w, params[c]);
    const double bestDistance = circularDistance(w, params[best]);
    if (d < bestDistance || (d == bestDistance && c < best)) best = c;
  }
  return best;
}

// spec.size everywhere, except where an exception lies within reach of a vertex.
std::vector<double> specSizes(const Ring& ring, const CornerSpec& spec) {
  std::vector<double> sizes(ring.size(), spec.size);
  if (!spec.except) return sizes;
  const std::vector<double> params = vertexParameters(ring);
  const double perimeter = ringPerimeter(ring);
  for (const CornerException& e : *spec.except) {
    if (!std::isfinite(e.at)) continue;
    const size_t v = nearestVertex(params, e.at);
    // The distance is a fraction of the perimeter until multiplied. On 400 mm, 0.254 is 1.6 mm
    // from a vertex at 0.25 and applies, while 0.26 is 4 mm away and is ignored.
    if (v < sizes.size() && circularDistance(e.at, params[v]) * perimeter <= kExceptionReach) {
      // A later exception for the same vertex replaces an earlier one, and a size of 0 leaves that
      // corner sharp.
      sizes[v] = e.size;
    }
  }
  return sizes;
}

}  // namespace

std::vector<CornerInfo> analyseCorners(const Ring& ring, double minTurn, bool closed) {
  return analyse(ring, minTurn, closed).info;
}

// Asks radiusFor about every vertex. To match a fillet restricted by `only`, the callback must
// return 0 for the vertices left out.
std::vector<double> cornerRadiusLimits(const Ring& ring, const SizeFor& radiusFor, double minTurn,
                                       bool closed) {
  const int n = static_cast<int>(ring.size());
  return limitsOf(analyse(ring, minTurn, closed), sizesOf(n, radiusFor, std::nullopt));
}

// Positions in the result do not match the ring; use each record's index.
std::vector<CornerInfo> usableCorners(const Ring& ring, double minTurn, bool closed) {
  std::vector<CornerInfo> out;
  for (const CornerInfo& c : analyseCorners(ring, minTurn, closed)) {
    if (usable(c)) out.push_back(c);
  }
  return out;
}

CornerResult filletCorners(const Ring& ring, const SizeFor& radiusFor,
                           const FilletOptions& options) {
  const int n = static_cast<int>(ring.size());
  if (n < 3) return CornerResult{ring, {}};
  // Corners left out by `only` are not rounded, so they take nothing from their neighbours.
  const std::vector<double> radii = sizesOf(n, radiusFor, options.only);
  const Analysis analysis = analyse(ring, options.minTurn, options.closed);
  const std::vector<double> limits = limitsOf(analysis, radii);
  const double tolerance = effectiveTolerance(options.tolerance);
  auto label = [&](int i) { return options.label ? options.label(i) : defaultLabel(i); };

  CornerResult result;
  RingBuilder out;
  for (int i = 0; i < n; ++i) {
    const CornerInfo& c = analysis.info[i];
    const double r = radii[i];
    // Written as a negation so that a NaN radius also counts as no request.
    if (!(r > 0) || !c.isCorner) {
      out.keep(ring[i]);
    } else if (c.againstCurve) {
      out.keep(ring[i]);
      result.skipped.push_back(
          {i, label(i) + " tiene una curva de un lado: un redondeo es tangente a dos rectas, y "
                         "contra una curva no hay radio que sirva"});
    } else if (r > limits[i] + kLimitSlack) {
      out.keep(ring[i]);
      result.skipped.push_back({i, label(i) + " acepta hasta " + jsToFixed(limits[i], 2) +
                                       " mm y se pidieron " + jsToFixed(r, 2)});
    } else {
      addArc(out, ring[i], ring[(i + n - 1) % n], ring[(i + 1) % n], c.angle, r, tolerance);
    }
  }
  result.ring = out.finish(options.closed);
  return result;
}

CornerResult chamferCorners(const Ring& ring, const SizeFor& sizeFor,
                            const ChamferOptions& options) {
  const int n = static_cast<int>(ring.size());
  if (n < 3) return CornerResult{ring, {}};
  const std::vector<double> sizes = sizesOf(n, sizeFor, options.only);
  CornerResult result;
  RingBuilder out;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = ring[i];
    const double s = sizes[i];
    const Vec2 toPrev = sub2(ring[(i + n - 1) % n], p);
    const Vec2 toNext = sub2(ring[(i + 1) % n], p);
    const double lenPrev = length2(toPrev);
    const double lenNext = length2(toNext);
    // Edges too short to normalise are set aside before the divisions by their lengths below.
    if (!(s > 0) || std::min(lenPrev, lenNext) < kShortEdge) {
      out.keep(p);
      continue;
    }
    const Vec2 a = scale2(toPrev, 1 / lenPrev);
    const Vec2 b = scale2(toNext, 1 / lenNext);
    const double angle = std::acos(clampUnit(dot2(a, b)));
    // A folded spike has an angle near 0 and passes the turn test, so the cross product is needed
    // to stop it.
    if (kPi - angle < options.minTurn || std::abs(cross2(a, b)) < kParallelCross) {
      out.keep(p);
      continue;
    }
    // Each corner may use half of an adjacent edge, so two bevels cannot overlap and neighbours
    // need not be consulted. Edges of 10 and 6 allow 3.
    const double most = std::min(lenPrev, lenNext) / 2;
    if (s > most + kLimitSlack) {
      out.keep(p);
      result.skipped.push_back({i, "la esquina " + jsNumber(i) + " acepta un bisel de hasta " +
                                       jsToFixed(most, 2) + " mm y se pidieron " +
                                       jsToFixed(s, 2)});
      continue;
    }
    out.cut(add2(p, scale2(a, s)));
    out.cut(add2(p, scale2(b, s)));
  }
  result.ring = out.finish(true);
  return result;
}

bool isLeftTurn(const Ring& ring, int i) {
  const int n = static_cast<int>(ring.size());
  if (n < 3) return false;
  // The second modulo handles negative indices: -1 on a ring of 4 becomes 3.
  const int k = ((i % n) + n) % n;
  const Vec2 p = ring[k];
  const Vec2 in = normalize2(sub2(p, ring[(k + n - 1) % n]));
  const Vec2 out = normalize2(sub2(ring[(k + 1) % n], p));
  return cross2(in, out) > 0;
}

CornerResult applyCornerSpec(const Ring& ring, const std::optional<CornerSpec>& spec,
                             const CornerSpecOptions& options) {
  if (!spec || ring.size() < 3) return CornerResult{ring, {}};
  const bool hasExceptions = spec->except && !spec->except->empty();
  // With size 0 the exceptions still apply, which treats only the corners they name.
  if (!(spec->size > 0) && !hasExceptions) return CornerResult{ring, {}};
  const std::vector<double> sizes = specSizes(ring, *spec);
  if (spec->kind == CornerKind::kChamfer) {
    ChamferOptions chamfer;
    chamfer.minTurn = options.minTurn;
    // Right turns ask for 0, so they are kept without being listed as skipped.
    return chamferCorners(
        ring, [&](int i) { return isLeftTurn(ring, i) ? sizes[i] : 0.0; }, chamfer);
  }
  FilletOptions fillet;
  fillet.tolerance = options.tolerance;
  fillet.minTurn = options.minTurn;
  return filletCorners(
      ring, [&](int i) { return sizes[i]; }, fillet);
}

RegionCorners applyCornersToRegion(const Ring& outer, const std::vector<Ring>& holes,
                                   const std::optional<CornerSpec>& spec,
                                   const CornerSpecOptions& options) {
  const Region region = normalizeRegion(makeRegion(outer, holes));
  RegionCorners result;
  CornerResult treated = applyCornerSpec(region.outer, spec, options);
  result.outer = std::move(treated.ring);
  result.skipped += static_cast<int>(treated.skipped.size());
  // Exceptions are looked up again on each ring by its own perimeter, so one fraction can act on
  // the outer ring and on a hole alike.
  for (const Ring& hole : region.holes) {
    treated = applyCornerSpec(hole, spec, options);
    result.holes.push_back(std::move(treated.ring));
    result.skipped += static_cast<int>(treated.skipped.size());
  }
  return result;
}

}  // namespace varkel
