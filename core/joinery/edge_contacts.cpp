// Straight edges of parts and automatic finger joints between edges sharing a corner line.
#include "joinery/edge_contacts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "joinery/crossings.h"
#include "joinery/joint_geometry.h"
#include "kernel/frame.h"
#include "kernel/perimeter.h"
#include "model/part_paths.h"
#include "support/js_number.h"

namespace varkel {

namespace {

struct FlatEdge {
  int index = 0;
  bool active = false;
  Vec2 a, b;
};

// Edges in the part's plane, by outline and minimum length.
struct EdgeMemo {
  // The hash only finds candidates; the outline, spans and minimum length are kept whole so that a
  // lookup can confirm the match.
  struct Entry {
    Region outline;
    std::optional<std::vector<Span>> spans;
    double minLength = 0;
    std::vector<FlatEdge> edges;
  };
  std::mutex mutex;
  std::unordered_multimap<size_t, Entry> entries;
};

EdgeMemo& edgeMemo() {
  static EdgeMemo memo;
  return memo;
}

// Leaves out holes, frame and thickness: the edges come from the outer ring in the part's own
// plane, and thickness matters only through minLength.
size_t outlineHash(const FlatPart& part, double minLength) {
  size_t h = std::hash<double>()(minLength);
  auto mix = [&](double x) { h = h * 1000003u ^ std::hash<double>()(x); };
  for (Vec2 p : part.nominal.outer) {
    mix(p.x);
    mix(p.y);
  }
  if (part.activeEdges) {
    for (const Span& s : *part.activeEdges) {
      mix(s.from);
      mix(s.to);
    }
  }
  return h;
}

bool sameSpans(const std::optional<std::vector<Span>>& a,
               const std::optional<std::vector<Span>>& b) {
  // No spans and an empty list differ: without spans the edges are derived from the outline, while
  // an empty list yields none.
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->size() != b->size()) return false;
  for (size_t i = 0; i < a->size(); ++i) {
    if ((*a)[i].from != (*b)[i].from || (*a)[i].to != (*b)[i].to) return false;
  }
  return true;
}

// Declared spans win: each gives its chord unless that is shorter than m or the outline bows more
// than 0.1 from it. Otherwise segments on the same directed line are merged, and only lines with
// the whole outline on their left are kept.
std::vector<FlatEdge> flatEdges(const FlatPart& part, double m) {
  std::vector<FlatEdge> out;
  const Ring& ring = part.nominal.outer;
  if (ring.size() < 3) return out;
  if (part.activeEdges) {
    for (size_t i = 0; i < part.activeEdges->size(); ++i) {
      const Span& span = (*part.activeEdges)[i];
      SpanEnds ends = spanChord(ring, span);
      if (distance2(ends.from, ends.to) < m) continue;
      if (spanSagitta(ring, span) > 0.1) continue;
      out.push_back({static_cast<int>(i), true, ends.from, ends.to});
    }
    return out;
  }
  const bool ccw = isCounterClockwise(ring);
  const size_t n = ring.size();
  struct Group {
    int first = 0;
    Vec2 dir, origin;
    double lo = INFINITY, hi = -INFINITY;
  };
  // Keyed by the line's signed distance from the origin and its direction, both rounded so that
  // tiny differences do not split a line. Direction is part of the key, so opposite sides never
  // merge.
  std::map<std::pair<double, std::pair<double, double>>, Group> groups;
  // The map sorts by key; this list keeps the order in which the lines first appear along the
  // ring.
  std::vector<std::pair<double, std::pair<double, double>>> order;
  for (size_t i = 0; i < n; ++i) {
    Vec2 p = ring[i], q = ring[(i + 1) % n];
    // Run each segment counter-clockwise, so the material is on its left whichever way the ring
    // turns.
    if (!ccw) std::swap(p, q);
    Vec2 d = sub2(q, p);
    const double len = length2(d);
    if (len < 1e-9) continue;
    d = scale2(d, 1 / len);
    Vec2 dr{std::round(d.x * 1e6) / 1e6, std::round(d.y * 1e6) / 1e6};
    const double offset = std::round(cross2(d, p) * 1e4) / 1e4;
    auto key = std::make_pair(offset, std::make_pair(dr.x, dr.y));
    auto [it, added] = groups.try_emplace(key);
    Group& g = it->second;
    if (added) {
      g.first = static_cast<int>(i);
      g.dir = d;
      g.origin = p;
      order.push_back(key);
    }
    // Pieces on one line become one extent: 0..40 and 60..100 with a notch between them give
    // 0..100. `lo` can be negative, as the origin is just the first piece met.
    for (Vec2 e : {p, q}) {
      const double s = dot2(sub2(e, g.origin), g.dir);
      g.lo = std::min(g.lo, s);
      g.hi = std::max(g.hi, s);
    }
  }
  for (const auto& key : order) {
    const Group& g = groups[key];
    if (g.hi - g.lo < m) continue;
    bool supporting = true;
    for (Vec2 v : ring) {
      // A vertex to the right of the line means that the outline reaches beyond it, as at the
      // inner edge of a step.
      if (cross2(g.dir, sub2(v, g.origin)) < -1e-6) {
        supporting = false;
        break;
      }
    }
    if (!supporting) continue;
    out.push_back(
        {g.first, false, add2(g.origin, scale2(g.dir, g.lo)), add2(g.origin, scale2(g.dir, g.hi))});
  }
  return out;
}

std::vector<FlatEdge> memoFlatEdges(const FlatPart& part, double m) {
  EdgeMemo& memo = edgeMemo();
  // The lock is not held while edges are computed, so two threads may do the same work and store
  // equal entries; a lookup takes the first match.
  const size_t h = outlineHash(part, m);
  {
    std::lock_guard lock(memo.mutex);
    auto [lo, hi] = memo.entries.equal_range(h);
    for (auto it = lo; it != hi; ++it) {
      const EdgeMemo::Entry& e = it->second;
      if (e.minLength == m && e.outline.outer == part.nominal.outer &&
          sameSpans(e.spans, part.activeEdges)) {
        // Returned by value: another thread may clear the memo as soon as the lock is released.
        return e.edges;
      }
    }
  }
  std::vector<FlatEdge> edges = flatEdges(part, m);
  std::lock_guard lock(memo.mutex);
  // Bounds the memory by starting over; the entries are only a shortcut and can be computed again.
  if (memo.entries.size() > 4096) memo.entries.clear();
  memo.entries.emplace(h,
                       EdgeMemo::Entry{Region{part.nominal.outer, {}}, part.activeEdges, m, edges});
  return edges;
}

Vec3 worldDir(const Frame& f, Vec2 d) { return add3(scale3(f.u, d.x), scale3(f.v, d.y)); }

Vec2 toPlane(const FlatPart& part, Vec3 p) {
  LocalPoint l = worldToFrame(part.frame, p);
  return {l.x, l.y};
}

// The edge oriented with the part's material on its left.
JointEdge orientedEdge(const FlatPart& part, Vec2 from, Vec2 to) {
  // Probes 0.001 to the left of the midpoint and swaps the ends when that point is not in the
  // material.
  Vec2 mid = scale2(add2(from, to), 0.5);
  Vec2 left = scale2(normalize2(perp2(sub2(to, from))), 0.001);
  if (!insideRegion(part.nominal, add2(mid, left))) std::swap(from, to);
  return {part.id, from, to};
}

// Tries both face lines of each plate and takes the closest of the four pairs, measured across the
// edge direction. Two plates 4 thick that share an outer corner at right angles give 0, although
// their mid-plane edges are about 2.83 apart.
double cornerLineDistance(const StraightEdge& e, const StraightEdge& f) {
  double best = INFINITY;
  for (double se : {-1.0, 1.0}) {
    for (double sf : {-1.0, 1.0}) {
      Vec3 pe = add3(e.mid, scale3(e.normal, se * e.thickness / 2));
      Vec3 pf = add3(f.mid, scale3(f.normal, sf * f.thickness / 2));
      Vec3 d = sub3(pf, pe);
      d = sub3(d, scale3(e.dir, dot3(d, e.dir)));
      best = std::min(best, length3(d));
    }
  }
  return best;
}

}  // namespace

