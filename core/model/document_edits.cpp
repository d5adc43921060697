// Fusing coplanar parts and raising curved walls on sketches.
#include "model/document_edits.h"

#include <cmath>

#include "kernel/geometry_json.h"
#include "kernel/region_ops.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {

namespace {

// Builds new shapes from existing ones and returns an edited document, leaving the caller's
// document as it was. Fusing looks up the first flat part of each node, runs a chain of checks,
// brings the second outline into the first part's frame, and stores the union as a polygon on the
// kept node while the other node is deleted. Raising a wall wraps a sketch in a flex shape placed
// above it and hides the sketch. The two report failure differently: fusing returns a message with
// the unchanged document, raising throws DocumentError.
FlatPartPtr firstPartOf(const std::vector<FlatPartPtr>& parts, std::string_view nodeId) {
  for (const FlatPartPtr& p : parts) {
    // A part id is a path whose first segment is the node id, so a node with several parts yields
    // the one listed first.
    if (splitPath(p->id).front() == nodeId) return p;
  }
  return nullptr;
}

FuseResult refuse(const Document& doc, const char* message) { return {doc, false, message, {}}; }

}  // namespace

Json defaultHingePattern() {
  return Json{{"family", "recta"}, {"pitch", 4}, {"bridge", 3}, {"slits", 3}, {"margin", 4}};
}

FuseResult fuseParts(const Document& doc, const std::vector<FlatPartPtr>& parts,
                     std::string_view idA, std::string_view idB) {
  if (idA == idB) return refuse(doc, "Elegí dos piezas distintas.");
  FlatPartPtr a = firstPartOf(parts, idA);
  FlatPartPtr b = firstPartOf(parts, idB);
  if (!a || !b) return refuse(doc, "Alguna de las dos no llega a ser una pieza.");
  // At most one pivot gets past the next check. When it belongs to the second part, the call
  // repeats with the ids swapped, and since the pivot is then on the first part it cannot swap
  // again. The swap also changes which node survives and is reported in `keptId`.
  bool pivotA = !a->lidPivot.is_null(), pivotB = !b->lidPivot.is_null();
  if (pivotA && pivotB) {
    return refuse(doc, "No se pueden fundir dos tapas con ejes independientes.");
  }
  // The lid with the pivot must stay the kept part so its axle survives.
  if (pivotB) return fuseParts(doc, parts, idB, idA);
  const NodePtr* nodeA = doc->findNode(idA);
  if (!nodeA || !(*nodeA)->isShape()) return refuse(doc, "Sólo se funden figuras, no grupos.");
  // The absolute value lets parts facing opposite ways through, since a flipped part can still
  // share the plane. With unit normals, 0.999 allows a tilt of about 2.5 degrees.
  if (std::fabs(dot3(a->frame.n, b->frame.n)) < 0.999) {
    return refuse(doc, "No están en el mismo plano: cortadas de un solo trozo saldrían planas.");
  }
  // Measures only the offset along the normal: origins 80 apart within the plane and 0.03 along
  // the normal pass, while 0.06 along it is refused.
  if (std::fabs(dot3(sub3(b->frame.origin, a->frame.origin), a->frame.n)) > 0.05) {
    return refuse(doc, "Están en planos paralelos pero separados: acercalas hasta que se toquen.");
  }
  if (std::fabs(a->thickness - b->thickness) > 1e-6 || a->materialId != b->materialId) {
    return refuse(doc, "Son de materiales o espesores distintos: no salen del mismo trozo.");
  }
  // The union compares raw coordinates, so the second outline and its holes must first be
  // expressed in the first part's frame.
  Region bInA{carryPoints(b->nominal.outer, b->frame, a->frame), {}};
  for (const Ring& h : b->nominal.holes) bInA.holes.push_back(carryPoints(h, b->frame, a->frame));
  std::vector<Region> merged = union_({a->nominal}, {bInA});
  // Outlines that meet give a single region, possibly with holes; separate ones stay as two and
  // are refused, because a polygon source holds one outer ring.
  if (merged.size() != 1) {
    return refuse(doc, "No se tocan: fundirlas dejaría dos piezas sueltas, que es lo que ya son.");
  }
  Json source = Json::object();
  source["kind"] = "polygon";
  source["outer"] = toJson(merged[0].outer);
  Json holes = Json::array();
  for (const Ring& h : merged[0].holes) holes.push_back(toJson(h));
  source["holes"] = std::move(holes);
  // The new source replaces the old one whole, so the pivot has to be copied over or the lid would
  // lose it. The last segment of the part's path is stored with it.
  if (pivotA) {
    source["lidPivot"] = a->lidPivot;
    source["lidPartId"] = splitPath(a->id).back();
  }
  Document out = doc->withNode((*nodeA)->with("source", std::move(source)));
  out = deleteNode(out, idB);
  return {out, true, {}, std::string(idA)};
}

// Checks the sketch and the height first, then assembles the wall's source, places it beside the
// sketch and hides the sketch.
CurvedWall raiseCurvedWall(const Document& doc, std::string_view sketchId, double height) {
  const NodePtr* found = doc->findNode(sketchId);
  if (!found || !(*found)->isShape() || (*found)->sourceKind() != "sketch") {
    throw DocumentError("una pared curva sale de un boceto");
  }
  // Written as a negation so that NaN, which fails any comparison, is refused too; infinity needs
  // the second test.
  if (!(height > 0) || !std::isfinite(height)) {
    throw DocumentError("la altura de la pared tiene que ser mayor que cero");
  }
  const NodePtr& sketchNode = *found;
  const Json& source = *sketchNode->source();
  const Json* sketch = member(source, "sketch");
  const Json* points = sketch ? member(*sketch, "nodes") : nullptr;
  if (!points || !points->is_array() || points->size() < 2) {
    throw DocumentError("el boceto necesita al menos dos puntos");
  }
  Json surface = Json::object();
  surface["kind"] = "sketch";
  surface["sketch"] = *sketch;
  if (const Json* tolerance = member(source, "tolerance")) surface["tolerance"] = *tolerance;
  surface["face"] = "outer";
  Json params = Json::object();
  params["surface"] = std::move(surface);
  // The wall's height becomes the width of the flex strip, whose length follows the sketch.
  params["width"] = height;
  params["pattern"] = defaultHingePattern();
  params["slitZones"] = "curves";

  // Shifts the wall by its height along z, composed with the sketch's placement so that it follows
  // the sketch's own orientation.
  Frame lift = makeFrame({0, 0, height}, {1, 0, 0}, {0, 1, 0});
  NodePtr wall = makeShapeNode("Pared \u00B7 " + sketchNode->name(),
                               Json{{"kind", "flex"}, {"params", std::move(params)}},
                               composeFrames(sketchNode->placementOr(), lift));
  if (auto material = sketchNode->stringField("materialId")) {
    wall = wall->with("materialId", *material);
  }
  // The wall remembers the sketch it came from, which is why the sketch is hidden below and not
  // deleted.
  wall = wall->with("guideId", sketchNode->id());

  // The wall joins the group that lists the sketch, or the root when no group does.
  std::string parentId = doc->rootId();
  for (const NodePtr& n : doc->nodes().ordered()) {
    for (const std::string& c : n->children()) {
      if (c == sketchNode->id() && n->isGroup()) parentId = n->id();
    }
  }
  Document out = addChild(doc, parentId, wall);
  out = out->withNode(sketchNode->with("visible", false));
  return {out, wall->id()};
}

}  // namespace varkel
