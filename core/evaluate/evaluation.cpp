// Walks the node tree into placed parts, then joins, cuts voids, numbers and measures them.
#include "evaluate/evaluation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "evaluate/node_parts.h"
#include "evaluate/numbering.h"
#include "evaluate/patterns.h"
#include "generators/house.h"
#include "generators/registry.h"
#include "joinery/crossings.h"
#include "joinery/mates.h"
#include "kernel/region_ops.h"
#include "model/materials.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "model/validate.h"
#include "part/bent_facets.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// Guide curves are drawn this far above their sketch plane, so the plane's own faces never hide
// them.
constexpr double kGuideLift = 0.2;

// Builds the fit's share of the context key. A missing or non-numeric value leaves its place empty
// but keeps the colons, so a clearance of 0.1 alone gives "0.1::" and cannot be mistaken for a
// play of 0.1.
std::string fitPiece(const Json* fit) {
  auto part = [&](const char* key) {
    const Json* v = fit ? member(*fit, key) : nullptr;
    return v && v->is_number() ? jsNumber(v->get<double>()) : std::string();
  };
  return part("clearance") + ":" + part("play") + ":" + part("fingerWidth");
}

// Only id, thickness and kerf enter the cache key. If part building comes to depend on another
// material field, it must be added here, or parts built with the old value would be reused.
std::string materialPiece(const Json& m) {
  MaterialInfo info = readMaterial(m);
  return info.id + ":" + jsNumber(info.thickness) + ":" + jsNumber(info.kerf);
}

// Node paths of one walk, kept as links to their parent so a deep tree costs no long strings.
class PathArena {
 public:
  // Returns the index of the new link, which later calls take as `parent`; -1 as parent starts a
  // path at the top.
  int add(int parent, std::string segment) {
    links_.push_back({parent, std::move(segment)});
    return static_cast<int>(links_.size()) - 1;
  }
  std::string pathOf(int link) const {
    std::vector<const std::string*> segments;
    // Collects segments from the leaf up to the first link without a parent, then joins them
    // backwards: with link 0 as "a" and link 1 as "b" under 0, pathOf(1) gives "a/b".
    for (int at = link; at >= 0; at = links_[at].first) segments.push_back(&links_[at].second);
    std::string path;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
      if (!path.empty()) path += '/';
      path += **it;
    }
    return path;
  }

 private:
  std::deque<std::pair<int, std::string>> links_;
};

// One node waiting on the walk's stack, with everything its position depends on. `suffix` gathers
// the copy marks of the patterns around it, outermost first, and is empty outside any copy.
struct Visit {
  NodePtr node;
  Frame parentFrame;
  int parentPath;  // -1: below the root
  std::string suffix;
  int expansion;  // innermost pattern being expanded, -1: none
};

// A value that is not a string is first written as JSON text, so an id of 7 comes out as a string
// starting with "7".
std::string withSuffix(const Json& value, const std::string& suffix) {
  return value.is_string() ? value.get<std::string>() + suffix : jsonStringify(value) + suffix;
}

// The holes and joints that lie wholly within a pattern's repeated nodes.
struct OwnedRecords {
  // These point into the document's own records, so they hold only while that document is alive
  // and unchanged.
  std::vector<const Json*> holes, joints;
  size_t size() const { return holes.size() + joints.size(); }
};
OwnedRecords recordsOwnedBy(const Document& doc, const std::unordered_set<std::string>& nodes) {
  OwnedRecords out;
  // A path counts when the node that owns it is in the set; a missing path, or one with no owner,
  // does not.
  auto owned = [&](const Json* path) {
    if (!path || !path->is_string()) return false;
    auto owner = ownerNodeOf(path->get<std::string>());
    return owner && nodes.count(*owner) > 0;
  };
  if (const Json* list = doc->field("holes"); list && list->is_array()) {
    for (const Json& h : *list) {
      if (owned(member(h, "partPath"))) out.holes.push_back(&h);
    }
  }
  if (const Json* list = doc->field("joints"); list && list->is_array()) {
    for (const Json& j : *list) {
      const Json* a = member(j, "a");
      const Json* b = member(j, "b");
      // Both ends must lie inside the repeated nodes. A joint to something outside is not
      // repeated, since only one of its ends would have a copy.
      if (a && b && owned(member(*a, "partPath")) && owned(member(*b, "partPath"))) {
        out.joints.push_back(&j);
      }
    }
  }
  return out;
}

// Those records renamed for one pattern copy.
void copyRecordsForPattern(const OwnedRecords& records, const std::string& suffix,
                           std::vector<Json>& holes, std::vector<Json>& joints) {
  for (const Json* h : records.holes) {
    // Works on a copy because the pointers lead into the document, whose originals must keep their
    // names.
    Json copy = *h;
    if (copy.contains("id")) copy["id"] = withSuffix(copy["id"], suffix);
    copy["partPath"] = withSuffix(copy["partPath"], suffix);
    holes.push_back(std::move(copy));
  }
  for (const Json* j : records.joints) {
    Json copy = *j;
    if (copy.contains("id")) copy["id"] = withSuffix(copy["id"], suffix);
    // Both ends take the same suffix, so the copied joint stays within one pattern copy.
    copy["a"]["partPath"] = withSuffix(copy["a"]["partPath"], suffix);
    copy["b"]["partPath"] = withSuffix(copy["b"]["partPath"], suffix);
    joints.push_back(std::move(copy));
  }
}

