// Generators that draw a sketch with operations get their one part traced here.
#include "generators/traced_shape.h"

#include "support/errors.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

// Turns a sketch and its operations into at most one flat part. The trace's polygons pass through
// singleRegion, and the region that survives is wrapped with the material's id and thickness and a
// label taken from the source or the node. An empty trace gives an empty list, while several
// regions raise an error instead of dropping any.
std::string partLabel(const Node& node, const Json& source) {
  const Json* label = member(source, "label");
  if (label && label->is_string() && !label->get<std::string>().empty()) return *label;
  return jsToUpperCase(node.name());
}

std::optional<Region> singleRegion(const Node& node, std::vector<Region> regions) {
  if (regions.empty()) return std::nullopt;
  if (regions.size() > 1) {
    // The text already names the node, so it goes out without the usual prefix.
    throw SketchError("\u00AB" + node.name() + "\u00BB quedo en " +
                      jsNumber(static_cast<double>(regions.size())) +
                      " pedazos sueltos despues de las operaciones. Dos islas no son una pieza: "
                      "son dos, y una plancha no las sostiene juntas.");
  }
  // Exactly one region is left here, and the vector was taken by value, so its contents can be
  // moved out.
  return std::move(regions.front());
}

std::vector<FlatPartPtr> tracedShapeParts(const GeneratorInput& input, const SketchShape& shape) {
  SampleOptions options;
  options.tolerance = 0.05;
  SketchTrace trace = traceSketchWithOps(shape.sketch, shape.ops, options);
  std::optional<Region> region = singleRegion(input.node, std::move(trace.polygons));
  // Nothing left is not an error: the caller gets no part.
  if (!region) return {};
  auto part = std::make_shared<FlatPart>();
  part->id = "pieza";
  part->label = partLabel(input.node, input.source);
  part->materialId = input.material.id;
  part->thickness = input.material.thickness;
  part->nominal = std::move(*region);
  return {part};
}

}  // namespace varkel
