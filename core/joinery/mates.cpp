// Edge mates, rest classification and the face distance constraints.
#include "joinery/mates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "joinery/joint_geometry.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {

namespace {

// The jump a candidate may make and still count as already in place.
constexpr double kJumpTolerance = 0.2;
// Two answers whose moves start this close are the same answer.
constexpr double kTransformTie = 0.5;
// Rivals within this score of the best count as equally good under strictTie. The next constant
// does the same for midpoint distances in the fromAnywhere search.
constexpr double kScoreTie = 0.15;
constexpr double kAnywhereTie = 1;
// Plates whose normals agree this closely lie flat on each other.
constexpr double kFlatCosine = 0.94;
// Two ways of resting whose travel differs by less than this are reported as a tie.
constexpr double kRestTie = 0.05;

// Rounding can push the dot product of two unit vectors slightly past 1, where acos would return
// NaN.
double clamp1(double x) { return std::clamp(x, -1.0, 1.0); }

// The part of e's projection on its own direction that f's projection covers.
double projectedOverlap(const StraightEdge& e, const StraightEdge& f) {
  // Measures f's ends along e from e.a, then clips them to [0, e.length]. For an e of length 10
  // and an f running from 4 to 15, the overlap is 6. Taking min and max makes f's own direction
  // irrelevant.
  const double fa = dot3(sub3(f.a, e.a), e.dir), fb = dot3(sub3(f.b, e.a), e.dir);
  const double lo = std::max(0.0, std::min(fa, fb));
  const double hi = std::min(e.length, std::max(fa, fb));
  return std::max(0.0, hi - lo);
}

// The distance of p from the line through e.
double lineDistance(const StraightEdge& e, Vec3 p) {
  Vec3 d = sub3(p, e.mid);
  return length3(sub3(d, scale3(e.dir, dot3(d, e.dir))));
}

// The rotation that takes the frame (x0, y0, x0 × y0) onto (x1, y1, x1 × y1), as a frame at the
// origin.
Frame rotationBetween(Vec3 x0, Vec3 y0, Vec3 x1, Vec3 y1) {
  // Each pair must be orthonormal. The third axes come from cross products, so the result is a
  // pure rotation without mirroring.
  const Vec3 z0 = cross3(x0, y0), z1 = cross3(x1, y1);
  auto image = [&](Vec3 axis) {
    return add3(add3(scale3(x1, dot3(x0, axis)), scale3(y1, dot3(y0, axis))),
                scale3(z1, dot3(z0, axis)));
  };
  return Frame{Vec3{0, 0, 0}, image({1, 0, 0}), image({0, 1, 0}), image({0, 0, 1})};
}

// The present angle between the two plates about the shared edge direction h.
double presentAngle(const StraightEdge& e, const StraightEdge& f, Vec3 h) {
  // Dropping the parts along h leaves the angle as seen looking down the shared edge.
  Vec3 ei = sub3(e.inward, scale3(h, dot3(e.inward, h)));
  Vec3 fi = sub3(f.inward, scale3(h, dot3(f.inward, h)));
  // When e's inward direction runs mostly along h, too little is left to measure an angle from, so
  // a right angle is assumed.
  if (length3(ei) < 0.5) return 90 * kDegree;
  return std::acos(clamp1(dot3(normalize3(ei), normalize3(fi))));
}

}  // namespace

Vec3 transformPoint(const Frame& t, Vec3 p) { return frameToWorld(t, {p.x, p.y}, p.z); }

// The origin is left out on purpose: a direction turns with the transform but does not shift.
Vec3 transformDirection(const Frame& t, Vec3 d) {
  return add3(add3(scale3(t.u, d.x), scale3(t.v, d.y)), scale3(t.n, d.z));
}

