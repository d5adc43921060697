// Shared volume of extruded parts: a boolean for parallel plates, slices along the line where
// two tilted plates' planes meet for the others.
#include "part/assembly_check.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kernel/region_ops.h"
#include "part/part_box.h"
#include "part/bent_facets.h"

namespace varkel {

namespace {

bool boxesOverlap(const Box3& a, const Box3& b) {
  const double eps = 1e-9;
  return a.min.x < b.max.x - eps && b.min.x < a.max.x - eps && a.min.y < b.max.y - eps &&
         b.min.y < a.max.y - eps && a.min.z < b.max.z - eps && b.min.z < a.max.z - eps;
}

double overlapLength(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

double parallelShared(const FlatPart& a, const FlatPart& b) {
  const double along = dot3(a.frame.n, b.frame.n) > 0 ? 1 : -1;
  const double d0 = dot3(sub3(b.frame.origin, a.frame.origin), a.frame.n);
  const double d1 = d0 + along * b.thickness;
  const double depth = overlapLength(0, a.thickness, std::min(d0, d1), std::max(d0, d1));
  if (depth <= 0) return 0;
  Region carried{carryPoints(b.nominal.outer, b.frame, a.frame), {}};
  for (const Ring& hole : b.nominal.holes) {
    carried.holes.push_back(carryPoints(hole, b.frame, a.frame));
  }
  double area = 0;
  for (const Region& r : intersection({a.nominal}, {normalizeRegion(carried)})) {
    area += regionArea(r);
  }
  return area * depth;
}

// A part seen from the slicing direction: where each of its vertices lies along it.
struct Sliced {
  const FlatPart* part;
  Vec2 gradient;  // change of the slice coordinate per unit step along the part's x and y
  double offset;  // slice coordinate of the part's origin
  double at(Vec2 p) const { return offset + gradient.x * p.x + gradient.y * p.y; }
};

Sliced sliced(const FlatPart& part, Vec3 axis) {
  return {
      &part, {dot3(part.frame.u, axis), dot3(part.frame.v, axis)}, dot3(part.frame.origin, axis)};
}

// The points where lines of constant slice coordinate cross the part's outline, in the part's
// plane, ordered along the line: consecutive pairs bound the material. The lines must be asked
// for in increasing order; only the edges spanning the current line are looked at.
class SliceWalker {
 public:
  explicit SliceWalker(const Sliced& s) : s_(s) {
    auto add = [&](const Ring& ring) {
      for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2 p = ring[i], q = ring[(i + 1) % ring.size()];
        const double lp = s.at(p), lq = s.at(q);
        edges_.push_back({p, q, lp, lq, std::min(lp, lq), std::max(lp, lq)});
      }
    };
    add(s.part->nominal.outer);
    for (const Ring& hole : s.part->nominal.holes) add(hole);
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& a, const Edge& b) { return a.lo < b.lo; });
  }

  std::vector<Vec2> crossings(double l) {
    while (next_ < edges_.size() && edges_[next_].lo <= l) active_.push_back(next_++);
    std::vector<Vec2> points;
    for (size_t k = 0; k < active_.size();) {
      const Edge& e = edges_[active_[k]];
      if (e.hi < l) {
        active_[k] = active_.back();
        active_.pop_back();
        continue;
      }
      ++k;
      if ((e.lp > l) == (e.lq > l)) continue;
      points.push_back(add2(e.p, scale2(sub2(e.q, e.p), (l - e.lp) / (e.lq - e.lp))));
    }
    const Vec2 along = perp2(s_.gradient);
    std::sort(points.begin(), points.end(),
              [&](Vec2 a, Vec2 b) { return dot2(a, along) < dot2(b, along); });
    return points;
  }

 private:
  struct Edge {
    Vec2 p, q;
    double lp, lq, lo, hi;
  };
  const Sliced& s_;
  std::vector<Edge> edges_;
  std::vector<size_t> active_;
  size_t next_ = 0;
};

using Quad = std::array<Vec2, 4>;

