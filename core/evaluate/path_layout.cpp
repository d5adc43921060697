// Modules along a drawn curve: the arc-length walk, the gap search and the modules' frames.
#include "evaluate/path_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varkel {

namespace {

// Lays equal-width modules along a polyline and gives each one a world frame. ArcLengthPath cleans
// the points and answers questions by arc length, and place walks it chord by chord for one trial
// gap. pathLayout first tries a gap of zero; if that fails it keeps as many touching modules as
// fit, otherwise it bisects for the widest gap that still fits. layoutFrames then turns the
// finished chords into frames on the guide's plane.
double signedArea(const std::vector<Vec2>& ring) {
  double twice = 0;
  for (size_t i = 0; i < ring.size(); ++i) twice += cross2(ring[i], ring[(i + 1) % ring.size()]);
  return twice / 2;
}

// When ok is false, chords may hold only the modules placed before the curve ran out.
struct Placing {
  bool ok = false;
  double finish = 0;  // the last arc length reached; infinite when a closing gap overshoots
  std::vector<Chord> chords;
};

// Width and gap are both straight-line distances resolved by nextAt, so chords keep their width on
// bends. A closed curve also needs a gap after the last module.
Placing place(const ArcLengthPath& path, int count, double width, double gap, bool closed) {
  Placing out;
  double start = 0;
  for (int m = 0; m < count; ++m) {
    std::optional<double> end = path.nextAt(start, width);
    if (!end) return out;
    out.chords.push_back({path.pointAt(start), path.pointAt(*end)});
    out.finish = *end;
    const bool last = m == count - 1;
    if (last && !closed) break;
    std::optional<double> next = path.nextAt(*end, gap);
    if (!next) {
      if (!last) return out;
      // The closing gap runs past the start: the placement stands, but the gap is too wide.
      out.finish = std::numeric_limits<double>::infinity();
      break;
    }
    out.finish = *next;
    start = *next;
  }
  out.ok = true;
  return out;
}

std::vector<Chord> backToBack(const ArcLengthPath& path, int count, double width) {
  std::vector<Chord> chords;
  double start = 0;
  while (static_cast<int>(chords.size()) < count) {
    std::optional<double> end = path.nextAt(start, width);
    if (!end) break;
    chords.push_back({path.pointAt(start), path.pointAt(*end)});
    start = *end;
  }
  return chords;
}

// Only left turns count, because the modules' depth lies on that side. With depth 10 and a 90
// degree left turn the gap is 2 * 10 * tan(45°) = 20. A closed curve also pairs the last chord
// with the first.
double neededGap(const std::vector<Chord>& chords, bool closed, double depth) {
  double most = 0;
  const size_t n = chords.size();
  const size_t pairs = closed ? n : (n > 0 ? n - 1 : 0);
  for (size_t i = 0; i < pairs && n > 1; ++i) {
    Vec2 d1 = sub2(chords[i].b, chords[i].a);
    Vec2 d2 = sub2(chords[(i + 1) % n].b, chords[(i + 1) % n].a);
    double turn = std::atan2(cross2(d1, d2), dot2(d1, d2));
    if (turn > 0) most = std::max(most, 2 * depth * std::tan(turn / 2));
  }
  return most;
}

}  // namespace

ArcLengthPath::ArcLengthPath(const std::vector<Vec2>& points, bool closed) {
  for (Vec2 p : points) {
    if (points_.empty() || distance2(points_.back(), p) >= 1e-9) points_.push_back(p);
  }
  if (closed) {
    if (points_.size() > 1 && distance2(points_.back(), points_.front()) < 1e-9) {
      points_.pop_back();
    }
    // With counter-clockwise order the right-hand side of the walk is the outside, which is where
    // layoutFrames points the outer face.
    if (signedArea(points_) < 0) std::reverse(points_.begin(), points_.end());
    if (!points_.empty()) points_.push_back(points_.front());
  }
  lengths_.reserve(points_.size());
  double total = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) total += distance2(points_[i - 1], points_[i]);
    lengths_.push_back(total);
  }
}

// Needs at least two points, or size() - 2 wraps around; callers check first. A length exactly on
// a vertex belongs to the segment that follows: with lengths 0, 10, 25, s = 10 gives segment 1,
// and s = 25 is held at segment 1 too.
size_t ArcLengthPath::segmentOf(double s) const {
  auto above = std::upper_bound(lengths_.begin(), lengths_.end(), s);
  size_t at = above == lengths_.begin() ? 0 : static_cast<size_t>(above - lengths_.begin()) - 1;
  return std::min(at, points_.size() - 2);
}