Frame applyWorldTransform(const Frame& placement, const Frame& parentWorld,
                          const Frame& transform) {
  const Frame world = composeFrames(parentWorld, placement);
  // Composition applies the rightmost frame first: the node is moved in world space and then
  // expressed again in its parent's frame.
  return composeFrames(invertFrame(parentWorld), composeFrames(transform, world));
}

// Builds four possible placements of e against f, picks one, derives the rigid move from it and
// finally measures the overlap that results.
std::optional<MateCandidate> mateTransform(const StraightEdge& e, const StraightEdge& f,
                                           const std::string& mode, std::optional<double> dihedral,
                                           double dihedralStep, double minOverlap) {
  // Flipped where needed so that h points roughly the way e does, which keeps the move from
  // reversing the edge.
  const Vec3 h = dot3(f.dir, e.dir) < 0 ? scale3(f.dir, -1) : f.dir;
  double s = 90 * kDegree;
  if (mode == "hinge") {
    if (dihedral) {
      s = *dihedral;
    } else {
      const double step = dihedralStep > 0 ? dihedralStep : 15 * kDegree;
      // Snaps to the nearest multiple of the step: 50° with a 15° step rounds 3.33 to 3 and gives
      // 45°.
      s = std::round(presentAngle(e, f, h) / step) * step;
    }
    // Applies to given angles as well as snapped ones, so a hinge does not fold flat or open
    // fully.
    s = std::clamp(s, 15 * kDegree, 165 * kDegree);
  }
  // A mode other than "hinge" or "coplanar" is handled, and reported below, as perpendicular with
  // s at 90°; `dihedral` is read for hinges only.
  const bool coplanar = mode == "coplanar";

  struct Placement {
    Vec3 d, inward, mid;
    bool own;
    double turn, jump;
  };
  std::vector<Placement> candidates;
  // `own` placements keep the direction h and the others reverse it; sigma picks the side of f's
  // plate. The own ones come first, so they win ties under the strict comparisons below.
  for (int own = 1; own >= 0; --own) {
    const Vec3 d = own ? h : scale3(h, -1);
    for (double sigma : {1.0, -1.0}) {
      Placement p{d, {}, {}, own == 1, 0, 0};
      if (coplanar) {
        // The plates extend away from each other and the edge midpoints coincide. Neither d nor
        // sigma affects this, so the four placements share the same turn and jump.
        p.inward = scale3(f.inward, -1);
        p.mid = f.mid;
      } else {
        p.inward = rotateAboutAxis(f.inward, d, -sigma * s);
        const Vec3 normal = rotateAboutAxis(f.normal, d, -sigma * s);
        // From f's midpoint, go half of f's thickness along its normal and half of e's along the
        // turned normal, both towards sigma. Two plates 4 thick at a right angle give 2 along each
        // normal, so the slabs meet at their faces rather than their mid-planes.
        p.mid = add3(
            f.mid, scale3(add3(scale3(f.normal, f.thickness / 2), scale3(normal, e.thickness / 2)),
                          sigma));
      }
      p.turn = 1 - dot3(e.inward, p.inward);
      p.jump = length3(sub3(p.mid, e.mid));
      candidates.push_back(p);
    }
  }
  const Placement* best = nullptr;
  for (const Placement& p : candidates) {
    // First choice is a placement that e already occupies to within the tolerance, reversed ones
    // included; the least turn decides among several.
    if (p.jump <= kJumpTolerance && (!best || p.turn < best->turn)) best = &p;
  }
  // With nothing in place, only the placements along h compete. At least one exists, so `best` is
  // set from here on.
  if (!best) {
    for (const Placement& p : candidates) {
      if (p.own && (!best || p.turn < best->turn)) best = &p;
    }
  }

  // The moving edge keeps its own direction: turning the plate end over end about its inward
  // direction would give the same slab with its outline reversed along the edge, so a plate that
  // already sits in place stays exactly as it is.
  Frame transform = rotationBetween(e.dir, e.inward, h, best->inward);
  // Picks the translation that carries e's midpoint exactly onto the chosen one, once the rotation
  // has been applied.
  transform.origin = sub3(best->mid, transformDirection(transform, e.mid));

  const Vec3 ma = transformPoint(transform, e.a), mb = transformPoint(transform, e.b);
  const Vec3 d = best->d;
  auto along = [&](Vec3 p) { return dot3(sub3(p, f.mid), d); };
  // Intersects the two edges' spans, both measured along d from f.mid. A moved edge spanning -10
  // to 10 over a target spanning -6 to 6 gives lo = -6, hi = 6 and length 12.
  const double lo = std::max(std::min(along(ma), along(mb)), std::min(along(f.a), along(f.b)));
  const double hi = std::min(std::max(along(ma), along(mb)), std::max(along(f.a), along(f.b)));
  const double length = hi - lo;
  // The negated comparison rejects NaN as well, and a minOverlap of 0 still requires some real
  // overlap.
  if (!(length > 1e-9) || length < minOverlap) return std::nullopt;

  MateCandidate c;
  c.moving = e;
  c.target = f;
  c.mode = coplanar ? "coplanar" : mode == "hinge" ? "hinge" : "perpendicular";
  c.dihedral = coplanar ? std::numbers::pi : s;
  c.distance = length3(sub3(f.mid, e.mid));
  c.transform = transform;
  const Vec3 movedMid = transformPoint(transform, e.mid);
  // `at` counts from f.mid, so the moved midpoint's own position along d is subtracted before
  // stepping from it.
  auto onMoved = [&](double at) { return add3(movedMid, scale3(d, at - along(movedMid))); };
  c.overlap.onMoving = {onMoved(lo), onMoved(hi)};
  c.overlap.onTarget = {add3(f.mid, scale3(d, lo)), add3(f.mid, scale3(d, hi))};
  c.overlap.length = length;
  c.jump = best->jump;
  c.turn = best->turn;
  return c;
}

