// Tree edits: every edit returns a new document sharing what it did not touch.
#include "model/tree_ops.h"

#include <algorithm>

#include "kernel/frame.h"
#include "kernel/geometry_json.h"
#include "model/ids.h"
#include "model/part_paths.h"
#include "support/errors.h"

namespace varkel {

namespace {

Json placementJson(const Frame& f) { return toJson(f); }

// Sets the fields that groups and shapes have in common and lets Node::fromJson build the node
// from them. The callers add what belongs to one kind: the children list or the source.
NodePtr makeNode(std::string_view prefix, std::string_view name, std::string_view kind,
                 const Frame& placement) {
  Json node = Json::object();
  node["id"] = newId(prefix);
  node["name"] = std::string(name);
  node["kind"] = std::string(kind);
  node["placement"] = placementJson(placement);
  node["visible"] = true;
  return Node::fromJson(std::move(node));
}

// The parent of every node listed as a child, the first listing winning.
std::unordered_map<std::string, std::string> parentMap(const Document& doc) {
  std::unordered_map<std::string, std::string> parents;
  for (const NodePtr& n : doc->nodes().ordered()) {
    // emplace leaves an existing entry alone, which is what makes the first listing win, in table
    // order. The root and loose nodes get no entry, and callers take that as having no parent.
    for (const std::string& c : n->children()) parents.emplace(c, n->id());
  }
  return parents;
}

std::vector<Json> listOf(const Document& doc, std::string_view key) {
  const Json* list = doc->field(key);
  if (!list || !list->is_array()) return {};
  return std::vector<Json>(list->begin(), list->end());
}

// A missing field, or one that is not a list, starts again as an empty list, so the first record
// needs no special case.
Document appendTo(const Document& doc, std::string_view key, Json record) {
  const Json* list = doc->field(key);
  Json updated = list && list->is_array() ? *list : Json::array();
  updated.push_back(std::move(record));
  return doc->withField(key, std::move(updated));
}

// Drops every record with this id, not just the first. Records without a text id cannot match and
// are kept.
Document removeById(const Document& doc, std::string_view key, std::string_view id) {
  const Json* list = doc->field(key);
  if (!list || !list->is_array()) return doc;
  Json kept = Json::array();
  for (const Json& r : *list) {
    const Json* rid = member(r, "id");
    if (!(rid && rid->is_string() && rid->get<std::string>() == id)) kept.push_back(r);
  }
  // The document itself is returned when nothing matched, so an edit without effect makes no new
  // version.
  if (kept.size() == list->size()) return doc;
  return doc->withField(key, std::move(kept));
}

}  // namespace

Document newDocument(const Json& material, const Json& fit, std::string_view name) {
  NodePtr root = makeGroupNode("Modelo");
  root = root->withChildren({});
  Json doc = Json::object();
  doc["id"] = newId("doc");
  doc["name"] = std::string(name);
  doc["rootId"] = root->id();
  // A list holding one pair of text and value becomes a JSON object, so this is a table keyed by
  // id with the root as its only node.
  doc["nodes"] = Json{{root->id(), root->toJson()}};
  doc["joints"] = Json::array();
  doc["material"] = material;
  doc["fit"] = fit;
  doc["autoSlots"] = true;
  return DocumentData::fromJson(doc);
}

NodePtr makeGroupNode(std::string_view name, const Frame& placement) {
  // The empty list is set explicitly so that a new group has its children field from the start.
  return makeNode("g", name, "group", placement)->withChildren({});
}

NodePtr makeShapeNode(std::string_view name, Json source, const Frame& placement) {
  return makeNode("s", name, "shape", placement)->with("source", std::move(source));
}

// The strict lookup, for edits that cannot go on without the node. The returned pointer shares
// ownership, so the node outlives the document it came from.
NodePtr getNode(const Document& doc, std::string_view id) {
  const NodePtr* node = doc->findNode(id);
  if (!node) throw DocumentError("no existe el nodo " + std::string(id));
  return *node;
}

// The tolerant lookup: an unknown id and a shape both give an empty list, so walks such as
// descendantsOf need no check of their own. It returns a copy of the list.
std::vector<std::string> childrenOf(const Document& doc, std::string_view id) {
  const NodePtr* node = doc->findNode(id);
  if (!node || !(*node)->isGroup()) return {};
  return (*node)->children();
}

// Climbs from the node to the root and then writes the ids from the top down, without the root. A
// shape in a group under the root gives "group/shape", while the root itself or an unknown id
// gives an empty path.
std::string TreeIndex::pathOf(const std::string& id) const {
  // Holds pointers to id and to the strings inside parent, which stay put because nothing changes
  // the map during the climb.
  std::vector<const std::string*> chain;
  const std::string* at = &id;
  while (true) {
    auto p = parent.find(*at);
    if (p == parent.end()) break;  // the root: not part of any path
    chain.push_back(at);
    at = &p->second;
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

// Walks the tree depth first, so order lists each parent before its children and siblings in their
// listed order. A missing root gives an empty index, whereas a cycle or a missing child throws.
TreeIndex indexTree(const Document& doc) {
  TreeIndex index;
  const std::string& rootId = doc->rootId();
  if (!doc->findNode(rootId)) return index;
  // Explicit stack: input files decide the depth. `onPath` marks the current branch, so a node
  // met again on its own branch is a cycle and one met on another branch is simply skipped.
  struct Visit {
    std::string id;
    size_t nextChild = 0;
  };
  std::unordered_set<std::string> onPath;
  std::vector<Visit> stack;
  stack.push_back({rootId});
  onPath.insert(rootId);
  index.order.push_back(rootId);
  index.depth[rootId] = 0;
  while (!stack.empty()) {
    // top refers into the stack, and the push_back at the end of the loop may move it. It is
    // therefore fetched anew on each round and not used after the push.
    Visit& top = stack.back();
    const NodePtr& node = *doc->findNode(top.id);
    // A reference, never a copy: a root with thousands of children is walked once per child.
    static const std::vector<std::string> kNoChildren;
    const std::vector<std::string>& children = node->isGroup() ? node->children() : kNoChildren;
    if (top.nextChild >= children.size()) {
      onPath.erase(top.id);
      stack.pop_back();
      continue;
    }
    const std::string& child = children[top.nextChild++];
    // This test must come before the one for nodes already indexed. A node on the current branch
    // is indexed as well, so in the opposite order a cycle would be skipped without an error.
    if (onPath.count(child)) throw DocumentError("el arbol tiene un ciclo en " + child);
    if (!doc->findNode(child)) {
      throw DocumentError("el nodo " + top.id + " apunta a un hijo inexistente: " + child);
    }
    if (index.contains(child)) continue;
    index.parent[child] = top.id;
    // The stack holds the branch from the root to the parent, so its size is the child's depth: 1
    // for children of the root, when only the root is on it, and 2 for theirs.
    index.depth[child] = static_cast<int>(stack.size());
    index.order.push_back(child);
    onPath.insert(child);
    stack.push_back({child});
  }
  return index;
}

// Lists everything below id in depth-first order, without id itself. Unlike indexTree it does not
// throw: a repeated node is taken once, and a child missing from the document is listed as an id
// with nothing below it.
std::vector<std::string> descendantsOf(const Document& doc, std::string_view id) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen{std::string(id)};
  std::vector<std::pair<std::vector<std::string>, size_t>> stack;
  stack.push_back({childrenOf(doc, id), 0});
  while (!stack.empty()) {
    auto& [children, next] = stack.back();
    if (next >= children.size()) {
      stack.pop_back();
      continue;
    }
    // The id is copied and next advanced before the push_back below, which may move the stack and
    // leave children and next dangling.
    std::string child = children[next++];
    if (!seen.insert(child).second) continue;  // guards against cycles in unchecked documents
    out.push_back(child);
    stack.push_back({childrenOf(doc, child), 0});
  }
  return out;
}

// Adds the node as the last child. Node and parent have to change together, since a node without a
// listing would hang loose and a listing without a node would point to nothing.
Document addChild(const Document& doc, std::string_view parentId, NodePtr node) {
  NodePtr parent = getNode(doc, parentId);
  if (!parent->isGroup()) {
    throw DocumentError(std::string(parentId) + " no es un grupo, no puede tener hijos");
  }
  std::vector<std::string> children = parent->children();
  children.push_back(node->id());
  // The edits go into a copy of the table, so earlier documents still see the old tree. The node's
  // id was read above, before the node is moved away here.
  auto table = std::make_shared<NodeTable>(doc->nodes());
  table->put(std::move(node));
  table->put(parent->withChildren(children));
  return doc->withNodes(std::move(table));
}

Document updateNode(const Document& doc, std::string_view id,
                    const std::function<NodePtr(const NodePtr&)>& change) {
  NodePtr before = getNode(doc, id);
  NodePtr after = change(before);
  // A change that returns the same pointer means that nothing changed, and the same document comes
  // back. Ids are held fixed because the parent's children list and the part paths name the node
  // by its id.
  if (after == before) return doc;
  if (after->id() != before->id()) {
    throw DocumentError("un nodo no puede cambiar de id al actualizarse");
  }
  return doc->withNode(std::move(after));
}

// Drops the records that name a removed node. A path counts if any of its segments is in the set,
// so removing a group also catches longer paths through it.
Document pruneReferences(const Document& doc, const std::unordered_set<std::string>& removed) {
  auto namesRemoved = [&](const Json* path) {
    if (!path || !path->is_string()) return false;
    // Whole segments are compared: removing s1 affects "s1/pieza" but not "s12/pieza". A bare id,
    // as in lidId, is simply a path of one segment.
    for (const std::string& segment : splitPath(path->get<std::string>())) {
      if (removed.count(segment)) return true;
    }
    return false;
  };
  auto endPath = [](const Json& record, const char* end) -> const Json* {
    const Json* e = member(record, end);
    return e ? member(*e, "partPath") : nullptr;
  };
  struct ListRule {
    const char* key;
    std::function<bool(const Json&)> drop;
  };
  // One rule per list. Where a record ties two things together, losing either one drops the
  // record, since half a joint or half a binding has no meaning.
  const ListRule rules[] = {
      {"joints",
       [&](const Json& j) {
         return namesRemoved(endPath(j, "a")) || namesRemoved(endPath(j, "b"));
       }},
      {"constraints",
       [&](const Json& c) {
         return namesRemoved(endPath(c, "anchor")) || namesRemoved(endPath(c, "driven"));
       }},
      {"holes", [&](const Json& h) { return namesRemoved(member(h, "partPath")); }},
      {"lugs", [&](const Json& l) { return namesRemoved(member(l, "partPath")); }},
      {"tLidBindings",
       [&](const Json& b) {
         return namesRemoved(member(b, "lidId")) || namesRemoved(member(b, "panelId"));
       }},
  };
  Document out = doc;
  for (const ListRule& rule : rules) {
    // Reading from the original while writing to out works because each rule touches a different
    // field. Fields that lose nothing are not replaced.
    const Json* list = doc->field(rule.key);
    if (!list || !list->is_array()) continue;
    Json kept = Json::array();
    for (const Json& r : *list) {
      if (!rule.drop(r)) kept.push_back(r);
    }
    if (kept.size() != list->size()) out = out->withField(rule.key, std::move(kept));
  }
  if (const Json* counts = doc->field("tabFingerCounts"); counts && counts->is_object()) {
    Json kept = Json::object();
    for (auto it = counts->begin(); it != counts->end(); ++it) {
      const std::string& key = it.key();
      // The keys join two paths with a bar, as in "s1/pieza|s2/pieza", and the count goes when
      // either side names a removed node. A key without a bar is taken whole as the first path.
      size_t bar = key.find('|');
      Json a = key.substr(0, bar);
      Json b = bar == std::string::npos ? Json("") : Json(key.substr(bar + 1));
      if (!namesRemoved(&a) && !namesRemoved(&b)) kept[key] = *it;
    }
    if (kept.size() != counts->size()) out = out->withField("tabFingerCounts", std::move(kept));
  }
  return out;
}

// Works in stages: collect the node and its descendants, add hidden guides left without users, add
// plates made for removed patterns, take them all out of the tree, and finally prune the records.
// The pruning comes last because it needs the complete set.
Document deleteNode(const Document& doc, std::string_view id) {
  if (id == doc->rootId()) throw DocumentError("no se puede borrar la raiz");
  // Called only for its exception when the node does not exist.
  getNode(doc, id);
  // order is the list to walk through and removed the same ids as a set for quick lookup. Whatever
  // enters one must enter the other.
  std::vector<std::string> order{std::string(id)};
  for (std::string& d : descendantsOf(doc, id)) order.push_back(std::move(d));
  std::unordered_set<std::string> removed(order.begin(), order.end());

  // A hidden guide sketch that only served the removed shapes goes with them.
  auto guideUsedOutside = [&](const std::string& guide) {
    for (const NodePtr& n : doc->nodes().ordered()) {
      if (!removed.count(n->id()) && n->stringField("guideId") == guide) return true;
    }
    return false;
  };
  // The size is read on each round because guides are appended inside the loop and then get their
  // own turn. A guide goes only if it is hidden and no surviving node uses it: shared with a shape
  // that stays, it stays too.
  for (size_t i = 0; i < order.size(); ++i) {
    const NodePtr* node = doc->findNode(order[i]);
    if (!node || !(*node)->isShape()) continue;
    std::optional<std::string> guide = (*node)->stringField("guideId");
    if (!guide || removed.count(*guide)) continue;
    const NodePtr* sketch = doc->findNode(*guide);
    if (sketch && !(*sketch)->visible() && !guideUsedOutside(*guide)) {
      removed.insert(*guide);
      order.push_back(*guide);
    }
  }
  // The plate made for a path module belongs to the module.
  for (size_t i = 0, n = order.size(); i < n; ++i) {
    const NodePtr* node = doc->findNode(order[i]);
    if (!node || (*node)->sourceKind() != "pattern") continue;
    const Json* params = member(*(*node)->source(), "params");
    const Json* trace = params ? member(*params, "moduleTrace") : nullptr;
    const Json* plate = trace ? member(*trace, "plate") : nullptr;
    const Json* of = params ? member(*params, "of") : nullptr;
    // plate may be a flag or a value, so it is tested for truthiness: null, false, 0 and empty
    // text count as unset. Without it, params.of is just a node that the pattern refers to and
    // must survive.
    bool plateSet = plate && !plate->is_null() && *plate != false && *plate != 0 && *plate != "";
    if (!plateSet || !of || !of->is_string() || !doc->findNode(of->get<std::string>())) continue;
    std::string ofId = of->get<std::string>();
    if (removed.insert(ofId).second) order.push_back(ofId);
    for (std::string& d : descendantsOf(doc, ofId)) {
      if (removed.insert(d).second) order.push_back(std::move(d));
    }
  }

  auto table = std::make_shared<NodeTable>(doc->nodes());
  for (const std::string& r : removed) table->erase(r);
  // Goes over the original document's nodes because table is being changed meanwhile. Only groups
  // that really lost a child are put back, so the other nodes stay shared with the old document.
  for (const NodePtr& n : doc->nodes().ordered()) {
    if (removed.count(n->id()) || !n->isGroup()) continue;
    std::vector<std::string> children = n->children();
    if (std::erase_if(children, [&](const std::string& c) { return removed.count(c) > 0; })) {
      table->put(n->withChildren(children));
    }
  }
  return pruneReferences(doc->withNodes(std::move(table)), removed);
}

// Gathers placements from the node up to the root and composes them from the root down, as each
// placement is relative to its parent. An unknown id gives the identity frame. The parent map is
// rebuilt on every call, so the cost grows with the whole document.
Frame worldFrameOf(const Document& doc, std::string_view id) {
  std::unordered_map<std::string, std::string> parents = parentMap(doc);
  std::vector<Frame> chain;
  std::unordered_set<std::string> seen;
  std::string at(id);
  // The set of visited ids ends the climb if the parents form a loop.
  while (seen.insert(at).second) {
    const NodePtr* node = doc->findNode(at);
    if (!node) break;
    chain.push_back((*node)->placementOr());
    auto p = parents.find(at);
    if (p == parents.end()) break;
    at = p->second;
  }
  Frame world = IDENTITY_FRAME;
  // The order matters because composing frames is not commutative: the outer frame has to be on
  // the left.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) world = composeFrames(world, *it);
  return world;
}

Frame parentWorldFrameOf(const Document& doc, std::string_view id) {
  std::unordered_map<std::string, std::string> parents = parentMap(doc);
  auto p = parents.find(std::string(id));
  return p == parents.end() ? IDENTITY_FRAME : worldFrameOf(doc, p->second);
}

// Gives the node a new parent and keeps it where it stands in the world, by rewriting its
// placement relative to the new parent. All the checks run before anything is built.
Document moveNode(const Document& doc, std::string_view id, std::string_view newParentId) {
  if (id == doc->rootId()) throw DocumentError("la raiz no se puede mover");
  NodePtr node = getNode(doc, id);
  if (id == newParentId) throw DocumentError("un nodo no puede ser su propio padre");
  // Putting a node under its own descendant would cut that branch off from the root and close it
  // into a cycle.
  for (const std::string& d : descendantsOf(doc, id)) {
    if (d == newParentId) {
      throw DocumentError("no se puede meter un nodo adentro de su propio descendiente");
    }
  }
  NodePtr target = getNode(doc, newParentId);
  if (!target->isGroup()) throw DocumentError(std::string(newParentId) + " no es un grupo");

  // Both frames come from the document before the move. The table built below already has the new
  // parentage and could not give the old one.
  Frame oldParentWorld = parentWorldFrameOf(doc, id);
  Frame newParentWorld = worldFrameOf(doc, newParentId);

  auto table = std::make_shared<NodeTable>(doc->nodes());
  for (const NodePtr& n : doc->nodes().ordered()) {
    if (!n->isGroup() || n->id() == target->id()) continue;
    std::vector<std::string> children = n->children();
    if (std::erase(children, std::string(id))) table->put(n->withChildren(children));
  }
  // Erasing before appending keeps the node listed once. When the target is already its parent,
  // the effect is to move it to the last position.
  std::vector<std::string> targetChildren = target->children();
  std::erase(targetChildren, std::string(id));
  targetChildren.push_back(std::string(id));
  table->put(target->withChildren(targetChildren));

  // With equal parent frames the placement stays untouched, so moving between such groups adds no
  // rounding error.
  if (!framesNearlyEqual(oldParentWorld, newParentWorld)) {
    const Frame w = composeFrames(oldParentWorld, node->placementOr());
    const Frame& p = newParentWorld;
    // Expresses a world vector in the parent's axes. Dot products are enough because those axes
    // are perpendicular unit vectors. Only the origin has p.origin subtracted, as directions have
    // no position: with the parent at (100,0,0) and unrotated, a world origin of (130,0,0) becomes
    // (30,0,0).
    auto project = [&](Vec3 v) { return Vec3{dot3(v, p.u), dot3(v, p.v), dot3(v, p.n)}; };
    Frame placement{project(sub3(w.origin, p.origin)), project(w.u), project(w.v), project(w.n)};
    table->put(node->withPlacement(placement));
  }
  return doc->withNodes(std::move(table));
}

Document addJoint(const Document& doc, Json joint) {
  return appendTo(doc, "joints", std::move(joint));
}

Document removeJoint(const Document& doc, std::string_view id) {
  return removeById(doc, "joints", id);
}

// Merges the given fields into the joint with this id, one top-level key at a time, so a nested
// value such as an end is replaced whole. Keys that are not mentioned keep their values.
Document updateJoint(const Document& doc, std::string_view id, const Json& fields) {
  std::vector<Json> joints = listOf(doc, "joints");
  bool changed = false;
  for (Json& j : joints) {
    const Json* jid = member(j, "id");
    if (!jid || !jid->is_string() || jid->get<std::string>() != id || !fields.is_object()) continue;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      // contains is asked first because indexing a missing key would insert a null. A field set to
      // the value it already has does not count as a change, and then the same document is
      // returned.
      if (!j.contains(it.key()) || j[it.key()] != *it) {
        j[it.key()] = *it;
        changed = true;
      }
    }
  }
  if (!changed) return doc;
  return doc->withField("joints", Json(joints));
}

Document addLug(const Document& doc, Json lug) { return appendTo(doc, "lugs", std::move(lug)); }

Document addHole(const Document& doc, Json hole) { return appendTo(doc, "holes", std::move(hole)); }

Document removeHole(const Document& doc, std::string_view id) {
  return removeById(doc, "holes", id);
}

}  // namespace varkel
