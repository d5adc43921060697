// Tab layout: which way a plate meets another, the edge that meets it, the usable stretch, and
// the tabs, notches and slots cut along it.
#include "joinery/tabs.h"

#include <algorithm>
#include <cmath>

#include "joinery/finger_joints.h"
#include "joinery/joint_geometry.h"
#include "kernel/frame.h"
#include "model/part_paths.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// A straight edge of the base that the layout may lean on: its unit direction and its material
// side (the left of the direction, for normalised rings).
struct StraightEdge {
  Vec2 a, b, dir;
};

std::vector<StraightEdge> edgesParallelTo(const Region& region, Vec2 line) {
  std::vector<StraightEdge> out;
  auto walk = [&](const Ring& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
      if (distance2(a, b) < kMinTabEdge) continue;
      const Vec2 dir = normalize2(sub2(b, a));
      if (std::fabs(cross2(dir, line)) > 1e-6) continue;
      out.push_back({a, b, dir});
    }
  };
  walk(region.outer);
  for (const Ring& hole : region.holes) walk(hole);
  return out;
}

// A rectangle in a plane: along `along` from t0 to t1, along `side` from a0 to a1, around `at`.
Ring planeRect(Vec2 at, Vec2 along, Vec2 side, double t0, double t1, double a0, double a1) {
  auto p = [&](double t, double a) { return add2(at, add2(scale2(along, t), scale2(side, a))); };
  return orientRing({p(t0, a0), p(t1, a0), p(t1, a1), p(t0, a1)}, true);
}

}  // namespace

