// Shape sources into local parts: polygons and sketches here, generators through their kinds.
#include "evaluate/node_parts.h"

#include <cmath>

#include "generators/registry.h"
#include "generators/traced_shape.h"
#include "kernel/geometry_json.h"
#include "kernel/sketch_json.h"
#include "model/materials.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// Fills only the id, label, material and nominal region; every other field keeps the value
// FlatPart starts with. Thickness comes from the same MaterialInfo as the material id, so the two
// agree.
FlatPartPtr makePart(std::string id, std::string label, const MaterialInfo& material,
                     Region nominal) {
  auto part = std::make_shared<FlatPart>();
  part->id = std::move(id);
  part->label = std::move(label);
  part->materialId = material.id;
  part->thickness = material.thickness;
  part->nominal = std::move(nominal);
  return part;
}

// A polygon's points, held to the same reach from the origin as a sketch's.
Ring polygonRing(const Json& value, const char* whose) {
  Ring ring = pointsFromJson(value);
  // Each axis is checked on its own, so the permitted area is a square: a point at exactly the
  // limit on both axes passes. `whose` names the outline or a hole in the message, which
  // buildNodeParts turns into a problem.
  for (const Vec2& p : ring) {
    if (std::abs(p.x) > kMaxSketchCoordinate || std::abs(p.y) > kMaxSketchCoordinate) {
      throw SolveError(std::string(whose) + " tiene un punto a más de " +
                       jsNumber(kMaxSketchCoordinate) + " mm del origen");
    }
  }
  return ring;
}

// Yields exactly one part or throws; there is no report callback here, so failures reach the user
// through the catch in buildNodeParts. Missing holes, corner, pivot or edges are simply skipped.
std::vector<FlatPartPtr> polygonParts(const Node& node, const Json& source,
                                      const MaterialInfo& material) {
  const Json* outer = member(source, "outer");
  if (!outer) throw SolveError("el polígono no trae su contorno");
  Region region{polygonRing(*outer, "el contorno"), {}};
  if (const Json* holes = member(source, "holes"); holes && holes->is_array()) {
    for (const Json& h : *holes) region.holes.push_back(polygonRing(h, "un agujero"));
  }
  // Normalising comes before the corner treatment, so corners are worked on the normalised rings
  // and not on the points as they were written.
  region = normalizeRegion(region);
  if (const Json* corner = member(source, "corner"); corner && corner->is_object()) {
    region = applyCornerTreatment(region, *corner);
  }
  const Json* pivot = member(source, "lidPivot");
  std::string id = "pieza";
  // `lidPartId` counts only together with `lidPivot`; without a pivot the part stays "pieza"
  // whatever the source says. The id matters later, since `partMaterials` is looked up by it.
  if (pivot) {
    const Json* lidPartId = member(source, "lidPartId");
    if (lidPartId && lidPartId->is_string()) id = *lidPartId;
  }
  // The part is copied into a FlatPart held by a non-const pointer, so the edges and the pivot can
  // still be set before it is handed out.
  auto part = std::make_shared<FlatPart>(*makePart(id, partLabel(node, source), material, region));
  // An empty array still assigns an empty list, whereas a missing one leaves the field untouched.
  // A span without `from` or `to` takes 0 for that end.
  if (const Json* edges = member(source, "activeEdges"); edges && edges->is_array()) {
    std::vector<Span> spans;
    for (const Json& e : *edges) {
      spans.push_back({numberOr(member(e, "from"), 0), numberOr(member(e, "to"), 0)});
    }
    part->activeEdges = std::move(spans);
  }
  if (pivot) part->lidPivot = *pivot;
  return {part};
}

// Unlike the polygon path, a failed trace is reported here and gives an empty list. Errors from
// the corner treatment lie outside that try and go to the catch in buildNodeParts.
std::vector<FlatPartPtr> sketchParts(const Node& node, const Json& source,
                                     const MaterialInfo& material,
                                     const std::function<void(const std::string&)>& report) {
  double tolerance = numberOr(member(source, "tolerance"), 0.05);
  TracedSource traced;
  try {
    traced = traceSketchSource(source, tolerance);
  } catch (const std::exception& e) {
    std::string message = e.what();
    report(message.empty() ? "no pude trazar el boceto" : message);
    return {};
  }
  // Open contours are reported but do not stop the build: with one closed loop and two open ones,
  // the message counts 2 and the closed loop still goes on to become the part.
  if (traced.openContours > 0) {
    std::string what = traced.openContours == 1
                           ? "el contorno no cierra"
                           : jsNumber(traced.openContours) + " contornos no cierran";
    report(what +
           ". Un bucle abierto no encierra área, así que todavía no hay pieza: cerralo en el "
           "boceto \u2014clic sobre el primer punto\u2014 y aparece en el ensamble.");
  }
  // The regions are moved out, so `traced.regions` must not be read after this. No single region
  // means no part.
  std::optional<Region> single = singleRegion(node, std::move(traced.regions));
  if (!single) return {};
  Region region = std::move(*single);
  if (const Json* corner = member(source, "corner"); corner && corner->is_object()) {
    region = applyCornerTreatment(region, *corner);
  }
  return {makePart("pieza", partLabel(node, source), material, region)};
}

