// Bent surfaces: checks, neutral radii, unrolled blanks, bent points and rigid facets.
#include "kernel/bend_surface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/geometry_json.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns a bend description into flat geometry and maps flat points back onto the bent surface. A
// stored record is read, then checked by checkSurface, and the later functions divide by radii,
// widths and slopes on the strength of that check. Lengths are measured on the neutral fibre, the
// depth k * thickness where flat and bent lengths agree. Cylinders and cones have closed formulas;
// a spine is walked segment by segment along its offset guide. bendPoint and bendPoints give the
// curved position, while bendFacets and facetPoint place rigid pieces through frames built from
// the same neutral line.
constexpr double kTwoPi = 2 * std::numbers::pi;
// Most cells a cylinder or cone is split into, and most points on a cone's arc.
constexpr int kMaxFacetCells = 4000;
constexpr int kMaxArcPoints = 100000;
// Far enough to hold any tab or overrun beyond the blank's ends.
constexpr double kCellReach = 10 * kMaxBendExtent;

// Sine of the cone's half angle, since width is measured along the slant. Signed: negative when
// radius1 is the smaller, so callers that need a size take fabs. Radii 30 and 60 over a width of
// 50 give 0.6.
double coneSlope(const BendSpec& b) { return (b.surface.radius1 - b.surface.radius0) / b.width; }
double coneCos(const BendSpec& b) {
  const double s = coneSlope(b);
  // The clamp keeps a slope beyond 1 from turning into NaN; checkSurface calls coneSector only
  // once the slope is known to be below 1.
  return std::sqrt(std::max(0.0, 1 - s * s));
}

struct NeutralRadii {
  double r0 = 0, r1 = 0;
};
NeutralRadii neutralRadii(const BendSpec& b) {
  const double n = b.neutral();
  if (b.surface.kind == "cylinder") return {b.surface.radius + n, b.surface.radius + n};
  const double c = coneCos(b);
  // Depth runs along the surface normal, which leans on a cone, so only n * c of it adds to the
  // radius.
  return {b.surface.radius0 + n * c, b.surface.radius1 + n * c};
}

// Written as a negated comparison so that NaN counts as too large.
bool tooLarge(double x) { return !(std::fabs(x) <= kMaxBendExtent); }

