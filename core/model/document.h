// The document: an immutable tree of nodes plus model-wide records, shared between versions.
//
// Records keep the JSON object they were read from (or built as), key order included, so a file
// written by the program reads back and writes out byte for byte and fields this version does not
// know survive an edit. Typed accessors read the fields the core uses; an edit builds a new record
// and every untouched record is shared, so identity tells what changed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/frame.h"
#include "support/json.h"

namespace varkel {

class Node;
using NodePtr = std::shared_ptr<const Node>;

class Node : public std::enable_shared_from_this<Node> {
 public:
  // Wraps a node object without checking it; readers check documents as a whole.
  static NodePtr fromJson(Json value);

  // The node object as stored (a copy).
  Json toJson() const;
  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  // The name, or the id when the node has none: what messages print between «».
  const std::string& displayName() const { return name_.empty() ? id_ : name_; }
  bool isGroup() const { return kind_ == "group"; }
  bool isShape() const { return kind_ == "shape"; }
  const std::string& kind() const { return kind_; }
  // The placement as stored; nothing when it is missing or not made of numbers.
  const std::optional<Frame>& placement() const { return placement_; }
  Frame placementOr(const Frame& fallback = IDENTITY_FRAME) const {
    return placement_.value_or(fallback);
  }
  // Absent counts as visible; only an explicit false hides.
  bool visible() const { return visible_; }
  const std::vector<std::string>& children() const { return children_; }

  // A field of the node object; nullptr when absent.
  const Json* field(std::string_view key) const;
  const Json* source() const { return source_; }
  // The source's kind, empty when there is none.
  std::string_view sourceKind() const { return sourceKind_; }
  // A string field, nothing when absent or not a string.
  std::optional<std::string> stringField(std::string_view key) const;

  // Fields are shared between a node and the nodes edited from it: moving a shape copies its
  // placement, not its source.
  struct Field {
    std::string key;
    std::shared_ptr<const Json> value;
  };
  const std::vector<Field>& fields() const { return fields_; }
  // Whether the node has these fields, in this order, but for `key`.
  bool sameFieldsApartFrom(const std::vector<Field>& fields, std::string_view key) const;

  // Edits return a new node, or this very node when nothing changes.
  NodePtr with(std::string_view key, Json value) const;
  NodePtr without(std::string_view key) const;
  NodePtr withPlacement(const Frame& frame) const;
  NodePtr withChildren(const std::vector<std::string>& children) const;

 private:
  explicit Node(std::vector<Field> fields);
  // Reads what the node keeps from the field `key`.
  void readField(std::string_view key);
  std::vector<Field> fields_;
  std::shared_ptr<const Json> notObject_;  // a node that is not an object, kept as read
  std::string id_, name_, kind_;
  // Read once: the walk and the rules after each edit ask every node for them.
  const Json* source_ = nullptr;
  std::string_view sourceKind_;  // within the source, which the node shares and never changes
  bool visible_ = true;
  std::optional<Frame> placement_;
  std::vector<std::string> children_;
};

// The nodes of a document in insertion order, with lookup by id.
class NodeTable {
 public:
  const NodePtr* find(std::string_view id) const;
  const std::vector<NodePtr>& ordered() const { return nodes_; }
  // Keys as read; the document reader reports a key that differs from its node's id.
  const std::vector<std::string>& keys() const { return index_->keys; }
  size_t size() const { return nodes_.size(); }

  // Replaces the node stored under its id, or appends it.
  void put(NodePtr node);
  void put(std::string key, NodePtr node);
  void erase(std::string_view id);
  void reserve(size_t count);

 private:
  // Keys and their positions, shared by the tables copied from this one until a key is added or
  // removed: an edit of one node copies the node handles only.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  struct Index {
    std::vector<std::string> keys;
    // Looked up by views, so finding a node allocates nothing.
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> positions;
  };
  Index& ownIndex();
  std::shared_ptr<Index> index_ = std::make_shared<Index>();
  std::vector<NodePtr> nodes_;
};

class DocumentData;
// A document is a shared immutable value: comparing two handles compares identity.
using Document = std::shared_ptr<const DocumentData>;

class DocumentData : public std::enable_shared_from_this<DocumentData> {
 public:
  // Top-level fields in order; `nodes` sits among them as a placeholder slot.
  struct Field {
    std::string key;
    std::shared_ptr<const Json> value;  // null for the `nodes` slot
  };

  // Builds a document from a JSON object without checking it.
  static Document fromJson(const Json& value);
  // The same, taking the value's records instead of copying them.
  static Document fromJson(Json&& value);
  Json toJson() const;

  const std::string& id() const { return id_; }
  const std::string& rootId() const { return rootId_; }
  std::string name() const;
  const NodeTable& nodes() const { return *nodes_; }
  const std::shared_ptr<const NodeTable>& nodeTable() const { return nodes_; }
  const NodePtr* findNode(std::string_view id) const { return nodes_->find(id); }

  // A top-level field; nullptr when absent. The pointer identifies the record across versions.
  const Json* field(std::string_view key) const;
  std::shared_ptr<const Json> fieldRecord(std::string_view key) const;
  const std::vector<Field>& fields() const { return fields_; }

  // Copies sharing every record; the edits below return this same document when the value
  // they would store is the one already there.
  Document withField(std::string_view key, Json value) const;
  Document withFieldRecord(std::string_view key, std::shared_ptr<const Json> value) const;
  Document withoutField(std::string_view key) const;
  Document withNodes(std::shared_ptr<const NodeTable> nodes) const;
  Document withNode(NodePtr node) const;

 private:
  std::vector<Field> fields_;
  std::shared_ptr<const NodeTable> nodes_;
  std::string id_, rootId_;
  void refreshIds();
};

// Typed reading of small JSON records with defaults.
double numberOr(const Json* value, double fallback);
bool boolOr(const Json* value, bool fallback);
const Json* member(const Json& object, std::string_view key);

Json frameToJson(const Frame& frame);
std::optional<Frame> frameFromJsonLenient(const Json& value);

}  // namespace varkel