std::optional<TabLayout> tabLayout(const FlatPart& S, const FlatPart& B,
                                   const TabOptions& options) {
  const Frame& fs = S.frame;
  const Frame& fb = B.frame;
  const Vec3 nB = fb.n;
  const Vec2 o{dot3(nB, fs.u), dot3(nB, fs.v)};
  const double s = length2(o);
  if (s < kMinTabTilt) return std::nullopt;
  const Vec2 cS = scale2(o, 1 / s);  // in S's plane, the way B's normal points
  const Vec2 uL = perp2(cS);         // in S's plane, along B's surface
  const double theta = std::asin(std::min(1.0, s));
  const double tS = S.thickness, tB = B.thickness, c = options.clearance;
  const double f = tB / s;
  const double nsnb = dot3(fs.n, nB);

  // Heights above B's frame plane, the thickness of S tilting its far face by y.
  auto heightOf = [&](Vec2 q) { return dot3(sub3(frameToWorld(fs, q), fb.origin), nB); };
  double g = INFINITY, G = -INFINITY;
  for (Vec2 q : S.nominal.outer) {
    const double h = heightOf(q);
    g = std::min(g, h);
    G = std::max(G, h);
  }
  const double y = tS * nsnb;
  const double lo = g + std::min(0.0, y), hi = G + std::max(0.0, y);
  const bool below = std::fabs(hi) <= kTabTolerance;
  const bool onTop = std::fabs(lo - tB) <= kTabTolerance;
  const bool throughBottom = std::fabs(lo) <= kTabTolerance && hi > tB + kTabTolerance;
  const bool throughTop = std::fabs(hi - tB) <= kTabTolerance && lo < -kTabTolerance;
  const bool through = throughBottom != throughTop;
  const bool valid = through ? !below && !onTop : below != onTop;
  if (!valid) return std::nullopt;

  const double D = onTop ? g : below ? G : throughBottom ? g : G;
  const double k = below || (through && throughBottom) ? 1 : -1;  // towards B, in S's plane
  const double A = through ? f : std::fabs((below ? tB : 0) - D) / s;
  const double j = std::fabs(y) / s;
  const double M = nsnb * k < 0 ? j : 0;
  const double N = M == 0 ? j : 0;

  int onEdge = 0;
  double re = INFINITY, ie = -INFINITY;
  for (Vec2 q : S.nominal.outer) {
    if (std::fabs(heightOf(q) - D) > kTabTolerance) continue;
    ++onEdge;
    re = std::min(re, dot2(q, uL));
    ie = std::max(ie, dot2(q, uL));
  }
  if (onEdge < 2 || ie - re < kMinTabEdge) return std::nullopt;

  // The edge in S's plane: the line at height D, parameter τ along uL from its middle.
  const double h0 = dot3(sub3(fs.origin, fb.origin), nB);
  const double half = (ie - re) / 2;
  const Vec2 edgeMid = add2(scale2(cS, (D - h0) / s), scale2(uL, (re + ie) / 2));
  const Vec2 beyond = scale2(cS, k);

  // The slot band in B. S's slab cut by a plane parallel to B is depthThrough(tS, θ) = tS/s
  // wide, and from B's one face to the other it moves sideways by tB·cot θ (its mid-plane rises
  // s per unit along cS while moving cos θ across). Centred where S's mid-plane crosses B's
  // mid-height, the band must therefore reach half of tS/s + tB·|cos θ|/s on each side, plus
  // half the clearance: the second term is angleShadow(tB, θ)/s, nothing for square plates.
  const Vec3 cW = add3(scale3(fs.u, cS.x), scale3(fs.v, cS.y));
  const Vec3 uW = add3(scale3(fs.u, uL.x), scale3(fs.v, uL.y));
  const Vec3 midEdge = frameToWorld(fs, edgeMid, tS / 2);  // at height D + y/2
  const Vec3 centre = add3(midEdge, scale3(cW, (tB / 2 - (D + y / 2)) / s));
  const LocalPoint cl = worldToFrame(fb, centre);
  const Vec2 Cb{cl.x, cl.y};
  const Vec2 Lb = normalize2({dot3(uW, fb.u), dot3(uW, fb.v)});
  const Vec2 across = perp2(Lb);
  const double h = depthThrough(tS, theta) / 2;
  const double Tw = (depthThrough(tS, theta) + angleShadow(tB, theta) / s + c) / 2;
  const bool square = std::fabs(nsnb) <= 1e-6;
  const bool mayLean = options.edgeNotches && !through && square;

  // S flush against B's edge from outside: B sends tabs into S.
  bool notch = false;
  double toB = 1;  // the side of the band, along `across`, where B's material lies
  if (mayLean && !insideRegion(B.nominal, Cb)) {
    for (const StraightEdge& e : edgesParallelTo(B.nominal, Lb)) {
      if (std::fabs(cross2(e.dir, sub2(Cb, e.a)) + h) > 0.01) continue;
      notch = true;
      toB = dot2(perp2(e.dir), across) > 0 ? 1 : -1;
      break;
    }
  }

  const Vec2 chordAt = notch ? add2(Cb, scale2(across, toB * 1.01 * h)) : Cb;
  double t0 = 0, t1 = 0;
  for (const Interval& chord : lineChords(B.nominal, chordAt, Lb)) {
    const double a = std::max(chord.first, -half), b = std::min(chord.second, half);
    if (b - a > t1 - t0) t0 = a, t1 = b;
  }
  const double length = t1 - t0;
  if (length < kMinTabEdge) return std::nullopt;

  // The band must leave material on both sides, unless it opens to an edge of B close by.
  const Vec2 mid = add2(Cb, scale2(Lb, (t0 + t1) / 2));
  const double Oe = Tw + 1;
  double slotLo = -Tw, slotHi = Tw;
  const bool sidesInside = insideRegion(B.nominal, add2(mid, scale2(across, Oe))) &&
                           insideRegion(B.nominal, sub2(mid, scale2(across, Oe)));
  if (!sidesInside && !notch) {
    bool near = false;
    if (mayLean && insideRegion(B.nominal, add2(mid, scale2(across, h))) &&
        insideRegion(B.nominal, sub2(mid, scale2(across, h)))) {
      for (const StraightEdge& e : edgesParallelTo(B.nominal, Lb)) {
        const double along = dot2(sub2(mid, e.a), e.dir);
        if (along < 0 || along > distance2(e.a, e.b)) continue;
        const Vec2 foot = add2(e.a, scale2(e.dir, along));
        const double at = dot2(sub2(foot, mid), across);
        if (std::fabs(at) < h || std::fabs(at) > Oe) continue;
        if (at > 0) slotHi = std::max(Tw, at + SLOT_OVERRUN);
        if (at < 0) slotLo = std::min(-Tw, at - SLOT_OVERRUN);
        near = true;
        break;
      }
    }
    if (!near) return std::nullopt;
  }

  int n = 0;
  if (options.fingers && std::isfinite(*options.fingers)) {
    const double asked = jsClamp(jsRound(*options.fingers), 1, kMaxTabCount);
    if (auto overflow = fingerOverflowMessage(asked, length, c)) {
      if (options.onProblem) {
        options.onProblem("\u00AB" + S.label + "\u00BB sobre \u00AB" + B.label +
                          "\u00BB: esta uni\u00F3n " + *overflow);
      }
      return std::nullopt;
    }
    n = static_cast<int>(asked);
  } else {
    n = std::min(fingerCountFor(length, options.fingerWidth), maxFingersFor(length, c));
  }

  const double w = length / (2 * n + 1), e = c / 4;
  Feature standing{through ? "subtract" : "add", {}, std::nullopt};
  Feature slots{"subtract", {}, std::nullopt};
  Feature baseTabs{"add", {}, std::nullopt};
  for (int i = 0; i <= 2 * n; ++i) {
    const double start = t0 + i * w, end = start + w;
    const bool first = i == 0, last = i == 2 * n;
    if (i % 2 == 1) {
      if (!through) {
        standing.rings.push_back(
            planeRect(edgeMid, uL, beyond, start + e, end - e, -SLOT_OVERRUN, A + M));
      }
      slots.rings.push_back(planeRect(Cb, Lb, across, start - e, end + e, slotLo, slotHi));
    } else if (through) {
      // B's material passes here; outside the stretch S is notched all along its edge.
      const double a0 = first ? std::min(start - e, -half - SLOT_OVERRUN) : start - e;
      const double a1 = last ? std::max(end + e, half + SLOT_OVERRUN) : end + e;
      standing.rings.push_back(planeRect(edgeMid, uL, beyond, a0, a1, -(SLOT_OVERRUN + N), A + M));
    } else if (notch) {
      const double a0 = first ? start : start - e, a1 = last ? end : end + e;
      baseTabs.rings.push_back(
          planeRect(Cb, Lb, scale2(across, toB), a0, a1, -h, h + SLOT_OVERRUN));
    }
  }

  TabLayout out;
  out.standing = S.id;
  out.base = B.id;
  out.length = length;
  out.tabs = static_cast<int>(slots.rings.size());
  out.featuresStanding.push_back(std::move(standing));
  if (notch) out.featuresBase.push_back(std::move(baseTabs));
  out.featuresBase.push_back(std::move(slots));
  return out;
}