// An absent key, an explicit null and a non-object all read as nullptr. The pointer refers into
// the object, so it must not outlive it.
const Json* field(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

double numberField(const Json& object, const char* key) {
  const Json* v = field(object, key);
  // A missing number reads as 0, leaving checkSurface to refuse it where zero is not allowed; a
  // missing k passes and puts the neutral fibre at depth 0.
  if (!v) return 0;
  if (!v->is_number()) throw HingeError("la curvatura guardada tiene un dato que no es un numero");
  return v->get<double>();
}

Guide neutralGuide(const BendSpec& b) { return offsetGuideOf(b.surface.guide, b.neutral()); }

// The facet of a guide segment: its neutral line placed rigidly, depth along the left normal.
Frame segmentFrame(const BendSpec& b, const std::vector<Vec2>& neutral, int index, double s0) {
  const Vec2 a = neutral[static_cast<size_t>(index)];
  // The modulo joins the last point to the first for the closing segment of a closed guide.
  const Vec2 e = neutral[(static_cast<size_t>(index) + 1) % neutral.size()];
  const Vec2 t = normalize2(sub2(e, a));
  const Vec3 u{t.x, 0, t.y};
  const Vec3 nn{-t.y, 0, t.x};
  const Vec3 start{a.x, 0, a.y};
  // Stepping back s0 along the segment and the neutral depth along the normal makes flat point
  // (s0, 0) at neutral depth land exactly on the segment's start, so flat x can stay measured from
  // the start of the whole guide.
  const Vec3 origin = sub3(sub3(start, scale3(u, s0)), scale3(nn, b.neutral()));
  return Frame{origin, u, Vec3{0, 1, 0}, nn};
}

// The tangent plane of a cylinder or cone at a flat point, as a rigid placement.
Frame tangentFrame(const BendSpec& b, Vec2 c) {
  const double n = b.neutral();
  const double h = 1e-3;
  const Vec3 a = bendPoint(b, c, n);
  // Central differences on the neutral surface give the tangents, so one routine serves both
  // cylinder and cone.
  const Vec3 u = normalize3(sub3(bendPoint(b, {c.x + h, c.y}, n), bendPoint(b, {c.x - h, c.y}, n)));
  Vec3 v = sub3(bendPoint(b, {c.x, c.y + h}, n), bendPoint(b, {c.x, c.y - h}, n));
  // Removing the part of v along u makes the axes perpendicular despite the rounding of the
  // differences; the frame must be rigid.
  v = normalize3(sub3(v, scale3(u, dot3(v, u))));
  const Vec3 nn = cross3(u, v);
  // Solved backwards so that flat point c at depth n lands on a: the depth comes off first, then
  // the flat coordinates.
  Vec3 origin = sub3(a, scale3(nn, n));
  origin = sub3(origin, add3(scale3(u, c.x), scale3(v, c.y)));
  return Frame{origin, u, v, nn};
}

// Arc lengths where the neutral guide's non-degenerate segments start, and their indices.
struct SegmentRun {
  // Index into the guide's own segments, not into the runs: lengths 10, 0, 5 give runs 0 (0 to 10)
  // and 2 (10 to 15).
  int index;
  double s0, s1;
};
std::vector<SegmentRun> segmentRuns(const std::vector<Vec2>& neutral, bool closed) {
  std::vector<SegmentRun> runs;
  const size_t segments = neutral.size() < 2 ? 0 : (closed ? neutral.size() : neutral.size() - 1);
  // Degenerate segments take no arc length, as when walking the guide.
  double s = 0;
  for (size_t i = 0; i < segments; ++i) {
    const double l = distance2(neutral[i], neutral[(i + 1) % neutral.size()]);
    if (l <= 1e-6) continue;
    runs.push_back({static_cast<int>(i), s, s + l});
    s += l;
  }
  return runs;
}

}  // namespace

// The tests are mostly negated comparisons so that NaN fails them too. Their order matters: width
// is proved positive before anything divides by it.
std::optional<std::string> checkSurface(const BendSpec& b) {
  if (!(b.width > 1e-6)) return "el ancho tiene que ser mayor que cero";
  if (!(b.thickness > 1e-6)) return "el espesor tiene que ser mayor que cero";
  if (!(b.k >= 0 && b.k <= 1)) return "la fibra neutra va de 0 a 1 y llego " + jsNumber(b.k);
  const BendSurface& s = b.surface;
  const std::string tooBig =
      "la superficie pasa de " + jsNumber(kMaxBendExtent) + " mm: no hay plancha que la corte";
  if (tooLarge(b.width) || tooLarge(b.thickness)) return tooBig;
  if (s.kind == "cylinder") {
    if (!(s.radius > 1e-6)) return "el radio tiene que ser mayor que cero";
    if (!(s.angle > 1e-6)) return "el angulo tiene que ser mayor que cero";
    if (!(s.angle <= kTwoPi + 1e-6)) {
      return "un cilindro no puede barrer mas de una vuelta: se pisaria a si mismo";
    }
    if (tooLarge(s.radius)) return tooBig;
    return std::nullopt;
  }
  if (s.kind == "cone") {
    if (!(s.radius0 >= 0 && s.radius1 >= 0)) return "los radios no pueden ser negativos";
    if (s.radius0 < 1e-6 && s.radius1 < 1e-6) return "los dos radios son cero: no hay superficie";
    if (!(s.angle > 1e-6)) return "el angulo tiene que ser mayor que cero";
    if (tooLarge(s.radius0) || tooLarge(s.radius1)) return tooBig;
    const double d = std::fabs(s.radius1 - s.radius0);
    if (!(d > 1e-6)) {
      return "los dos radios son iguales: eso es un cilindro, no un cono. Usa kind cylinder";
    }
    // The slant must exceed the difference of radii or the slope reaches 1 and the cone flattens
    // into a disc.
    if (!(d < b.width - 1e-6)) {
      return "la generatriz (" + jsNumber(b.width) +
             " mm) tiene que ser mayor que la diferencia de radios (" + jsToFixed(d, 2) + " mm)";
    }
    // This is the sweep coneSector returns. A full turn with radii 30 and 60 over 50 unrolls to
    // 0.6 of a turn.
    if (!(s.angle * d / b.width <= kTwoPi + 1e-6)) {
      return "el sector desplegado da mas de una vuelta: se pisaria a si mismo";
    }
    // Radii that differ by a hair unroll to a sector too wide to draw: that is a cylinder.
    if (tooLarge(coneSector(b).outer)) {
      return "los dos radios son casi iguales: el cono desplegado pasa de " +
             jsNumber(kMaxBendExtent) + " mm. Usa kind cylinder";
    }
    return std::nullopt;
  }
  if (s.kind == "spine") {
    std::vector<std::string> problems = guideProblems(s.guide, b.thickness);
    if (!problems.empty()) return problems.front();
    return std::nullopt;
  }
  if (s.kind == "sphere") {
    return "una esfera no es desarrollable: su curvatura gaussiana no es cero, asi que no hay "
           "forma de aplanarla sin estirar el material. Aproximarla daria una pieza que no "
           "cierra. Usa un cilindro o un cono.";
  }
  return "superficie no desarrollable";
}