// Once the limit is passed the result is just the first excess found, not the worst one; it only
// equals the sampled maximum when it stays within the limit.
double strayFromRing(const Ring& ring, Vec2 from, Vec2 to, double limit) {
  const double length = distance2(from, to);
  const int samples = std::max(8, static_cast<int>(std::ceil(length)));
  double worst = 0;
  // Every other sample first: a comb already cut along the stretch shows up early.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = pass; k <= samples; k += 2) {
      Vec2 p = add2(from, scale2(sub2(to, from), static_cast<double>(k) / samples));
      worst = std::max(worst, distance2(p, nearestOnRing(ring, p)));
      if (worst > limit) return worst;
    }
  }
  return worst;
}

std::vector<StraightEdge> partEdges(const FlatPart& part, const PartEdgesOptions& options) {
  // A plate 3 thick needs edges of 9 or more; one 2 thick falls back to 8.
  const double m = options.minLength.value_or(std::max(3 * part.thickness, 8.0));
  std::vector<StraightEdge> out;
  const Frame& f = part.frame;
  const double half = part.thickness / 2;
  const std::string nodeId = ownerNodeOf(part.id).value_or("");
  for (const FlatEdge& e : memoFlatEdges(part, m)) {
    StraightEdge s;
    s.id = part.id + (e.active ? "@" : "#") + std::to_string(e.index);
    s.nodeId = nodeId;
    s.partId = part.id;
    s.edgeIndex = e.index;
    s.a = frameToWorld(f, e.a, half);
    s.b = frameToWorld(f, e.b, half);
    s.mid = scale3(add3(s.a, s.b), 0.5);
    Vec2 d = normalize2(sub2(e.b, e.a));
    s.dir = normalize3(worldDir(f, d));
    // The perpendicular on the left points into the material for outline edges, because flatEdges
    // runs them counter-clockwise.
    s.inward = normalize3(worldDir(f, perp2(d)));
    s.normal = f.n;
    s.length = distance2(e.a, e.b);
    s.thickness = part.thickness;
    out.push_back(std::move(s));
  }
  return out;
}

