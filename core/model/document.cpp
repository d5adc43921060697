// Nodes, node tables and documents: construction from JSON, field access and copy-on-edit.
#include "model/document.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry_json.h"

namespace varkel {

namespace {

// Holds nodes and documents as immutable values that share whatever an edit leaves alone. Reading
// splits a JSON object into shared field records; nodes go into a table, and a null record marks
// their place among the top-level fields so that writing restores the order. An edit copies
// handles into a new object, or returns the same object when the value is unchanged, so comparing
// pointers tells what changed. Typed accessors answer from values cached by readField and
// refreshIds, which must run again whenever fields change.
std::string stringOf(const Json* value) {
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

// Accepts a value of any type and gives nullptr for a non-object, so callers need no check first.
// The pointer leads into the object and is valid only as long as it is.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Integers are converted to double, but a number held as a string, such as "5", gives the
// fallback.
double numberOr(const Json* value, double fallback) {
  return value && value->is_number() ? value->get<double>() : fallback;
}

bool boolOr(const Json* value, bool fallback) {
  return value && value->is_boolean() ? value->get<bool>() : fallback;
}

Json frameToJson(const Frame& frame) { return toJson(frame); }

// Turns the exception of the strict reader into nothing, so a node with a malformed placement
// still loads. The raw field stays in the node and is written back unchanged.
std::optional<Frame> frameFromJsonLenient(const Json& value) {
  try {
    return frameFromJson(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ---- Node

Node::Node(std::vector<Field> fields) : fields_(std::move(fields)) {
  // Runs for absent keys too, which sets their defaults. A new cached member needs its key here
  // and a branch in readField.
  for (const char* key : {"id", "name", "kind", "source", "visible", "placement", "children"}) {
    readField(key);
  }
}

void Node::readField(std::string_view key) {
  const Json* value = field(key);
  if (key == "id") {
    id_ = stringOf(value);
  } else if (key == "name") {
    name_ = stringOf(value);
  } else if (key == "kind") {
    kind_ = stringOf(value);
  } else if (key == "source") {
    // Points into the record held by fields_, so it stays valid for the life of the node.
    source_ = value;
    const Json* k = value ? member(*value, "kind") : nullptr;
    // Takes the string by reference because the view must refer to the stored text; a copy made
    // here would be gone at the end of the statement.
    sourceKind_ = k && k->is_string() ? std::string_view(k->get_ref<const std::string&>())
                                      : std::string_view();
  } else if (key == "visible") {
    // Only a boolean false hides the node: null, 0 or a string leaves it visible.
    visible_ = !(value && value->is_boolean() && !value->get<bool>());
  } else if (key == "placement") {
    placement_ = value ? frameFromJsonLenient(*value) : std::nullopt;
  } else if (key == "children") {
    children_.clear();
    if (value && value->is_array()) {
      children_.reserve(value->size());
      for (const Json& child : *value) {
        // A child that is not a string is kept as its JSON text, so the list keeps its length and
        // order.
        children_.push_back(child.is_string() ? child.get<std::string>() : jsonStringify(child));
      }
    }
  }
}

NodePtr Node::fromJson(Json value) {
  std::vector<Field> fields;
  if (!value.is_object()) {
    // The constructor is private, which rules out make_shared. The node is held as non-const here
    // so that the original value can still be attached.
    auto node = std::shared_ptr<Node>(new Node({}));
    node->notObject_ = std::make_shared<const Json>(std::move(value));
    return node;
  }
  auto& members = value.get_ref<Json::object_t&>();
  fields.reserve(members.size());
  for (auto& [key, v] : members) {
    fields.push_back({key, std::make_shared<const Json>(std::move(v))});
  }
  return NodePtr(new Node(std::move(fields)));
}

Json Node::toJson() const {
  if (notObject_) return *notObject_;
  Json out = Json::object();
  auto& members = out.get_ref<Json::object_t&>();
  members.reserve(fields_.size());
  // Appends without searching for the key, which relies on the keys in fields_ being unique;
  // with() keeps them so by replacing an existing field.
  for (const Field& f : fields_) members.emplace_back(f.key, *f.value);
  return out;
}

const Json* Node::field(std::string_view key) const {
  for (const Field& f : fields_) {
    if (f.key == key) return f.value.get();
  }
  return nullptr;
}

std::optional<std::string> Node::stringField(std::string_view key) const {
  const Json* v = field(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

bool Node::sameFieldsApartFrom(const std::vector<Field>& fields, std::string_view key) const {
  if (notObject_) return false;
  // Walks both lists in step, skipping `key` wherever it stands. With "placement" as the key, id,
  // placement, name matches id, name, placement, while id, name against name, id does not.
  auto a = fields_.begin(), b = fields.begin();
  while (true) {
    while (a != fields_.end() && a->key == key) ++a;
    while (b != fields.end() && b->key == key) ++b;
    if (a == fields_.end() || b == fields.end()) return a == fields_.end() && b == fields.end();
    // Shared records are equal by pointer, so the deep comparison runs only for records that
    // differ in identity.
    if (a->key != b->key || (a->value != b->value && *a->value != *b->value)) return false;
    ++a;
    ++b;
  }
}

NodePtr Node::with(std::string_view key, Json value) const {
  if (const Json* current = field(key); current && *current == value) return shared_from_this();
  if (notObject_) {
    // Setting a field on a node that was not an object makes it one, as indexing JSON does.
    Json object = notObject_->is_null() ? Json::object() : *notObject_;
    object[std::string(key)] = std::move(value);
    return fromJson(std::move(object));
  }
  // Copies keys and handles, not the JSON values. Replacing in place below keeps the key order,
  // and a new key goes last.
  std::vector<Field> fields = fields_;
  auto shared = std::make_shared<const Json>(std::move(value));
  auto it =
      std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.key == key; });
  if (it != fields.end()) {
    it->value = std::move(shared);
  } else {
    fields.push_back({std::string(key), std::move(shared)});
  }
  return NodePtr(new Node(std::move(fields)));
}

NodePtr Node::without(std::string_view key) const {
  if (!field(key)) return shared_from_this();
  std::vector<Field> fields;
  fields.reserve(fields_.size());
  for (const Field& f : fields_) {
    if (f.key != key) fields.push_back(f);
  }
  return NodePtr(new Node(std::move(fields)));
}

NodePtr Node::withPlacement(const Frame& frame) const {
  return with("placement", frameToJson(frame));
}

NodePtr Node::withChildren(const std::vector<std::string>& children) const {
  Json list = Json::array();
  for (const std::string& c : children) list.push_back(c);
  return with("children", std::move(list));
}

// ---- NodeTable

const NodePtr* NodeTable::find(std::string_view id) const {
  // The pointer returned leads into nodes_, so appending to or erasing from this table can
  // invalidate it.
  auto it = index_->positions.find(id);
  return it == index_->positions.end() ? nullptr : &nodes_[it->second];
}

NodeTable::Index& NodeTable::ownIndex() {
  // Copy on write: tables copied from this one share the index, and changing it in place would
  // alter their keys too. Call this before any change to keys or positions, and drop iterators
  // taken earlier.
  if (index_.use_count() > 1) index_ = std::make_shared<Index>(*index_);
  return *index_;
}

void NodeTable::reserve(size_t count) {
  Index& index = ownIndex();
  index.positions.reserve(count);
  index.keys.reserve(count);
  nodes_.reserve(count);
}

void NodeTable::put(NodePtr node) {
  std::string key = node->id();
  put(std::move(key), std::move(node));
}

void NodeTable::put(std::string key, NodePtr node) {
  auto it = index_->positions.find(key);
  if (it != index_->positions.end()) {
    // Replacing a node changes neither keys nor positions, so the index stays shared and the node
    // keeps its place.
    nodes_[it->second] = std::move(node);
    return;
  }
  Index& index = ownIndex();
  // The new position is the size before the append. The map, the keys and the nodes must grow
  // together, or lookups return the wrong node.
  index.positions.emplace(key, nodes_.size());
  index.keys.push_back(std::move(key));
  nodes_.push_back(std::move(node));
}

void NodeTable::erase(std::string_view id) {
  // Checked first so that an unknown id does not cause a copy of a shared index.
  if (index_->positions.find(id) == index_->positions.end()) return;
  Index& index = ownIndex();
  // Looked up again because ownIndex may have replaced the index.
  auto it = index.positions.find(id);
  size_t at = it->second;
  index.keys.erase(index.keys.begin() + at);
  nodes_.erase(nodes_.begin() + at);
  index.positions.erase(it);
  // Closes the gap: erasing B from A0 B1 C2 D3 leaves A0 C1 D2. This makes an erase linear in the
  // size of the table.
  for (auto& [key, position] : index.positions) {
    if (position > at) --position;
  }
}

// ---- DocumentData

Document DocumentData::fromJson(const Json& value) { return fromJson(Json(value)); }

Document DocumentData::fromJson(Json&& value) {
  auto doc = std::make_shared<DocumentData>();
  auto table = std::make_shared<NodeTable>();
  if (value.is_object()) {
    for (auto& [key, field] : value.get_ref<Json::object_t&>()) {
      // A "nodes" value that is not an object falls to the other branch and is kept as an ordinary
      // field, with the table left empty.
      if (key == "nodes" && field.is_object()) {
        auto& members = field.get_ref<Json::object_t&>();
        table->reserve(members.size());
        for (auto& [id, node] : members) {
          // Stored under the key as read, not the id of the node, so that a mismatch is still
          // there to be reported.
          table->put(id, Node::fromJson(std::move(node)));
        }
        doc->fields_.push_back({"nodes", nullptr});
      } else {
        doc->fields_.push_back({key, std::make_shared<const Json>(std::move(field))});
      }
    }
  }
  doc->nodes_ = std::move(table);
  doc->refreshIds();
  return doc;
}

Json DocumentData::toJson() const {
  Json out = Json::object();
  for (const Field& f : fields_) {
    if (f.value) {
      out[f.key] = *f.value;
      continue;
    }
    // Keys are unique in the table: appending skips the ordered map's linear key search.
    Json nodes = Json::object();
    auto& members = nodes.get_ref<Json::object_t&>();
    members.reserve(nodes_->size());
    for (size_t i = 0; i < nodes_->size(); ++i) {
      members.emplace_back(nodes_->keys()[i], nodes_->ordered()[i]->toJson());
    }
    out["nodes"] = std::move(nodes);
  }
  return out;
}

std::string DocumentData::name() const { return stringOf(field("name")); }

const Json* DocumentData::field(std::string_view key) const {
  for (const Field& f : fields_) {
    if (f.key == key) return f.value.get();
  }
  return nullptr;
}

std::shared_ptr<const Json> DocumentData::fieldRecord(std::string_view key) const {
  for (const Field& f : fields_) {
    // Returns the handle itself, so the record can outlive the document. The `nodes` slot gives
    // null, just like an absent key.
    if (f.key == key) return f.value;
  }
  return nullptr;
}

Document DocumentData::withField(std::string_view key, Json value) const {
  if (const Json* current = field(key); current && *current == value) return shared_from_this();
  return withFieldRecord(key, std::make_shared<const Json>(std::move(value)));
}

Document DocumentData::withFieldRecord(std::string_view key,
                                       std::shared_ptr<const Json> value) const {
  auto copy = std::make_shared<DocumentData>(*this);
  bool found = false;
  for (Field& f : copy->fields_) {
    if (f.key == key) {
      // Compares identity, not content: an equal value in another record makes a new document.
      // withField does the comparison by content before it gets here.
      if (f.value == value) return shared_from_this();
      f.value = value;
      found = true;
    }
  }
  if (!found) copy->fields_.push_back({std::string(key), std::move(value)});
  // The key may have been "id" or "rootId", whose cached copies would otherwise be stale.
  copy->refreshIds();
  return copy;
}

Document DocumentData::withoutField(std::string_view key) const {
  if (!field(key)) return shared_from_this();
  auto copy = std::make_shared<DocumentData>(*this);
  // The test on the value spares the `nodes` slot, which is not an ordinary field.
  std::erase_if(copy->fields_, [&](const Field& f) { return f.key == key && f.value; });
  copy->refreshIds();
  return copy;
}

Document DocumentData::withNodes(std::shared_ptr<const NodeTable> nodes) const {
  if (nodes == nodes_) return shared_from_this();
  auto copy = std::make_shared<DocumentData>(*this);
  copy->nodes_ = std::move(nodes);
  bool hasSlot = false;
  for (const Field& f : copy->fields_) hasSlot = hasSlot || (f.key == "nodes" && !f.value);
  // A document read without a node object has no slot, and toJson would then leave the table out.
  // A plain "nodes" field is dropped first so that the key does not appear twice.
  if (!hasSlot) {
    std::erase_if(copy->fields_, [](const Field& f) { return f.key == "nodes"; });
    copy->fields_.push_back({"nodes", nullptr});
  }
  return copy;
}

Document DocumentData::withNode(NodePtr node) const {
  if (const NodePtr* current = nodes_->find(node->id()); current && *current == node) {
    return shared_from_this();
  }
  // Copies the node handles and shares the index, which is cloned only if the node's id is new.
  auto table = std::make_shared<NodeTable>(*nodes_);
  table->put(std::move(node));
  return withNodes(std::move(table));
}

// Must follow each change to fields_. A missing or non-string value gives an empty id.
void DocumentData::refreshIds() {
  id_ = stringOf(field("id"));
  rootId_ = stringOf(field("rootId"));
}

}  // namespace varkel
