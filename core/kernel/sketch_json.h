// Sketches, their operations and corner specs read from and written to document JSON.
#pragma once

#include <vector>

#include "kernel/sketch.h"
#include "kernel/sketch_corners.h"
#include "kernel/sketch_trace.h"
#include "support/json.h"

namespace varkel {

// Most operations one shape and exceptions one corner spec may carry (nodes: kMaxSketchNodes).
inline constexpr int kMaxSketchOps = 10000;
inline constexpr int kMaxCornerExceptions = 10000;
// Farthest a sketch point or handle may lie from the origin on either axis, mm.
inline constexpr double kMaxSketchCoordinate = 1e6;

// Readers throw SketchError with a Spanish message when the value has the wrong shape; an
// optional key that is null counts as absent. Keys they do not know are kept in `extra`. Range
// checks (tension, radius, overlapping points) are left to validateSketch, except that a radius
// or tension that is not a number is refused here with validateSketch's own message.
Sketch sketchFromJson(const Json& value);
// A missing or null list is no operations. Messages name operations from 1.
std::vector<SketchOp> sketchOpsFromJson(const Json& value);
CornerSpec cornerSpecFromJson(const Json& value);

// Keys in the order nodes, closed, tension (nodes: at, kind, radius, handleIn, handleOut);
// optional keys only when present, then the kept unknown keys.
Json toJson(const SketchNode& node);
Json toJson(const Sketch& sketch);
Json toJson(const SketchOp& op);
Json toJson(const CornerSpec& spec);

}  // namespace varkel
