// Snapping a node's plate edge to edge against another, and resting it on another's face.
#include "session/mate_commands.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "joinery/edge_contacts.h"
#include "joinery/mates.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// A distance as the messages give it: to the thousandth of a millimetre, without float noise
// (a move of 7 mm reads "7", never "7.000000000000001").
std::string millimetres(double x) { return jsNumber(std::round(x * 1000) / 1000); }

// The owner is looked up from the part id up to its first colon. A part whose owner can't be
// found, or whose node has no role, counts as solid.
bool isVoidNode(const Document& doc, const FlatPart& part) {
  auto owner = ownerNodeOf(part.id.substr(0, part.id.find(':')));
  const NodePtr* node = owner ? doc->findNode(*owner) : nullptr;
  const Json* role = node ? (*node)->field("role") : nullptr;
  return role && *role == "void";
}

// False when the index holds no parent for the id; snapToEdge and restOn then refuse instead of
// moving the node. The index is rebuilt on each call.
bool hasParent(const Document& doc, const std::string& nodeId) {
  TreeIndex index = indexTree(doc);
  return index.parent.count(nodeId) > 0;
}

// The part paths a joint record names on its two sides, when both are there.
std::optional<std::pair<std::string, std::string>> jointPaths(const Json& joint) {
  const Json* a = member(joint, "a");
  const Json* b = member(joint, "b");
  const Json* pa = a ? member(*a, "partPath") : nullptr;
  const Json* pb = b ? member(*b, "partPath") : nullptr;
  if (!pa || !pb || !pa->is_string() || !pb->is_string()) return std::nullopt;
  return std::pair{pa->get<std::string>(), pb->get<std::string>()};
}

// Hands back the incoming document along with ok = false, so a refused edit carries no partial
// change.
MateEdit refused(const Document& doc, std::string message) {
  return {doc, false, std::move(message)};
}

}  // namespace

// `transform` is given in world axes, while a placement is relative to the parent, so the parent's
// world frame is needed to convert it. Only this node's placement is rewritten.
Document moveNodeInWorld(const Document& doc, const std::string& nodeId, const Frame& transform) {
  const Frame parent = parentWorldFrameOf(doc, nodeId);
  return updateNode(doc, nodeId, [&](const NodePtr& node) {
    return node->withPlacement(applyWorldTransform(node->placementOr(), parent, transform));
  });
}

// Joints, holes and automatic slots are taken out first, so that edges are measured on plates
// these haven't cut. The parts are gathered through the onParts callback and the evaluation's own
// result is ignored. Void nodes are left out, so nothing snaps to or rests on them.
std::vector<FlatPartPtr> placedRawParts(const Document& doc, const HiddenSet* hidden) {
  Document bare = doc->withoutField("joints")->withoutField("holes")->withField("autoSlots", false);
  std::vector<FlatPartPtr> parts;
  EvaluateOptions options;
  options.rawOnly = true;
  options.hidden = hidden;
  options.onParts = [&](const std::vector<FlatPartPtr>& placed) {
    for (const FlatPartPtr& p : placed) {
      if (!isVoidNode(doc, *p)) parts.push_back(p);
    }
  };
  evaluateDocument(bare, options);
  return parts;
}

std::vector<FlatPartPtr> partsOfNode(const std::vector<FlatPartPtr>& parts,
                                     const std::string& nodeId) {
  std::vector<FlatPartPtr> out;
  for (const FlatPartPtr& p : parts) {
    std::vector<std::string> segments = splitPath(p->id.substr(0, p->id.find(':')));
    if (segments.size() < 2) continue;
    // The last segment is excluded from the search, so a node matches through any segment above
    // it. For segments g, n, p the part belongs to both g and n, but asking for p finds nothing.
    // The size check before this keeps one-segment paths out.
    if (std::find(segments.begin(), segments.end() - 1, nodeId) != segments.end() - 1) {
      out.push_back(p);
    }
  }
  return out;
}

