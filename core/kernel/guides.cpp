// Guide geometry: mitred offsets, arc-length walking, checks, slit zones and radii.
#include "kernel/guides.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/geometry_json.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Treats a guide as numbered segments, segment i running from point i to the next, with a last one
// back to point 0 when the guide is closed. Mitre normals computed from neighbouring segments give
// the offset line, which keeps one point per guide point. That line is then walked vertex by
// vertex, with arc lengths and turn angles, to find slit zones and radii, or compared segment by
// segment with the guide to detect folds. Functions take the guide by const reference and return
// new values, so they can be called in any order.
constexpr double kSharpTurn = std::numbers::pi / 6;  // 30°
// Farthest a guide point read from a file may lie from the origin on either axis, mm.
constexpr double kMaxGuideCoordinate = 1e6;

// Four points make three segments when open and four when closed. Below two points there are none,
// so loops bounded by this count never index an empty list.
size_t segmentCountOf(size_t points, bool closed) {
  if (points < 2) return 0;
  return closed ? points : points - 1;
}

Vec2 segmentVector(const std::vector<Vec2>& p, size_t i) {
  return sub2(p[(i + 1) % p.size()], p[i]);
}

// A zero-length segment gets a zero direction instead of a division by zero that would spread NaN
// through the normals.
Vec2 unitOrZero(Vec2 v) {
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? scale2(v, 1 / l) : Vec2{0, 0};
}

Vec2 leftOf(Vec2 v) { return Vec2{-v.y, v.x}; }

// The turn between two directions, 0…π, without an arc cosine that rounding can push past ±1.
double turnAngle(Vec2 a, Vec2 b) { return std::atan2(std::fabs(cross2(a, b)), dot2(a, b)); }

// What the walk knows about one vertex. The turn is unsigned, so a left and a right bend of the
// same angle look alike.
struct Vertex {
  size_t index;
  double s;       // arc length at the vertex
  double before;  // length of the incoming segment
  double after;   // length of the outgoing segment
  double turn;    // radians
};

// The inner vertices of an open guide, every vertex of a closed one, with their arc lengths.
std::vector<Vertex> vertices(const std::vector<Vec2>& p, bool closed) {
  const size_t n = p.size();
  const size_t segments = segmentCountOf(n, closed);
  std::vector<double> lengths(segments), cumulative(segments + 1, 0);
  for (size_t i = 0; i < segments; ++i) {
    lengths[i] = length2(segmentVector(p, i));
    cumulative[i + 1] = cumulative[i] + lengths[i];
  }
  std::vector<Vertex> out;
  if (segments == 0) return out;
  const size_t first = closed ? 0 : 1;
  const size_t last = closed ? n : n - 1;
  for (size_t i = first; i < last; ++i) {
    // Vertex 0 of a closed guide is entered by the closing segment: with four segments, (0 + 4 -
    // 1) % 4 = 3.
    const size_t in = closed ? (i + segments - 1) % segments : i - 1;
    const size_t outSeg = i;
    if (outSeg >= segments) continue;
    Vertex v{i, cumulative[i], lengths[in], lengths[outSeg], 0};
    v.turn = turnAngle(segmentVector(p, in), segmentVector(p, outSeg));
    out.push_back(v);
  }
  return out;
}

// Absent, null and not-an-object all come back as a null pointer, so callers make one test. The
// pointer refers into `object`.
const Json* field(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Radius of the arc that touches both segments half the shorter one's length away from the vertex,
// from tangent length = radius · tan(turn / 2). Segments of 10 and 20 turning 0.2 rad give 5 /
// tan(0.1) ≈ 49.8. A turn of zero would divide by zero, so callers skip nearly straight vertices
// first.
double vertexRadius(const Vertex& v) {
  return std::min(v.before, v.after) / 2 / std::tan(v.turn / 2);
}

}  // namespace