Vec2 ArcLengthPath::pointAt(double s) const {
  if (points_.empty()) return Vec2{0, 0};
  if (points_.size() == 1) return points_[0];
  s = std::clamp(s, 0.0, length());
  const size_t i = segmentOf(s);
  const double span = lengths_[i + 1] - lengths_[i];
  const double t = span > 0 ? (s - lengths_[i]) / span : 0;
  return add2(points_[i], scale2(sub2(points_[i + 1], points_[i]), t));
}

std::optional<double> ArcLengthPath::nextAt(double s, double d) const {
  if (d <= 0) return s;
  if (points_.size() < 2) return std::nullopt;
  const Vec2 p = pointAt(s);
  for (size_t j = segmentOf(std::clamp(s, 0.0, length())); j + 1 < points_.size(); ++j) {
    const Vec2 a = points_[j], b = points_[j + 1];
    // The walk is still inside the circle here, so a segment that also ends inside cannot leave
    // it, and testing its end is enough.
    if (distance2(b, p) < d) continue;
    // |a + t (b - a) - p| = d: the larger root is where the curve leaves the circle.
    const Vec2 e = sub2(b, a), f = sub2(a, p);
    const double qa = dot2(e, e), qb = 2 * dot2(e, f), qc = dot2(f, f) - d * d;
    if (qa <= 0) continue;
    const double disc = std::max(0.0, qb * qb - 4 * qa * qc);
    // With p = (0,0), d = 5 and a segment from (3,0) to (3,10): qa = 100, qb = 0, qc = -16, so t =
    // 80 / 200 = 0.4 and the point is (3,4).
    const double t = std::clamp((-qb + std::sqrt(disc)) / (2 * qa), 0.0, 1.0);
    return lengths_[j] + t * (lengths_[j + 1] - lengths_[j]);
  }
  return std::nullopt;
}

PathLayout pathLayout(const std::vector<Vec2>& points, bool closed, double count, double width,
                      double depth) {
  PathLayout out;
  const double floored = std::isfinite(count) ? std::floor(count) : 1;
  // Clamped before the cast, since converting an out-of-range double to int is undefined.
  const int n = static_cast<int>(std::clamp(floored, 1.0, 1e6));
  ArcLengthPath path(points, closed);
  if (path.points().size() < 2 || !(width > 0) || !std::isfinite(width)) return out;
  Placing best = place(path, n, width, 0, closed);
  if (!best.ok) {
    out.chords = backToBack(path, n, width);
    return out;
  }
  if (n > 1 || closed) {
    // lo is always a gap that worked, starting from the zero gap already placed, and best is the
    // placement made with it. Three modules of 20 on an open straight line of 100 converge to a
    // gap of 20.
    double lo = 0, hi = path.length();
    for (int round = 0; round < kPathLayoutRounds; ++round) {
      const double mid = (lo + hi) / 2;
      Placing tried = place(path, n, width, mid, closed);
      if (tried.ok && tried.finish <= path.length()) {
        lo = mid;
        best = std::move(tried);
      } else {
        hi = mid;
      }
    }
    out.gap = lo;
  }
  out.chords = std::move(best.chords);
  out.fits = true;
  out.minGap = neededGap(out.chords, closed, depth);
  return out;
}

std::vector<Frame> layoutFrames(const PathLayout& layout, const Frame& guide, Vec3 anchor,
                                LayoutFlips flips) {
  const Vec3 up = flips.height ? scale3(guide.n, -1) : guide.n;
  std::vector<Frame> frames;
  frames.reserve(layout.chords.size());
  for (const Chord& c : layout.chords) {
    Vec2 along = sub2(c.b, c.a);
    const double length = length2(along);
    along = scale2(along, 1 / (length > 0 ? length : 1));
    const Vec3 tangent = add3(scale3(guide.u, along.x), scale3(guide.v, along.y));
    Vec3 outward = cross3(tangent, guide.n);
    if (flips.out) outward = scale3(outward, -1);
    Frame f;
    f.n = outward;
    f.v = up;
    // Derived from the other two axes so the frame stays right-handed: u follows the chord with no
    // flip or both, and runs against it with just one.
    f.u = cross3(up, outward);
    const Vec3 middle = frameToWorld(guide, scale2(add2(c.a, c.b), 0.5));
    f.origin = sub3(sub3(sub3(middle, scale3(f.u, anchor.x)), scale3(f.v, anchor.y)),
                    scale3(f.n, anchor.z));
    frames.push_back(f);
  }
  return frames;
}

}  // namespace varkel
