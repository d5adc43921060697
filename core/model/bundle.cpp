// Extracting, pasting, reading and writing part bundles, and the library list.
#include "model/bundle.h"

#include <random>
#include <unordered_map>
#include <unordered_set>

#include "model/ids.h"
#include "model/model_file.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "model/validate.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// Moves a subtree of a document into a self-contained JSON bundle and back. extractBundle copies
// the nodes and the records that lie wholly inside the subtree; pasteBundle adds them under a
// group with new ids and rewrites the references to match, each step yielding the document that
// the next one works on. serializePartFile wraps a bundle in a file envelope, and parsePartFile
// checks such a text and tidies the bundle it holds. The library functions handle a list of
// bundles keyed by name.
std::string stringOf(const Json* v) {
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Keys under which a record can hold an end with its own partPath: a and b in joints, anchor and
// driven in constraints.
const char* kEndKeys[] = {"a", "b", "anchor", "driven"};

// Applies `f` to every part path a record carries (its own or its ends').
void forEachPartPath(Json& record, const std::function<void(Json&)>& f) {
  if (!record.is_object()) return;
  if (record.contains("partPath")) f(record["partPath"]);
  for (const char* end : kEndKeys) {
    if (record.contains(end) && record[end].is_object() && record[end].contains("partPath")) {
      f(record[end]["partPath"]);
    }
  }
}

// Gives one entry per key, null where the end or its partPath is absent, so a missing end is still
// seen by the caller and counts as outside. The pointers refer into record.
std::vector<const Json*> recordEnds(const Json& record, std::initializer_list<const char*> keys) {
  std::vector<const Json*> paths;
  for (const char* k : keys) {
    const Json* end = member(record, k);
    paths.push_back(end ? member(*end, "partPath") : nullptr);
  }
  return paths;
}

// Missing, non-string and blank values all give a null Json, which callers take as "not given".
// Trimming comes first, so the limit counts UTF-16 units of the trimmed text.
Json cutText(const Json* value, size_t limit) {
  if (!value || !value->is_string()) return nullptr;
  std::string trimmed = jsTrim(value->get<std::string>());
  if (trimmed.empty()) return nullptr;
  return utf16Slice(trimmed, 0, limit);
}

}  // namespace

// A null name means the top node's own name. The ids of the top node and its descendants form the
// set against which record paths are tested.
Json extractBundle(const Document& doc, std::string_view nodeId, const std::string* name,
                   const Json& metadata) {
  NodePtr top = getNode(doc, nodeId);
  std::vector<std::string> ids{top->id()};
  for (std::string& d : descendantsOf(doc, nodeId)) ids.push_back(std::move(d));
  std::unordered_set<std::string> inside(ids.begin(), ids.end());
  auto isInside = [&](const Json* path) {
    if (!path || !path->is_string()) return false;
    std::optional<std::string> owner = ownerNodeOf(path->get<std::string>());
    return owner && inside.count(*owner) > 0;
  };
  auto shorten = [](Json& path) {
    if (path.is_string()) path = partPathOf(path.get<std::string>());
  };
  // With no end keys the record's own partPath decides; otherwise all the ends must be inside. A
  // joint from a part in the subtree to one outside it is dropped, since its far end would not
  // come along.
  auto keep = [&](const char* key, std::initializer_list<const char*> ends) {
    Json kept = Json::array();
    const Json* list = doc->field(key);
    if (!list || !list->is_array()) return kept;
    for (const Json& r : *list) {
      bool all = true;
      if (ends.size() == 0) {
        all = isInside(member(r, "partPath"));
      } else {
        for (const Json* p : recordEnds(r, ends)) all = all && isInside(p);
      }
      if (!all) continue;
      // Shortening works on a copy because r still belongs to the source document.
      Json copy = r;
      forEachPartPath(copy, shorten);
      kept.push_back(std::move(copy));
    }
    return kept;
  };

  Json meta = Json::object();
  meta["kind"] = top->isGroup() ? "structure" : "piece";
  if (metadata.is_object()) {
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
      // The kind follows from the top node, so one passed in metadata must not overwrite it.
      if (it.key() != "kind") meta[it.key()] = *it;
    }
  }
  Json nodes = Json::object();
  for (const std::string& id : ids) nodes[id] = (*doc->findNode(id))->toJson();

  Json bundle = Json::object();
  bundle["version"] = 1;
  bundle["name"] = name ? *name : top->name();
  bundle["metadata"] = std::move(meta);
  bundle["rootId"] = top->id();
  bundle["nodes"] = std::move(nodes);
  bundle["joints"] = keep("joints", {"a", "b"});
  for (auto [key, ends] : {std::pair<const char*, std::initializer_list<const char*>>{"holes", {}},
                           {"lugs", {}},
                           {"constraints", {"anchor", "driven"}}}) {
    Json kept = keep(key, ends);
    // Unlike joints, which are written even as an empty array, these lists appear only when a
    // record was kept.
    if (!kept.empty()) bundle[key] = std::move(kept);
  }
  return bundle;
}

