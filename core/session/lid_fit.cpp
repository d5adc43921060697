// The "fit to the box" command of the T-lid and sliding-lid panels.
#include "session/lid_fit.h"

#include <algorithm>
#include <cmath>

#include "generators/generator_parts.h"
#include "generators/sliding_lid.h"
#include "joinery/pivots.h"
#include "kernel/frame.h"
#include "model/materials.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Fits a lid node to a box node by rewriting its parameters and its placement, leaving the source
// document alone. The box's outer sizes and material thickness give the inner opening; the kind of
// lid then decides which parameters are set and where the lid sits in the box's frame. The edits
// build up in a local copy: the box gives up its own lid, the lid takes its new source and
// placement, and old bindings are dropped. Every refusal returns before that copy is made, with
// `error` set and `doc` empty.
std::string oneDecimal(double x) { return jsNumber(std::round(x * 10) / 10); }

// The bindings left without the lid's own: they belonged to the walls it no longer turns in.
Json bindingsWithout(const Json* bindings, const std::string& lidId) {
  // A binding may name a part of the lid, so the owning node is compared. Entries without a text
  // lidId are kept, and a missing or non-array field gives an empty array.
  Json kept = Json::array();
  if (!bindings || !bindings->is_array()) return kept;
  for (const Json& b : *bindings) {
    const Json* lid = member(b, "lidId");
    if (lid && lid->is_string() && ownerNodeOf(lid->get_ref<const std::string&>()) == lidId) {
      continue;
    }
    kept.push_back(b);
  }
  return kept;
}

}  // namespace

// The hole's radius is half the arm section's diagonal plus half the play. With depth 3, thickness
// 4 and play 0.2 it is 2.6, and adding half the thickness gives 4.6. Rounding goes up to a tenth;
// the 1e-9 keeps float noise on an exact 4.6 from yielding 4.7.
double fittedTLidDrop(double armDepth, double thickness, double play) {
  const double hole = (std::hypot(armDepth, thickness) + play) / 2;
  return std::ceil((hole + thickness / 2) * 10 - 1e-9) / 10;
}

// `ring` is measured from the axle, while the result runs from the lid's back edge to the arm, so
// half the arm and the half play already left at the wall come off.
double fittedTLidOffset(double armDepth, double thickness, double play) {
  const double ring = (std::hypot(armDepth, thickness) + play) / 2 + kPivotRingFactor * thickness;
  return std::ceil((ring - armDepth / 2 - play / 2) * 10 - 1e-9) / 10;
}