namespace {

// The joints of one pair of parts whose boxes come near each other.
std::vector<AutoFingerJoint> pairFingerJoints(const FlatPart& A, const FlatPart& B,
                                              const std::vector<StraightEdge>& edgesA,
                                              const std::vector<StraightEdge>& edgesB,
                                              const AutoFingerOptions& options) {
  // Each corner line lies half a thickness from its own mid-plane edge, so edges further apart
  // than this cannot share one; the test spares the costlier checks.
  const double p = (A.thickness + B.thickness) / 2 + options.maxGap;
  // The midpoint is kept in world space because the joint itself holds only coordinates in each
  // part's plane.
  struct Candidate {
    AutoFingerJoint joint;
    Vec3 mid;
  };
  std::vector<Candidate> kept;
  for (const StraightEdge& e : edgesA) {
    for (const StraightEdge& f : edgesB) {
      // The absolute value also lets through edges that run in opposite directions.
      if (std::fabs(dot3(e.dir, f.dir)) < 0.999) continue;
      Vec3 fm = sub3(f.mid, e.a);
      Vec3 off = sub3(fm, scale3(e.dir, dot3(fm, e.dir)));
      if (length3(off) > p) continue;
      const double gap = cornerLineDistance(e, f);
      if (gap > options.maxGap) continue;
      // Each edge must not lie outside the other's material. When a plate merely stands on the
      // face of another 4 thick, a corner line is shared, but the lower plate's edge lies 2 behind
      // the upper one's, so the pair is dropped.
      if (dot3(sub3(f.mid, e.mid), e.inward) < -options.maxGap) continue;
      if (dot3(sub3(e.mid, f.mid), f.inward) < -options.maxGap) continue;
      // Puts f's ends on e's scale, in either order. With e 100 long and f's ends at 120 and 30,
      // the shared stretch is 30..100, a length of 70.
      const double fa = dot3(sub3(f.a, e.a), e.dir), fb = dot3(sub3(f.b, e.a), e.dir);
      const double t0 = std::max(0.0, std::min(fa, fb));
      const double t1 = std::min(e.length, std::max(fa, fb));
      if (t1 - t0 < options.minLength) continue;
      Vec3 w0 = add3(e.a, scale3(e.dir, t0)), w1 = add3(e.a, scale3(e.dir, t1));
      // Moves a point onto f's own line, so both edges cover the same stretch while each stays on
      // its own outline.
      auto onF = [&](Vec3 w) { return add3(f.a, scale3(f.dir, dot3(sub3(w, f.a), f.dir))); };
      // Each edge is turned by its own material, so the `from` ends of the two edges need not meet
      // at the same corner.
      JointEdge ea = orientedEdge(A, toPlane(A, w0), toPlane(A, w1));
      JointEdge eb = orientedEdge(B, toPlane(B, onF(w0)), toPlane(B, onF(w1)));
      // Merged extents may bridge a notch, and an outline may already carry a comb; the shared
      // stretch must follow the real ring on both parts.
      if (strayFromRing(A.nominal.outer, ea.from, ea.to, kAutoEdgeTolerance) > kAutoEdgeTolerance)
        continue;
      if (strayFromRing(B.nominal.outer, eb.from, eb.to, kAutoEdgeTolerance) > kAutoEdgeTolerance)
        continue;
      const double length = t1 - t0;
      AutoFingerJoint joint;
      joint.a = ea;
      joint.b = eb;
      joint.length = length;
      joint.gap = gap;
      joint.fingers = std::min(fingerCountFor(length, options.fingerWidth),
                               maxFingersFor(length, options.clearance));
      // Rounding can push the dot product of unit normals just past 1, where acos has no value.
      joint.dihedral = std::acos(std::clamp(dot3(A.frame.n, B.frame.n), -1.0, 1.0));
      Vec3 mid = scale3(add3(w0, w1), 0.5);
      bool drop = false;
      for (auto it = kept.begin(); it != kept.end();) {
        // Midpoints closer than half the summed lengths count as overlapping: stretches of 70 and
        // 50 with midpoints 40 apart do, since 40 < 60. The longer one stays, and on a tie the one
        // found first.
        if (length3(sub3(it->mid, mid)) < (it->joint.length + length) / 2) {
          if (length > it->joint.length) {
            it = kept.erase(it);
            continue;
          }
          drop = true;
          break;
        }
        ++it;
      }
      if (!drop) kept.push_back({joint, mid});
    }
  }
  std::vector<AutoFingerJoint> out;
  for (Candidate& c : kept) out.push_back(std::move(c.joint));
  return out;
}

// Active edges are compared as well, since changing them alters the candidate edges while the
// outline stays the same.
bool sameForFingers(const FlatPartPtr& before, const FlatPartPtr& now) {
  if (before == now) return true;
  return samePlacedOutline(before, now) && sameSpans(before->activeEdges, now->activeEdges);
}

}  // namespace