// An "n" and eight base-36 digits, about 2.8e12 possible ids. Nothing here checks that an id is
// free; pasteBundle does that for the source it is given.
std::string randomNodeId() {
  static std::mt19937_64 engine{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string id = "n";
  for (int i = 0; i < 8; ++i) id += kDigits[engine() % 36];
  return id;
}

// Version, target group and root are checked before any id is drawn. The result pairs the new
// document with the new id of the pasted top node.
PasteResult pasteBundle(const Document& doc, std::string_view parentId, const Json& bundle,
                        const IdSource& newIdSource) {
  const Json* version = member(bundle, "version");
  if (!version || !version->is_number() || version->get<double>() != 1) {
    throw LibraryError("el paquete es de la version " + versionText(version) + " y esta es la 1");
  }
  const NodePtr* parent = doc->findNode(parentId);
  if (!parent || !(*parent)->isGroup()) {
    throw LibraryError("solo se puede pegar adentro de un grupo");
  }
  const Json* nodes = member(bundle, "nodes");
  std::string topId = stringOf(member(bundle, "rootId"));
  if (!nodes || !nodes->is_object() || !member(*nodes, topId)) {
    throw LibraryError("el paquete no tiene su propia raiz");
  }

  // Ids drawn during this paste are not in doc yet, so they are remembered here to keep two nodes
  // from getting the same one. The limit of 1000 attempts stops a source that keeps repeating
  // itself from looping forever.
  std::unordered_set<std::string> handedOut;
  auto fresh = [&]() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      std::string id = newIdSource();
      if (!doc->findNode(id) && handedOut.insert(id).second) return id;
    }
    throw LibraryError("el generador no produce ningun identificador libre");
  };
  std::unordered_map<std::string, std::string> renamed;
  // The map must be complete before any node is rewritten, because a node may refer to one that
  // comes later in the iteration.
  for (auto it = nodes->begin(); it != nodes->end(); ++it) renamed[it.key()] = fresh();
  // Only ids found in the bundle change; a reference to any other node stays as it is.
  auto rename = [&](Json& value) {
    if (!value.is_string()) return;
    auto r = renamed.find(value.get<std::string>());
    if (r != renamed.end()) value = r->second;
  };

  // Every field that names a node of the bundle follows it to its new id.
  auto remapNode = [&](Json node, const std::string& newId) {
    node["id"] = newId;
    if (node.contains("guideId")) rename(node["guideId"]);
    if (node.contains("voidSkip") && node["voidSkip"].is_array()) {
      for (Json& id : node["voidSkip"]) rename(id);
    }
    if (node.contains("source") && node["source"].is_object() &&
        node["source"].contains("params") && node["source"]["params"].is_object()) {
      Json& params = node["source"]["params"];
      std::string kind = stringOf(member(node["source"], "kind"));
      if (kind == "pattern" && params.contains("of")) rename(params["of"]);
      if (kind == "pattern" && params.contains("moduleTrace") &&
          params["moduleTrace"].is_object() && params["moduleTrace"].contains("guide")) {
        rename(params["moduleTrace"]["guide"]);
      }
      if (kind == "image" && params.contains("linkedSketchId")) rename(params["linkedSketchId"]);
    }
    return node;
  };

  // Groups are added empty and then receive their children in order, from the top down.
  Document out = doc;
  std::unordered_set<std::string> pasted;
  struct Pending {
    std::string oldId, parentNewId;
  };
  // Only nodes reached from the top are added. The check on pasted also ends a cycle, since a node
  // met again is not expanded a second time.
  std::vector<Pending> stack{{topId, std::string(parentId)}};
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    const Json* source = member(*nodes, p.oldId);
    if (!source) throw LibraryError("el paquete referencia un nodo que no trae: " + p.oldId);
    if (!pasted.insert(p.oldId).second) continue;  // listed twice: the first listing wins
    const std::string& newId = renamed[p.oldId];
    NodePtr node = Node::fromJson(remapNode(*source, newId));
    std::vector<std::string> children =
        node->isGroup() ? node->children() : std::vector<std::string>{};
    // The child list still holds the bundle's old ids, so it is set aside in children and the
    // group starts empty.
    if (node->isGroup()) node = node->withChildren({});
    out = addChild(out, p.parentNewId, node);
    // Pushed in reverse because the last one pushed is taken first: for children x, y, y goes in
    // first and x comes out first, followed by its whole subtree, then y.
    for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back({*c, newId});
  }

  // Works segment by segment and keeps those that are not bundle nodes: if n1 became n7, the path
  // n1/p turns into n7/p.
  auto renamePath = [&](Json& path) {
    if (!path.is_string()) return;
    std::vector<std::string> segments = splitPath(path.get<std::string>());
    std::string joined;
    for (size_t i = 0; i < segments.size(); ++i) {
      auto r = renamed.find(segments[i]);
      if (i) joined += '/';
      joined += r == renamed.end() ? segments[i] : r->second;
    }
    path = joined;
  };
  for (auto [key, prefix] : {std::pair<const char*, const char*>{"joints", "j:"},
                             {"holes", "ag:"},
                             {"lugs", "or:"},
                             {"constraints", "c:"}}) {
    const Json* list = member(bundle, key);
    if (!list || !list->is_array() || list->empty()) continue;
    const Json* existing = out->field(key);
    // Pasted records go after the existing ones; a field that is missing or not an array starts
    // out empty.
    Json updated = existing && existing->is_array() ? *existing : Json::array();
    for (Json record : *list) {
      if (!record.is_object()) continue;
      forEachPartPath(record, renamePath);
      // Records get new ids as well, so pasting one bundle twice does not repeat them.
      record["id"] = prefix + fresh();
      updated.push_back(std::move(record));
    }
    out = out->withField(key, std::move(updated));
  }
  return {out, renamed[topId]};
}