// Area of a convex quadrilateral clipped to an axis-parallel rectangle.
double clippedArea(const Quad& quad, double x0, double x1, double y0, double y1) {
  std::vector<Vec2> poly(quad.begin(), quad.end());
  auto clip = [&](auto inside, auto cut) {
    std::vector<Vec2> out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec2 p = poly[i], q = poly[(i + 1) % n];
      const bool pin = inside(p), qin = inside(q);
      if (pin) out.push_back(p);
      if (pin != qin) out.push_back(cut(p, q));
    }
    poly = std::move(out);
  };
  auto atX = [](double x) {
    return [x](Vec2 p, Vec2 q) { return Vec2{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
  };
  auto atY = [](double y) {
    return [y](Vec2 p, Vec2 q) { return Vec2{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
  };
  clip([&](Vec2 p) { return p.x >= x0; }, atX(x0));
  if (poly.size() >= 3) clip([&](Vec2 p) { return p.x <= x1; }, atX(x1));
  if (poly.size() >= 3) clip([&](Vec2 p) { return p.y >= y0; }, atY(y0));
  if (poly.size() >= 3) clip([&](Vec2 p) { return p.y <= y1; }, atY(y1));
  if (poly.size() < 3) return 0;
  return std::fabs(signedArea(poly));
}

// Slices two tilted plates across the line their planes share. In a slice, plate a is a row of
// rectangles (its thickness along e1 = its normal) and plate b a row of parallelograms.
class TiltedPair {
 public:
  TiltedPair(const FlatPart& a, const FlatPart& b)
      : a_(a), b_(b), axis_(normalize3(cross3(a.frame.n, b.frame.n))) {
    e1_ = a.frame.n;
    e2_ = cross3(axis_, e1_);
    sa_ = sliced(a, axis_);
    sb_ = sliced(b, axis_);
  }

  double volume() const {
    std::vector<double> cuts = breakpoints();
    if (cuts.size() < 2) return 0;
    const bool square = std::fabs(dot3(a_.frame.n, b_.frame.n)) < 1e-12;
    // Between breakpoints the slice area of perpendicular plates is a product of two linear
    // functions, which two Gauss points integrate exactly; tilted plates get more points.
    const int pieces = square ? 1 : 8;
    static constexpr double kGauss[2] = {-0.5773502691896257, 0.5773502691896257};
    SliceWalker wa(sa_), wb(sb_);
    double total = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const double width = (cuts[i + 1] - cuts[i]) / pieces;
      if (width <= 1e-12) continue;
      for (int k = 0; k < pieces; ++k) {
        const double mid = cuts[i] + (k + 0.5) * width;
        for (double g : kGauss) total += sliceArea(wa, wb, mid + g * width / 2) * width / 2;
      }
    }
    return total;
  }

 private:
  const FlatPart& a_;
  const FlatPart& b_;
  Vec3 axis_, e1_, e2_;
  Sliced sa_{}, sb_{};

  Vec2 project(const FlatPart& part, Vec2 p, double depth) const {
    const Vec3 q = frameToWorld(part.frame, p, depth);
    return {dot3(q, e1_), dot3(q, e2_)};
  }

  // Slice coordinates where the area stops being a smooth function: every vertex of either
  // outline, and every place where an edge of one plate passes a face of the other.
  std::vector<double> breakpoints() const {
    std::vector<double> va, vb;
    collect(sa_, b_, va);
    collect(sb_, a_, vb);
    if (va.empty() || vb.empty()) return {};
    const auto [aLo, aHi] = std::minmax_element(va.begin(), va.end());
    const auto [bLo, bHi] = std::minmax_element(vb.begin(), vb.end());
    const double lo = std::max(*aLo, *bLo), hi = std::min(*aHi, *bHi);
    std::vector<double> cuts{lo, hi};
    for (const std::vector<double>* list : {&va, &vb}) {
      for (double l : *list) {
        if (l > lo && l < hi) cuts.push_back(l);
      }
    }
    if (!(hi > lo)) return {};
    std::sort(cuts.begin(), cuts.end());
    return cuts;
  }

  // The slice coordinates of the part's vertices, and of the points where its edges cross the
  // other plate's two faces (on either face of this part).
  void collect(const Sliced& s, const FlatPart& other, std::vector<double>& out) const {
    const FlatPart& part = *s.part;
    const double base = dot3(other.frame.origin, other.frame.n);
    auto faceHeight = [&](Vec2 p, double depth) {
      return dot3(frameToWorld(part.frame, p, depth), other.frame.n) - base;
    };
    auto ring = [&](const Ring& r) {
      const size_t n = r.size();
      for (size_t i = 0; i < n; ++i) {
        const Vec2 p = r[i], q = r[(i + 1) % n];
        out.push_back(s.at(p));
        for (double depth : {0.0, part.thickness}) {
          const double hp = faceHeight(p, depth), hq = faceHeight(q, depth);
          for (double face : {0.0, other.thickness}) {
            if ((hp > face) == (hq > face)) continue;
            const double t = (face - hp) / (hq - hp);
            out.push_back(s.at(add2(p, scale2(sub2(q, p), t))));
          }
        }
      }
    };
    ring(part.nominal.outer);
    for (const Ring& hole : part.nominal.holes) ring(hole);
  }

  double sliceArea(SliceWalker& wa, SliceWalker& wb, double l) const {
    const std::vector<Vec2> ca = wa.crossings(l);
    const std::vector<Vec2> cb = wb.crossings(l);
    if (ca.size() < 2 || cb.size() < 2) return 0;
    const double x0 = dot3(a_.frame.origin, e1_);
    const double x1 = x0 + a_.thickness;
    const Vec2 shift = {dot3(b_.frame.n, e1_) * b_.thickness, dot3(b_.frame.n, e2_) * b_.thickness};
    double area = 0;
    for (size_t j = 0; j + 1 < cb.size(); j += 2) {
      const Vec2 p = project(b_, cb[j], 0), q = project(b_, cb[j + 1], 0);
      const Quad quad{p, q, add2(q, shift), add2(p, shift)};
      for (size_t i = 0; i + 1 < ca.size(); i += 2) {
        const double y0 = project(a_, ca[i], 0).y, y1 = project(a_, ca[i + 1], 0).y;
        area += clippedArea(quad, x0, x1, std::min(y0, y1), std::max(y0, y1));
      }
    }
    return area;
  }
};

double flatShared(const FlatPart& a, const FlatPart& b) {
  if (!boxesOverlap(partBox(a), partBox(b))) return 0;
  if (std::fabs(dot3(a.frame.n, b.frame.n)) > 1 - 1e-9) return parallelShared(a, b);
  return TiltedPair(a, b).volume();
}

// A part as the flat solids it fills: itself, or its facets when it is bent.
struct Solids {
  std::vector<FlatPartPtr> pieces;
  std::vector<Box3> boxes;
  Box3 box;
};

Solids solidsOf(const FlatPartPtr& part) {
  Solids s;
  s.pieces = bentFacetParts(*part);
  if (s.pieces.empty()) s.pieces.push_back(part);
  for (const FlatPartPtr& piece : s.pieces) s.boxes.push_back(partBox(*piece));
  s.box = s.boxes.front();
  for (const Box3& b : s.boxes) {
    s.box.min = {std::min(s.box.min.x, b.min.x), std::min(s.box.min.y, b.min.y),
                 std::min(s.box.min.z, b.min.z)};
    s.box.max = {std::max(s.box.max.x, b.max.x), std::max(s.box.max.y, b.max.y),
                 std::max(s.box.max.z, b.max.z)};
  }
  return s;
}

double solidsShared(const Solids& a, const Solids& b) {
  double total = 0;
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    for (size_t j = 0; j < b.pieces.size(); ++j) {
      if (!boxesOverlap(a.boxes[i], b.boxes[j])) continue;
      total += flatShared(*a.pieces[i], *b.pieces[j]);
    }
  }
  return total;
}

}  // namespace

