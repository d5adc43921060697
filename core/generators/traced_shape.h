// One part traced from a sketch with operations: how gears, wheels, frames and trusses (and
// sketch sources) become a part.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/registry.h"
#include "kernel/sketch_shapes.h"

namespace varkel {

// The source's `label`, or the node's name in upper case.
std::string partLabel(const Node& node, const Json& source);

// The one region left after tracing; nothing when nothing is left. Throws SketchError naming the
// node when the outline fell apart into several pieces.
std::optional<Region> singleRegion(const Node& node, std::vector<Region> regions);

// The part "pieza" of a shape traced at 0.05 mm without corner treatment, at the identity frame;
// no part when nothing is left.
std::vector<FlatPartPtr> tracedShapeParts(const GeneratorInput& input, const SketchShape& shape);

}  // namespace varkel