std::vector<Vec2> guideNormals(const Guide& guide) {
  const std::vector<Vec2>& p = guide.points;
  const size_t n = p.size();
  if (n < 2) throw SpineError("una guia necesita al menos dos puntos");
  const size_t segments = segmentCountOf(n, guide.closed);
  std::vector<Vec2> dirs(segments);
  for (size_t i = 0; i < segments; ++i) dirs[i] = unitOrZero(segmentVector(p, i));
  std::vector<Vec2> normals(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 in, out;
    if (guide.closed) {
      in = dirs[(i + segments - 1) % segments];
      out = dirs[i % segments];
    } else {
      in = dirs[i == 0 ? 0 : i - 1];
      // The last point of an open guide has no outgoing segment, so its incoming one serves twice,
      // as segment 0 does at the first point. Both ends are therefore offset square to the line.
      out = dirs[i == n - 1 ? segments - 1 : i];
    }
    const Vec2 u = leftOf(in);
    const Vec2 f = add2(u, leftOf(out));
    const double fl = length2(f);
    // The two left normals cancel when the path doubles back on itself, leaving no bisector to
    // normalise; the incoming side's normal is used instead.
    if (fl < 1e-6) {
      normals[i] = u;
      continue;
    }
    const Vec2 h = scale2(f, 1 / fl);
    // g is the cosine of half the turn, and dividing by it stretches the bisector into the mitre.
    // Going along +x and then +y, u is (0, 1), h is (-0.707, 0.707) and g is 0.707, giving (-1,
    // 1). After a zero-length incoming segment g is 0, and h stays at unit length.
    const double g = dot2(h, u);
    normals[i] = g < 1e-6 ? h : scale2(h, 1 / g);
  }
  return normals;
}

std::vector<Vec2> offsetGuide(const Guide& guide, double distance) {
  // This early return also spares a guide of fewer than two points the exception guideNormals
  // would throw.
  if (distance == 0) return guide.points;
  const std::vector<Vec2> normals = guideNormals(guide);
  std::vector<Vec2> out(guide.points.size());
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = add2(guide.points[i], scale2(normals[i], distance));
  }
  return out;
}

Guide offsetGuideOf(const Guide& guide, double distance) {
  return Guide{offsetGuide(guide, distance), guide.closed};
}

double guideLength(const std::vector<Vec2>& points, bool closed) {
  double total = 0;
  const size_t segments = segmentCountOf(points.size(), closed);
  for (size_t i = 0; i < segments; ++i) total += length2(segmentVector(points, i));
  return total;
}

GuideLocation locateOnGuide(const std::vector<Vec2>& points, bool closed, double s) {
  const size_t segments = segmentCountOf(points.size(), closed);
  if (segments == 0) return {0, 0};
  double remaining = s;
  for (size_t i = 0; i < segments; ++i) {
    const double l = length2(segmentVector(points, i));
    if (l <= 1e-6) continue;
    // With segments of 10 and 20, s = 15 gives segment 1 at t = 0.25. An s exactly on a vertex
    // belongs to the segment ending there, and a negative s gives a negative t on the first usable
    // segment.
    if (l >= remaining) return {static_cast<int>(i), remaining / l};
    remaining -= l;
  }
  const size_t last = segments - 1;
  const double l = length2(segmentVector(points, last));
  // What is left over extends the last segment: in the same example s = 33 leaves 3, so t = 1 + 3
  // / 20 = 1.15.
  return {static_cast<int>(last), l <= 1e-6 ? 1 : 1 + remaining / l};
}

// The index is clamped but t is not, so a location past the end from locateOnGuide lands on the
// extension of its segment.
Vec2 pointOnGuide(const std::vector<Vec2>& points, bool, int index, double t) {
  if (points.empty()) return {0, 0};
  if (points.size() == 1) return points[0];
  const size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(points.size()) - 1));
  const Vec2 a = points[i];
  const Vec2 b = points[(i + 1) % points.size()];
  return add2(a, scale2(sub2(b, a), t));
}