double partVolume(const FlatPart& part) { return regionArea(part.nominal) * part.thickness; }

double sharedVolume(const FlatPart& a, const FlatPart& b) {
  if (a.bend.is_null() && b.bend.is_null()) return flatShared(a, b);
  auto share = [](const FlatPart& p) { return std::make_shared<const FlatPart>(p); };
  return solidsShared(solidsOf(share(a)), solidsOf(share(b)));
}

AssemblyCheck checkAssembly(const std::vector<FlatPartPtr>& parts, double tolerance) {
  AssemblyCheck check;
  std::vector<Solids> solids;
  std::vector<Box3> boxes;
  solids.reserve(parts.size());
  boxes.reserve(parts.size());
  for (const FlatPartPtr& part : parts) {
    check.totalVolume += partVolume(*part);
    solids.push_back(solidsOf(part));
    boxes.push_back(solids.back().box);
  }
  // Sweep along x: a pair is measured only when its boxes overlap.
  std::vector<size_t> order(parts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t i, size_t j) { return boxes[i].min.x < boxes[j].min.x; });
  for (size_t oi = 0; oi < order.size(); ++oi) {
    for (size_t oj = oi + 1; oj < order.size(); ++oj) {
      const size_t i = order[oi], j = order[oj];
      if (boxes[j].min.x >= boxes[i].max.x) break;
      if (!boxesOverlap(boxes[i], boxes[j])) continue;
      const double volume = solids[i].pieces.size() == 1 && solids[j].pieces.size() == 1
                                ? flatShared(*solids[i].pieces[0], *solids[j].pieces[0])
                                : solidsShared(solids[i], solids[j]);
      if (volume > tolerance) check.shared.push_back({std::min(i, j), std::max(i, j), volume});
    }
  }
  std::sort(check.shared.begin(), check.shared.end(), [](const SharedPair& x, const SharedPair& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
  return check;
}

}  // namespace varkel