std::vector<AutoFingerJoint> autoFingerJoints(const std::vector<FlatPartPtr>& parts,
                                              const AutoFingerOptions& options,
                                              AutoFingerCache* cache) {
  const std::vector<Box3> boxes = partBoxes(parts, options.boxes);
  double tmax = 0;
  for (const FlatPartPtr& p : parts) tmax = std::max(tmax, p->thickness);
  const std::vector<std::string> paths = declaredCheckPaths(parts, options.declared);
  // Holds each option that pairFingerJoints reads; an option added there must be added here too,
  // or old joints would be reused.
  const std::string signature = jsNumber(options.fingerWidth) + "|" + jsNumber(options.minLength) +
                                "|" + jsNumber(options.clearance) + "|" + jsNumber(options.maxGap);
  const size_t pass = cache ? ++cache->passes : 0;
  std::vector<AutoFingerJoint> out;
  std::vector<std::vector<StraightEdge>> edges(parts.size());
  std::vector<bool> edgesDone(parts.size(), false);
  // Edges are built only when a pair has to be computed, so a pass served from the cache builds
  // none. The outer vector has its full size from the start, so references to two parts' edges
  // stay valid together.
  auto edgesOf = [&](size_t i) -> const std::vector<StraightEdge>& {
    if (!edgesDone[i]) {
      // Uses the default minimum length of the edges; options.minLength limits the shared stretch
      // instead.
      edges[i] = partEdges(*parts[i]);
      edgesDone[i] = true;
    }
    return edges[i];
  };
  // The sweep uses one margin for all pairs, based on the thickest part; the box test below
  // narrows it to the pair. For parts 3 and 6 thick with a gap of 0.05, that is 6.05 and then
  // 4.55. Unlike in autoCrossings, parts of the same node are paired too.
  for (auto [i, j] : sweepPairs(boxes, tmax + options.maxGap)) {
    const FlatPartPtr& A = parts[i];
    const FlatPartPtr& B = parts[j];
    const double p = (A->thickness + B->thickness) / 2 + options.maxGap;
    if (!boxesMeet(grownBox(boxes[i], p), grownBox(boxes[j], p))) continue;
    if (std::fabs(dot3(A->frame.n, B->frame.n)) > 0.999) continue;
    if (!paths.empty() && options.declared.count(pairKey(paths[i], paths[j]))) continue;
    if (!cache) {
      std::vector<AutoFingerJoint> joints = pairFingerJoints(*A, *B, edgesOf(i), edgesOf(j), options);
      out.insert(out.end(), joints.begin(), joints.end());
      continue;
    }
    AutoFingerCache::Entry& entry = cache->entries[pairCacheKey(A->id, B->id)];
    if (entry.a && entry.signature == signature && sameForFingers(entry.a, A) &&
        sameForFingers(entry.b, B)) {
      ++cache->hits;
    } else {
      // An empty list is stored as well, so a pair without joints is not searched again while it
      // stays unchanged.
      entry = {A, B, signature, pairFingerJoints(*A, *B, edgesOf(i), edgesOf(j), options), 0};
      ++cache->misses;
    }
    entry.pass = pass;
    out.insert(out.end(), entry.joints.begin(), entry.joints.end());
  }
  // Must follow the loop, which stamps each pair it looks up with the current pass.
  if (cache) std::erase_if(cache->entries, [pass](const auto& e) { return e.second.pass != pass; });
  // Stable, so joints of equal length stay in the order in which their pairs were met.
  std::stable_sort(out.begin(), out.end(), [](const AutoFingerJoint& x, const AutoFingerJoint& y) {
    return x.length > y.length;
  });
  return out;
}

}  // namespace varkel
