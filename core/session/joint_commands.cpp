// Joint edits on crossings: finger counts, the cut of a crossing, and declared crossings.
#include "session/joint_commands.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "evaluate/evaluation.h"
#include "joinery/edge_contacts.h"
#include "joinery/finger_joints.h"
#include "joinery/joint_geometry.h"
#include "joinery/mates.h"
#include "kernel/geometry_json.h"
#include "kernel/perimeter.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "session/mate_commands.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns requests about a pair of parts into a new document plus a text for the user. Edits on an
// existing crossing first read its JSON into a CrossingView, then choose a branch from its kind,
// its flat flag and the joint it names. joinWithComb searches the uncut outlines for a shared
// edge, moves one part onto it and writes a finger joint; setCrossingMode relies on it for uncut
// finger crossings. declareCross adds a cross joint and evaluates the model before and after to
// see whether it holds. Where there is nothing to change, the same document is returned, which the
// store treats as no edit.
std::string textOf(const Json& record, const char* key) {
  const Json* v = member(record, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// One crossing as the caller describes it, with each part known both by its full id and by the
// path that joints are stored under.
struct CrossingView {
  std::string a, b;  // part ids
  std::string pathA, pathB;
  std::string jointId;  // empty for automatic findings
  std::string kind;
  bool cut = false;
  bool flat = false;  // a flat contact: nothing passes through
};

// Only the two part ids are required. Other fields fall back to empty or false when missing or of
// the wrong type, so a crossing without `cut` reads as uncut.
CrossingView readCrossing(const Json& crossing) {
  if (!crossing.is_object()) throw DocumentError("el cruce tiene que ser un objeto");
  CrossingView c;
  c.a = textOf(crossing, "a");
  c.b = textOf(crossing, "b");
  if (c.a.empty() || c.b.empty()) throw DocumentError("el cruce tiene que nombrar sus dos piezas");
  c.pathA = partPathOf(c.a);
  c.pathB = partPathOf(c.b);
  c.jointId = textOf(crossing, "jointId");
  c.kind = textOf(crossing, "kind");
  const Json* cut = member(crossing, "cut");
  c.cut = cut && cut->is_boolean() && cut->get<bool>();
  const Json* at = member(crossing, "at");
  // The mere presence of a non-null `at` marks a flat contact; its value is not read.
  c.flat = at && !at->is_null();
  return c;
}

// The result points into the document's own list, so the document must outlive it. An empty id, as
// automatic findings have, matches nothing.
const Json* jointById(const Document& doc, const std::string& id) {
  const Json* list = doc->field("joints");
  if (id.empty() || !list || !list->is_array()) return nullptr;
  for (const Json& j : *list) {
    const Json* jid = member(j, "id");
    if (jid && jid->is_string() && jid->get<std::string>() == id) return &j;
  }
  return nullptr;
}

bool isDeclaredFinger(const Document& doc, const CrossingView& c) {
  const Json* j = jointById(doc, c.jointId);
  return j && textOf(*j, "kind") == "finger";
}

// A count sets the pair's entry and no count erases it. Erasing an absent entry returns the same
// document, and erasing the last one removes the whole field instead of leaving an empty object.
Document withTabCount(const Document& doc, const std::string& key, std::optional<int> n) {
  const Json* current = doc->field("tabFingerCounts");
  Json counts = current && current->is_object() ? *current : Json::object();
  if (n) {
    counts[key] = *n;
  } else {
    if (!counts.contains(key)) return doc;
    counts.erase(key);
  }
  return counts.empty() ? doc->withoutField("tabFingerCounts")
                        : doc->withField("tabFingerCounts", std::move(counts));
}

Json edgeJson(const std::string& partPath, Vec2 from, Vec2 to) {
  return Json{{"partPath", partPath}, {"from", toJson(from)}, {"to", toJson(to)}};
}

// The automatic finger joint of the crossing's pair, found among the placed parts of the document
// without joints, holes and automatic features, with the default search.
std::optional<AutoFingerJoint> automaticJointOf(const Document& doc, const CrossingView& c) {
  const std::vector<FlatPartPtr> parts = placedRawParts(doc);
  std::string pair = pairKey(c.pathA, c.pathB);
  // Parts are compared by path, not by full id, and the first joint found for the pair wins.
  for (const AutoFingerJoint& j : autoFingerJoints(parts)) {
    if (pairKey(partPathOf(j.a.partId), partPathOf(j.b.partId)) == pair) return j;
  }
  return std::nullopt;
}

// Problems arrive through the callback while the document is evaluated, so the list is complete
// only once evaluateDocument returns. `parts` may be null when just the texts are wanted.
std::vector<std::string> problemsOf(const Document& doc, std::vector<FlatPartPtr>* parts) {
  std::vector<std::string> texts;
  EvaluateOptions options;
  options.onProblem = [&](const ProblemReport& r) { texts.push_back(r.text); };
  Assembly a = evaluateDocument(doc, options);
  if (parts) *parts = a.parts;
  return texts;
}

// The first evaluated part made by the node or a node beneath it.
const FlatPart* firstPartOf(const std::vector<FlatPartPtr>& parts, const std::string& nodeId) {
  for (const FlatPartPtr& p : parts) {
    // The part of the id after the colon is cut off, and the last path segment is left out of the
    // search: for segments g, n, p the nodes g and n match but p does not.
    std::vector<std::string> segments = splitPath(p->id.substr(0, p->id.find(':')));
    if (segments.size() < 2) continue;
    if (std::find(segments.begin(), segments.end() - 1, nodeId) != segments.end() - 1) {
      return p.get();
    }
  }
  return nullptr;
}

// The evaluated part with that id, else the one with the same path.
FlatPartPtr findPart(const std::vector<FlatPartPtr>& parts, const std::string& id) {
  // Two passes, so an exact id wins over an earlier part that merely shares the path.
  for (const FlatPartPtr& p : parts) {
    if (p->id == id) return p;
  }
  const std::string path = partPathOf(id);
  for (const FlatPartPtr& p : parts) {
    if (partPathOf(p->id) == path) return p;
  }
  return nullptr;
}

// The name the status line gives a part: its node's name, else its label.
std::string shownName(const Document& doc, const FlatPart& part) {
  auto owner = ownerNodeOf(part.id.substr(0, part.id.find(':')));
  const NodePtr* node = owner ? doc->findNode(*owner) : nullptr;
  return node ? (*node)->displayName() : part.label;
}

// A stretch of a part's outline in its own plane, oriented with the material on its left.
struct PlaneEdge {
  Vec2 from, to;
};
// Both points are projected by dropping their depth in the frame. A probe 0.001 to the left of the
// middle then shows where the material is: for (0,0) to (10,0) it sits at (5, 0.001), and if that
// is outside the region the ends are swapped.
PlaneEdge inPlane(const FlatPart& part, const Frame& frame, Vec3 a, Vec3 b) {
  LocalPoint la = worldToFrame(frame, a), lb = worldToFrame(frame, b);
  PlaneEdge e{{la.x, la.y}, {lb.x, lb.y}};
  Vec2 mid = scale2(add2(e.from, e.to), 0.5);
  Vec2 left = scale2(normalize2(perp2(sub2(e.to, e.from))), 0.001);
  if (!insideRegion(part.nominal, add2(mid, left))) std::swap(e.from, e.to);
  return e;
}

bool finite2(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Stores the stretch both as plane coordinates and as a reference into the outer outline. The
// coordinates belong to the part's own plane, so they stay valid when the part is moved.
Json jointEnd(const FlatPart& part, const PlaneEdge& e) {
  EdgeRef ref = makeEdgeRef(part.nominal.outer, e.from, e.to);
  return Json{{"partPath", partPathOf(part.id)},
              {"from", toJson(e.from)},
              {"to", toJson(e.to)},
              {"ref", Json{{"span", Json{{"from", ref.span.from}, {"to", ref.span.to}}},
                           {"ends", Json::array({ref.ends[0], ref.ends[1]})}}}};
}

// How far a comb's edge may stray from the outlines, and how far the edges may sit behind each
// other, for the comb to be declared.
constexpr double kCombOutline = 0.05;
constexpr double kCombFacing = 0.6;
constexpr double kCombRadius = 6;
constexpr double kCombFingerWidth = 14;

}  // namespace

// Gathers candidate edges, lets findEdgeMate choose among those the accept test passes, then moves
// the first part and records the joint. Without a partner, the edges of all other parts compete.
// Throws DocumentError when a part is gone or no edge qualifies, before any document is produced.
JointEdit joinWithComb(const Document& doc, const std::string& movingPart,
                       const std::optional<std::string>& partnerPart,
                       std::optional<double> dihedral) {
  // The outlines as the generators make them, before any joint is cut.
  std::vector<FlatPartPtr> parts = placedRawParts(doc);
  FlatPartPtr moving = findPart(parts, movingPart);
  FlatPartPtr partner = partnerPart ? findPart(parts, *partnerPart) : nullptr;
  // A partner that resolves to the moving part itself is refused like a missing one.
  if (!moving || (partnerPart && (!partner || partner == moving))) {
    throw DocumentError("Las piezas del encastre ya no están.");
  }
  std::vector<StraightEdge> targets;
  for (const FlatPartPtr& p : parts) {
    if (p == moving || (partner && p != partner)) continue;
    for (StraightEdge& e : partEdges(*p)) targets.push_back(std::move(e));
  }
  auto partOf = [&](const std::string& id) { return findPart(parts, id); };

  // Set when a candidate was dropped for non-finite coordinates, so that a failed search can give
  // that reason instead of saying the parts do not touch.
  bool unconvertible = false;
  EdgeMateOptions search;
  search.radius = kCombRadius;
  search.strictTie = true;
  if (dihedral) {
    search.mode = "hinge";
    search.dihedral = dihedral;
  }
  search.accept = [&](const MateCandidate& c) {
    FlatPartPtr target = partOf(c.target.partId);
    if (!target) return false;
    // The candidate is judged as if already applied: the moving part's frame is carried by the
    // transform, while the target stays where it is.
    const Frame movedFrame = composeFrames(c.transform, moving->frame);
    PlaneEdge a = inPlane(*moving, movedFrame, c.overlap.onMoving.a, c.overlap.onMoving.b);
    PlaneEdge b = inPlane(*target, target->frame, c.overlap.onTarget.a, c.overlap.onTarget.b);
    if (!finite2(a.from) || !finite2(a.to) || !finite2(b.from) || !finite2(b.to)) {
      unconvertible = true;
      return false;
    }
    // Both stretches must follow the outer outline of their part, as a comb is cut along that
    // outline.
    if (strayFromRing(moving->nominal.outer, a.from, a.to, kCombOutline) > kCombOutline ||
        strayFromRing(target->nominal.outer, b.from, b.to, kCombOutline) > kCombOutline) {
      return false;
    }
    // Each edge may lie at most 0.6 outside the other, measured against the direction into the
    // material. With inward (0,1,0), a target middle 0.5 below gives -0.5 and passes, while 0.8
    // below gives -0.8 and fails. The test runs both ways, once with each part's inward direction.
    const Vec3 mid = transformPoint(c.transform, c.moving.mid);
    const Vec3 inward = transformDirection(c.transform, c.moving.inward);
    return dot3(sub3(c.target.mid, mid), inward) >= -kCombFacing &&
           dot3(sub3(mid, c.target.mid), c.target.inward) >= -kCombFacing;
  };
  std::vector<StraightEdge> own = partEdges(*moving);
  std::optional<MateCandidate> mate = findEdgeMate(own, targets, search);
  if (!mate) {
    if (unconvertible) throw DocumentError("No pude llevar el solape a coordenadas de pieza.");
    throw DocumentError(
        partnerPart
            ? "no encuentro un borde compartido entre esas dos, o hay más de uno igual de bueno y "
              "no quiero adivinar. Acercalas hasta que se apoyen de canto, o marcá el borde con "
              "«Marcar»."
            : "esas dos todavía no se tocan de canto: no encuentro un borde compartido que caiga "
              "sobre el contorno de las dos. Elegí las dos piezas con Ctrl para decirme cuál, o "
              "acercalas hasta que se apoyen.");
  }
  // The accept test keeps no coordinates, since it runs on several candidates, so the chosen mate
  // is converted again here.
  FlatPartPtr target = partOf(mate->target.partId);
  const Frame movedFrame = composeFrames(mate->transform, moving->frame);
  PlaneEdge a = inPlane(*moving, movedFrame, mate->overlap.onMoving.a, mate->overlap.onMoving.b);
  PlaneEdge b = inPlane(*target, target->frame, mate->overlap.onTarget.a, mate->overlap.onTarget.b);

  const Json* fit = doc->field("fit");
  const Json* c = fit ? member(*fit, "clearance") : nullptr;
  const double clearance = c && c->is_number() ? c->get<double>() : 0;
  const double length = mate->overlap.length;
  // The count suggested by the finger width is capped by what the length allows once clearance is
  // considered. A missing or non-finite clearance counts as 0.
  const int fingers = std::min(fingerCountFor(length, kCombFingerWidth),
                               maxFingersFor(length, std::isfinite(clearance) ? clearance : 0));

  // The moving part's node takes the mated position unless it already stands there.
  Document out = doc;
  const Frame& t = mate->transform;
  // Compares the transform with the identity, within small tolerances, so a part already in place
  // keeps its node untouched.
  const bool moves = length3(t.origin) > 1e-9 || length3(sub3(t.u, {1, 0, 0})) > 1e-12 ||
                     length3(sub3(t.v, {0, 1, 0})) > 1e-12 || length3(sub3(t.n, {0, 0, 1})) > 1e-12;
  if (moves) {
    auto owner = ownerNodeOf(moving->id.substr(0, moving->id.find(':')));
    if (!owner || !doc->findNode(*owner))
      throw DocumentError("Las piezas del encastre ya no están.");
    out = moveNodeInWorld(out, *owner, t);
  }

  const std::string pathA = partPathOf(moving->id), pathB = partPathOf(target->id);
  // An earlier comb of this pair may be stored with the paths in either order; both ids are
  // removed so that joining again replaces it instead of adding a second one.
  out = removeJoint(removeJoint(out, "j:" + pathA + "|" + pathB), "j:" + pathB + "|" + pathA);
  Json joint{{"id", "j:" + pairKey(pathA, pathB)},
             {"kind", "finger"},
             {"a", jointEnd(*moving, a)},
             {"b", jointEnd(*target, b)},
             {"fingers", fingers},
             {"margin", 0},
             {"owner", "a"}};
  if (dihedral) joint["dihedral"] = *dihedral;
  out = addJoint(out, std::move(joint));
  // Each finger adds two bands to a first one, so 5 fingers are announced as 11 bands.
  return {out, "Unión de " + std::to_string(2 * fingers + 1) + " bandas sobre " +
                   jsToFixed(length, 1) + " mm entre «" + shownName(doc, *moving) + "» y «" +
                   shownName(doc, *target) + "»."};
}

// Writes the whole milliseconds in base 36, last digit first: 1295 leaves 35 and then 35 again,
// giving "zz". Negative times count as 0, and the loop body runs once even then, so the text is
// never empty.
std::string base36(double nowMs) {
  auto v = static_cast<unsigned long long>(std::max(0.0, std::floor(nowMs)));
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.insert(out.begin(), digits[v % 36]);
    v /= 36;
  } while (v > 0);
  return out;
}

// Where the count goes depends on the crossing: a tab keeps it in the per-pair table, a declared
// finger joint in its own record, and an automatic finger joint is first turned into a declared
// one. Other crossings come back unchanged.
JointEdit setCrossingFingers(const Document& doc, const Json& crossing, double n) {
  CrossingView c = readCrossing(crossing);
  // Must come before the cast below, because converting NaN to int is undefined.
  if (!std::isfinite(n)) throw DocumentError("la cantidad de dientes tiene que ser un número");
  // Rounded first, then limited: 0.4 becomes 1 and 25 becomes 20.
  int count = static_cast<int>(std::clamp(std::round(n), 1.0, 20.0));
  if (c.kind == "tab") return {withTabCount(doc, pairKey(c.pathA, c.pathB), count), ""};
  if (isDeclaredFinger(doc, c)) return {updateJoint(doc, c.jointId, Json{{"fingers", count}}), ""};
  if (c.kind != "finger" || !c.jointId.empty()) return {doc, ""};
  std::optional<AutoFingerJoint> found = automaticJointOf(doc, c);
  if (!found) return {doc, ""};
  // The id depends only on the pair, and a joint already under it is removed before adding, so
  // repeating the edit leaves one joint. The edges come from the automatic search, not from the
  // caller.
  std::string id = "j:dedos:" + pairKey(c.pathA, c.pathB);
  Json joint{{"id", id},
             {"kind", "finger"},
             {"a", edgeJson(partPathOf(found->a.partId), found->a.from, found->a.to)},
             {"b", edgeJson(partPathOf(found->b.partId), found->b.from, found->b.to)},
             {"fingers", count},
             {"margin", 0},
             {"owner", "a"}};
  return {addJoint(removeJoint(doc, id), std::move(joint)), ""};
}

// Undoes a chosen count by removing what holds it: the table entry of a tab, or the whole declared
// joint of a finger crossing. The latter includes a joint written by joinWithComb, as only the
// kind is checked.
JointEdit resetCrossingFingers(const Document& doc, const Json& crossing) {
  CrossingView c = readCrossing(crossing);
  if (c.kind == "tab") return {withTabCount(doc, pairKey(c.pathA, c.pathB), std::nullopt), ""};
  if (isDeclaredFinger(doc, c)) return {removeJoint(doc, c.jointId), ""};
  return {doc, ""};
}

JointEdit setCrossingMode(const Document& doc, const Json& crossing, const std::string& mode,
                          const std::optional<std::string>& selected, double nowMs) {
  CrossingView c = readCrossing(crossing);
  if (mode != "joint" && mode != "carve" && mode != "free") {
    throw DocumentError("un cruce se encastra, se recorta o queda sin corte, no " + mode);
  }
  // For parts lying flat on each other both cutting modes are refused, which leaves "free" as the
  // one accepted mode.
  if (c.flat && mode == "joint") {
    throw DocumentError(
        "apoyadas de plano no hay nada que atravesar: para trabarlas, encastralas de canto");
  }
  if (c.flat && mode == "carve") {
    throw DocumentError(
        "apoyadas de plano no hay huella que sacar: el recorte es para dos que se atraviesan");
  }
  const Json* declared = jointById(doc, c.jointId);
  if (mode == "joint" && c.kind == "finger") {
    if (c.cut) return {doc, ""};
    // The selected part is the one set against the other.
    const bool selectedB = selected && *selected == c.b;
    // The declared joint goes first, since its id may differ from the two that joinWithComb
    // clears, and the pair would then hold two joints.
    Document bare = declared ? removeJoint(doc, c.jointId) : doc;
    return joinWithComb(bare, selectedB ? c.b : c.a, selectedB ? c.a : c.b);
  }
  if (mode == "carve" && declared && textOf(*declared, "kind") == "cross" &&
      textOf(*declared, "mode") == "carve") {
    // Asking for a carve on a crossing already carved swaps which side receives the imprint; the
    // selection plays no part here.
    std::string owner = textOf(*declared, "owner") == "a" ? "b" : "a";
    return {updateJoint(doc, c.jointId, Json{{"owner", owner}}), ""};
  }
  // A pair gets one declaration at a time, so the old joint goes before the new one is added. For
  // "joint" the removal is the whole edit, and with nothing declared the document stays the same.
  Document out = declared ? removeJoint(doc, c.jointId) : doc;
  if (mode == "joint") return {out, ""};
  // `owner` is written for a carve only and names the receiving side: "a" when part b is selected,
  // otherwise "b".
  Json joint{{"id", "j:cruz:" + base36(nowMs)},
             {"kind", "cross"},
             {"mode", mode},
             {"a", Json{{"partPath", c.pathA}}},
             {"b", Json{{"partPath", c.pathB}}}};
  // The selected part keeps its material; the other receives the imprint.
  if (mode == "carve") joint["owner"] = selected && *selected == c.b ? "a" : "b";
  return {addJoint(out, std::move(joint)), ""};
}

// Adds the cross joint on trial and keeps it only if evaluating the model reports no new problem.
// Each node is represented by its first evaluated part, so a node that yields none is refused.
JointEdit declareCross(const Document& doc, const std::string& nodeA, const std::string& nodeB,
                       double nowMs) {
  const NodePtr* a = doc->findNode(nodeA);
  const NodePtr* b = doc->findNode(nodeB);
  std::vector<FlatPartPtr> parts;
  // Evaluated before the joint is added: this run supplies both the parts to join and the problems
  // to discount later.
  std::vector<std::string> before = problemsOf(doc, &parts);
  const FlatPart* partA = a ? firstPartOf(parts, nodeA) : nullptr;
  const FlatPart* partB = b ? firstPartOf(parts, nodeB) : nullptr;
  if (!partA || !partB || partA == partB) {
    throw DocumentError("las dos piezas tienen que estar visibles para poder unirlas");
  }
  Json joint{{"id", "j:cruz:" + base36(nowMs)},
             {"kind", "cross"},
             {"a", Json{{"partPath", partPathOf(partA->id)}}},
             {"b", Json{{"partPath", partPathOf(partB->id)}}}};
  Document out = addJoint(doc, std::move(joint));
  // Problems the model already had are not this crossing's doing.
  std::map<std::string, int> known;
  // Texts are counted, not just remembered, so a repeat of an old problem is noticed. If a text
  // appeared twice before and three times now, the count reads 2, 1, 0 and the third one refuses
  // the crossing.
  for (const std::string& t : before) ++known[t];
  for (const std::string& t : problemsOf(out, nullptr)) {
    if (known[t]-- <= 0) {
      throw DocumentError(
          "esas dos no se atraviesan. Si se apoyan de canto, el encastre aparece automáticamente.");
    }
  }
  // Both node pointers are set here, because a missing node leaves its part null and was refused
  // above.
  return {out, "cruce entre «" + (*a)->displayName() + "» y «" + (*b)->displayName() +
                   "»: seleccioná ambas piezas para editarlo en el visor"};
}

}  // namespace varkel