ConeSector coneSector(const BendSpec& b) {
  const NeutralRadii r = neutralRadii(b);
  const double s = std::fabs(coneSlope(b));
  // Arc length is kept: dividing the radius by s and multiplying the angle by s leaves their
  // product alone. With k = 0, radii 30 and 60 over 50 give sector radii 50 and 100, whose
  // difference is the width again.
  return {std::min(r.r0, r.r1) / s, std::max(r.r0, r.r1) / s, b.surface.angle * s};
}

double developedLength(const BendSpec& b) {
  if (b.surface.kind == "spine") {
    const Guide g = neutralGuide(b);
    return guideLength(g.points, g.closed);
  }
  const NeutralRadii r = neutralRadii(b);
  // For a cone this is the outer arc, the longest one.
  return std::max(r.r0, r.r1) * b.surface.angle;
}

Ring flatBlank(const BendSpec& b, double tolerance) {
  if (b.surface.kind == "spine") return rectRing(developedLength(b), b.width);
  if (b.surface.kind == "cylinder") {
    return rectRing(neutralRadii(b).r0 * b.surface.angle, b.width);
  }
  const ConeSector sector = coneSector(b);
  int n = 8;
  if (sector.outer > 1e-6) {
    // The largest step whose chord stays within tolerance of the outer arc. With outer radius 100,
    // tolerance 0.05 and a sweep of 3.77 rad the step is about 0.0632, so 60 pieces.
    const double step = 2 * std::acos(std::clamp(1 - tolerance / sector.outer, -1.0, 1.0));
    // A tolerance too small to register gives a zero step; the cap replaces the division.
    n = step > 0 ? static_cast<int>(std::ceil(sector.angle / step)) : kMaxArcPoints;
    n = std::clamp(n, 4, kMaxArcPoints);
  }
  Ring ring;
  for (int i = 0; i <= n; ++i) {
    const double a = sector.angle * i / n;
    ring.push_back({sector.inner * std::cos(a), sector.inner * std::sin(a)});
  }
  // The outer arc is walked backwards so the two arcs join into one loop without crossing.
  for (int i = n; i >= 0; --i) {
    const double a = sector.angle * i / n;
    ring.push_back({sector.outer * std::cos(a), sector.outer * std::sin(a)});
  }
  return orientRing(ring, true);
}

