// Sketches read from a source record: any JSON is traced with its operations and corner treatment
// or refused with a SketchError (a GeometryError for coordinates the region operations refuse),
// and what is traced is finite.
#include <cmath>

#include "fuzz_input.h"
#include "kernel/sketch_json.h"
#include "kernel/sketch_trace.h"
#include "model/document.h"
#include "support/errors.h"
#include "support/json.h"

namespace {

void checkFinite(const varkel::Ring& ring) {
  for (const varkel::Vec2& p : ring) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) varkel::fuzz::broken("un trazo no finito");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<varkel::Json> source = varkel::parseJson(varkel::fuzz::asText(data, size));
  if (!source || !source->is_object()) return 0;
  try {
    const varkel::Json* sketch = varkel::member(*source, "sketch");
    const varkel::Json* ops = varkel::member(*source, "ops");
    varkel::Sketch main = varkel::sketchFromJson(sketch ? *sketch : varkel::Json(nullptr));
    std::vector<varkel::SketchOp> operations =
        varkel::sketchOpsFromJson(ops ? *ops : varkel::Json(nullptr));
    varkel::SampleOptions options;
    const varkel::Json* tolerance = varkel::member(*source, "tolerance");
    if (tolerance && tolerance->is_number()) {
      options.tolerance = tolerance->get<double>();
    }
    varkel::SketchTrace trace = varkel::traceSketchWithOps(main, operations, options);
    const varkel::Json* corner = varkel::member(*source, "corner");
    for (const varkel::Region& region : trace.polygons) {
      checkFinite(region.outer);
      if (corner) {
        varkel::RegionCorners treated = varkel::applyCornersToRegion(
            region.outer, region.holes, varkel::cornerSpecFromJson(*corner));
        checkFinite(treated.outer);
      }
    }
    // What is read writes back to a record that reads the same.
    varkel::Json again = varkel::toJson(main);
    if (varkel::jsonStringify(varkel::toJson(varkel::sketchFromJson(again))) !=
        varkel::jsonStringify(again)) {
      varkel::fuzz::broken("un boceto escrito no se vuelve a leer igual");
    }
  } catch (const varkel::SketchError&) {
  } catch (const varkel::GeometryError&) {
  }
  return 0;
}