LidFit fitLidToBox(const Document& doc, std::string_view lidId, std::string_view boxId) {
  LidFit out;
  NodePtr boxNode = getNode(doc, boxId);
  if (!boxNode || !boxNode->isShape() || boxNode->sourceKind() != "box") {
    out.error = "Elegí una caja.";
    return out;
  }
  NodePtr lidNode = getNode(doc, lidId);
  if (!lidNode || !lidNode->isShape()) {
    out.error = "Elegí una tapa.";
    return out;
  }
  const Json empty = Json::object();
  const Json* boxParamsP = member(*boxNode->source(), "params");
  const Json& boxParams = boxParamsP && boxParamsP->is_object() ? *boxParamsP : empty;
  const double W = numberParam(boxParams, "width", 180), D = numberParam(boxParams, "depth", 110);
  const double H = numberParam(boxParams, "height", 70);
  const double t = readMaterial(materialOf(doc, *boxNode)).thickness;
  const Json* fitField = doc->field("fit");
  const FitSettings fit = readFit(fitField ? *fitField : empty);
  // A box of 180 × 110 in 3 mm material opens 174 × 104.
  const double wi = W - 2 * t, di = D - 2 * t;

  Json source = *lidNode->source();
  Json params =
      source.contains("params") && source["params"].is_object() ? source["params"] : empty;
  const std::string kind(lidNode->sourceKind());
  std::vector<std::string> notes;
  Frame placement;
  if (kind == "t-lid") {
    const double p = std::max(0.0, fit.movingPlay());
    const double armDepth = numberParam(params, "armDepth", t);
    params["width"] = wi;
    // With D 110, t 3 and p 0.4 the lid is 103.6 deep and its origin lies at 106.8, which leaves
    // 0.2 of play at the back wall.
    params["depth"] = di - p;
    params["armReach"] = std::max(numberParam(params, "armReach", 16), t);
    double offset = t;
    if (const Json* asked = member(params, "pivotOffset")) {
      // NAN fails both comparisons below, so a value that isn't a number is erased like one out of
      // range.
      const double o = asked->is_number() ? asked->get<double>() : NAN;
      if (o >= t && o + armDepth < di - p) {
        offset = o;
      } else {
        params.erase("pivotOffset");
      }
    }
    // The ring of material around each pivot hole must stay clear of the back wall's combs.
    const double clear = fittedTLidOffset(armDepth, t, p);
    // The larger offset is written only if the arm still fits in the lid's depth; otherwise the
    // choice made above stands.
    if (offset < clear && clear + armDepth < di - p) params["pivotOffset"] = clear;
    // Flush with the wall tops the axle would lie half a thickness down, too close to the top
    // for its hole: the lid sits lower, as the box's own pivoting lid does.
    const double drop = fittedTLidDrop(armDepth, t, p);
    placement = makeFrame({W - t, D - t - p / 2, H - t - drop}, {-1, 0, 0}, {0, 0, 1});
  } else if (kind == "sliding-lid") {
    const double p = slidePlayFor(params, fit);
    const bool upperGuide = boolOr(member(params, "upperGuide"), true);
    params["openingWidth"] = wi;
    params["openingDepth"] = di;
    // With H 70, t 3 and p 0.4 the origin lies at 60.6 under an upper guide and at 64 without one.
    const double height = upperGuide ? 3 * t + p : 2 * t;
    placement = makeFrame({t, t, H - height}, {1, 0, 0}, {0, 0, 1});
  } else {
    out.error = "Esta tapa todavía no se ajusta sola: sirven la Tapa T y la Tapa deslizante.";
    return out;
  }

  Document next = doc;
  if (boolOr(member(boxParams, "lid"), true)) {
    Json boxSource = *boxNode->source();
    Json changed = boxParams;
    changed["lid"] = false;
    boxSource["params"] = std::move(changed);
    next = updateNode(next, boxId, [&](const NodePtr& n) { return n->with("source", boxSource); });
    notes.push_back("a la caja se le sacó su tapa propia para dejar lugar");
  }
  if (kind == "sliding-lid") {
    notes.push_back("sale por el frente: esa pared tiene que quedar por debajo de la tapa");
  }
  source["params"] = std::move(params);
  const Frame world = composeFrames(worldFrameOf(next, boxId), placement);
  // The placement is stored relative to the lid's own parent, which may differ from the box's, so
  // the world frame is brought back through that parent's inverse.
  const Frame local = composeFrames(invertFrame(parentWorldFrameOf(next, lidId)), world);
  next = updateNode(next, lidId, [&](const NodePtr& n) {
    return n->with("source", source)->withPlacement(local);
  });
  const Json* bindings = next->field("tLidBindings");
  if (bindings && bindings->is_array()) {
    Json kept = bindingsWithout(bindings, std::string(lidId));
    // Equal sizes mean nothing was dropped, and the field is then left untouched.
    if (kept.size() != bindings->size()) next = next->withField("tLidBindings", std::move(kept));
  }
  out.doc = next;
  out.aviso = "Tapa ajustada al hueco " + oneDecimal(wi) + " × " + oneDecimal(di) + " mm";
  for (size_t i = 0; i < notes.size(); ++i) out.aviso += " · " + notes[i];
  return out;
}

}  // namespace varkel