// Walks the tree depth-first with a stack of its own instead of recursion, so depth does not use
// up the call stack. It is meant for one run(), after which the public fields hold the result. It
// keeps references to the document and options, which must outlive it.
class Walk {
 public:
  // The cache's table for the document's materials and fit is found once for the whole walk.
  Walk(const Document& doc, const EvaluateOptions& options)
      : doc_(doc), options_(options), table_(contextTable(doc, options.cache)) {}

  void run() {
    // Comes first because visit() consults the set to leave out nodes that only a path pattern
    // draws.
    collectPathPatternModules();
    const NodePtr* root = doc_->findNode(doc_->rootId());
    if (!root || !(*root)->visible() || hidden((*root)->id())) return;
    Frame rootFrame = composeFrames(IDENTITY_FRAME, (*root)->placementOr());
    // The root is not visited itself: its placement enters the frame of its children, but its id
    // is not part of any path. A hidden or invisible root gives no parts at all.
    pushChildren(**root, rootFrame, -1, "", -1);
    while (!stack_.empty()) {
      // Moved out before the visit, since visiting pushes onto the same stack and may reallocate
      // it.
      Visit v = std::move(stack_.back());
      stack_.pop_back();
      visit(v);
    }
  }

  std::vector<FlatPartPtr> parts;
  // Marks void parts by address, not by id. Whoever replaces an entry of `parts` with a new object
  // has to replace its mark too, as evaluateDocument does after solving constraints.
  std::unordered_set<const FlatPart*> voidParts;
  std::vector<Json> copiedHoles, copiedJoints;
  std::vector<std::vector<Vec3>> guides;

 private:
  const Document& doc_;
  const EvaluateOptions& options_;
  // Null when the options carry no cache.
  EvaluationCache::Table* table_;
  std::vector<Visit> stack_;
  PathArena paths_;
  std::unordered_set<std::string> pathModules_;
  std::vector<std::pair<int, std::string>> expansions_;  // (outer expansion, pattern id)
  // Running totals for the whole walk, not per pattern, which is what holds nested patterns to the
  // limits.
  size_t copiesLaid_ = 0;
  size_t recordsCopied_ = 0;
  std::unordered_set<std::string> overBudget_;  // patterns already reported past the budget
  std::unordered_map<std::string, OwnedRecords> ownedRecords_;  // by repeated node
  std::unordered_set<std::string> pathPatterns_;                // visible path patterns
  std::unordered_map<std::string, PatternCopies> laidPaths_;
  std::optional<std::unordered_map<std::string, std::string>> parents_;  // child id → parent id

  bool hidden(const std::string& id) const {
    return options_.hidden && options_.hidden->count(id) > 0;
  }

  // The message carries the node's name and its id; without a listener it is dropped and the walk
  // goes on.
  void report(const Node& node, const std::string& text) const {
    if (options_.onProblem) options_.onProblem({prefixed(node.name(), text), {node.id()}, {}, {}});
  }

  // Repeated nodes of visible path patterns are drawn only by their pattern.
  void collectPathPatternModules() {
    for (const NodePtr& n : doc_->nodes().ordered()) {
      if (!n->visible() || n->sourceKind() != "pattern") continue;
      const Json* params = member(*n->source(), "params");
      const Json* mode = params ? member(*params, "mode") : nullptr;
      const Json* of = params ? member(*params, "of") : nullptr;
      // Only this mode takes its repeated node out of the normal walk. An invisible pattern was
      // skipped above, so its node is drawn in its own place.
      if (mode && *mode == "trazo" && of && of->is_string()) {
        pathModules_.insert(*of);
        pathPatterns_.insert(n->id());
      }
    }
  }