// Tries every moving edge against every target edge, filters and scores the pairs, and lets
// mateTransform work out the move for those left.
std::optional<MateCandidate> findEdgeMate(const std::vector<StraightEdge>& moving,
                                          const std::vector<StraightEdge>& targets,
                                          const EdgeMateOptions& options) {
  std::vector<MateCandidate> found;
  for (const StraightEdge& e : moving) {
    for (const StraightEdge& f : targets) {
      // The absolute value lets edges running in opposite directions through; the default of 0.985
      // allows about 10° between them.
      if (std::fabs(dot3(e.dir, f.dir)) < options.minParallelism) continue;
      double score = 0;
      if (!options.fromAnywhere) {
        const double midDistance = length3(sub3(f.mid, e.mid));
        const double line = lineDistance(e, f.mid);
        // The distance to e's line cannot exceed the distance between midpoints, so a long edge
        // qualifies when f.mid is near its line even though the midpoints are far apart.
        if (midDistance > options.radius && line > options.radius) continue;
        const double m = std::min(e.length, f.length);
        const double ov = projectedOverlap(e, f);
        // The edges must already run side by side for at least half of the shorter one.
        if (m <= 0 || ov < options.minOverlap || ov < 0.5 * m) continue;
        score = ov / m * 0.75 + (1 - std::min(1.0, line / options.radius)) * 0.25;
        if (!(score > 0)) continue;
      }
      std::optional<MateCandidate> c =
          mateTransform(e, f, options.mode, options.dihedral, options.dihedralStep,
                        options.fromAnywhere ? 0 : options.minOverlap);
      if (!c) continue;
      // Set before `accept` runs, so the callback can read it.
      c->score = score;
      if (options.accept && !options.accept(*c)) continue;
      found.push_back(std::move(*c));
    }
  }
  if (found.empty()) return std::nullopt;
  // Pairs from anywhere carry no score and are ranked by how near their midpoints were before the
  // move. Stable sorting keeps the search order among equals.
  if (options.fromAnywhere) {
    std::stable_sort(
        found.begin(), found.end(),
        [](const MateCandidate& x, const MateCandidate& y) { return x.distance < y.distance; });
  } else {
    std::stable_sort(
        found.begin(), found.end(),
        [](const MateCandidate& x, const MateCandidate& y) { return x.score > y.score; });
  }
  const MateCandidate& best = found.front();
  if (options.strictTie) {
    for (size_t i = 1; i < found.size(); ++i) {
      const MateCandidate& other = found[i];
      const bool close = options.fromAnywhere ? other.distance - best.distance <= kAnywhereTie
                                              : best.score - other.score <= kScoreTie;
      if (!close) continue;
      // A close rival spoils the answer only if it targets another part or its transform's origin
      // differs noticeably; several edge pairs leading to the same place are not ambiguous.
      if (other.target.partId != best.target.partId ||
          length3(sub3(other.transform.origin, best.transform.origin)) > kTransformTie) {
        return std::nullopt;
      }
    }
  }
  return best;
}

