// Building and editing the node tree of a document, and the record lists that point into it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/document.h"

namespace varkel {

Document newDocument(const Json& material, const Json& fit, std::string_view name = "Sin titulo");
NodePtr makeGroupNode(std::string_view name, const Frame& placement = IDENTITY_FRAME);
NodePtr makeShapeNode(std::string_view name, Json source, const Frame& placement = IDENTITY_FRAME);

// Throws DocumentError "no existe el nodo {id}".
NodePtr getNode(const Document& doc, std::string_view id);
std::vector<std::string> childrenOf(const Document& doc, std::string_view id);

// Parent and depth of every node reached from the root (root depth 0), in pre-order. Paths are
// derived on demand: a deep tree would make eager path strings quadratic.
struct TreeIndex {
  std::vector<std::string> order;
  std::unordered_map<std::string, std::string> parent;
  std::unordered_map<std::string, int> depth;
  bool contains(const std::string& id) const { return depth.count(id) > 0; }
  // Ids below the root joined by "/"; empty for the root.
  std::string pathOf(const std::string& id) const;
};
// Throws DocumentError on a cycle or a child that names no node.
TreeIndex indexTree(const Document& doc);

// Pre-order descendants of a node, the node itself excluded.
std::vector<std::string> descendantsOf(const Document& doc, std::string_view id);

Document addChild(const Document& doc, std::string_view parentId, NodePtr node);
Document updateNode(const Document& doc, std::string_view id,
                    const std::function<NodePtr(const NodePtr&)>& change);
Document deleteNode(const Document& doc, std::string_view id);
Document moveNode(const Document& doc, std::string_view id, std::string_view newParentId);

// Drops every joint, constraint, hole, lug, t-lid binding and tab count that names a removed node.
Document pruneReferences(const Document& doc, const std::unordered_set<std::string>& removed);

Frame worldFrameOf(const Document& doc, std::string_view id);
Frame parentWorldFrameOf(const Document& doc, std::string_view id);

Document addJoint(const Document& doc, Json joint);
Document removeJoint(const Document& doc, std::string_view id);
// Merges the given fields into the joint with that id.
Document updateJoint(const Document& doc, std::string_view id, const Json& fields);
Document addLug(const Document& doc, Json lug);
Document addHole(const Document& doc, Json hole);
Document removeHole(const Document& doc, std::string_view id);

}  // namespace varkel