  // Children are pushed in reverse so that the first one is popped first. As its own children then
  // land above its siblings, parts come out in document order. Ids with no node behind them are
  // skipped.
  void pushChildren(const Node& group, const Frame& frame, int path, const std::string& suffix,
                    int expansion) {
    const std::vector<std::string>& children = group.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const NodePtr* child = doc_->findNode(*it);
      if (child) stack_.push_back({*child, frame, path, suffix, expansion});
    }
  }

  void visit(const Visit& v) {
    const Node& node = *v.node;
    // Returning before any child is pushed drops the whole subtree of a hidden or invisible node.
    if (!node.visible() || hidden(node.id())) return;
    // An empty suffix means the node was reached in its own place. Reached through a copy it has a
    // suffix and is drawn.
    if (v.suffix.empty() && pathModules_.count(node.id())) return;
    Frame frame = composeFrames(v.parentFrame, node.placementOr());
    int path = paths_.add(v.parentPath, node.id());
    if (node.isGroup()) {
      pushChildren(node, frame, path, v.suffix, v.expansion);
      return;
    }
    if (node.sourceKind() == "pattern") {
      expandPattern(v, frame, path);
      return;
    }
    // Guides are drawn for open figures outside copies only, so a repeated sketch does not add its
    // curve once per copy.
    if (options_.guides && v.suffix.empty() && node.sourceKind() == "sketch") {
      for (const SketchFigure& f : sketchFigures(node)) {
        if (!f.sketch.closed) addGuide(figureInWorld(node, f.sketch, frame, kGuideLift));
      }
    }
    addNodeParts(v, frame, path);
  }

  // Follows the chain of expansions around this node outwards. Only enclosing patterns count, so
  // one pattern may be expanded in several sibling copies, while A repeating B that repeats A is
  // caught on reaching A again.
  bool beingExpanded(int expansion, const std::string& patternId) const {
    for (int at = expansion; at >= 0; at = expansions_[at].first) {
      if (expansions_[at].second == patternId) return true;
    }
    return false;
  }

  // Lays out the copies, checks both budgets, then pushes the repeated node once per copy with its
  // own frame and suffix. Any refusal is reported and leaves the rest of the model to be
  // evaluated.
  void expandPattern(const Visit& v, const Frame& frame, int path) {
    const Node& pattern = *v.node;
    const Json* params = member(*pattern.source(), "params");
    const Json* of = params ? member(*params, "of") : nullptr;
    const NodePtr* repeated =
        of && of->is_string() ? doc_->findNode(of->get<std::string>()) : nullptr;
    if (!repeated) {
      report(pattern, "repite a una pieza que ya no está");
      return;
    }
    if (beingExpanded(v.expansion, pattern.id())) {
      report(pattern, "se repite a sí mismo");
      return;
    }
    // Path modules lie where their guide lies, wherever their pattern is copied: laid out once.
    PatternCopies copies;
    if (pathPatterns_.count(pattern.id())) {
      auto [laid, fresh] = laidPaths_.try_emplace(pattern.id());
      // The first visit stores the layout and adds the guide; later visits of the same pattern
      // reuse both, whatever frame they arrive with.
      if (fresh) {
        laid->second = patternCopies(doc_, pattern, frame, worldFrames());
        if (options_.guides) addPathGuide(pattern);
      }
      copies = laid->second;
    } else {
      copies = patternCopies(doc_, pattern, frame, worldFrames());
    }
    if (copies.problem) {
      report(pattern, *copies.problem);
      return;
    }
    // Stays valid through later calls, because references to the elements of an unordered_map
    // survive its growth.
    const OwnedRecords& records = recordsOf((*repeated)->id());
    // Nested patterns multiply: the copies of one evaluation, and the joints and holes they
    // repeat, are held to a budget.
    const size_t count = copies.parentFrames.size();
    // A pattern copied many times over is told once.
    if (count > kMaxPatternCopies - copiesLaid_) {
      if (overBudget_.insert(pattern.id()).second) {
        report(pattern, "las repeticiones suman más de " +
                            jsNumber(static_cast<double>(kMaxPatternCopies)) +
                            " copias: esta no se arma");
      }
      return;
    }
    // Divides the remaining budget instead of multiplying, so a huge count cannot overflow: with
    // room for 100 records and 3 per copy, 33 copies pass and 34 do not. The size check also keeps
    // the divisor from being zero.
    if (records.size() > 0 && count > (kMaxCopiedRecords - recordsCopied_) / records.size()) {
      if (overBudget_.insert(pattern.id()).second) {
        report(pattern, "las repeticiones copian más de " +
                            jsNumber(static_cast<double>(kMaxCopiedRecords)) +
                            " uniones y agujeros: esta no se arma");
      }
      return;
    }
    // Charged only once both checks have passed, so a refused pattern uses none of the budget. It
    // also keeps each total within its limit, without which the unsigned subtractions above would
    // wrap around.
    copiesLaid_ += count;
    recordsCopied_ += count * records.size();
    // Entries are added and not removed: visits still on the stack refer to them by index long
    // after this call.
    expansions_.push_back({v.expansion, pattern.id()});
    int expansion = static_cast<int>(expansions_.size()) - 1;
    (void)path;
    // Copies are pushed last-first so they are visited in order.
    for (size_t k = copies.parentFrames.size(); k >= 1; --k) {
      // Copies are numbered from 1 while the frames are indexed from 0. With three copies this
      // pushes 3, 2 and 1, and the visit takes 1 first.
      std::string suffix = v.suffix + copySuffix(static_cast<int>(k));
      // The copy hangs from the pattern's parent, with the pattern id and copy mark as one
      // segment, so the ids of parts from different copies differ in their path as well as in
      // their suffix.
      int copyPath = paths_.add(v.parentPath, pattern.id() + copySuffix(static_cast<int>(k)));
      stack_.push_back({*repeated, copies.parentFrames[k - 1], copyPath, suffix, expansion});
      copyRecordsForPattern(records, suffix, copiedHoles, copiedJoints);
    }
  }

  // The joints and holes within a repeated node and its descendants, found once per walk: nested
  // copies repeat the same node many times.
  const OwnedRecords& recordsOf(const std::string& repeatedId) {
    auto [at, fresh] = ownedRecords_.try_emplace(repeatedId);
    if (fresh) {
      // Starts with the repeated node itself, so that records lying directly on it are copied as
      // well as those of its descendants.
      std::unordered_set<std::string> set{repeatedId};
      for (std::string& d : descendantsOf(doc_, repeatedId)) set.insert(std::move(d));
      at->second = recordsOwnedBy(doc_, set);
    }
    return at->second;
  }

  void addGuide(std::vector<Vec3> curve) {
    // A curve needs two points to be drawn; shorter ones are dropped.
    if (curve.size() >= 2) guides.push_back(std::move(curve));
  }

  // The curve a path pattern lays its modules along, where its guide node lies.
  void addPathGuide(const Node& pattern) {
    const Json* params = member(*pattern.source(), "params");
    const PatternParams read = readPatternParams(params ? *params : Json::object());
    // Without a trace there is no guide to draw; a guide node that no longer exists is passed over
    // in the same way.
    if (!read.moduleTrace) return;
    const NodePtr* guide = doc_->findNode(read.moduleTrace->guide);
    if (!guide) return;
    for (const SketchFigure& f : sketchFigures(**guide)) {
      // A sketch may hold several figures, and the modules follow just the one the pattern names.
      if (f.index != read.moduleTrace->figure) continue;
      addGuide(
          figureInWorld(**guide, f.sketch, worldFrames()(read.moduleTrace->guide), kGuideLift));
    }
  }

  // World frames of guide nodes, from one parent index built on first need.
  WorldFrameLookup worldFrames() {
    // The function captures this walk, so it must not be kept after the walk is gone.
    return [this](const std::string& id) {
      if (!parents_) {
        parents_.emplace();
        for (const NodePtr& n : doc_->nodes().ordered()) {
          // If two nodes list the same child, emplace keeps the first parent in document order.
          for (const std::string& c : n->children()) parents_->emplace(c, n->id());
        }
      }
      std::vector<Frame> chain;
      std::unordered_set<std::string> seen;
      // Climbs from the node to the top. The climb ends at a node without a parent, at a missing
      // node, or at one already seen, so a loop in the tree cannot hang it.
      for (std::string at = id; seen.insert(at).second;) {
        const NodePtr* node = doc_->findNode(at);
        if (!node) break;
        chain.push_back((*node)->placementOr());
        auto up = parents_->find(at);
        if (up == parents_->end()) break;
        at = up->second;
      }
      Frame world = IDENTITY_FRAME;
      // The chain was gathered from the node upwards, so it is composed backwards: outermost
      // placement first, the node's own last. An unknown id has an empty chain and gives the
      // identity frame.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) world = composeFrames(world, *it);
      return world;
    };
  }

  void addNodeParts(const Visit& v, const Frame& frame, int path) {
    const NodePtr& node = v.node;
    std::vector<FlatPartPtr> local;
    try {
      // The parts come back in the node's own frame and may be shared with the cache, so they are
      // placed below through copies.
      local = cachedBuildNodeParts(node, doc_, options_.cache, options_.onProblem, table_);
    } catch (const std::exception& e) {
      // Any failure in building one node stops the evaluation, with the node's name and id added
      // so it can be found.
      throw SolveError("nodo \"" + node->name() + "\" (" + node->id() + "): " + e.what());
    }
    std::string prefix = paths_.pathOf(path) + "/";
    const Json* role = node->field("role");
    bool isVoid = role && *role == "void";
    DerivedParts* memo = options_.cache ? &options_.cache->placed : nullptr;
    for (const FlatPartPtr& p : local) {
      // The full id is node path, part id and copy suffix, so a part p of node n in group g reads
      // "g/n/p" outside any pattern.
      std::string id = prefix + p->id + v.suffix;
      const Frame placedFrame = composeFrames(frame, p->frame);
      std::string tag;
      FlatPartPtr placed;
      if (memo) {
        tag = id;
        // The raw bytes of the frame join the id in the tag, so a placed part is reused only when
        // both id and placement match exactly. Reuse keeps the same object between evaluations.
        tag.append(reinterpret_cast<const char*>(&placedFrame), sizeof placedFrame);
        placed = memo->find(p, tag);
      }
      if (!placed) {
        auto made = std::make_shared<FlatPart>(*p);
        made->id = std::move(id);
        made->frame = placedFrame;
        placed = std::move(made);
        // Remembered under the unplaced part, so one source part can have several placed versions,
        // told apart by their tags.
        if (memo) memo->remember(p, std::move(tag), placed);
      }
      // The mark is taken before the pointer is moved into `parts`; the object itself stays where
      // it is.
      if (isVoid) voidParts.insert(placed.get());
      parts.push_back(std::move(placed));
    }
  }
};

