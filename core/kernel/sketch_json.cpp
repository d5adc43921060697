// Reading sketch records from outside input without trusting their shape, and writing them back.
#include "kernel/sketch_json.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/geometry_json.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Converts sketches, their operations and corner treatments between JSON and structs. Optional
// fields are looked up through this helper, which treats null like a missing key, so either one
// leaves the default in place. Values of the wrong type throw SketchError with a message naming
// the point, operation or exception at fault, and list lengths are checked before their elements
// are read. Unknown keys of sketches, nodes and operations are gathered in `extra` and written
// back by toJson, so they survive a round trip.
const Json* member(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// String(value) as JavaScript would write it in a message.
std::string jsText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return jsNumber(value.get<double>());
  if (value.is_null()) return "null";
  return jsonStringify(value);
}

// Returns a null Json when nothing is left over, since `extra` turns into an object only at the
// first assignment; appendExtra relies on that.
Json extraKeys(const Json& object, std::initializer_list<std::string_view> known) {
  Json extra;
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool isKnown = false;
    for (std::string_view k : known) isKnown = isKnown || it.key() == k;
    if (!isKnown) extra[it.key()] = it.value();
  }
  return extra;
}

// An extra key replaces one already in the output. Records read here cannot clash, because
// extraKeys left out the keys that were understood.
void appendExtra(Json& out, const Json& extra) {
  if (!extra.is_object()) return;
  for (auto it = extra.begin(); it != extra.end(); ++it) out[it.key()] = it.value();
}

// "{what} {count} {things} y el máximo es {most}"
std::string tooMany(const std::string& what, size_t count, const std::string& things, int most) {
  return what + " " + jsNumber(static_cast<double>(count)) + " " + things + " y el máximo es " +
         jsNumber(most);
}

// Nothing when the value is not a point of finite numbers; throws when it lies out of range.
std::optional<Vec2> pointOf(const Json& value, const std::string& whose) {
  if (!value.is_object()) return std::nullopt;
  const Json* x = member(value, "x");
  const Json* y = member(value, "y");
  // A missing coordinate and one of the wrong type give the same empty result, so each caller
  // words its own error.
  if (!x || !y || !x->is_number() || !y->is_number()) return std::nullopt;
  const Vec2 p{x->get<double>(), y->get<double>()};
  // Must come before the range test: comparisons with NaN are false, so NaN would pass it.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  if (std::abs(p.x) > kMaxSketchCoordinate || std::abs(p.y) > kMaxSketchCoordinate) {
    throw SketchError(whose + " queda a más de " + jsNumber(kMaxSketchCoordinate) +
                      " mm del origen");
  }
  return p;
}

// The index in messages counts from 0, whereas operations and corner exceptions count from 1.
SketchNode nodeFromJson(const Json& value, int i) {
  const std::string name = "el punto " + jsNumber(i);
  if (!value.is_object()) throw SketchError(name + " del boceto está mal escrito");
  SketchNode node;
  const Json* at = member(value, "at");
  std::optional<Vec2> p = at ? pointOf(*at, name) : std::nullopt;
  if (!p) throw SketchError(name + " no tiene una posición válida");
  node.at = *p;
  if (const Json* kind = member(value, "kind")) {
    // Only "corner" changes the node; "smooth" and a missing kind both leave the default.
    if (*kind == "corner") {
      node.kind = NodeKind::kCorner;
    } else if (*kind != "smooth") {
      throw SketchError(name + " es de un tipo desconocido: " + jsText(*kind));
    }
  }
  if (const Json* radius = member(value, "radius")) {
    if (!radius->is_number()) throw SketchError(name + " pide un radio de " + jsText(*radius));
    node.radius = radius->get<double>();
  }
  for (const char* key : {"handleIn", "handleOut"}) {
    const Json* handle = member(value, key);
    if (!handle) continue;
    std::optional<Vec2> h = pointOf(*handle, "una manija del punto " + jsNumber(i));
    // A handle that is present but unreadable is an error; only a missing or null one means the
    // node has none.
    if (!h) throw SketchError(name + " tiene una manija que no es un punto");
    (std::string_view(key) == "handleIn" ? node.handleIn : node.handleOut) = h;
  }
  // Each key read above must be listed here. One left out would land in `extra` too, and
  // appendExtra would write its old value over the current one.
  node.extra = extraKeys(value, {"at", "kind", "radius", "handleIn", "handleOut"});
  return node;
}

