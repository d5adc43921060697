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

// How S meets B, in S's plane: the edge at height D above B's frame plane, the way towards B
// (k·cS) and how far a tab or notch reaches that way.
struct Meeting {
  double s = 0, theta = 0, nsnb = 0, y = 0;
  Vec2 cS, uL;  // in S's plane: the way B's normal points, and along B's surface
  bool through = false;
  double D = 0, k = 0, A = 0, M = 0, N = 0;
  double re = 0, ie = 0;  // the edge's extent along uL
};

std::optional<Meeting> meetingOf(const FlatPart& S, const FlatPart& B) {
  const Frame& fs = S.frame;
  const Vec3 nB = B.frame.n;
  Meeting m;
  const Vec2 o{dot3(nB, fs.u), dot3(nB, fs.v)};
  m.s = length2(o);
  if (m.s < kMinTabTilt) return std::nullopt;
  m.cS = scale2(o, 1 / m.s);
  m.uL = perp2(m.cS);
  m.theta = std::asin(std::min(1.0, m.s));
  m.nsnb = dot3(fs.n, nB);
  const double tB = B.thickness;

  // Heights above B's frame plane, the thickness of S tilting its far face by y.
  auto heightOf = [&](Vec2 q) { return dot3(sub3(frameToWorld(fs, q), B.frame.origin), nB); };
  double g = INFINITY, G = -INFINITY;
  for (Vec2 q : S.nominal.outer) {
    const double h = heightOf(q);
    g = std::min(g, h);
    G = std::max(G, h);
  }
  m.y = S.thickness * m.nsnb;
  const double lo = g + std::min(0.0, m.y), hi = G + std::max(0.0, m.y);
  const bool below = std::fabs(hi) <= kTabTolerance;
  const bool onTop = std::fabs(lo - tB) <= kTabTolerance;
  const bool throughBottom = std::fabs(lo) <= kTabTolerance && hi > tB + kTabTolerance;
  const bool throughTop = std::fabs(hi - tB) <= kTabTolerance && lo < -kTabTolerance;
  m.through = throughBottom != throughTop;
  if (m.through ? below || onTop : below == onTop) return std::nullopt;

  m.D = onTop ? g : below ? G : throughBottom ? g : G;
  m.k = below || (m.through && throughBottom) ? 1 : -1;
  m.A = m.through ? tB / m.s : std::fabs((below ? tB : 0) - m.D) / m.s;
  const double j = std::fabs(m.y) / m.s;
  m.M = m.nsnb * m.k < 0 ? j : 0;
  m.N = m.M == 0 ? j : 0;

  int onEdge = 0;
  m.re = INFINITY;
  m.ie = -INFINITY;
  for (Vec2 q : S.nominal.outer) {
    if (std::fabs(heightOf(q) - m.D) > kTabTolerance) continue;
    ++onEdge;
    m.re = std::min(m.re, dot2(q, m.uL));
    m.ie = std::max(m.ie, dot2(q, m.uL));
  }
  if (onEdge < 2 || m.ie - m.re < kMinTabEdge) return std::nullopt;
  return m;
}

// Where the slots go in B's plane: a band along Lb around Cb, τ = 0 at the edge's middle.
struct Band {
  Vec2 edgeMid;  // in S's plane, on the edge, τ = 0
  Vec2 Cb, Lb, across;
  double h = 0;   // half of S's thickness crossing B
  double Tw = 0;  // the band's half-width
};