// An entry spares the part when it equals the part's path or one of the steps ancestorPath gives
// for it, so naming a group can spare what is inside. The part id is cut at its first colon before
// comparing.
bool skippedByVoid(const Node* voidNode, const FlatPart& part) {
  const Json* skip = voidNode ? voidNode->field("voidSkip") : nullptr;
  if (!skip || !skip->is_array()) return false;
  std::string partId = part.id.substr(0, part.id.find(':'));
  std::vector<std::string> nodePath = ancestorPath(partId);
  for (const Json& entry : *skip) {
    if (!entry.is_string()) continue;
    const std::string& s = entry.get_ref<const std::string&>();
    if (s == partId || std::find(nodePath.begin(), nodePath.end(), s) != nodePath.end()) {
      return true;
    }
  }
  return false;
}

// Subtracts the voids from the joined parts. Every void-part pair where the void reaches the part
// is noted in `pairs`, also when the void's skip list spares that part (then inactive).
std::vector<FlatPartPtr> subtractVoids(const Document& doc, const std::vector<FlatPartPtr>& solids,
                                       const std::vector<FlatPartPtr>& voids,
                                       std::vector<Json>& pairs) {
  if (voids.empty()) return solids;
  std::vector<FlatPartPtr> out;
  std::set<std::string> noted;  // void node and part id: a void of several parts counts once
  for (const FlatPartPtr& part : solids) {
    // Every void cuts what the earlier ones left, so this list can grow into several pieces or
    // become empty.
    std::vector<Region> regions{part->nominal};
    bool touched = false;
    for (const FlatPartPtr& v : voids) {
      auto owner = ownerNodeOf(v->id.substr(0, v->id.find(':')));
      const NodePtr* voidNode = owner ? doc->findNode(*owner) : nullptr;
      bool skipped = skippedByVoid(voidNode ? voidNode->get() : nullptr, *part);
      // Called only where the void reaches the part and before the skip test, so a spared pair is
      // noted too, with active set to false. A void part without an owner node is not noted.
      auto note = [&] {
        if (!owner || !noted.insert(*owner + "\n" + part->id).second) return;
        auto partNode = ownerNodeOf(part->id.substr(0, part->id.find(':')));
        pairs.push_back(Json{{"void", *owner},
                             {"part", part->id},
                             {"node", partNode ? Json(*partNode) : Json(nullptr)},
                             {"active", !skipped}});
      };
      // The absolute value accepts normals that point the same way or opposite ways; both make the
      // void parallel to the part, so its outline can be carried over directly.
      if (std::fabs(dot3(part->frame.n, v->frame.n)) > 0.999999) {
        double near = worldToFrame(part->frame, v->frame.origin).depth;
        double far =
            worldToFrame(part->frame, add3(v->frame.origin, scale3(v->frame.n, v->thickness)))
                .depth;
        // The void's two faces are measured as depths in the part's frame, and an opposite normal
        // swaps them, hence the sorting.
        double lo = std::min(near, far), hi = std::max(near, far);
        // Touching is not cutting: on a part 3 thick, a void from depth 3 to 6 is passed over,
        // while one from 2 to 5 goes on. The outline is flat, so any real overlap in depth then
        // cuts through the full thickness.
        if (lo >= part->thickness - 1e-6 || hi <= 1e-6) continue;
        const Json* mode = voidNode ? (*voidNode)->field("voidMode") : nullptr;
        Region cut{carryPoints(v->nominal.outer, v->frame, part->frame), {}};
        // A void whose outline misses the part's box cannot cut it: spare the clipper.
        Bounds2 vb = ringBounds(cut.outer), pb = ringBounds(part->nominal.outer);
        if (vb.minX > pb.maxX || vb.maxX < pb.minX || vb.minY > pb.maxY || vb.maxY < pb.minY) {
          continue;
        }
        note();
        if (skipped) continue;
        // Holes in the void's outline leave material standing inside the cut; in silhouette mode
        // they are ignored and the whole outer contour is removed.
        if (!(mode && *mode == "silhouette")) {
          for (const Ring& h : v->nominal.holes)
            cut.holes.push_back(carryPoints(h, v->frame, part->frame));
        }
        regions = difference(regions, {cut});
        touched = true;
      } else if (std::optional<Region> slot = voidCarveSlot(*part, *v)) {
        // A void at an angle to the part leaves a slot where the two cross; without one it does
        // not touch the part and nothing is noted.
        note();
        if (skipped) continue;
        regions = difference(regions, {*slot});
        touched = true;
      }
    }
    // An uncut part is passed on as the same object, with no copy made.
    if (!touched) {
      out.push_back(part);
      continue;
    }
    for (size_t i = 0; i < regions.size(); ++i) {
      auto piece = std::make_shared<FlatPart>(*part);
      piece->nominal = regions[i];
      // The first piece keeps the id, so references to the part still find it; a part cut in three
      // gives the id itself, then ":fragment:1" and ":fragment:2". A part cut away entirely gives
      // no piece at all.
      if (i > 0) piece->id = part->id + ":fragment:" + std::to_string(i);
      out.push_back(std::move(piece));
    }
  }
  return out;
}