// Collects the straight edges of the node's parts and those of the targets, lets findEdgeMate
// choose a pair, and applies its transform to the whole node. `parts` must have been placed from
// this same `doc`, or the transform would start from a stale position.
MateEdit snapToEdge(const Document& doc, const std::vector<FlatPartPtr>& parts,
                    const std::string& nodeId, const SnapOptions& options) {
  std::vector<FlatPartPtr> own = partsOfNode(parts, nodeId);
  if (own.empty()) return refused(doc, "Ese nodo no tiene piezas visibles para encastrar.");
  std::vector<StraightEdge> moving;
  for (const FlatPartPtr& p : own) {
    for (StraightEdge& e : partEdges(*p)) moving.push_back(std::move(e));
  }
  std::vector<FlatPartPtr> others;
  if (options.against) {
    others = partsOfNode(parts, *options.against);
  } else {
    for (const FlatPartPtr& p : parts) {
      if (std::find(own.begin(), own.end(), p) == own.end()) others.push_back(p);
    }
  }
  // When `against` contains the moving node, or lies inside it, both lists share parts. They are
  // removed here so the node can't mate with itself; the comparison is by pointer, which works
  // because both lists come from `parts`.
  std::erase_if(others, [&](const FlatPartPtr& p) {
    return std::find(own.begin(), own.end(), p) != own.end();
  });
  std::vector<StraightEdge> targets;
  for (const FlatPartPtr& p : others) {
    for (StraightEdge& e : partEdges(*p)) targets.push_back(std::move(e));
  }
  if (moving.empty()) return refused(doc, "Ese nodo no tiene piezas visibles para encastrar.");
  if (targets.empty()) {
    return refused(doc, options.against ? "La otra pieza no tiene bordes visibles para encastrar."
                                        : "No hay nada más contra lo que encastrar.");
  }
  EdgeMateOptions search;
  search.radius = options.radius;
  search.strictTie = options.strictTie;
  search.fromAnywhere = options.fromAnywhere;
  // An angle switches the search to hinge mode; without one the mode stays at its default.
  if (options.dihedral) {
    search.mode = "hinge";
    search.dihedral = options.dihedral;
  }
  std::optional<MateCandidate> mate = findEdgeMate(moving, targets, search);
  if (!mate) {
    return refused(doc, "Nada a menos de " + jsNumber(options.radius) +
                            " mm con bordes paralelos. Acercalo más con las posiciones.");
  }
  if (!hasParent(doc, nodeId)) return refused(doc, "El nodo no cuelga de ningún padre.");
  Document out = moveNodeInWorld(doc, nodeId, mate->transform);
  // makeJoint only selects the message here; no joint record is written.
  return {out, true,
          options.makeJoint ? "Encastrado. Solape de " + jsToFixed(mate->overlap.length, 1) + " mm."
                            : "Alineado."};
}

// Moves the node by a pure shift until it rests on the first part of `against`, then records the
// pair as a free crossing. The other parts of `against` play no role, while all the moving node's
// parts go into the classification.
MateEdit restOn(const Document& doc, const std::vector<FlatPartPtr>& parts,
                const std::string& nodeId, const std::string& against) {
  const char* pick = "Elegí dos piezas: una queda fija y la otra se apoya contra ella.";
  std::vector<FlatPartPtr> moving = partsOfNode(parts, nodeId);
  std::vector<FlatPartPtr> fixed = partsOfNode(parts, against);
  if (moving.empty() || fixed.empty()) return refused(doc, pick);
  const FlatPartPtr& target = fixed.front();
  // This happens when one node contains the other: the target would move along with the plate
  // meant to rest on it.
  if (std::find(moving.begin(), moving.end(), target) != moving.end()) return refused(doc, pick);
  std::optional<RestClassification> rest = classifyRest(moving, *target);
  if (!rest) return refused(doc, pick);
  if (rest->kind == "de-plano") {
    return refused(doc,
                   "Esas dos están de plano, una sobre la otra: no hay canto que apoyar. Parala "
                   "primero.");
  }
  if (rest->kind == "atraviesa") {
    return refused(doc,
                   "Esta pieza atraviesa la otra: eso no se apoya, se recorta. Usá «Recorte».");
  }
  if (rest->kind == "empate") {
    return refused(doc, "Las dos caras están a " + millimetres(rest->distance) +
                            " mm: no adivino contra cuál. Correla un poco hacia la que quieras.");
  }
  // `lands` is checked after the kinds above, so flat, crossing and tied plates get their more
  // specific message first.
  if (!rest->lands) {
    return refused(doc,
                   "El canto no cae sobre la otra pieza: quedaría en el plano pero al lado. "
                   "Alineala primero.");
  }
  if (!hasParent(doc, nodeId)) return refused(doc, "El nodo no cuelga de ningún padre.");

  // The identity axes make this a shift with no rotation. At distance 0 the document isn't
  // touched.
  Document out =
      rest->distance > 0
          ? moveNodeInWorld(doc, nodeId, Frame{rest->shift, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}})
          : doc;
  const std::string pathA = partPathOf(target->id), pathB = partPathOf(moving.front()->id);
  const std::string key = pairKey(pathA, pathB);
  if (const Json* joints = out->field("joints"); joints && joints->is_array()) {
    // Older joints under the same pair key are dropped before the new one is added, so the pair
    // isn't left with two records. Joints that lack a path on either side can't be matched and are
    // kept.
    Json kept = Json::array();
    for (const Json& j : *joints) {
      auto paths = jointPaths(j);
      if (!paths || pairKey(paths->first, paths->second) != key) kept.push_back(j);
    }
    if (kept.size() != joints->size()) out = out->withField("joints", std::move(kept));
  }
  out = addJoint(out, Json{{"id", "apoyo:" + key},
                           {"kind", "cross"},
                           {"mode", "free"},
                           {"a", Json{{"partPath", pathA}}},
                           {"b", Json{{"partPath", pathB}}}});
  // Resting a plate that already rests, and is already recorded so, changes nothing.
  const Json* before = doc->field("joints");
  const Json* after = out->field("joints");
  // Both conditions matter: at distance 0 the record may still be new, or may replace one with
  // another mode, and then the edited document has to be returned.
  if (rest->distance == 0 && before && after && *before == *after) {
    out = doc;
  }
  // The message's threshold is looser than the move's: a gap of 0.004 mm is closed and still reads
  // as already resting.
  return {out, true,
          rest->distance < 0.01 ? "Ya estaba apoyada"
                                : "Apoyada · se corrió " + millimetres(rest->distance) + " mm"};
}