std::vector<std::string> guideProblems(const Guide& guide, double thickness) {
  const std::vector<Vec2>& p = guide.points;
  if (p.size() < 2) return {"una guia necesita al menos dos puntos"};
  if (guide.closed && p.size() < 3) return {"una guia cerrada necesita al menos tres puntos"};
  const size_t segments = segmentCountOf(p.size(), guide.closed);
  // Repeated points must be caught before the fold test below, where a zero vector gives a dot
  // product of 0 and would be reported as a fold.
  for (size_t i = 0; i < segments; ++i) {
    if (length2(segmentVector(p, i)) <= 1e-6) {
      return {"la guia tiene dos puntos repetidos en la posicion " + jsNumber(double(i))};
    }
  }
  if (guideLength(p, guide.closed) <= 1e-6) return {"la guia mide cero"};
  const std::vector<Vec2> off = offsetGuide(guide, thickness);
  for (size_t i = 0; i < segments; ++i) {
    // An offset segment that vanishes or points backwards means its mitres crossed. A segment of
    // 10 between two left right-angle turns loses 6 at each end for a thickness of 6, leaving -2
    // and a dot product of -20.
    if (dot2(segmentVector(p, i), segmentVector(off, i)) <= 0) {
      return {"la guia se cierra demasiado cerca del tramo " + jsNumber(double(i)) +
              " para un espesor de " + jsNumber(thickness) +
              " mm: la cara externa se pliega sobre si misma"};
    }
  }
  return {};
}

std::vector<ArcInterval> slitZones(const Guide& guide, double distance,
                                   const ZoneOptions& options) {
  const std::vector<Vec2> off = offsetGuide(guide, distance);
  const double L = guideLength(off, guide.closed);
  const double p = options.pitch, m = options.margin, R = options.cornerRadius;
  std::vector<ArcInterval> raw;
  for (const Vertex& v : vertices(off, guide.closed)) {
    if (v.before <= 1e-6 || v.after <= 1e-6 || v.turn < 0.001) continue;
    // Half the length the bend takes up. A sharp corner counts as an arc of radius R, so 90° with
    // R = 10 reaches 7.85 to each side; a gentle one reaches halfway along its shorter neighbour.
    const double extent = v.turn > kSharpTurn ? v.turn * R / 2 : std::min(v.before, v.after) / 2;
    const double a = v.s - extent - p, b = v.s + extent + p;
    if (guide.closed) {
      // Taking this case first means the branches below never see an interval that overruns both
      // ends. There, with L = 100, an interval from -5 to 12 is split into [0, 12] and [95, 100].
      if (b - a >= L) {
        raw.push_back({0, L});
      } else if (a < 0) {
        raw.push_back({0, b});
        raw.push_back({L + a, L});
      } else if (b > L) {
        raw.push_back({a, L});
        raw.push_back({0, b - L});
      } else {
        raw.push_back({a, b});
      }
    } else {
      raw.push_back({std::max(a, 0.0), std::min(b, L)});
    }
  }
  // Merging compares each zone with the last one kept, which is enough only when zones come in
  // order of their start.
  std::sort(raw.begin(), raw.end(),
            [](const ArcInterval& x, const ArcInterval& y) { return x.a < y.a; });
  std::vector<ArcInterval> merged;
  for (const ArcInterval& z : raw) {
    if (!merged.empty() && z.a <= merged.back().b + 1e-6) {
      merged.back().b = std::max(merged.back().b, z.b);
    } else {
      merged.push_back(z);
    }
  }
  std::vector<ArcInterval> out;
  for (ArcInterval z : merged) {
    z.a = std::max(z.a, m);
    z.b = std::min(z.b, L - m);
    // A zone lying wholly within a margin ends up with b below a and is dropped here too. With
    // pitch 4, margin 10 and L = 100, [0, 11] shrinks to [10, 11], shorter than 2, and goes.
    if (z.b - z.a >= p / 2) out.push_back(z);
  }
  return out;
}

std::optional<GuideRadius> guideMinRadius(const Guide& guide) {
  if (guide.points.size() < 3) return std::nullopt;
  std::optional<GuideRadius> best;
  for (const Vertex& v : vertices(guide.points, guide.closed)) {
    if (v.before <= 1e-6 || v.after <= 1e-6 || v.turn < 1e-9) continue;
    // A sharp corner keeps radius 0, so once one is met the smallest radius stays 0.
    GuideRadius here{0, false};
    if (v.turn > kSharpTurn) {
      here.sharp = true;
    } else {
      here.radius = vertexRadius(v);
    }
    if (!best) {
      best = here;
    } else {
      best->sharp = best->sharp || here.sharp;
      best->radius = std::min(best->radius, here.radius);
    }
  }
  return best;
}