// Joints are solved from the document's own lists, so pattern copies are appended to a new version
// of it. The document passed in is not changed.
Document withCopiedRecords(const Document& doc, const std::vector<Json>& holes,
                           const std::vector<Json>& joints) {
  Document out = doc;
  for (auto [key, records] :
       {std::pair<const char*, const std::vector<Json>*>{"holes", &holes}, {"joints", &joints}}) {
    // A list with nothing to add is left alone, so a document without patterns keeps its fields as
    // they were.
    if (records->empty()) continue;
    const Json* list = out->field(key);
    Json updated = list && list->is_array() ? *list : Json::array();
    for (const Json& r : *records) updated.push_back(r);
    out = out->withField(key, std::move(updated));
  }
  return out;
}

}  // namespace

// Text that stands for the material and fit values a node's parts are cached under. Documents with
// equal keys share a table, so whatever changes how parts are built has to show in it.
std::string contextKey(const Document& doc) {
  const Json* material = doc->field("material");
  MaterialInfo base = readMaterial(material ? *material : Json::object());
  std::vector<std::string> extras;
  if (const Json* materials = doc->field("materials"); materials && materials->is_object()) {
    for (const Json& m : *materials) extras.push_back(materialPiece(m));
  }
  // Sorted so that the order of the extra materials does not change the key. Only their values
  // enter, not the names they are listed under.
  std::sort(extras.begin(), extras.end(),
            [](const std::string& a, const std::string& b) { return utf16Less(a, b); });
  std::string joined;
  for (size_t i = 0; i < extras.size(); ++i) joined += (i ? "," : "") + extras[i];
  return base.id + "|" + jsNumber(base.thickness) + "|" + jsNumber(base.kerf) + "|" +
         fitPiece(doc->field("fit")) + "|" + joined;
}