SketchOp opFromJson(const Json& value, int k) {
  const std::string name = "la operación " + jsNumber(k);
  // A value that is not an object gets the same message as one without a sketch, and is never
  // searched for keys.
  const Json* sketch = value.is_object() ? member(value, "sketch") : nullptr;
  if (!sketch) throw SketchError(name + " está mal escrita: le falta su boceto");
  SketchOp op;
  try {
    op.sketch = sketchFromJson(*sketch);
  } catch (const SketchError& e) {
    // Puts the operation in front of the inner message, so a bad node reads "la operación 2: el
    // punto 3 ...".
    throw SketchError(name + ": " + e.what());
  }
  const Json* kind = member(value, "op");
  if (kind && *kind == "cut") {
    op.op = SketchOpKind::kCut;
  } else if (kind && *kind == "add") {
    op.op = SketchOpKind::kAdd;
  } else {
    // An operation has no default kind, so a missing `op` is refused as well; the text found is
    // added only when there is one.
    throw SketchError(name + " no es de corte (cut) ni de suma (add)" +
                      (kind ? ": " + jsText(*kind) : std::string()));
  }
  op.extra = extraKeys(value, {"sketch", "op"});
  return op;
}

// Takes the pointer from member(), so a missing or null field throws the same message as one that
// is not a number.
double finiteNumber(const Json* value, const std::string& message) {
  if (!value || !value->is_number() || !std::isfinite(value->get<double>())) {
    throw SketchError(message);
  }
  return value->get<double>();
}

}  // namespace

Sketch sketchFromJson(const Json& value) {
  if (!value.is_object()) throw SketchError("el boceto está mal escrito: se esperaba un objeto");
  const Json* nodes = member(value, "nodes");
  if (!nodes || !nodes->is_array()) throw SketchError("el boceto no tiene una lista de puntos");
  // Checked before the reserve below, so an oversized list costs neither memory nor parsing.
  if (nodes->size() > static_cast<size_t>(kMaxSketchNodes)) {
    throw SketchError(tooMany("el boceto tiene", nodes->size(), "puntos", kMaxSketchNodes));
  }
  Sketch sketch;
  sketch.nodes.reserve(nodes->size());
  for (const Json& node : *nodes) {
    // The number of nodes read so far doubles as the index of the next one.
    sketch.nodes.push_back(nodeFromJson(node, static_cast<int>(sketch.nodes.size())));
  }
  if (const Json* closed = member(value, "closed")) {
    // Strict on purpose of the type: 1 or "true" is refused, not converted.
    if (!closed->is_boolean()) {
      throw SketchError("el boceto tiene que decir con true o false si está cerrado");
    }
    sketch.closed = closed->get<bool>();
  }
  if (const Json* tension = member(value, "tension")) {
    if (!tension->is_number())
      throw SketchError("la tension va de 0 a 1 y llego " + jsText(*tension));
    sketch.tension = tension->get<double>();
  }
  // The same rule as for nodes: list each key read above, or it would be written back from `extra`
  // over the live field.
  sketch.extra = extraKeys(value, {"nodes", "closed", "tension"});
  return sketch;
}