namespace {

// The declared joints' pairs of part paths, each as its two paths in the joint's order.
std::vector<std::pair<std::string, std::string>> declaredPairs(const Document& doc) {
  // Paths go through partPathOf before they are compared, as in cornerPairs, so the keys of both
  // match. Joints between a part and itself are skipped, and a repeated pair keeps the order of
  // its first joint.
  std::vector<std::pair<std::string, std::string>> out;
  std::set<std::string> seen;
  const Json* joints = doc->field("joints");
  if (!joints || !joints->is_array()) return out;
  for (const Json& j : *joints) {
    auto paths = jointPaths(j);
    if (!paths) continue;
    const std::string x = partPathOf(paths->first), y = partPathOf(paths->second);
    if (x != y && seen.insert(pairKey(x, y)).second) out.push_back({x, y});
  }
  return out;
}

// The pairs of paths whose edges the corner detection joins with that gap.
std::set<std::string> cornerPairs(const std::vector<FlatPartPtr>& parts, double maxGap) {
  AutoFingerOptions options;
  options.maxGap = maxGap;
  std::set<std::string> out;
  for (const AutoFingerJoint& j : autoFingerJoints(parts, options)) {
    out.insert(pairKey(partPathOf(j.a.partId), partPathOf(j.b.partId)));
  }
  return out;
}

}  // namespace

// Each round places the parts afresh, finds declared pairs that are near but not touching, and
// snaps one of them. It ends when none is near, when no near pair can be fixed, or at the round
// limit.
AlignedJoints alignOldJoints(const Document& doc, double radius) {
  constexpr double kTouching = 0.05;
  AlignedJoints out{doc, 0};
  // Without declared joints there is nothing to bring back together: no evaluation on opening.
  if (declaredPairs(doc).empty()) return out;
  // Closing one pair can open another, so the limit guarantees an end: 10 nodes allow 20 rounds.
  const int rounds = std::max(1, 2 * static_cast<int>(doc->nodes().size()));
  for (int round = 0; round < rounds; ++round) {
    std::vector<FlatPartPtr> parts = placedRawParts(out.doc);
    std::set<std::string> touching = cornerPairs(parts, kTouching);
    // The detection reaches at least 3.1 mm even with a smaller radius, but the snap below still
    // uses `radius` itself. With radius 5, a pair 2 mm apart is reached and not touching, so it
    // counts as near.
    std::set<std::string> reached = cornerPairs(parts, std::max(3.1, radius));
    std::vector<std::pair<std::string, std::string>> near;
    for (const auto& [a, b] : declaredPairs(out.doc)) {
      const std::string key = pairKey(a, b);
      if (reached.count(key) && !touching.count(key)) near.push_back({a, b});
    }
    if (near.empty()) break;
    bool fixed = false;
    for (const auto& [a, b] : near) {
      auto anchor = ownerNodeOf(a), moving = ownerNodeOf(b);
      // Parts of one node move together, so no placement of that node could close the gap between
      // them.
      if (!anchor || !moving || *anchor == *moving) continue;
      SnapOptions options;
      options.against = *anchor;
      options.radius = radius;
      // The joint's first side stays as the anchor and the node of its second side moves, against
      // that anchor only.
      options.strictTie = true;
      options.makeJoint = false;
      MateEdit snap = snapToEdge(out.doc, parts, *moving, options);
      if (!snap.ok) continue;
      // The snap may have mated other edges of the two nodes. The result is kept only if this very
      // pair now touches; otherwise it is discarded and the next pair is tried from the same
      // document.
      if (!cornerPairs(placedRawParts(snap.doc), kTouching).count(pairKey(a, b))) continue;
      out.doc = snap.doc;
      // Counts accepted moves, not distinct joints: a pair that opens again and is closed again
      // adds two.
      ++out.count;
      fixed = true;
      // `parts` and `near` describe the positions before this move, so the round ends here and the
      // next one measures again.
      break;
    }
    if (!fixed) break;
  }
  return out;
}

}  // namespace varkel