// Parts named in `partMaterials` take their material when it exists with the same thickness.
std::vector<FlatPartPtr> withPartMaterials(const Node& node, const Document& doc,
                                           std::vector<FlatPartPtr> parts,
                                           const std::function<void(const std::string&)>& report) {
  // The keys of `partMaterials` are part ids, such as "pieza" for a sketch. Parts without a string
  // entry pass through unchanged, and a refused override leaves the part with the material it was
  // built with.
  const Json* overrides = node.field("partMaterials");
  if (!overrides || !overrides->is_object() || overrides->empty()) return parts;
  const Json* base = doc->field("material");
  const Json* materials = doc->field("materials");
  for (FlatPartPtr& part : parts) {
    const Json* wanted = member(*overrides, part->id);
    if (!wanted || !wanted->is_string()) continue;
    const std::string& id = wanted->get_ref<const std::string&>();
    // The document's base material is tried first, so it wins over an entry of the same id in
    // `materials`.
    const Json* material = base && member(*base, "id") && (*base)["id"] == id
                               ? base
                               : (materials ? member(*materials, id) : nullptr);
    if (!material) {
      report("la pieza " + part->label + " pide un material que el documento no tiene");
      continue;
    }
    MaterialInfo info = readMaterial(*material);
    // The geometry was worked out for the part's thickness, so a 3 mm part refuses a 3.2 mm
    // material. The 1e-9 margin only absorbs floating-point noise.
    if (std::fabs(info.thickness - part->thickness) > 1e-9) {
      report(part->label + " no puede ser de " + info.name + ": mide " + jsNumber(info.thickness) +
             " mm y el componente esta calculado para " + jsNumber(part->thickness) + " mm");
      continue;
    }
    // Parts are shared through pointers, so the change goes into a copy and other holders keep the
    // old material.
    auto changed = std::make_shared<FlatPart>(*part);
    changed->materialId = info.id;
    part = std::move(changed);
  }
  return parts;
}

}  // namespace

// Known does not mean buildable: images and patterns yield no parts, and a generator registered
// without a build function also counts.
bool isKnownSourceKind(const std::string& kind) {
  return kind == "polygon" || kind == "sketch" || kind == "image" || kind == "pattern" ||
         findGenerator(kind) != nullptr;
}

std::vector<FlatPartPtr> buildNodeParts(const Node& node, const Document& doc,
                                        const ProblemSink& onProblem) {
  // `report` captures this flag by reference, so setting it in the catch below changes how that
  // last message is written.
  bool prefixedAlready = false;
  auto report = [&](const std::string& text) {
    if (!onProblem) return;
    onProblem({prefixedAlready ? text : prefixed(node.name(), text), {node.id()}, {}, {}});
  };
  const Json* source = node.source();
  if (!source || !source->is_object()) {
    report("la pieza no dice como se hace");
    return {};
  }
  MaterialInfo material = readMaterial(materialOf(doc, node));
  const std::string kind(node.sourceKind());
  std::vector<FlatPartPtr> parts;
  try {
    if (kind == "polygon") {
      parts = polygonParts(node, *source, material);
    } else if (kind == "sketch") {
      parts = sketchParts(node, *source, material, report);
    } else if (kind == "image" || kind == "pattern") {
      // These kinds are valid but have no parts of their own, so they return empty without a
      // problem.
      return {};
    } else if (const GeneratorEntry* generator = findGenerator(kind)) {
      if (!generator->build) {
        report("esta versión todavía no sabe armar piezas de tipo " + kind);
        return {};
      }
      const Json* params = member(*source, "params");
      const Json* fit = doc->field("fit");
      // Stands in for `params` or `fit` when either is missing or not an object, so a generator
      // can read both without checking their type.
      const Json empty = Json::object();
      parts = generator->build({node, *source, params && params->is_object() ? *params : empty,
                                material, fit && fit->is_object() ? *fit : empty, doc, report});
    } else {
      report("no conozco el tipo de pieza " + (kind.empty() ? std::string("(sin tipo)") : kind));
      return {};
    }
  } catch (const std::exception& e) {
    std::string message = e.what();
    // A position of 0 means the message already opens with the node's name in guillemets, as in
    // «Caja», so the name is not put in front twice.
    prefixedAlready = message.rfind("\u00AB" + node.name() + "\u00BB", 0) == 0;
    report(message.empty() ? "no pude armar la pieza" : message);
    return {};
  }
  // Overrides come last, once the part ids exist, and apply alike to polygons, sketches and
  // generated parts.
  return withPartMaterials(node, doc, std::move(parts), report);
}

}  // namespace varkel