Band bandOf(const FlatPart& S, const FlatPart& B, const Meeting& m, double clearance) {
  const Frame& fs = S.frame;
  const double tS = S.thickness, tB = B.thickness;
  Band band;
  const double h0 = dot3(sub3(fs.origin, B.frame.origin), B.frame.n);
  band.edgeMid = add2(scale2(m.cS, (m.D - h0) / m.s), scale2(m.uL, (m.re + m.ie) / 2));
  // S's slab cut by a plane parallel to B is depthThrough(tS, θ) = tS/s wide, and from B's one
  // face to the other it moves sideways by tB·cot θ (its mid-plane rises s per unit along cS
  // while moving cos θ across). Centred where S's mid-plane crosses B's mid-height, the band
  // must therefore reach half of tS/s + tB·|cos θ|/s on each side, plus half the clearance: the
  // second term is angleShadow(tB, θ)/s, nothing for square plates.
  const Vec3 cW = add3(scale3(fs.u, m.cS.x), scale3(fs.v, m.cS.y));
  const Vec3 uW = add3(scale3(fs.u, m.uL.x), scale3(fs.v, m.uL.y));
  const Vec3 midEdge = frameToWorld(fs, band.edgeMid, tS / 2);  // at height D + y/2
  const Vec3 centre = add3(midEdge, scale3(cW, (tB / 2 - (m.D + m.y / 2)) / m.s));
  const LocalPoint cl = worldToFrame(B.frame, centre);
  band.Cb = {cl.x, cl.y};
  band.Lb = normalize2({dot3(uW, B.frame.u), dot3(uW, B.frame.v)});
  band.across = perp2(band.Lb);
  band.h = depthThrough(tS, m.theta) / 2;
  band.Tw = (depthThrough(tS, m.theta) + angleShadow(tB, m.theta) / m.s + clearance) / 2;
  return band;
}

// The usable stretch [t0, t1] along the band, and how the slots meet B's edges.
struct Stretch {
  double t0 = 0, t1 = 0;
  bool notch = false;  // S stands flush against B's edge from outside
  double toB = 1;      // with a notch, the side of the band (along `across`) where B lies
  double slotLo = 0, slotHi = 0;
};

std::optional<Stretch> stretchOf(const FlatPart& B, const Meeting& m, const Band& band,
                                 bool edgeNotches) {
  const Region& region = B.nominal;
  const bool mayLean = edgeNotches && !m.through && std::fabs(m.nsnb) <= 1e-6;
  Stretch st;
  if (mayLean && !insideRegion(region, band.Cb)) {
    for (const StraightEdge& e : edgesParallelTo(region, band.Lb)) {
      if (std::fabs(cross2(e.dir, sub2(band.Cb, e.a)) + band.h) > 0.01) continue;
      st.notch = true;
      st.toB = dot2(perp2(e.dir), band.across) > 0 ? 1 : -1;
      break;
    }
  }

  const double half = (m.ie - m.re) / 2;
  const Vec2 chordAt =
      st.notch ? add2(band.Cb, scale2(band.across, st.toB * 1.01 * band.h)) : band.Cb;
  for (const Interval& chord : lineChords(region, chordAt, band.Lb)) {
    const double a = std::max(chord.first, -half), b = std::min(chord.second, half);
    if (b - a > st.t1 - st.t0) {
      st.t0 = a;
      st.t1 = b;
    }
  }
  if (st.t1 - st.t0 < kMinTabEdge) return std::nullopt;

  // The band must leave material on both sides, unless it opens to an edge of B close by.
  const Vec2 mid = add2(band.Cb, scale2(band.Lb, (st.t0 + st.t1) / 2));
  const double Oe = band.Tw + 1;
  st.slotLo = -band.Tw;
  st.slotHi = band.Tw;
  auto bothSides = [&](double off) {
    return insideRegion(region, add2(mid, scale2(band.across, off))) &&
           insideRegion(region, sub2(mid, scale2(band.across, off)));
  };
  if (st.notch || bothSides(Oe)) return st;
  if (!mayLean || !bothSides(band.h)) return std::nullopt;
  for (const StraightEdge& e : edgesParallelTo(region, band.Lb)) {
    const double along = dot2(sub2(mid, e.a), e.dir);
    if (along < 0 || along > distance2(e.a, e.b)) continue;
    const double at = dot2(sub2(add2(e.a, scale2(e.dir, along)), mid), band.across);
    if (std::fabs(at) < band.h || std::fabs(at) > Oe) continue;
    if (at > 0) st.slotHi = std::max(band.Tw, at + SLOT_OVERRUN);
    if (at < 0) st.slotLo = std::min(-band.Tw, at - SLOT_OVERRUN);
    return st;
  }
  return std::nullopt;
}