// Finds the cache table for the document's materials and fit, making it when needed; null without
// a cache.
EvaluationCache::Table* contextTable(const Document& doc, EvaluationCache* cache) {
  if (!cache) return nullptr;
  EvaluationCache::LastContext& last = cache->lastContext;
  std::shared_ptr<const Json> material = doc->fieldRecord("material");
  std::shared_ptr<const Json> materials = doc->fieldRecord("materials");
  std::shared_ptr<const Json> fit = doc->fieldRecord("fit");
  // Comparing the three record pointers avoids building the key again while they are the same
  // objects. `made` covers the first call, when absent fields would match the empty initial
  // pointers. The cache holds these records, so their addresses cannot be taken by others
  // meanwhile.
  if (!last.made || material != last.material || materials != last.materials || fit != last.fit) {
    last = {std::move(material), std::move(materials), std::move(fit), contextKey(doc), true};
  }
  const std::string& key = last.key;
  auto context = std::find_if(cache->contexts.begin(), cache->contexts.end(),
                              [&](const auto& c) { return c.first == key; });
  if (context == cache->contexts.end()) {
    cache->contexts.push_back({key, {}});
    // The table added first is dropped, not the one unused longest, as a match above does not move
    // it. The iterator is taken again afterwards, since changing the container can invalidate it.
    if (cache->contexts.size() > EvaluationCache::kMaxContexts) cache->contexts.pop_front();
    context = std::prev(cache->contexts.end());
  }
  return &context->second;
}

// Tries three ways in turn: the very same node object, then the last build under the same id if
// only its placement changed, and finally a real build. Each way reports the node's problems, so
// the listener hears the same whether or not the cache helped.
std::vector<FlatPartPtr> cachedBuildNodeParts(const NodePtr& node, const Document& doc,
                                              EvaluationCache* cache, const ProblemSink& onProblem,
                                              EvaluationCache::Table* table) {
  if (!cache) return buildNodeParts(*node, doc, onProblem);
  if (!table) table = contextTable(doc, cache);
  auto hit = table->find(node.get());
  // The table is keyed by address, and a new node may get the address of a freed one. Locking the
  // weak reference proves the entry belongs to this very node.
  if (hit != table->end() && hit->second.node.lock() == node) {
    ++cache->hits;
    if (onProblem) {
      for (const ProblemReport& p : hit->second.problems) onProblem(p);
    }
    return hit->second.parts;
  }
  EvaluationCache::Entry entry{node, {}, {}};
  // Creates an empty record for a new id; empty fields mark it as having no build yet, also if the
  // build below throws.
  EvaluationCache::Built& last = table->lastById[node->id()];
  // Parts are kept in the node's own frame and placed later by the walk, so a node that was merely
  // moved can reuse them.
  if (!last.fields.empty() && node->sameFieldsApartFrom(last.fields, "placement")) {
    ++cache->hits;
    entry.parts = last.parts;
    entry.problems = last.problems;
    if (onProblem) {
      for (const ProblemReport& p : entry.problems) onProblem(p);
    }
  } else {
    ++cache->misses;
    entry.parts = buildNodeParts(*node, doc, [&](const ProblemReport& p) {
      // Problems are kept beside the parts as they are reported, so that a later hit can repeat
      // them.
      entry.problems.push_back(p);
      if (onProblem) onProblem(p);
    });
  }
  // Has to come before the cleanup below: clearing lastById would leave the reference `last`
  // pointing at nothing.
  last = {node->fields(), entry.parts, entry.problems};
  // Entries of nodes that no document holds any more are dropped as the table grows.
  if (table->size() >= 64 && table->size() % 64 == 0) {
    std::erase_if(*table, [](const auto& e) { return e.second.node.expired(); });
    // Records by id do not expire on their own, so they are all cleared once they far outnumber
    // the entries: with 64 entries left, above 384. The cost is only some rebuilding.
    if (table->lastById.size() > 2 * table->size() + 256) table->lastById.clear();
  }
  (*table)[node.get()] = entry;
  return entry.parts;
}