// A member that is missing or has the wrong shape counts as zero.
BundleCounts bundleCounts(const Json& bundle) {
  const Json* nodes = member(bundle, "nodes");
  const Json* joints = member(bundle, "joints");
  return {nodes && nodes->is_object() ? nodes->size() : 0,
          joints && joints->is_array() ? joints->size() : 0};
}

// The version written here is the envelope's, the one parsePartFile tests; the bundle carries its
// own. The save time comes from the caller.
std::string serializePartFile(const Json& bundle, double nowMs, bool pretty) {
  Json file = Json::object();
  file["format"] = kPartFormat;
  file["version"] = 1;
  file["savedAt"] = isoTimestamp(nowMs);
  file["bundle"] = bundle;
  return jsonStringify(file, pretty ? 2 : 0);
}

// Checks go from the raw text to the envelope, then to the node tree, and each relies on the ones
// before: the walk needs nodes to be an object that holds the root. Only then are the name and
// metadata normalised.
Json parsePartFile(std::string_view text) {
  // UTF-8 text never has fewer bytes than UTF-16 units, so the units need counting only when the
  // bytes exceed the limit. An é, for instance, is two bytes but one unit.
  if (text.size() > kMaxPartFileChars && utf16Length(text) > kMaxPartFileChars) {
    throw DocumentError("la pieza supera el límite de 20 MB");
  }
  // Counted on the raw text, so that a file with too many values is refused before a tree is built
  // for it.
  if (jsonValueCount(text, kMaxJsonValues) > kMaxJsonValues) {
    throw DocumentError("el archivo trae más de " + jsNumber(kMaxJsonValues) +
                        " datos: es más de lo que una pieza puede tener");
  }
  std::optional<Json> parsed = parseJson(text);
  if (!parsed) {
    throw DocumentError("el archivo no es JSON: puede estar cortado o no ser una pieza");
  }
  const Json& file = *parsed;
  const Json* format = member(file, "format");
  if (!format || *format != kPartFormat) {
    throw DocumentError("ese archivo no es una pieza de VoduvaRarari");
  }
  const Json* version = member(file, "version");
  if (!version || !version->is_number() || version->get<double>() > 1) {
    throw DocumentError("la pieza es de la version " + versionText(version) +
                        " y este programa lee hasta la 1");
  }
  const Json* bundlePtr = member(file, "bundle");
  if (!bundlePtr || !bundlePtr->is_object() || !member(*bundlePtr, "nodes") ||
      !member(*bundlePtr, "rootId") || !(*bundlePtr)["nodes"].is_object()) {
    throw DocumentError("el archivo no trae una pieza adentro");
  }
  Json bundle = *bundlePtr;
  const Json& nodes = bundle["nodes"];
  std::string topId = stringOf(member(bundle, "rootId"));
  if (!member(nodes, topId)) throw DocumentError("la pieza no trae su propia raiz");
  if (nodes.size() > kMaxBundleNodes) {
    throw DocumentError("la pieza supera el límite de 5000 nodos");
  }

  // Depth first from the top, children in order, with an explicit stack.
  std::unordered_set<std::string> onPath, reached;
  struct Visit {
    std::string id;
    std::vector<std::string> children;
    // Index of the child to visit next, so that a node resumes where it stopped once a child's
    // subtree is done.
    size_t next = 0;
  };
  auto childrenOf = [&](const std::string& id) {
    NodePtr n = Node::fromJson(nodes[id]);
    return n->isGroup() ? n->children() : std::vector<std::string>{};
  };
  std::vector<Visit> stack{{topId, childrenOf(topId)}};
  onPath.insert(topId);
  reached.insert(topId);
  while (!stack.empty()) {
    Visit& top = stack.back();
    if (top.next >= top.children.size()) {
      onPath.erase(top.id);
      stack.pop_back();
      continue;
    }
    // Taken before the push below, which may reallocate the stack and invalidate top; top is not
    // used after that.
    std::string child = top.children[top.next++];
    if (onPath.count(child)) throw DocumentError("la pieza contiene un ciclo");
    if (reached.count(child)) {
      throw DocumentError("el nodo \u00AB" + child + "\u00BB aparece más de una vez");
    }
    if (!member(nodes, child)) {
      throw DocumentError("la pieza referencia un nodo inexistente: " + child);
    }
    reached.insert(child);
    onPath.insert(child);
    stack.push_back({child, childrenOf(child)});
  }
  // Every id in reached exists in nodes, so a smaller count means that some node does not hang
  // from the top.
  if (reached.size() < nodes.size()) throw DocumentError("la pieza contiene nodos sueltos");

  NodeTable table;
  for (auto it = nodes.begin(); it != nodes.end(); ++it) table.put(it.key(), Node::fromJson(*it));
  std::vector<std::string> ids = table.keys();
  for (const char* list : {"joints", "holes", "lugs", "constraints"}) {
    if (const Json* l = member(bundle, list); l && l->is_array()) {
      for (const Json& r : *l) {
        // Record ids are passed to the counter along with the node ids.
        if (const Json* id = member(r, "id"); id && id->is_string()) ids.push_back(*id);
      }
    }
  }
  ids.push_back(topId);
  bumpIdCounter(ids);
  checkNodesBuildable(table);

  // Copied first: inserting keys below may move the bundle's members.
  const Json givenMetaCopy = member(bundle, "metadata") ? bundle["metadata"] : Json(nullptr);
  const Json* givenMeta = givenMetaCopy.is_object() ? &givenMetaCopy : nullptr;
  const Json* v = member(bundle, "version");
  // Only a missing or null version is filled in. Any other value stays, and pasteBundle refuses it
  // unless it is the number 1.
  if (!v || v->is_null()) bundle["version"] = 1;
  if (!member(bundle, "joints") || bundle["joints"].is_null()) bundle["joints"] = Json::array();
  Json name = cutText(member(bundle, "name"), 100);
  bundle["name"] = name.is_null() ? Json("pieza") : name;
  Json metadata = Json::object();
  const Json* kind = givenMeta ? member(*givenMeta, "kind") : nullptr;
  // A given kind is kept only if it is one of the two known values; otherwise it is derived from
  // the top node, as extractBundle does.
  if (kind && (*kind == "structure" || *kind == "piece")) {
    metadata["kind"] = *kind;
  } else {
    metadata["kind"] = table.find(topId)->get()->isGroup() ? "structure" : "piece";
  }
  // Metadata is rebuilt from kind and these keys, so other entries in the file are dropped. Longer
  // text is cut, not refused: a release of 40 letters keeps its first 30.
  for (auto [key, limit] : {std::pair<const char*, size_t>{"author", 100},
                            {"release", 30},
                            {"description", 500},
                            {"license", 100}}) {
    Json text = cutText(givenMeta ? member(*givenMeta, key) : nullptr, limit);
    if (!text.is_null()) metadata[key] = std::move(text);
  }
  bundle["metadata"] = std::move(metadata);
  return bundle;
}

