// Sketch sources traced into regions, and corner treatment of traced outlines.
#include "evaluate/node_parts.h"
#include "kernel/sketch_json.h"
#include "kernel/sketch_trace.h"

namespace varkel {

// Reads a stored sketch and its operations, traces them together into polygons with a count of
// what stayed unfinished, and separately reworks the corners of a region; an absent sketch or
// operation list is passed on as JSON null.
TracedSource traceSketchSource(const Json& source, double tolerance) {
  const Json* sketch = member(source, "sketch");
  Sketch main = sketchFromJson(sketch ? *sketch : Json(nullptr));
  const Json* ops = member(source, "ops");
  std::vector<SketchOp> operations = sketchOpsFromJson(ops ? *ops : Json(nullptr));
  SampleOptions options;
  options.tolerance = tolerance;
  SketchTrace trace = traceSketchWithOps(main, operations, options);
  return {std::move(trace.polygons), static_cast<int>(trace.unfinished.size())};
}

Region applyCornerTreatment(const Region& region, const Json& corner) {
  // The outline and its holes are treated in one call and both replaced; `region` itself stays
  // unchanged.
  RegionCorners treated =
      applyCornersToRegion(region.outer, region.holes, cornerSpecFromJson(corner));
  return {std::move(treated.outer), std::move(treated.holes)};
}

}  // namespace varkel