// An unsupported kind must be stopped by checkSurface beforehand, since bendPoints hands every
// kind but spine back to this function.
Vec3 bendPoint(const BendSpec& b, Vec2 p, double d) {
  const double n = b.neutral();
  if (b.surface.kind == "cylinder") {
    const double R = b.surface.radius;
    // The angle comes from the neutral radius whatever the depth, so points stacked through the
    // thickness share one radial line. With R = 50 and n = 1.5, x = 80.9 is a quarter turn and
    // depth 0 lands at (50, y, -50).
    const double alpha = p.x / (R + n);
    const double rho = R + d;
    return {rho * std::sin(alpha), p.y, rho * std::cos(alpha) - R};
  }
  if (b.surface.kind == "cone") {
    const double s = std::fabs(coneSlope(b));
    const double c = coneCos(b);
    const double rho = std::hypot(p.x, p.y);
    const double theta = std::atan2(p.y, p.x);
    // Undoes coneSector: u is the neutral radius at that distance from the apex, psi the angle
    // around the axis, f the depth measured from the neutral fibre.
    const double u = rho * s, psi = theta / s, f = d - n;
    // The normal moves outward by c and back along the axis by s. At slope 0.6, rho = 100 and f =
    // 0 give radius 60 at height 80.
    const double q = u + f * c, m = rho * c - f * s;
    return {q * std::cos(psi), m, q * std::sin(psi)};
  }
  return bendPoints(b, {p}, d).front();
}

std::vector<Vec3> bendPoints(const BendSpec& b, const std::vector<Vec2>& flat, double d) {
  std::vector<Vec3> out;
  out.reserve(flat.size());
  if (b.surface.kind != "spine") {
    for (Vec2 p : flat) out.push_back(bendPoint(b, p, d));
    return out;
  }
  // One walk of the guide for all the points: each one finds its segment by bisection.
  const Guide& guide = b.surface.guide;
  const Guide neutral = neutralGuide(b);
  const std::vector<SegmentRun> runs = segmentRuns(neutral.points, neutral.closed);
  // The segment and fraction found on the neutral guide are applied to the guide offset to depth
  // d, so both must keep matching segment indices.
  const std::vector<Vec2> deep = offsetGuide(guide, d);
  const size_t segments =
      guide.points.size() < 2 ? 0 : (guide.closed ? guide.points.size() : guide.points.size() - 1);
  for (Vec2 p : flat) {
    GuideLocation at{0, 0};
    if (segments > 0 && runs.empty()) {
      // Every segment is degenerate, so there is no length to divide by: the point goes to the end
      // of the last one.
      at = {static_cast<int>(segments - 1), 1};
    } else if (!runs.empty()) {
      // Takes the first run ending at or after x, so a point on a joint belongs to the earlier
      // segment.
      auto it = std::lower_bound(runs.begin(), runs.end(), p.x,
                                 [](const SegmentRun& r, double x) { return r.s1 < x; });
      const SegmentRun& run = it == runs.end() ? runs.back() : *it;
      // Past the end, the last run is extended with a fraction above 1, unless degenerate segments
      // follow it; then the point stays at the guide's end.
      if (it == runs.end() && static_cast<size_t>(run.index) != segments - 1) {
        at = {static_cast<int>(segments - 1), 1};
      } else {
        at = {run.index, (p.x - run.s0) / (run.s1 - run.s0)};
      }
    }
    const Vec2 q = pointOnGuide(deep, guide.closed, at.index, at.t);
    out.push_back({q.x, p.y, q.y});
  }
  return out;
}