// The count asked for (clamped, checked against the length) or chosen from the target width.
std::optional<int> tabCount(const FlatPart& S, const FlatPart& B, double length,
                            const TabOptions& options) {
  const double c = options.clearance;
  if (!options.fingers || !std::isfinite(*options.fingers)) {
    return std::min(fingerCountFor(length, options.fingerWidth), maxFingersFor(length, c));
  }
  const double asked = jsClamp(jsRound(*options.fingers), 1, kMaxTabCount);
  if (auto overflow = fingerOverflowMessage(asked, length, c)) {
    if (options.onProblem) {
      options.onProblem("\u00AB" + S.label + "\u00BB sobre \u00AB" + B.label +
                        "\u00BB: esta uni\u00F3n " + *overflow);
    }
    return std::nullopt;
  }
  return static_cast<int>(asked);
}

}  // namespace

std::optional<TabLayout> tabLayout(const FlatPart& S, const FlatPart& B,
                                   const TabOptions& options) {
  std::optional<Meeting> m = meetingOf(S, B);
  if (!m) return std::nullopt;
  const double c = options.clearance;
  const Band band = bandOf(S, B, *m, c);
  std::optional<Stretch> st = stretchOf(B, *m, band, options.edgeNotches);
  if (!st) return std::nullopt;
  const double length = st->t1 - st->t0;
  std::optional<int> count = tabCount(S, B, length, options);
  if (!count) return std::nullopt;
  const int n = *count;

  const double w = length / (2 * n + 1), e = c / 4, half = (m->ie - m->re) / 2;
  const Vec2 beyond = scale2(m->cS, m->k);
  auto inS = [&](double t0, double t1, double a0, double a1) {
    return planeRect(band.edgeMid, m->uL, beyond, t0, t1, a0, a1);
  };
  Feature standing{m->through ? "subtract" : "add", {}, std::nullopt};
  Feature slots{"subtract", {}, std::nullopt};
  Feature baseTabs{"add", {}, std::nullopt};
  for (int i = 0; i <= 2 * n; ++i) {
    const double start = st->t0 + i * w, end = start + w;
    const bool first = i == 0, last = i == 2 * n;
    if (i % 2 == 1) {
      if (!m->through)
        standing.rings.push_back(inS(start + e, end - e, -SLOT_OVERRUN, m->A + m->M));
      slots.rings.push_back(
          planeRect(band.Cb, band.Lb, band.across, start - e, end + e, st->slotLo, st->slotHi));
    } else if (m->through) {
      // B's material passes here; outside the stretch S is notched all along its edge.
      const double a0 = first ? std::min(start - e, -half - SLOT_OVERRUN) : start - e;
      const double a1 = last ? std::max(end + e, half + SLOT_OVERRUN) : end + e;
      standing.rings.push_back(inS(a0, a1, -(SLOT_OVERRUN + m->N), m->A + m->M));
    } else if (st->notch) {
      const double a0 = first ? start : start - e, a1 = last ? end : end + e;
      baseTabs.rings.push_back(planeRect(band.Cb, band.Lb, scale2(band.across, st->toB), a0, a1,
                                         -band.h, band.h + SLOT_OVERRUN));
    }
  }

  TabLayout out;
  out.standing = S.id;
  out.base = B.id;
  out.length = length;
  out.tabs = static_cast<int>(slots.rings.size());
  out.featuresStanding.push_back(std::move(standing));
  if (st->notch) out.featuresBase.push_back(std::move(baseTabs));
  out.featuresBase.push_back(std::move(slots));
  return out;
}

std::vector<TabLayout> autoTabs(const std::vector<FlatPartPtr>& parts,
                                const AutoTabOptions& options) {
  const std::vector<Box3> boxes = partBoxes(parts, options.boxes);
  std::vector<std::string> nodes;
  nodes.reserve(parts.size());
  for (const FlatPartPtr& p : parts) nodes.push_back(nodePartOf(p->id));
  const std::vector<std::string> paths = declaredCheckPaths(parts, options.declared);
  std::vector<TabLayout> out;
  for (auto [i, j] : sweepPairs(boxes, kTabTolerance + options.clearance + 1)) {
    const FlatPart& a = *parts[i];
    const FlatPart& b = *parts[j];
    if (nodes[i] == nodes[j]) continue;
    if (!paths.empty() && options.declared.count(pairKey(paths[i], paths[j]))) continue;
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