// The order of the stages matters: constraints move whole parts before joints shape them, voids
// cut the joined outlines, and numbering and measuring see the final shapes. Invalid constraints,
// an unsolvable set or a failed node end it with a SolveError.
Assembly evaluateDocument(const Document& doc, const EvaluateOptions& options) {
  std::vector<std::string> constraintProblems = validateConstraints(doc);
  // Only the first problem is told, and nothing is walked until the constraints are valid.
  if (!constraintProblems.empty()) throw SolveError(constraintProblems.front());

  Walk walk(doc, options);
  walk.run();
  std::vector<FlatPartPtr> parts = std::move(walk.parts);

  std::vector<std::pair<std::string, Frame>> moved;
  try {
    moved = solveConstraints(doc, parts);
  } catch (const std::exception& e) {
    throw SolveError(e.what());
  }
  for (const auto& [nodeId, placement] : moved) {
    Frame parent = parentWorldFrameOf(doc, nodeId);
    const NodePtr* node = doc->findNode(nodeId);
    if (!node) continue;
    Vec3 before = composeFrames(parent, (*node)->placementOr()).origin;
    // The move is the difference between the node's world origins before and after, both under the
    // same parent. Only this shift is applied; the parts keep their axes.
    Vec3 shift = sub3(composeFrames(parent, placement).origin, before);
    for (FlatPartPtr& p : parts) {
      auto owner = ownerNodeOf(p->id.substr(0, p->id.find(':')));
      if (!owner || *owner != nodeId) continue;
      // The placed part may also be held by the cache, so the shift goes to a copy; changing it in
      // place would show up in later evaluations.
      auto shifted = std::make_shared<FlatPart>(*p);
      shifted->frame.origin = add3(shifted->frame.origin, shift);
      // The void mark follows the part to its new object. It must be done before `p` is replaced,
      // while the old address still identifies it.
      if (walk.voidParts.erase(p.get())) walk.voidParts.insert(shifted.get());
      p = std::move(shifted);
    }
  }

  // The listener gets the parts after constraints have moved them but before joints, cuts and
  // numbers, with voids still among them.
  if (options.onParts) options.onParts(parts);
  Assembly assembly;
  assembly.id = doc->id();
  assembly.label = doc->name();
  assembly.guides = std::move(walk.guides);
  // In raw form the voids stay mixed in with the solids, and size, crossings and void pairs are
  // left unset.
  if (options.rawOnly) {
    assembly.parts = std::move(parts);
    return assembly;
  }

  Document joinedDoc = withCopiedRecords(doc, walk.copiedHoles, walk.copiedJoints);
  std::vector<FlatPartPtr> solids;
  for (const FlatPartPtr& p : parts) {
    (walk.voidParts.count(p.get()) ? assembly.voids : solids).push_back(p);
  }
  // Voids are kept out of the joints, and take their cut afterwards, so a void also removes
  // fingers or slots that a joint has just added.
  JoinResult joined = applyJoints(
      joinedDoc, solids, options.cache ? &options.cache->joints : nullptr, options.onProblem);
  std::vector<FlatPartPtr> cut =
      subtractVoids(doc, joined.parts, assembly.voids, assembly.voidPairs);
  const Json* numbering = doc->field("numbering");
  // Engraving is on unless the field is exactly false; a missing or non-boolean value leaves it
  // on.
  bool engrave = !(numbering && numbering->is_boolean() && !numbering->get<bool>());
  assembly.parts = numberParts(cut, engrave, options.cache ? &options.cache->labels : nullptr);
  // Measured on the finished parts, so voids do not add to the size and removed material no longer
  // counts.
  assembly.size = assemblySize(assembly.parts);
  assembly.crossings = std::move(joined.crossings);
  return assembly;
}

