// The manufacturability review: what was done, what was refused and what may go wrong in a cut.
#include "fabrication/review.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "fabrication/toolpath.h"
#include "model/materials.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Two cuts closer than this touch: no material is left between them.
constexpr double kContact = 2e-5;

std::string count(size_t n) { return jsNumber(static_cast<double>(n)); }

// The plural letter of a count: "" for one, else `letter`.
const char* plural(size_t n, const char* letter = "s") { return n == 1 ? "" : letter; }

// Leaves partIds and nodeIds empty; a check that can name the parts or nodes involved fills them
// in afterwards.
Problem make(ProblemLevel level, std::string title, std::optional<std::string> detail = {}) {
  Problem p;
  p.level = level;
  p.title = std::move(title);
  p.detail = std::move(detail);
  return p;
}

// The preventive wall in millimetres that the per-part checks compare against: the largest of a 1
// mm floor, two kerf widths and half the thickness. With a kerf of 0.15 and a thickness of 3 the
// candidates are 1, 0.3 and 1.5, so the wall is 1.5. The floor also guarantees a positive limit,
// which toothCheck relies on before it divides by edge lengths.
double referenceWall(const FlatPart& part, double kerf) {
  return std::max({1.0, 2 * kerf, 0.5 * part.thickness});
}

// ---- Distances between cut paths -------------------------------------------------------------

struct Path {
  // Borrowed, not owned: the point list has to outlive the Path and must not be resized while the
  // Path is in use.
  const std::vector<Vec2>* points;
  bool closed;
  Bounds2 box;
  // A closed path has one extra segment, from the last point back to the first: four points give 4
  // segments closed and 3 open. Below two points there is nothing to measure, and the early return
  // also keeps n - 1 from wrapping around when n is 0.
  size_t segments() const {
    const size_t n = points->size();
    if (n < 2) return 0;
    return closed ? n : n - 1;
  }
  Vec2 start(size_t i) const { return (*points)[i]; }
  // The modulo only wraps for the closing segment of a closed path; on an open one, i + 1 stays
  // below the point count.
  Vec2 end(size_t i) const { return (*points)[(i + 1) % points->size()]; }
};

// Keeps the address of `points`, so it must be given a vector that lives on in the caller, not a
// temporary.
Path makePath(const std::vector<Vec2>& points, bool closed) {
  return Path{&points, closed, ringBounds(points)};
}

// Gap between two boxes; 0 when they overlap.
double boxGap(const Bounds2& a, const Bounds2& b) {
  // On each axis at most one of the two differences is positive, and that one is the separation;
  // when the spans overlap both are zero or negative and 0.0 wins. Spans 0..10 and 13..20 give 13
  // - 10 = 3 against 0 - 20 = -20, hence 3.
  const double dx = std::max({0.0, b.minX - a.maxX, a.minX - b.maxX});
  const double dy = std::max({0.0, b.minY - a.maxY, a.minY - b.maxY});
  return length2({dx, dy});
}