std::vector<BendFacet> bendFacets(const BendSpec& b, double step) {
  std::vector<BendFacet> facets;
  if (b.surface.kind == "spine") {
    const Guide neutral = neutralGuide(b);
    const std::vector<SegmentRun> runs = segmentRuns(neutral.points, neutral.closed);
    for (size_t i = 0; i < runs.size(); ++i) {
      // The end cells are stretched outward so that material overrunning the blank still falls in
      // a cell.
      const double x0 = i == 0 ? -kCellReach : runs[i].s0;
      const double x1 = i + 1 == runs.size() ? kCellReach : runs[i].s1;
      facets.push_back({rectRingCorners(x0, -kCellReach, x1, kCellReach),
                        segmentFrame(b, neutral.points, runs[i].index, runs[i].s0)});
    }
    return facets;
  }
  if (b.surface.kind == "cylinder") {
    const double L = developedLength(b);
    // The step is an upper limit on cell width until the cap applies: length 80.9 with step 5
    // gives 17 cells of about 4.76.
    const int cells = std::clamp(static_cast<int>(std::ceil(L / step)), 1, kMaxFacetCells);
    for (int i = 0; i < cells; ++i) {
      const double x0 = i == 0 ? -kCellReach : L * i / cells;
      const double x1 = i + 1 == cells ? kCellReach : L * (i + 1) / cells;
      const double mid = L * (i + 0.5) / cells;
      facets.push_back(
          {rectRingCorners(x0, -kCellReach, x1, kCellReach), tangentFrame(b, {mid, b.width / 2})});
    }
    return facets;
  }
  const ConeSector sector = coneSector(b);
  const double mid = (sector.inner + sector.outer) / 2;
  // Cells are counted along the arc at mid radius, so a wedge is wider than step at its outer end
  // and narrower at its inner one.
  const int cells =
      std::clamp(static_cast<int>(std::ceil(sector.angle * mid / step)), 1, kMaxFacetCells);
  for (int i = 0; i < cells; ++i) {
    const double a0 = sector.angle * i / cells, a1 = sector.angle * (i + 1) / cells;
    const double am = (a0 + a1) / 2;
    Ring wedge{{0, 0},
               {kCellReach * std::cos(a0), kCellReach * std::sin(a0)},
               {kCellReach * std::cos(a1), kCellReach * std::sin(a1)}};
    facets.push_back({wedge, tangentFrame(b, {mid * std::cos(am), mid * std::sin(am)})});
  }
  return facets;
}

Vec3 facetPoint(const BendSpec& b, Vec2 flat, double depth) {
  if (b.surface.kind == "spine") {
    const Guide neutral = neutralGuide(b);
    const std::vector<SegmentRun> runs = segmentRuns(neutral.points, neutral.closed);
    // With no usable segment there is no direction to build a frame from.
    if (runs.empty()) return bendPoint(b, flat, depth);
    size_t i = 0;
    while (i + 1 < runs.size() && flat.x > runs[i].s1) ++i;
    return frameToWorld(segmentFrame(b, neutral.points, runs[i].index, runs[i].s0), flat, depth);
  }
  // The plane touches at the point itself, not at a cell's middle as in bendFacets, so the result
  // agrees with bendPoint up to the rounding of the differences.
  return frameToWorld(tangentFrame(b, flat), flat, depth);
}

Json toJson(const BendSurface& s) {
  if (s.kind == "cylinder") {
    return Json{{"kind", s.kind}, {"radius", s.radius}, {"angle", s.angle}};
  }
  if (s.kind == "cone") {
    return Json{
        {"kind", s.kind}, {"radius0", s.radius0}, {"radius1", s.radius1}, {"angle", s.angle}};
  }
  // Any kind other than cylinder and cone is written with its guide.
  return Json{{"kind", s.kind}, {"guide", toJson(s.guide)}};
}

Json toJson(const BendSpec& b) {
  return Json{
      {"surface", toJson(b.surface)}, {"width", b.width}, {"thickness", b.thickness}, {"k", b.k}};
}

BendSpec bendFromJson(const Json& value) {
  const Json* surface = field(value, "surface");
  if (!surface || !surface->is_object())
    throw HingeError("la curvatura guardada no dice su superficie");
  BendSpec b;
  const Json* kind = field(*surface, "kind");
  // A missing or non-text kind becomes empty, which checkSurface then refuses.
  b.surface.kind = kind && kind->is_string() ? kind->get<std::string>() : "";
  // Numbers are read for every kind, so a wrongly typed radius is refused even where the kind does
  // not use it.
  b.surface.radius = numberField(*surface, "radius");
  b.surface.angle = numberField(*surface, "angle");
  b.surface.radius0 = numberField(*surface, "radius0");
  b.surface.radius1 = numberField(*surface, "radius1");
  if (b.surface.kind == "spine") {
    const Json* guide = field(*surface, "guide");
    try {
      b.surface.guide = guideFromJson(guide ? *guide : Json(nullptr));
    } catch (const SpineError& e) {
      // Rethrown so that a bad guide reaches callers as the same error type as other bad records.
      throw HingeError(e.what());
    }
  }
  b.width = numberField(value, "width");
  b.thickness = numberField(value, "thickness");
  b.k = numberField(value, "k");
  if (auto problem = checkSurface(b)) throw HingeError(*problem);
  return b;
}

}  // namespace varkel