std::vector<SketchOp> sketchOpsFromJson(const Json& value) {
  // Null stands for no operations, while any other value that is not an array is an error.
  if (value.is_null()) return {};
  if (!value.is_array()) throw SketchError("las operaciones del boceto tienen que ser una lista");
  if (value.size() > static_cast<size_t>(kMaxSketchOps)) {
    throw SketchError(tooMany("el boceto tiene", value.size(), "operaciones", kMaxSketchOps));
  }
  std::vector<SketchOp> ops;
  ops.reserve(value.size());
  // Numbered from 1 in messages, hence the added 1.
  for (const Json& op : value) ops.push_back(opFromJson(op, static_cast<int>(ops.size()) + 1));
  return ops;
}

// Unknown keys are dropped here, since CornerSpec has nowhere to keep them.
CornerSpec cornerSpecFromJson(const Json& value) {
  if (!value.is_object()) throw SketchError("el tratamiento de esquinas está mal escrito");
  CornerSpec spec;
  if (const Json* kind = member(value, "kind")) {
    // A missing kind leaves the chamfer that CornerSpec starts with.
    if (*kind == "fillet") {
      spec.kind = CornerKind::kFillet;
    } else if (*kind != "chamfer") {
      throw SketchError("las esquinas se redondean (fillet) o se biselan (chamfer), no " +
                        jsText(*kind));
    }
  }
  if (const Json* size = member(value, "size")) {
    spec.size = finiteNumber(size, "el tamaño de las esquinas tiene que ser un número");
  }
  const Json* except = member(value, "except");
  // A missing list leaves `except` unset, which toJson omits.
  if (!except) return spec;
  if (!except->is_array()) throw SketchError("las excepciones de esquina tienen que ser una lista");
  if (except->size() > static_cast<size_t>(kMaxCornerExceptions)) {
    throw SketchError(
        tooMany("hay", except->size(), "excepciones de esquina", kMaxCornerExceptions));
  }
  // Creates the list before the loop, so an empty array stays an empty list and is written back as
  // one.
  spec.except.emplace();
  for (const Json& entry : *except) {
    const std::string message = "la excepción de esquina " +
                                jsNumber(static_cast<double>(spec.except->size() + 1)) +
                                " está mal escrita";
    if (!entry.is_object()) throw SketchError(message);
    // Both fields are required, and the one message covers whichever is wrong.
    spec.except->push_back(CornerException{finiteNumber(member(entry, "at"), message),
                                           finiteNumber(member(entry, "size"), message)});
  }
  return spec;
}

Json toJson(const SketchNode& node) {
  // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
  Json out{{"at", toJson(node.at)}, {"kind", node.kind == NodeKind::kCorner ? "corner" : "smooth"}};
  // Unset fields are left out, not written as null, so reading the result gives the same unset
  // fields.
  if (node.radius) out["radius"] = *node.radius;
  if (node.handleIn) out["handleIn"] = toJson(*node.handleIn);
  if (node.handleOut) out["handleOut"] = toJson(*node.handleOut);
  appendExtra(out, node.extra);
  return out;
}

Json toJson(const Sketch& sketch) {
  Json nodes = Json::array();
  // Starting from an explicit array makes a sketch without nodes write [], which sketchFromJson
  // accepts; a null would be refused.
  for (const SketchNode& node : sketch.nodes) nodes.push_back(toJson(node));
  Json out{{"nodes", std::move(nodes)}, {"closed", sketch.closed}};
  if (sketch.tension) out["tension"] = *sketch.tension;
  appendExtra(out, sketch.extra);
  return out;
}

Json toJson(const SketchOp& op) {
  // Always writes the kind, because opFromJson refuses an operation without one.
  Json out{{"sketch", toJson(op.sketch)}, {"op", op.op == SketchOpKind::kCut ? "cut" : "add"}};
  appendExtra(out, op.extra);
  return out;
}

Json toJson(const CornerSpec& spec) {
  Json out{{"kind", spec.kind == CornerKind::kFillet ? "fillet" : "chamfer"}, {"size", spec.size}};
  if (spec.except) {
    Json except = Json::array();
    for (const CornerException& e : *spec.except)
      except.push_back(Json{{"at", e.at}, {"size", e.size}});
    out["except"] = std::move(except);
  }
  return out;
}

}  // namespace varkel