std::vector<TabLayout> autoTabs(const std::vector<FlatPartPtr>& parts,
                                const AutoTabOptions& options) {
  std::vector<Box3> boxes;
  boxes.reserve(parts.size());
  for (const FlatPartPtr& p : parts) boxes.push_back(partBox(*p));
  std::vector<TabLayout> out;
  for (auto [i, j] : sweepPairs(boxes, kTabTolerance + options.clearance + 1)) {
    const FlatPart& a = *parts[i];
    const FlatPart& b = *parts[j];
    if (nodePartOf(a.id) == nodePartOf(b.id)) continue;
    if (options.declared.count(pairKey(partPathOf(a.id), partPathOf(b.id)))) continue;
    const double cosine = dot3(a.frame.n, b.frame.n);
    if (std::sqrt(std::max(0.0, 1 - cosine * cosine)) < kMinTabTilt) continue;
    std::optional<std::string> problem;
    auto attempt = [&](const FlatPart& standing, const FlatPart& base) {
      TabOptions o;
      o.clearance = options.clearance;
      o.fingerWidth = options.fingerWidth;
      o.fingers = options.countFor ? options.countFor(standing, base) : std::nullopt;
      if (!o.fingers) o.fingers = options.fingers;
      o.edgeNotches = options.edgeNotches;
      o.onProblem = [&](const std::string& text) {
        if (!problem) problem = text;
      };
      return tabLayout(standing, base, o);
    };
    std::optional<TabLayout> ab = attempt(a, b);
    std::optional<TabLayout> ba = attempt(b, a);
    if (problem && options.onProblem) options.onProblem(*problem);
    if (ab && ba) {
      // Both work: the larger base takes the slots; equal bases go by id.
      const double areaB = regionArea(b.nominal), areaA = regionArea(a.nominal);
      const bool keepAb = std::fabs(areaB - areaA) <= 1e-6 ? b.id < a.id : areaB > areaA;
      out.push_back(std::move(keepAb ? *ab : *ba));
    } else if (ab || ba) {
      out.push_back(std::move(ab ? *ab : *ba));
    }
  }
  return out;
}

}  // namespace varkel
