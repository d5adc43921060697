// Document validation: materials, switches, constraints and the shape of the node tree.
#include "model/validate.h"

#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// A null pointer or a non-string value counts as no match, so the result of a field lookup can be
// passed in unchecked. The comparison is exact, including case.
bool isString(const Json* v, std::initializer_list<const char*> allowed) {
  if (!v || !v->is_string()) return false;
  for (const char* a : allowed) {
    if (v->get<std::string>() == a) return true;
  }
  return false;
}

// Beyond a metre no sheet material is cut; such a number is a broken file.
constexpr double kMaxMaterialMm = 1000;

// A missing field arrives as a null pointer and fails here, which is why callers read the number
// only after this test in the same condition.
bool finiteNumber(const Json* v) { return v && v->is_number() && std::isfinite(v->get<double>()); }

bool isColour(const Json* v) {
  if (!v || !v->is_string()) return false;
  const std::string& s = v->get_ref<const std::string&>();
  // Exactly '#' and six hex digits: "#1a2B3c" passes, while "#fff" or a form with alpha digits
  // does not.
  if (s.size() != 7 || s[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i) {
    // The cast matters because isxdigit is undefined for negative values, which a plain char
    // holding a non-ASCII byte can be.
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

bool validFace(const Json* face) {
  return face && face->is_object() &&
         isString(member(*face, "kind"), {"raw", "painted", "coated"}) &&
         isColour(member(*face, "color"));
}

bool validFinish(const Json& finish) {
  return finish.is_object() && validFace(member(finish, "faceA")) &&
         validFace(member(finish, "faceB")) && isColour(member(finish, "edgeColor"));
}

bool validNestingOptions(const Json& o) {
  const Json* gap = member(o, "gap");
  const Json* rotate = member(o, "allowRotate");
  return o.is_object() && isString(member(o, "mode"), {"quick", "maximum", "remnant"}) && rotate &&
         rotate->is_boolean() && finiteNumber(gap) && gap->get<double>() >= 0 &&
         gap->get<double>() <= 30;
}

bool validTabCounts(const Json& counts) {
  if (!counts.is_object()) return false;
  // Iterating a JSON object yields its values, so the keys are not examined here.
  for (const Json& c : counts) {
    if (!c.is_number()) return false;
    double n = c.get<double>();
    // 3.0 passes as a whole number and 2.5 does not. NaN differs from itself and so fails the
    // first comparison.
    if (n != std::floor(n) || n < 1 || n > 20) return false;
  }
  return true;
}

bool positive(const Json& object, const char* key) {
  const Json* v = member(object, key);
  return finiteNumber(v) && v->get<double>() > 0;
}

// The three sizes must be above zero, but an offset of exactly zero is accepted.
bool validLidPivot(const Json& pivot) {
  const Json* offset = member(pivot, "offset");
  return pivot.is_object() && positive(pivot, "width") && positive(pivot, "reach") &&
         positive(pivot, "armDepth") && finiteNumber(offset) && offset->get<double>() >= 0;
}

std::string stringOr(const Json* v, const std::string& fallback) {
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

// Thickness and kerf are what every part is cut with: a value no cutter can use is refused here
// rather than compensated into a part of the wrong size. Entries of `materials` are found by
// their key and cut by their id, so the two must agree or parts of two materials would merge.
std::vector<std::string> materialProblems(const Document& doc) {
  std::vector<std::string> problems;
  // Both values are judged independently, so one material can yield two problems. Thickness must
  // be above zero, whereas a kerf of zero is allowed. A missing value is printed as "undefined".
  auto check = [&](const Json& m, const std::string& id) {
    const Json* thickness = member(m, "thickness");
    if (!finiteNumber(thickness) || thickness->get<double>() <= 0 ||
        thickness->get<double>() > kMaxMaterialMm) {
      problems.push_back("el material " + id +
                         " tiene un espesor imposible: " + versionText(thickness));
    }
    const Json* kerf = member(m, "kerf");
    if (!finiteNumber(kerf) || kerf->get<double>() < 0 || kerf->get<double>() > kMaxMaterialMm) {
      problems.push_back("el material " + id + " tiene un kerf imposible: " + versionText(kerf));
    }
  };
  const Json* main = doc->field("material");
  // Without a main material there is nothing to compare the entries of `materials` with, so they
  // are not examined at all in that case.
  if (!main || !main->is_object()) {
    problems.push_back("el modelo no trae su material");
    return problems;
  }
  const std::string mainId = stringOr(member(*main, "id"), "(sin id)");
  check(*main, mainId);
  const Json* more = doc->field("materials");
  if (!more || !more->is_object()) return problems;
  for (auto it = more->begin(); it != more->end(); ++it) {
    const Json* id = member(*it, "id");
    // An entry whose id disagrees with its key is reported for that alone; its thickness and kerf
    // are not looked at.
    if (!id || !id->is_string() || id->get<std::string>() != it.key()) {
      problems.push_back("el material guardado en " + it.key() + " dice llamarse " +
                         jsStringOf(id));
    } else if (it.key() == mainId && *it != *main) {
      // The main material may appear again under its own id only as an equal JSON value, since
      // otherwise one id would stand for two different sheets. An equal copy goes on to the
      // ordinary check.
      problems.push_back("dos materiales distintos se llaman " + mainId);
    } else {
      check(*it, it.key());
    }
  }
  return problems;
}

}  // namespace

std::string jsStringOf(const Json* value) {
  // A null pointer means the field is absent, which reads differently from a field that is present
  // and holds JSON null.
  if (!value) return "undefined";
  switch (value->type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value->get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return value->get<std::string>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Integers pass through double as well, so those beyond 2^53 may lose their last digits.
      return jsNumber(value->get<double>());
    case Json::value_t::array: {
      std::string out;
      for (size_t i = 0; i < value->size(); ++i) {
        if (i) out += ",";
        const Json& item = (*value)[i];
        // A null item leaves its slot empty but keeps its comma: [1,null,2] becomes "1,,2".
        if (!item.is_null()) out += item.is_array() ? "" : jsStringOf(&item);
      }
      return out;
    }
    default:
      return "[object Object]";
  }
}

std::string versionText(const Json* value) {
  if (!value || value->is_number()) return jsStringOf(value);
  constexpr size_t kLongest = 40;
  if (value->is_string()) {
    const std::string& s = value->get_ref<const std::string&>();
    // The byte count is never below the UTF-16 length, so strings of at most 40 bytes skip the
    // slower count. A 45-letter string keeps its first 40 letters in quotes, with the ellipsis
    // after the closing quote to show that it is not part of the text.
    const bool cut = s.size() > kLongest && utf16Length(s) > kLongest;
    return jsonQuote(cut ? utf16Slice(s, 0, kLongest) : s) + (cut ? "\u2026" : "");
  }
  std::string text = jsonStringify(*value);
  return utf16Length(text) > kLongest ? utf16Slice(text, 0, kLongest) + "\u2026" : text;
}

// The distance is limited by magnitude, so negative values down to -10000 pass and the sign can
// carry a direction. The duration must lie between 0.2 and 30 inclusive.
bool validMotion(const Json& m) {
  const Json* distance = member(m, "distance");
  const Json* duration = member(m, "duration");
  return m.is_object() && isString(member(m, "kind"), {"slide", "lift"}) &&
         isString(member(m, "axis"), {"x", "y", "z"}) && finiteNumber(distance) &&
         std::fabs(distance->get<double>()) <= 10000 && finiteNumber(duration) &&
         duration->get<double>() >= 0.2 && duration->get<double>() <= 30;
}

// Each record is first checked on its own; only those that pass the reference checks become
// anchor-to-driven edges, and the cycle test then runs on these edges. A missing list is valid, an
// empty one too.
std::vector<std::string> validateConstraints(const Document& doc) {
  const Json* list = doc->field("constraints");
  if (!list) return {};
  if (!list->is_array()) return {"constraints debe ser una lista"};
  std::vector<std::string> problems;
  std::map<std::string, std::string> drivenBy;  // driven node -> constraint id
  std::vector<std::pair<std::string, std::string>> edges;
  // Inside this function the name hides the finish check above: here a face is a non-empty part
  // path plus one of two sides.
  auto validFace = [](const Json* face) {
    if (!face || !face->is_object()) return false;
    const Json* path = member(*face, "partPath");
    return path && path->is_string() && !path->get<std::string>().empty() &&
           isString(member(*face, "side"), {"minusN", "plusN"});
  };
  for (const Json& c : *list) {
    if (!c.is_object()) {
      problems.push_back("constraint invalido");
      continue;
    }
    std::string id = "constraint " + stringOr(member(c, "id"), "(sin id)") + ": ";
    if (!isString(member(c, "kind"), {"distance"}) || !isString(member(c, "measure"), {"clear"})) {
      problems.push_back(id + "tipo o medida invalida");
      continue;
    }
    const Json* distance = member(c, "distance");
    // A bad distance does not end the record's checks, since its references can still be judged.
    // It may therefore gain a second problem, and its edge still counts for cycles.
    if (!finiteNumber(distance) || distance->get<double>() < 0) {
      problems.push_back(id + "distancia invalida");
    }
    const Json* anchor = member(c, "anchor");
    const Json* driven = member(c, "driven");
    if (!validFace(anchor) || !validFace(driven)) {
      problems.push_back(id + "referencia de cara invalida");
      continue;
    }
    auto anchorNode = ownerNodeOf((*anchor)["partPath"].get<std::string>());
    auto drivenNode = ownerNodeOf((*driven)["partPath"].get<std::string>());
    // The pointer stays null both when the path yields no owner and when the owner is not in the
    // document; both end in the same message.
    const NodePtr* a = anchorNode ? doc->findNode(*anchorNode) : nullptr;
    const NodePtr* d = drivenNode ? doc->findNode(*drivenNode) : nullptr;
    if (!a || !d) {
      problems.push_back(id + "referencia una pieza inexistente");
      continue;
    }
    if (!(*a)->isShape() || !(*d)->isShape()) {
      problems.push_back(id + "la referencia no pertenece a una pieza");
      continue;
    }
    // Owners are compared rather than paths, so two different parts of one node are refused as
    // well.
    if (*anchorNode == *drivenNode) {
      problems.push_back(id + "anchor y driven pertenecen al mismo nodo");
      continue;
    }
    // A node can be driven by one constraint only, and the first in the list keeps it. A later one
    // is reported and adds no edge. One anchor may still drive several nodes.
    if (auto earlier = drivenBy.find(*drivenNode); earlier != drivenBy.end()) {
      problems.push_back(id + "conflicto, el nodo ya esta controlado por " + earlier->second);
      continue;
    }
    drivenBy[*drivenNode] = stringOr(member(c, "id"), "(sin id)");
    edges.push_back({*anchorNode, *drivenNode});
  }
  // Kahn's count: a cycle leaves some node with incoming edges forever.
  std::map<std::string, int> incoming;
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [from, to] : edges) {
    // Creates a zero entry for a node that is only an anchor; without it that node would never
    // become ready and would be missing from the total.
    incoming[from];
    ++incoming[to];
    out[from].push_back(to);
  }
  std::vector<std::string> ready;
  for (const auto& [node, n] : incoming) {
    if (n == 0) ready.push_back(node);
  }
  size_t visited = 0;
  while (!ready.empty()) {
    std::string node = ready.back();
    ready.pop_back();
    ++visited;
    for (const std::string& next : out[node]) {
      if (--incoming[next] == 0) ready.push_back(next);
    }
  }
  // With A to B and B to C, A starts ready and all three nodes are visited. With A to B and B to
  // A, both counts start at 1, nothing is ready, and 0 visited is less than 2.
  if (visited < incoming.size()) problems.push_back("los constraints tienen un ciclo");
  return problems;
}

// Problems accumulate so that one pass reports as many as possible. The order matters near the
// end: the parent checks need a root and a tree that could be walked, so either failure returns
// early.
std::vector<std::string> validateDocument(const Document& doc) {
  std::vector<std::string> problems;
  std::vector<const Json*> materials;
  // These pointers refer into the document, which outlives the loop that uses them. A material
  // without a finish is accepted.
  if (const Json* m = doc->field("material")) materials.push_back(m);
  if (const Json* more = doc->field("materials"); more && more->is_object()) {
    for (const Json& m : *more) materials.push_back(&m);
  }
  for (const Json* m : materials) {
    const Json* finish = member(*m, "finish");
    if (finish && !validFinish(*finish)) problems.push_back("acabado de material inválido");
  }
  for (std::string& p : materialProblems(doc)) problems.push_back(std::move(p));
  if (const Json* e = doc->field("edgeTabSupports"); e && !e->is_boolean()) {
    problems.push_back("edgeTabSupports debe ser booleano");
  }
  if (const Json* o = doc->field("nestingOptions"); o && !validNestingOptions(*o)) {
    problems.push_back("Configuración de optimización inválida");
  }
  if (const Json* t = doc->field("tabFingerCounts"); t && !validTabCounts(*t)) {
    problems.push_back("la cantidad manual de lengüetas debe ser un entero entre 1 y 20");
  }
  for (std::string& p : validateConstraints(doc)) problems.push_back(std::move(p));

  const NodePtr* root = doc->findNode(doc->rootId());
  // Replaces the list gathered so far: with no root, this is the only problem returned.
  if (!root) return {"la raiz " + jsStringOf(doc->field("rootId")) + " no existe"};
  if (!(*root)->isGroup()) problems.push_back("la raiz tiene que ser un grupo");

  const NodeTable& nodes = doc->nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string& key = nodes.keys()[i];
    const Node& node = *nodes.ordered()[i];
    // The raw field is tested besides the node's own id, so a missing or non-string id is reported
    // too.
    if (node.id() != key || !node.field("id") || !node.field("id")->is_string()) {
      problems.push_back("el nodo guardado en " + key + " dice llamarse " +
                         jsStringOf(node.field("id")));
    }
    if (node.isShape()) {
      if (const Json* f = node.field("facesSwapped"); f && !f->is_boolean()) {
        problems.push_back("el nodo " + key + " tiene caras inválidas");
      }
      const Json* source = node.source();
      const Json* pivot = source ? member(*source, "lidPivot") : nullptr;
      // A pivot is examined only on polygon sources; on another kind it is ignored.
      if (node.sourceKind() == "polygon" && pivot && !validLidPivot(*pivot)) {
        problems.push_back("el nodo " + key + " tiene un pivote inválido");
      }
    }
    if (const Json* m = node.field("motion"); m && !validMotion(*m)) {
      problems.push_back("el nodo " + key + " tiene un movimiento de presentación inválido");
    }
  }

  TreeIndex index;
  try {
    // The walk throws on a cycle or on a child that names no node. The catch turns that into one
    // more text, keeping the problems already found.
    index = indexTree(doc);
  } catch (const DocumentError& e) {
    problems.push_back(e.what());
    return problems;
  }
  for (const std::string& key : nodes.keys()) {
    // The index holds only what the walk from the root reached, so a stored node absent from it is
    // detached.
    if (!index.contains(key)) problems.push_back("el nodo " + key + " no cuelga de la raiz");
  }
  std::unordered_map<std::string, std::string> firstParent;
  std::unordered_set<std::string> reported;
  for (const NodePtr& n : nodes.ordered()) {
    if (!n->isGroup()) continue;
    for (const std::string& c : n->children()) {
      auto [it, inserted] = firstParent.emplace(c, n->id());
      // A parent that lists the same child twice is not reported here, because the ids match. The
      // insert comes last so that it runs only on a real conflict: a child under P, Q and R gives
      // one message, naming P and Q.
      if (!inserted && it->second != n->id() && reported.insert(c).second) {
        problems.push_back("el nodo " + c + " figura como hijo de " + it->second + " y de " +
                           n->id());
      }
    }
  }
  return problems;
}

}  // namespace varkel
