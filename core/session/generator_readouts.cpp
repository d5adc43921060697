// The generator panels' read-outs and the check of a change before it is applied.
#include "session/generator_readouts.h"

#include <cmath>
#include <string>
#include <vector>

#include "generators/flex_box.h"
#include "generators/gears.h"
#include "generators/generator_parts.h"
#include "generators/house.h"
#include "generators/registry.h"
#include "joinery/pivots.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

// Computes the figures a generator panel shows and tries out a changed source without storing it.
// Both entry points first pass through shapeNode, which refuses a node that is not a shape with an
// object as source. generatorReadouts then branches on the source kind and asks that generator's
// own functions for sizes, while checkGeneratorSource runs the registered builder and keeps just
// the error text.
NodePtr shapeNode(const Document& doc, std::string_view id) {
  NodePtr node = getNode(doc, id);
  if (!node || !node->isShape() || !node->source() || !node->source()->is_object()) {
    throw DocumentError("esa pieza no sale de un generador");
  }
  return node;
}

// A missing or non-object `params` becomes an empty object, so the readers below can apply their
// fallbacks instead of failing.
Json paramsOfSource(const Json& source) {
  const Json* params = member(source, "params");
  return params && params->is_object() ? *params : Json::object();
}

FitSettings fitOf(const Document& doc) {
  const Json* fit = doc->field("fit");
  return readFit(fit ? *fit : Json::object());
}

// The checks when they fail, else what the built box warns about.
Json flexBoxWarnings(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  // The box is built only when the parameter checks found nothing. A failure while building
  // becomes one more warning, so the read-out still returns, and the corner check runs even after
  // such a failure.
  std::vector<std::string> warnings = flexBoxProblems(params, material);
  if (warnings.empty()) {
    try {
      for (std::string& w : flexBoxSheetWarnings(flexBox(params, material, fit), material)) {
        warnings.push_back(std::move(w));
      }
    } catch (const std::exception& e) {
      warnings.emplace_back(e.what());
    }
    if (std::optional<std::string> corner = flexBoxCornerWarning(params, material)) {
      warnings.push_back(*corner);
    }
  }
  return Json(warnings);
}

}  // namespace

Json generatorReadouts(const Document& doc, std::string_view id) {
  NodePtr node = shapeNode(doc, id);
  const std::string kind(node->sourceKind());
  const MaterialInfo material = readMaterial(materialOf(doc, *node));
  const Json params = paramsOfSource(*node->source());
  const GeneratorEntry* entry = findGenerator(kind);
  // An unregistered kind, or one without a builder, reports built as false but does not stop the
  // branches below.
  Json out{{"kind", kind},
           {"thickness", material.thickness},
           {"built", entry != nullptr && entry->build != nullptr}};
  const double t = material.thickness;
  if (kind == "gear") {
    const GearSizes sizes = gearSizes(gearParams(params));
    // The sizes are radii, hence the doubling. The centre distance is for two equal gears, whose
    // pitch radii add up: a pitch radius of 20 gives 40 for both figures.
    out["pitchDiameter"] = 2 * sizes.pitch;
    out["outerDiameter"] = 2 * sizes.outer;
    out["centreDistance"] = 2 * sizes.pitch;
    out["rootRadius"] = sizes.root;
  } else if (kind == "wheel") {
    const WheelParams w = wheelParams(wheelParamsOf(params));
    out["outerDiameter"] = 2 * w.outer;
    // With lugs the tread is taken off the outer radius first. Outer 50, tread 5 and inner 35 give
    // a ring of 10 with lugs and 15 without.
    out["ring"] = (w.lugs > 0 ? w.outer - w.tread : w.outer) - w.inner;
    // The hub reaches one spoke width beyond the bore's radius: bore 8 and spoke width 6 give 2 *
    // (4 + 6) = 20.
    out["hubDiameter"] = 2 * (w.bore / 2 + w.spokeWidth);
  } else if (kind == "house") {
    const HouseSummary s = houseSummary(params, material);
    out["pitchDeg"] = s.pitchDeg;
    out["slope"] = s.slope;
    out["roofTabs"] = s.roofTabs;
    out["ridgeHeight"] = s.ridgeHeight;
  } else if (kind == "t-lid" || kind == "stepped-lid") {
    // Without an `armDepth` parameter the arm is taken to be as deep as the material is thick.
    const double armDepth = numberParam(params, "armDepth", t);
    out["pivotHole"] = pivotHoleDiameter(armDepth, t, fitOf(doc).movingPlay());
  } else if (kind == "flex-box") {
    out["warnings"] = flexBoxWarnings(params, material, fitOf(doc));
  }
  return out;
}

Json checkGeneratorSource(const Document& doc, std::string_view id, const Json& source) {
  NodePtr node = shapeNode(doc, id);
  if (!source.is_object()) throw DocumentError("el origen de la pieza tiene que ser un objeto");
  const Json* kind = member(source, "kind");
  const GeneratorEntry* entry =
      kind && kind->is_string() ? findGenerator(kind->get<std::string>()) : nullptr;
  // With no builder for the kind there is nothing to try: the empty message still counts as a
  // refusal, since only null means it builds.
  if (!entry || !entry->build) return {{"message", ""}};
  const MaterialInfo material = readMaterial(materialOf(doc, *node));
  const Json params = paramsOfSource(source);
  const Json* fitField = doc->field("fit");
  const Json fit = fitField ? *fitField : Json::object();
  // The builder sees a copy of the node carrying the new source, while material, fit and document
  // come from the present state. What it builds is dropped; only whether it throws matters.
  NodePtr candidate = node->with("source", source);
  GeneratorInput input{*candidate, source, params, material, fit, doc, [](const std::string&) {}};
  try {
    entry->build(input);
  } catch (const VarkelError& e) {
    // Only the program's own errors have their text passed on; other exceptions give the empty
    // message.
    return {{"message", std::string(e.what())}};
  } catch (const std::exception&) {
    return {{"message", ""}};
  }
  return {{"message", nullptr}};
}

}  // namespace varkel