Vec3 assemblySize(const std::vector<FlatPartPtr>& parts) {
  if (parts.empty()) return {0, 0, 0};
  const double inf = std::numeric_limits<double>::infinity();
  Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  auto take = [&](Vec3 w) {
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  };
  for (const FlatPartPtr& p : parts) {
    Bounds2 b = ringBounds(p->nominal.outer);
    // An empty outline has no real bounds, so the part is passed over rather than widening the
    // box.
    if (p->nominal.outer.empty()) continue;
    // A bent part takes the room of its bent shape, not of its flat blank.
    if (std::vector<Vec3> bent = bentOutlinePoints(*p); !bent.empty()) {
      for (Vec3 w : bent) take(w);
      continue;
    }
    // Takes the eight corners of the part's own box: two in x, two in y and the two faces. For a
    // part turned in space this can be somewhat larger than its true outline.
    for (double x : {b.minX, b.maxX}) {
      for (double y : {b.minY, b.maxY}) {
        for (double d : {0.0, p->thickness}) {
          take(frameToWorld(p->frame, {x, y}, d));
        }
      }
    }
  }
  // The lower limit is still infinite when no part gave a point; without this the size would come
  // out as minus infinity.
  if (lo.x > hi.x) return {0, 0, 0};
  return sub3(hi, lo);
}

std::vector<std::string> documentWarnings(const Document& doc) {
  std::vector<std::string> warnings;
  const Json* material = doc->field("material");
  MaterialInfo base = readMaterial(material ? *material : Json::object());
  // Warns only when a kerf is given and reads as zero; a material that does not mention it stays
  // silent.
  if (material && member(*material, "kerf") && base.kerf == 0) {
    warnings.push_back(
        "Kerf en cero: el corte real quita material y las piezas van a quedar flojas.");
  }
  const Json* fit = doc->field("fit");
  const Json* clearance = fit ? member(*fit, "clearance") : nullptr;
  if (clearance && clearance->is_number()) {
    double c = clearance->get<double>();
    // Exactly zero and anything above 0.3 warn, each in its own way; 0.3 itself does not.
    if (c == 0) {
      warnings.push_back("Juego en cero: encastre a presión, va a necesitar maza de goma.");
    } else if (c > 0.3) {
      warnings.push_back("Juego alto: la unión va a quedar suelta y va a depender de la cola.");
    }
  }
  for (const NodePtr& n : doc->nodes().ordered()) {
    if (!n->isShape()) continue;
    const std::string_view kind = n->sourceKind();
    const Json& source = *n->source();
    if (kind == "sketch" && n->visible()) {
      const Json* sketch = member(source, "sketch");
      const Json* points = sketch ? member(*sketch, "nodes") : nullptr;
      // A missing or malformed point list counts as 0 and gets the blank sheet message.
      size_t count = points && points->is_array() ? points->size() : 0;
      const Json* closed = sketch ? member(*sketch, "closed") : nullptr;
      if (count < 3) {
        std::string what = count == 0   ? "la hoja está en blanco"
                           : count == 1 ? "1 punto"
                                        : std::to_string(count) + " puntos";
        warnings.push_back(prefixed(n->name(), what + ". Todavía no hay contorno que cortar."));
      } else if (!(closed && closed->is_boolean() && closed->get<bool>())) {
        // Reached with three points or more, so an incomplete sketch gets just one of the two
        // warnings. Anything but a true `closed` counts as open.
        warnings.push_back(prefixed(
            n->name(),
            "el contorno está abierto, así que no encierra área y no sale ninguna pieza. Cerralo "
            "desde el lienzo, o levantá sobre él una Pared curva."));
      }
    }
    const GeneratorEntry* generator = findGenerator(kind);
    if (generator && generator->fingerWidth > 0) {
      const Json* params = member(source, "params");
      // A node that sets no finger width is judged by its generator's default, the one it would be
      // built with.
      double finger =
          numberOr(params ? member(*params, "fingerWidth") : nullptr, generator->fingerWidth);
      // With a thickness of 3 the limit is 7.5: a finger of 7 warns and one of 7.5 does not. The
      // document's base material is used for every node.
      if (finger < 2.5 * base.thickness) {
        warnings.push_back(prefixed(
            n->name(), "diente de " + jsNumber(finger) + " mm con material de " +
                           jsNumber(base.thickness) +
                           " mm. Por debajo de unas 2.5 veces el espesor los dientes se astillan "
                           "al armar."));
      }
    }
    if (kind == "house") {
      const Json* params = member(source, "params");
      // The warnings rest on the derived roof figures, not on the raw parameters; without a
      // parameter record an empty one is summarised.
      const HouseSummary roof =
          houseSummary(params && params->is_object() ? *params : Json::object(), base);
      if (roof.pitchDeg < 15) {
        warnings.push_back(prefixed(
            n->name(), "pendiente de " + jsToFixed(roof.pitchDeg, 0) +
                           "°. Con el techo tan chato las lengüetas quedan casi paralelas al "
                           "faldón y agarran poco."));
      }
      if (roof.roofTabs < 2) {
        warnings.push_back(
            prefixed(n->name(), "una sola lengüeta por faldón, el techo va a girar sobre ella."));
      }
    }
  }
  return warnings;
}

}  // namespace varkel