Guide insetGuide(const Guide& guide, double distance) {
  Guide g = guide;
  // Clockwise travel has the interior on its right, so the negative distance passed to offsetGuide
  // below moves points inward. The turned order is what the caller gets back, even for a distance
  // of zero.
  if (signedArea(g.points) > 0) std::reverse(g.points.begin(), g.points.end());
  if (distance == 0 || g.points.size() < 2) return g;
  // Each pass drops one point, so the loop ends; a line that folds at a great many places is
  // refused rather than walked once per fold.
  for (int pass = 0;; ++pass) {
    if (pass > kMaxInsetFolds) {
      throw SpineError("la guia se pliega en mas de " + jsNumber(kMaxInsetFolds) +
                       " tramos para ese espesor: simplificala");
    }
    // The offset is recomputed from the remaining points on each pass, because dropping a point
    // changes the mitres of its neighbours.
    const std::vector<Vec2> off = offsetGuide(g, -distance);
    const size_t segments = segmentCountOf(g.points.size(), g.closed);
    std::optional<size_t> fold;
    double shortest = 0;
    for (size_t i = 0; i < segments; ++i) {
      const Vec2 original = segmentVector(g.points, i);
      if (dot2(original, segmentVector(off, i)) > 0) continue;
      const double l = length2(original);
      if (!fold || l < shortest) {
        fold = i;
        shortest = l;
      }
    }
    const size_t least = g.closed ? 3 : 2;
    // A closed guide is never cut below three points nor an open one below two; at that size the
    // offset is returned as it stands.
    if (!fold || g.points.size() <= least) return Guide{off, g.closed};
    // Dropping the far end of the folding segment joins it to the next. On the last segment of an
    // open guide that would remove the guide's own end, so the near end goes instead: with five
    // points, fold 3 drops point 3, not 4.
    size_t drop = (*fold + 1) % g.points.size();
    if (!g.closed && *fold == segments - 1) drop = *fold;
    g.points.erase(g.points.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

double tightestRadius(const Guide& guide, double distance, ArcInterval range, double cornerRadius) {
  const std::vector<Vec2> off = offsetGuide(guide, distance);
  double best = std::numeric_limits<double>::infinity();
  for (const Vertex& v : vertices(off, guide.closed)) {
    // Arc lengths are those of the offset line, so the range must be measured at the same
    // distance, as the intervals from slitZones are.
    if (v.s < range.a - 1e-6 || v.s > range.b + 1e-6) continue;
    if (v.before <= 1e-6 || v.after <= 1e-6 || v.turn < 0.001) continue;
    best = std::min(best, v.turn > kSharpTurn ? cornerRadius : vertexRadius(v));
  }
  return best;
}

Guide guideFromJson(const Json& value) {
  if (!value.is_object()) throw SpineError("la guia no es un registro de puntos");
  Guide guide;
  const Json* points = field(value, "points");
  if (!points || !points->is_array()) throw SpineError("la guia no trae su lista de puntos");
  // Checked before the reserve, so an oversized list is refused without allocating for it.
  if (points->size() > kMaxGuidePoints) {
    throw SpineError("la guia tiene " + jsNumber(double(points->size())) +
                     " puntos y el maximo es " + jsNumber(double(kMaxGuidePoints)));
  }
  guide.points.reserve(points->size());
  for (const Json& p : *points) {
    const Json* x = field(p, "x");
    const Json* y = field(p, "y");
    // The limits are written as negated comparisons so that NaN, which fails every comparison, is
    // refused as well.
    if (!x || !y || !x->is_number() || !y->is_number() ||
        !(std::fabs(x->get<double>()) <= kMaxGuideCoordinate) ||
        !(std::fabs(y->get<double>()) <= kMaxGuideCoordinate)) {
      throw SpineError("la guia tiene un punto que no es un par de numeros de hasta " +
                       jsNumber(kMaxGuideCoordinate) + " mm");
    }
    guide.points.push_back({x->get<double>(), y->get<double>()});
  }
  // A missing or null flag means an open guide.
  const Json* closed = field(value, "closed");
  if (closed && !closed->is_boolean())
    throw SpineError("la guia dice si es cerrada con algo que no es si o no");
  guide.closed = closed && closed->get<bool>();
  return guide;
}

Json toJson(const Guide& guide) {
  return Json{{"points", toJson(guide.points)}, {"closed", guide.closed}};
}

}  // namespace varkel