Bounds2 segmentBox(Vec2 a, Vec2 b) {
  return Bounds2{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Shortest distance between segments ab and cd. The four cross products tell on which side of one
// segment the ends of the other lie; strictly opposite sides both ways mean a true crossing, so
// the distance is 0. Otherwise the minimum is reached at one of the four endpoints, and measuring
// each endpoint against the other segment finds it. Touching and collinear segments have a zero
// cross product, fail the strict test and are settled by those endpoint distances.
double segmentDistance(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const double d1 = cross2(sub2(b, a), sub2(c, a));
  const double d2 = cross2(sub2(b, a), sub2(d, a));
  const double d3 = cross2(sub2(d, c), sub2(a, c));
  const double d4 = cross2(sub2(d, c), sub2(b, c));
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return 0;
  }
  const double gap = std::min({closestOnSegment(a, c, d).d, closestOnSegment(b, c, d).d,
                               closestOnSegment(c, a, b).d, closestOnSegment(d, a, b).d});
  // Rounding residue is snapped to an exact 0, which lets the `best > 0` loops of the callers stop
  // at once.
  return gap <= 1e-9 ? 0 : gap;
}

// True when the boxes are at least `best` apart. The gap is never shorter than either of its sides,
// so most pairs are settled without the square root.
bool boxesApart(const Bounds2& a, const Bounds2& b, double best) {
  const double dx = std::max({0.0, b.minX - a.maxX, a.minX - b.maxX});
  const double dy = std::max({0.0, b.minY - a.maxY, a.minY - b.maxY});
  // Either side alone can settle the pair. With best = 1.5 and dx = dy = 1.2 neither does, and the
  // full gap of about 1.70 is needed to tell that the boxes are apart.
  if (dx >= best || dy >= best) return true;
  if (dx == 0 && dy == 0) return false;
  return boxGap(a, b) >= best;
}

// The smallest segment-to-segment distance between two paths when it is below `best`, else
// `best`. Segment pairs whose boxes are already `best` apart cannot improve it and are skipped.
double pathDistance(const Path& p, const Path& q, double best) {
  // `best` only shrinks, so each closer pair makes the box tests below reject more. At 0 nothing
  // can improve it and both loops end.
  for (size_t i = 0; i < p.segments() && best > 0; ++i) {
    const Vec2 a = p.start(i), b = p.end(i);
    const Bounds2 boxA = segmentBox(a, b);
    // Tested against the whole of q first: one comparison can spare the entire inner loop.
    if (boxesApart(boxA, q.box, best)) continue;
    for (size_t j = 0; j < q.segments() && best > 0; ++j) {
      const Vec2 c = q.start(j), d = q.end(j);
      if (boxesApart(boxA, segmentBox(c, d), best)) continue;
      best = std::min(best, segmentDistance(a, b, c, d));
    }
  }
  return best;
}

// Compares the first and last points of both paths in all four combinations. Both paths must have
// points; closestPair ensures it by dropping those without segments.
bool shareEnd(const Path& p, const Path& q) {
  const Vec2 ends[2][2] = {{p.points->front(), p.points->back()},
                           {q.points->front(), q.points->back()}};
  for (Vec2 e : ends[0]) {
    for (Vec2 f : ends[1]) {
      if (distance2(e, f) <= kContact) return true;
    }
  }
  return false;
}

// The smallest distance between any two of the paths when it is below `limit`, else `limit`.
// Paths are swept in order of their left edge, so only neighbours closer than the best distance
// so far are measured: a plate with hundreds of holes costs little more than its close pairs.
double closestPair(const std::vector<Path>& paths, double limit) {
  std::vector<size_t> order;
  // Paths without segments are left out here, so the sweep never measures them or asks for their
  // end points.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].segments() > 0) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return paths[a].box.minX < paths[b].box.minX; });
  double best = limit;
  for (size_t k = 0; k < order.size() && best > 0; ++k) {
    const Path& p = paths[order[k]];
    for (size_t m = k + 1; m < order.size() && best > 0; ++m) {
      const Path& q = paths[order[m]];
      // Stopping is right only because of the sort: later paths start at least as far to the
      // right. If p ends at x = 10 and best is 1.5, a path starting at 11.5 or beyond cannot come
      // closer, nor can its successors.
      if (q.box.minX - p.box.maxX >= best) break;
      // This has to be `continue`, not `break`: boxes that are apart vertically say nothing about
      // the next path in the left-edge order.
      if (boxesApart(p.box, q.box, best)) continue;
      // Open cuts that meet at an end form one continued line; measured, they would give distance
      // 0 and be reported as touching. The exemption covers the pair as a whole and does not apply
      // once either path is closed.
      if (!p.closed && !q.closed && shareEnd(p, q)) continue;
      best = pathDistance(p, q, best);
    }
  }
  return best;
}

// ---- Per-part checks -------------------------------------------------------------------------

std::optional<Problem> kerfCheck(const FlatPartPtr& partPtr, double kerf, KerfMemo* kerfs) {
  // Reports at most one finding, the first that applies: the compensation failed, the part
  // vanished, it split, or it lost internal cuts. Each of them is grave and therefore blocks
  // export.
  const FlatPart& part = *partPtr;
  KerfOutcomePtr held;
  try {
    // `held` is declared outside the try block because the `outcome` reference below points into
    // what it holds.
    held = compensatedOutline(partPtr, kerf, kerfs);
  } catch (const GeometryError& e) {
    // An outline the region operations cannot take is no more cut than one that vanishes.
    return make(ProblemLevel::kGrave, prefixed(part.label, e.what()));
  }
  const KerfOutcome& outcome = *held;
  const std::string k = jsNumber(kerf);
  if (outcome.regions.empty()) {
    return make(
        ProblemLevel::kGrave, prefixed(part.label, "la pieza desaparece al compensar el kerf"),
        "El kerf de " + k + " mm elimina la pieza. Aumentá sus dimensiones o usá un haz más fino.");
  }
  if (outcome.regions.size() > 1) {
    return make(ProblemLevel::kGrave,
                prefixed(part.label, "la pieza se divide al compensar el kerf"),
                "El kerf de " + k + " mm deja " + count(outcome.regions.size()) +
                    " fragmentos. Ensanchá los cuellos antes de cortar.");
  }
  if (outcome.lostHoles > 0) {
    const size_t n = static_cast<size_t>(outcome.lostHoles);
    return make(
        ProblemLevel::kGrave,
        prefixed(part.label, "el kerf elimina " + count(n) + (n == 1 ? " rasgo" : " rasgos")),
        n == 1 ? "Un corte interno es más angosto que el haz. Ensanchá ese rasgo o usá un "
                 "haz más fino."
               : "Hay cortes internos más angosto que el haz. Ensanchá esos rasgos o usá un "
                 "haz más fino.");
  }
  return std::nullopt;
}

// Measures the nominal holes against the nominal outer contour, not the compensated outline used
// by kerfCheck. The kerf enters only through `wall`.
std::optional<Problem> edgeCheck(const FlatPart& part, double wall) {
  if (part.nominal.holes.empty()) return std::nullopt;
  const Path outer = makePath(part.nominal.outer, true);
  // Starting at `wall` makes it both the search limit and the "nothing found" value: if no hole
  // comes closer, d comes back unchanged and the part passes. Each hole then only has to beat the
  // smallest distance so far.
  double d = wall;
  for (const Ring& hole : part.nominal.holes) d = pathDistance(makePath(hole, true), outer, d);
  if (d >= wall) return std::nullopt;
  const std::string title = prefixed(part.label, "ranura próxima al canto");
  // Contact is grave because no material remains; a thin but existing wall only asks for a look
  // and does not block export.
  if (d <= kContact) {
    return make(ProblemLevel::kGrave, title,
                "El corte interno alcanza el contorno y abre la pieza. Separá los cortes antes de "
                "exportar.");
  }
  return make(ProblemLevel::kRevisar, title,
              "Quedan " + jsToFixed(d, 2) + " mm de material; referencia preventiva " +
                  jsToFixed(wall, 2) + " mm. Revisá el material y hacé una prueba de corte.");
}

std::optional<Problem> thinWallCheck(const FlatPart& part, double wall) {
  std::vector<Path> paths;
  for (const Ring& hole : part.nominal.holes) paths.push_back(makePath(hole, true));
  // The slits of a hinge run close together by design and would trip this check on every such
  // part. Only the open cuts are exempt; the holes of a hinge are still compared with each other.
  if (!isLivingHinge(part)) {
    for (const Polyline& cut : part.openCuts) paths.push_back(makePath(cut, false));
  }
  // Only the closest pair is measured out, so a part gets one finding here however many of its
  // walls are thin.
  const double d = closestPair(paths, wall);
  if (d >= wall) return std::nullopt;
  const std::string title = prefixed(part.label, "pared mínima insuficiente entre cortes internos");
  if (d <= kContact) {
    return make(ProblemLevel::kGrave, title,
                "Los cortes internos se tocan o cruzan: no queda pared entre ellos. Separalos "
                "antes de exportar.");
  }
  return make(ProblemLevel::kRevisar, title,
              "Quedan " + jsToFixed(d, 2) + " mm de material entre cortes; referencia preventiva " +
                  jsToFixed(wall, 2) +
                  " mm. Separá los cortes o verificá con una prueba de corte.");
}

// A short edge between two long ones that run in opposite directions, square to them: the top of
// a tooth or the bottom of a notch, too narrow to survive the cut.
std::optional<Problem> toothCheck(const FlatPart& part, double wall) {
  const Ring& ring = part.nominal.outer;
  const size_t n = ring.size();
  bool flagged = false;
  // With n = 0 the first condition already fails, so the modulo below never divides by zero.
  for (size_t i = 0; i < n && n >= 3 && !flagged; ++i) {
    // The candidate is the edge p1-p2, with its neighbours on both sides. Indices wrap around so
    // that a tooth lying across the start of the ring is found too.
    const Vec2 p0 = ring[(i + n - 1) % n], p1 = ring[i], p2 = ring[(i + 1) % n],
               p3 = ring[(i + 2) % n];
    const Vec2 before = sub2(p1, p0), edge = sub2(p2, p1), after = sub2(p3, p2);
    const double c = length2(before), s = length2(edge), l = length2(after);
    // Edges within contact distance count as points, not as teeth. Demanding neighbours at least
    // `wall` long keeps short runs, such as the facets of a curve, from being flagged, and since
    // `wall` is at least 1 it also keeps the divisions below away from zero.
    if (s < kContact || s >= wall || c < wall || l < wall) continue;
    const Vec2 ub = scale2(before, 1 / c), ua = scale2(after, 1 / l);
    // A dot product under -0.999 means the neighbours run opposite to within about 2.6 degrees;
    // the second test allows the edge to lean by 0.1 % of its length. For (0,0), (0,10), (1,10),
    // (1,0) and a wall of 1.5, the edge is 1 long, the directions are (0,1) and (0,-1), the
    // products are -1 and 0, and the tooth is flagged. With an edge 2 long it would be skipped
    // earlier.
    flagged = dot2(ub, ua) < -0.999 && std::abs(dot2(ub, edge)) < 0.001 * s;
  }
  if (!flagged) return std::nullopt;
  return make(ProblemLevel::kRevisar, prefixed(part.label, "diente o cuello estrecho"),
              "Hay un tramo entre escalones menor a " + jsToFixed(wall, 2) +
                  " mm. Reducí la cantidad de dientes o aumentá su ancho; verificá con un corte "
                  "de prueba.");
}

// Segments of internal cuts grouped by the line they lie on; two intervals of one line that
// overlap are a cut the machine would trace twice.
std::optional<Problem> overlapCheck(const FlatPart& part) {
  using LineKey = std::tuple<int64_t, int64_t, int64_t>;
  // A line is identified by its unit direction and its offset from the origin. The key uses
  // rounded integers because values computed from different segments of one line differ in their
  // last digits and would not match as doubles.
  std::map<LineKey, std::vector<std::pair<double, double>>> lines;
  auto key = [](double x) { return static_cast<int64_t>(std::llround(x * 1e6)); };
  auto addSegment = [&](Vec2 a, Vec2 b) {
    const double len = distance2(a, b);
    // A segment this short has no dependable direction, and at length 0 the division below would
    // fail.
    if (len < 1e-6) return;
    Vec2 d = scale2(sub2(b, a), 1 / len);
    // Gives both travel directions of a line the same key by pointing d to the right, or upwards
    // when it is vertical. The 1e-9 margin lets y decide when x is only rounding noise.
    if (d.x < 0 || (std::abs(d.x) < 1e-9 && d.y < 0)) d = scale2(d, -1);
    // For the segment from (10,5) to (0,5), d is flipped to (1,0), the offset is 1 * 5 - 0 * 10 =
    // 5 and the positions along the line are 10 and 0, stored as the interval 0..10. The same
    // segment drawn the other way gives identical values.
    const double offset = d.x * a.y - d.y * a.x;
    const double ta = dot2(d, a), tb = dot2(d, b);
    lines[{key(d.x), key(d.y), key(offset)}].push_back({std::min(ta, tb), std::max(ta, tb)});
  };
  auto addPath = [&](const std::vector<Vec2>& points, bool closed) {
    const Path path = makePath(points, closed);
    for (size_t i = 0; i < path.segments(); ++i) addSegment(path.start(i), path.end(i));
  };
  // The outer contour is not included: only holes and open cuts are compared, including segments
  // of one and the same path.
  for (const Ring& hole : part.nominal.holes) addPath(hole, true);
  for (const Polyline& cut : part.openCuts) addPath(cut, false);
  bool overlap = false;
  for (auto& [line, intervals] : lines) {
    std::sort(intervals.begin(), intervals.end());
    // Minus infinity keeps the first interval of a line from counting as an overlap.
    double reach = -INFINITY;
    for (const auto& [start, end] : intervals) {
      // The tolerance lets cuts that merely meet end to end pass. After 0..10, an interval
      // starting at 8 overlaps, while one starting at 10 does not.
      if (start < reach - kContact) overlap = true;
      // The maximum is needed because an interval may lie inside an earlier one: after 0..10 and
      // 2..3 the reach must stay at 10.
      reach = std::max(reach, end);
    }
    if (overlap) break;
  }
  if (!overlap) return std::nullopt;
  return make(ProblemLevel::kRevisar, prefixed(part.label, "cortes superpuestos"),
              "Hay segmentos repetidos: la máquina podría pasar dos veces por el mismo corte. "
              "Revisá y eliminá los trazos duplicados.");
}

void checkPart(const FlatPartPtr& partPtr, double kerf, KerfMemo* kerfs,
               std::vector<Problem>& out) {
  const FlatPart& part = *partPtr;
  const double wall = referenceWall(part, kerf);
  // All five checks run even when an earlier one finds something, and the braced list fixes the
  // order of the findings. Elements of an initializer list are const, so `found` is a copy, which
  // may then be changed and moved from.
  for (std::optional<Problem> found :
       {kerfCheck(partPtr, kerf, kerfs), edgeCheck(part, wall), thinWallCheck(part, wall),
        toothCheck(part, wall), overlapCheck(part)}) {
    if (found) {
      found->partIds = {part.id};
      out.push_back(std::move(*found));
    }
  }
}

// ---- Document and crossings ------------------------------------------------------------------

std::string text(const Json& object, std::string_view key) {
  // A missing key and a value that is not a string both read as "", which the callers treat as not
  // set.
  const Json* v = member(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

const Json* mainMaterial(const Document& doc) { return doc->field("material"); }

// Falls back to 0 when the document has no main material.
double mainKerf(const Document& doc) {
  const Json* material = mainMaterial(doc);
  return material ? readMaterial(*material).kerf : 0;
}

// The kerf the part is compensated with: its own material's.
double kerfOfPart(const Document& doc, const FlatPart& part) {
  // The main material is tried first, by id, then the document's `materials` table, keyed by
  // material id. A part whose material is in neither gets the main kerf.
  const Json* base = mainMaterial(doc);
  if (base && text(*base, "id") == part.materialId) return readMaterial(*base).kerf;
  const Json* materials = doc->field("materials");
  const Json* own = materials ? member(*materials, part.materialId) : nullptr;
  return own ? readMaterial(*own).kerf : mainKerf(doc);
}

// Keeps the order of first appearance, so the ids and kinds in a finding follow the crossings.
void addDistinct(std::vector<std::string>& list, const std::string& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

struct CrossingView {
  std::string a, b, kind, mode, jointId;
  bool cut;
};

// Entries that are not objects are skipped. A missing `cut` reads as false, so such a crossing
// later counts as unresolved unless its mode is "free" or its joint was already reported.
std::vector<CrossingView> readCrossings(const Assembly& assembly) {
  std::vector<CrossingView> out;
  for (const Json& c : assembly.crossings) {
    if (!c.is_object()) continue;
    out.push_back({text(c, "a"), text(c, "b"), text(c, "kind"), text(c, "mode"), text(c, "jointId"),
                   boolOr(member(c, "cut"), false)});
  }
  return out;
}

// Looks only at finger and tab joints that were actually cut, and warns when the square edge of a
// plate would stick out. Crossings naming a part that is not in the assembly are passed over.
void obliqueJoints(const Assembly& assembly, const std::vector<CrossingView>& crossings,
                   std::vector<Problem>& out) {
  std::unordered_map<std::string, const FlatPart*> byId;
  for (const FlatPartPtr& p : assembly.parts) byId.emplace(p->id, p.get());
  for (const CrossingView& c : crossings) {
    if (!c.cut || (c.kind != "finger" && c.kind != "tab")) continue;
    auto a = byId.find(c.a), b = byId.find(c.b);
    if (a == byId.end() || b == byId.end()) continue;
    // Rounding can push the dot product of two unit normals slightly past 1, where acos returns
    // NaN; the clamp prevents that.
    const double cosine = std::clamp(dot3(a->second->frame.n, b->second->frame.n), -1.0, 1.0);
    const double theta = std::acos(cosine);
    // Parallel plates have no edge sticking out at an angle.
    if (theta < 1e-6 || theta > std::numbers::pi - 1e-6) continue;
    // The thicker plate times the cosine of the angle between the normals. For 3 mm plates at 60
    // degrees it is 3 * 0.5 = 1.5 mm and is reported; at 88 degrees it is about 0.10 mm and falls
    // under the 0.2 mm limit; at a right angle it is practically zero.
    const double protrusion =
        std::max(a->second->thickness, b->second->thickness) * std::abs(cosine);
    if (protrusion <= 0.2) continue;
    Problem p = make(ProblemLevel::kRevisar,
                     "Unión oblicua a " + jsToFixed(theta * 180 / std::numbers::pi, 0) +
                         "°: canto cuadrado visible",
                     "El láser no bisela: una punta sobresale hasta " + jsToFixed(protrusion, 2) +
                         " mm. Verificá esa terminación antes de cortar.");
    p.partIds = {c.a, c.b};
    out.push_back(std::move(p));
  }
}

// Turns each evaluation report into a grave finding. If its joint id matches an uncut crossing,
// the finding names that crossing's two parts and the id goes into `reported`; otherwise it names
// the report's nodes. crossingFindings reads `reported` to avoid listing the same joint again, so
// this has to run first.
void evaluationProblems(const ReviewInput& input, const std::vector<CrossingView>& crossings,
                        std::unordered_set<std::string>& reported, std::vector<Problem>& out) {
  for (const ProblemReport& report : input.problems) {
    Problem p = make(ProblemLevel::kGrave, report.text,
                     "Ese rasgo NO está en la pieza. Si cortás así, sale sin él.");
    const CrossingView* found = nullptr;
    if (!report.jointId.empty()) {
      for (const CrossingView& c : crossings) {
        if (!c.cut && c.jointId == report.jointId) {
          found = &c;
          break;
        }
      }
    }
    if (found) {
      reported.insert(found->jointId);
      p.partIds = {found->a, found->b};
    } else {
      p.nodeIds = report.nodeIds;
    }
    out.push_back(std::move(p));
  }
}

// Sketches that guide a curved wall or a path module are paths, not outlines to close.
std::unordered_set<std::string> guideSketches(const Document& doc) {
  // Visibility is not tested here: a sketch stays a guide even when the shape that uses it is
  // hidden.
  std::unordered_set<std::string> guides;
  for (const NodePtr& node : doc->nodes().ordered()) {
    if (!node->isShape()) continue;
    if (auto guide = node->stringField("guideId")) guides.insert(*guide);
    if (node->sourceKind() != "pattern") continue;
    const Json* params = member(*node->source(), "params");
    const Json* trace = params ? member(*params, "moduleTrace") : nullptr;
    if (trace && !text(*trace, "guide").empty()) guides.insert(text(*trace, "guide"));
  }
  return guides;
}

void openOutlines(const Document& doc, std::vector<Problem>& out) {
  const std::unordered_set<std::string> guides = guideSketches(doc);
  for (const NodePtr& node : doc->nodes().ordered()) {
    if (!node->isShape() || !node->visible() || node->sourceKind() != "sketch") continue;
    // A guide is legitimately open, so closing or deleting it as the message advises would be
    // wrong.
    if (guides.count(node->id())) continue;
    const Json* sketch = member(*node->source(), "sketch");
    const Json* points = sketch ? member(*sketch, "nodes") : nullptr;
    if (!points || !points->is_array() || points->size() < 2) continue;
    // A sketch without a `closed` flag counts as open.
    if (boolOr(member(*sketch, "closed"), false)) continue;
    Problem p = make(ProblemLevel::kGrave, prefixed(node->name(), "contorno abierto"),
                     "Cerralo en Boceto o eliminá ese trazo antes de exportar.");
    p.nodeIds = {node->id()};
    out.push_back(std::move(p));
  }
}

// Sorts the crossings into three groups and emits at most one finding for each: uncut ones nobody
// resolved, cuts without a kind, and proper joint cuts. The first two are grave; the last is a
// positive note.
void crossingFindings(const std::vector<CrossingView>& crossings,
                      const std::unordered_set<std::string>& reported, std::vector<Problem>& out) {
  size_t unresolved = 0, orphans = 0, traceable = 0;
  std::vector<std::string> unresolvedParts, orphanParts, kinds;
  for (const CrossingView& c : crossings) {
    if (!c.cut) {
      // A crossing set to "free" was left uncut on purpose, and one whose joint is in `reported`
      // already has its own grave finding.
      if (c.mode == "free" || (!c.jointId.empty() && reported.count(c.jointId))) continue;
      ++unresolved;
      addDistinct(unresolvedParts, c.a);
      addDistinct(unresolvedParts, c.b);
    } else if (c.kind.empty()) {
      ++orphans;
      addDistinct(orphanParts, c.a);
      addDistinct(orphanParts, c.b);
    } else {
      ++traceable;
      addDistinct(kinds, c.kind);
    }
  }
  if (unresolved) {
    Problem p =
        make(ProblemLevel::kGrave,
             count(unresolved) + " encuentro" + plural(unresolved) + " sin resolver",
             "Las piezas se cruzan y no hay ranura: en la madera no entran. Elegí encastre, "
             "recorte o libre en la barra del visor.");
    p.partIds = std::move(unresolvedParts);
    out.push_back(std::move(p));
  }
  if (orphans) {
    Problem p =
        make(ProblemLevel::kGrave, count(orphans) + " ranura" + plural(orphans) + " sin dueño",
             "Mové una de las piezas para recalcular el encuentro. No se exporta geometría "
             "huérfana.");
    p.partIds = std::move(orphanParts);
    out.push_back(std::move(p));
  }
  if (traceable) {
    std::string detail;
    // The separator goes before every kind but the first, as in "finger · tab".
    for (size_t i = 0; i < kinds.size(); ++i) detail += (i ? " · " : "") + kinds[i];
    out.push_back(make(
        ProblemLevel::kOk,
        count(traceable) + " corte" + plural(traceable) + " de unión trazable" + plural(traceable),
        detail));
  }
}

void unplacedParts(const SheetLayout* layout, std::vector<Problem>& out) {
  // Without a layout there are no sheets to judge, so nothing is reported.
  if (!layout || layout->unplaced.empty()) return;
  const size_t n = layout->unplaced.size();
  Problem p =
      make(ProblemLevel::kGrave,
           count(n) + " pieza" + plural(n) + " no entra" + plural(n, "n") + " en la plancha",
           "Empezando por «" + layout->unplaced.front()->label +
               "». Achicala o usá una chapa más grande.");
  for (const FlatPartPtr& part : layout->unplaced) p.partIds.push_back(part->id);
  out.push_back(std::move(p));
}

// Added to every review of a model that has parts. Its level is "revisar", so it never blocks
// export. It shows the main material's kerf, even when parts of other materials are compensated
// with their own.
Problem kerfReminder(const Document& doc) {
  const Json* fit = doc->field("fit");
  const double clearance = numberOr(fit ? member(*fit, "clearance") : nullptr, 0);
  return make(ProblemLevel::kRevisar,
              "Kerf configurado: " + jsNumber(mainKerf(doc)) + " mm · holgura " +
                  jsNumber(clearance) + " mm",
              "Si no los mediste en TU máquina con TU madera, cortá primero la tira de "
              "calibración: es media hora que evita cortar toda la plancha dos veces.");
}

}  // namespace

const char* levelName(ProblemLevel level) {
  switch (level) {
    case ProblemLevel::kOk:
      return "ok";
    case ProblemLevel::kRevisar:
      return "revisar";
    case ProblemLevel::kGrave:
      return "grave";
  }
  // Reached only by a value outside the enumeration; it gives the function a result on every path.
  return "ok";
}

Json problemToJson(const Problem& problem) {
  Json out = Json::object();
  out["level"] = levelName(problem.level);
  out["title"] = problem.title;
  if (problem.detail) out["detail"] = *problem.detail;
  if (!problem.partIds.empty()) out["partIds"] = problem.partIds;
  if (!problem.nodeIds.empty()) out["nodeIds"] = problem.nodeIds;
  return out;
}

// Both conditions are needed: a bent part without open cuts, or open cuts on a part without a
// bend, is not a hinge and gets the full wall check.
bool isLivingHinge(const FlatPart& part) { return !part.bend.is_null() && !part.openCuts.empty(); }

std::vector<Problem> partChecks(const std::vector<FlatPartPtr>& parts, double kerf,
                                KerfMemo* kerfs) {
  std::vector<Problem> out;
  for (const FlatPartPtr& part : parts) checkPart(part, kerf, kerfs, out);
  return out;
}

std::vector<Problem> partChecks(const std::vector<FlatPartPtr>& parts, const Document& doc,
                                KerfMemo* kerfs) {
  std::vector<Problem> out;
  for (const FlatPartPtr& part : parts) checkPart(part, kerfOfPart(doc, *part), kerfs, out);
  return out;
}

std::vector<Problem> reviewModel(const ReviewInput& input) {
  // Without parts the other checks have nothing to work on, so this one grave finding is the whole
  // review, and canExport is false for it.
  if (!input.assembly || input.assembly->parts.empty()) {
    return {make(ProblemLevel::kGrave, "No hay ninguna pieza que cortar",
                 "Dibujá algo en Boceto, o levantá una figura del catálogo.")};
  }
  const Assembly& assembly = *input.assembly;
  // A bought rod is not cut: its checks and its count belong to the sheets' parts only.
  std::vector<FlatPartPtr> cut;
  for (const FlatPartPtr& part : assembly.parts) {
    if (!isBoughtPart(*part)) cut.push_back(part);
  }
  std::vector<Problem> out = partChecks(cut, input.doc, input.kerfs);
  const std::vector<CrossingView> crossings = readCrossings(assembly);
  obliqueJoints(assembly, crossings, out);
  std::unordered_set<std::string> reported;
  // Must come before crossingFindings, which uses the joint ids collected here.
  evaluationProblems(input, crossings, reported, out);
  openOutlines(input.doc, out);
  crossingFindings(crossings, reported, out);
  unplacedParts(input.layout, out);
  out.push_back(kerfReminder(input.doc));
  // Asked only after every check has added its findings, since a single grave one withholds the
  // summary. "Revisar" findings do not. The summary is inserted at the front so that it heads the
  // list.
  if (canExport(out)) {
    const size_t n = cut.size();
    // With no layout the summary assumes one sheet.
    const size_t m = input.layout ? input.layout->sheets.size() : 1;
    out.insert(out.begin(),
               make(ProblemLevel::kOk, count(n) + " pieza" + plural(n) + " en " + count(m) +
                                           " plancha" + plural(m) + ", sin rasgos rechazados"));
  }
  return out;
}

// An empty list has no grave finding and so allows export.
bool canExport(const std::vector<Problem>& problems) {
  return std::none_of(problems.begin(), problems.end(),
                      [](const Problem& p) { return p.level == ProblemLevel::kGrave; });
}

}  // namespace varkel