// Measures how far the plates reach along the target's normal, chooses the shorter slide onto one
// of its two faces, then tests whether the slid plates meet the outline there.
std::optional<RestClassification> classifyRest(const std::vector<FlatPartPtr>& moving,
                                               const FlatPart& target) {
  if (moving.empty()) return std::nullopt;
  const Vec3 n = target.frame.n;
  const double t = target.thickness;
  bool allFlat = true;
  for (const FlatPartPtr& p : moving) {
    // The absolute value accepts plates facing either way. One plate tilted by more than about 20°
    // is enough to go on to the resting test.
    if (std::fabs(dot3(p->frame.n, n)) <= kFlatCosine) allFlat = false;
  }
  if (allFlat) return RestClassification{"de-plano", 0, {}, false};

  double lo = INFINITY, hi = -INFINITY;
  for (const FlatPartPtr& p : moving) {
    for (Vec2 q : p->nominal.outer) {
      for (double depth : {0.0, p->thickness}) {
        // Heights count from the target's frame plane, so its slab occupies 0 to t.
        const double s = dot3(sub3(frameToWorld(p->frame, q, depth), target.frame.origin), n);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
    }
  }
  // Still inverted only when the outlines held no points.
  if (lo > hi) return std::nullopt;
  // The plates stick out of both faces by more than the target's thickness. With t = 4, a reach
  // from -5 to 9 qualifies, since both sides exceed by 5.
  if (-lo > t && hi - t > t) return RestClassification{"atraviesa", 0, {}, false};

  // `below` brings the highest corner down to the frame plane, and `above` brings the lowest one
  // onto the opposite face. With t = 4 and a reach from 1 to 30 they are -30 and 3, so the plates
  // move 3 along the normal.
  const double below = -hi, above = t - lo;
  const double c = std::fabs(below) <= std::fabs(above) ? below : above;
  // Nearly equal slides leave the side undecided. Identical signed moves are excluded because they
  // lead to the same place.
  if (below != above && std::fabs(std::fabs(below) - std::fabs(above)) < kRestTie) {
    return RestClassification{"empate", std::fabs(c), {}, false};
  }

  RestClassification out{"apoya", std::fabs(c), scale3(n, c), false};
  // The moved corners that fall inside the target's slab, in the target's plane.
  std::vector<Vec2> inSlab;
  for (const FlatPartPtr& p : moving) {
    for (Vec2 q : p->nominal.outer) {
      for (double depth : {0.0, p->thickness}) {
        LocalPoint l =
            worldToFrame(target.frame, add3(frameToWorld(p->frame, q, depth), out.shift));
        // The slide puts corners exactly on a face, at depth 0 or t, so rounding needs this small
        // allowance.
        if (l.depth >= -1e-6 && l.depth <= t + 1e-6) inSlab.push_back({l.x, l.y});
      }
    }
  }
  if (inSlab.empty()) return out;
  for (Vec2 q : inSlab) {
    if (insideRegion(target.nominal, q)) {
      out.lands = true;
      return out;
    }
  }
  // No corner lands, but the edge between the two farthest ones may cross the target.
  Vec2 a = inSlab.front(), b = inSlab.front();
  // Starts below zero so that even two coincident corners replace the initial pair.
  double far = -1;
  for (size_t i = 0; i < inSlab.size(); ++i) {
    for (size_t j = i + 1; j < inSlab.size(); ++j) {
      const double dd = distance2(inSlab[i], inSlab[j]);
      if (dd > far) {
        far = dd;
        a = inSlab[i];
        b = inSlab[j];
      }
    }
  }
  // Samples are at most one unit apart, with at least 8 steps: a distance of 20.3 takes 21 steps
  // and tests 20 inner points. The ends are skipped because the corners were already tested.
  const int steps = std::max(8, static_cast<int>(std::ceil(distance2(a, b))));
  for (int k = 1; k < steps; ++k) {
    if (insideRegion(target.nominal, add2(a, scale2(sub2(b, a), static_cast<double>(k) / steps)))) {
      out.lands = true;
      break;
    }
  }
  return out;
}

namespace {

struct FaceOf {
  // Borrowed from the parts list, which must outlive the face; null when the face could not be
  // resolved.
  const FlatPart* part = nullptr;
  double sigma = 1;  // +1 for the face along +n, -1 for the frame plane
  std::string node;
};

// A missing key and a value that is not a string both read as empty text.
std::string textAt(const Json& record, const char* key) {
  const Json* v = member(record, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// The one evaluated part the face names, or nothing when none or several match.
FaceOf faceOf(const Json& face, const std::vector<FlatPartPtr>& parts) {
  FaceOf out;
  const std::string path = partPathOf(textAt(face, "partPath"));
  int found = 0;
  for (const FlatPartPtr& p : parts) {
    // Both sides go through partPathOf, so ids and stored paths are compared in the same form.
    if (partPathOf(p->id) != path) continue;
    ++found;
    out.part = p.get();
  }
  if (found != 1) out.part = nullptr;
  // Any side other than "plusN", including a missing one, means the frame plane.
  out.sigma = textAt(face, "side") == "plusN" ? 1 : -1;
  out.node = ownerNodeOf(path).value_or("");
  return out;
}

// The face's point: the frame origin, or the origin lifted through the thickness.
Vec3 facePoint(const FaceOf& f) {
  return f.sigma > 0 ? add3(f.part->frame.origin, scale3(f.part->frame.n, f.part->thickness))
                     : f.part->frame.origin;
}

}  // namespace

std::vector<std::string> checkConstraints(const Document& doc,
                                          const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> messages;
  const Json* list = doc->field("constraints");
  if (!list || !list->is_array()) return messages;
  for (const Json& c : *list) {
    const std::string id = "constraint " + textAt(c, "id") + ": ";
    const Json* anchor = member(c, "anchor");
    const Json* driven = member(c, "driven");
    // A constraint lacking either face gets an empty FaceOf and is reported as unresolved below.
    FaceOf a = anchor ? faceOf(*anchor, parts) : FaceOf{};
    FaceOf d = driven ? faceOf(*driven, parts) : FaceOf{};
    if (!a.part || !d.part) {
      messages.push_back(id + "referencia una pieza inexistente o ambigua");
      // Skips the parallel test, which would dereference the null part.
      continue;
    }
    // Multiplying by the sigmas compares the faces' outward normals, which must be opposite. Two
    // plusN faces on plates with opposite normals give -1 and pass, as do opposite sides of plates
    // with equal normals. Only direction is checked, not which face lies in front.
    if (a.sigma * d.sigma * dot3(a.part->frame.n, d.part->frame.n) > -0.999999) {
      messages.push_back(id + "las caras no son paralelas y enfrentadas");
    }
  }
  return messages;
}

// Validates first, orders the constraints by dependency, accumulates a world shift for each driven
// node and then converts the shifts into local placements.
std::vector<std::pair<std::string, Frame>> solveConstraints(const Document& doc,
                                                            const std::vector<FlatPartPtr>& parts) {
  const Json* list = doc->field("constraints");
  if (!list || !list->is_array() || list->empty()) return {};
  std::vector<std::string> problems = checkConstraints(doc, parts);
  // The code below relies on this check: it reads both faces and their parts without testing for
  // null.
  if (!problems.empty()) throw SolveError(problems.front());

  // Anchors settle before the nodes they drive: nodes driven by nothing first.
  struct Step {
    const Json* record;
    FaceOf anchor, driven;
  };
  std::vector<Step> pending;
  std::set<std::string> drivenNodes;
  for (const Json& c : *list) {
    Step s{&c, faceOf(c["anchor"], parts), faceOf(c["driven"], parts)};
    drivenNodes.insert(s.driven.node);
    pending.push_back(s);
  }
  std::vector<Step> order;
  std::set<std::string> settled;
  while (!pending.empty()) {
    auto ready = std::find_if(pending.begin(), pending.end(), [&](const Step& s) {
      // An anchor is ready when nothing drives its node or a step already placed in the order
      // does.
      return !drivenNodes.count(s.anchor.node) || settled.count(s.anchor.node);
    });
    // No remaining step can go first, as when A drives B and B drives A, or when a node is
    // anchored to itself.
    if (ready == pending.end()) throw SolveError("las restricciones forman un ciclo");
    // The step must be copied and its node recorded before erase invalidates the iterator.
    order.push_back(*ready);
    settled.insert(ready->driven.node);
    pending.erase(ready);
  }

  // The parts stay where they were evaluated; the shifts found so far are added to their face
  // points instead.
  std::map<std::string, Vec3> shifts;
  auto shiftOf = [&](const std::string& node) {
    auto it = shifts.find(node);
    return it == shifts.end() ? Vec3{0, 0, 0} : it->second;
  };
  // Remembers the order in which nodes were first driven, which the map, sorted by name, would
  // lose.
  std::vector<std::string> moved;
  for (const Step& s : order) {
    const Vec3 a = add3(facePoint(s.anchor), shiftOf(s.anchor.node));
    const Vec3 d = add3(facePoint(s.driven), shiftOf(s.driven.node));
    const Vec3 m = scale3(s.anchor.part->frame.n, s.anchor.sigma);
    const Json* wanted = member(*s.record, "distance");
    // Without a numeric distance the faces are brought into the same plane.
    const double distance = wanted && wanted->is_number() ? wanted->get<double>() : 0;
    const double h = dot3(sub3(d, a), m);
    // Must run before the next line, which creates the entry being tested for.
    if (!shifts.count(s.driven.node)) moved.push_back(s.driven.node);
    // Adds only what is lacking along the anchor's outward normal: a wanted distance of 10 with h
    // at 4 shifts the node by 6. Its position across the face is untouched.
    shifts[s.driven.node] = add3(shiftOf(s.driven.node), scale3(m, distance - h));
  }

  std::vector<std::pair<std::string, Frame>> out;
  for (const std::string& node : moved) {
    const Vec3 shift = shifts[node];
    // Nodes already in position are left out of the result.
    if (length3(shift) <= 1e-6) continue;
    const NodePtr* record = doc->findNode(node);
    if (!record) continue;
    const Frame parent = parentWorldFrameOf(doc, node);
    Frame placement = (*record)->placementOr();
    // The shift is in world axes but the placement is relative to the parent, so it is projected
    // onto the parent's axes. Only the origin changes; the node keeps its orientation.
    placement.origin = add3(placement.origin, Vec3{dot3(shift, parent.u), dot3(shift, parent.v),
                                                   dot3(shift, parent.n)});
    out.push_back({node, placement});
  }
  return out;
}

}  // namespace varkel