std::string partFileName(const Json& bundle) {
  return safeFileStem(stringOf(member(bundle, "name")), "pieza") + ".varkelpart";
}

// Lenient where parsePartFile throws: text that has too many values, does not parse or is not an
// array gives an empty list, and an unusable entry is skipped while the others are kept. The node
// trees are not walked here.
std::vector<Json> parseLibrary(std::string_view text) {
  std::vector<Json> bundles;
  if (jsonValueCount(text, kMaxJsonValues) > kMaxJsonValues) return bundles;
  std::optional<Json> parsed = parseJson(text);
  if (!parsed || !parsed->is_array()) return bundles;
  for (Json& b : *parsed) {
    const Json* nodes = member(b, "nodes");
    if (!b.is_object() || !member(b, "name") || !b["name"].is_string() || !nodes ||
        !nodes->is_object()) {
      continue;
    }
    bumpIdCounter(std::vector<std::string>([&] {
      std::vector<std::string> keys;
      for (auto it = nodes->begin(); it != nodes->end(); ++it) keys.push_back(it.key());
      return keys;
    }()));
    // The move comes last because nodes points into b.
    bundles.push_back(std::move(b));
  }
  return bundles;
}

std::string serializeLibrary(const std::vector<Json>& bundles) {
  return jsonStringify(Json(bundles));
}

// Replaces the first entry of the same name in its place, so the list keeps its order, or else
// appends. The bundle must have a name key. The list is taken by value, and the caller uses the
// returned one.
std::vector<Json> libraryPut(std::vector<Json> bundles, const Json& bundle) {
  for (Json& b : bundles) {
    if (b["name"] == bundle["name"]) {
      b = bundle;
      return bundles;
    }
  }
  bundles.push_back(bundle);
  return bundles;
}

// Removes every entry with that name, not just the first. Entries without a string name stay, and
// an unknown name leaves the list as it was.
std::vector<Json> libraryRemove(std::vector<Json> bundles, std::string_view name) {
  std::erase_if(bundles, [&](const Json& b) {
    const Json* n = member(b, "name");
    return n && n->is_string() && n->get<std::string>() == name;
  });
  return bundles;
}

}  // namespace varkel
