// Tracing sketches with their node roundings, and composing shapes from cut and add operations.
#include "kernel/sketch_trace.h"

#include <algorithm>
#include <map>
#include <utility>

#include "kernel/region_ops.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

bool traceable(const Sketch& sketch) { return sketch.closed && sketch.nodes.size() >= 3; }

}  // namespace

RadiiTrace traceWithRadii(const Sketch& sketch, const SampleOptions& options) {
  const std::vector<Polyline> segments = sampleSegments(sketch, options);
  RadiiTrace trace;
  trace.plain = joinSegments(segments, sketch.closed);
  const bool rounded = std::any_of(sketch.nodes.begin(), sketch.nodes.end(),
                                   [](const SketchNode& n) { return n.radius && *n.radius > 0; });
  if (!rounded) {
    trace.ring = trace.plain;
    return trace;
  }
  // Vertex index → node index, for the nodes that start a segment.
  std::map<int, int> nodeAt;
  const std::vector<int> starts = segmentStarts(segments);
  for (size_t node = 0; node < starts.size(); ++node) {
    nodeAt.emplace(starts[node], static_cast<int>(node));
  }
  auto nodeOf = [&](int vertex) {
    auto it = nodeAt.find(vertex);
    return it == nodeAt.end() ? -1 : it->second;
  };
  FilletOptions fillet;
  fillet.tolerance = options.tolerance;
  fillet.closed = sketch.closed;
  fillet.label = [&](int vertex) { return "el punto " + jsNumber(nodeOf(vertex)); };
  CornerResult result = filletCorners(
      trace.plain,
      [&](int vertex) {
        const int node = nodeOf(vertex);
        return node < 0 ? 0.0 : sketch.nodes[node].radius.value_or(0);
      },
      fillet);
  trace.ring = std::move(result.ring);
  for (SkippedCorner& s : result.skipped) {
    trace.skipped.push_back({nodeOf(s.index), std::move(s.reason)});
  }
  return trace;
}

SketchTrace traceSketchWithOps(const Sketch& sketch, const std::vector<SketchOp>& ops,
                               const SampleOptions& options) {
  SketchTrace trace;
  if (!traceable(sketch)) {
    trace.unfinished.push_back(0);
    return trace;
  }
  RadiiTrace main = traceWithRadii(sketch, options);
  trace.skipped = std::move(main.skipped);
  size_t points = main.ring.size();
  trace.polygons.push_back(makeRegion(std::move(main.ring)));
  for (size_t k = 0; k < ops.size() && !trace.polygons.empty(); ++k) {
    const SketchOp& op = ops[k];
    if (!traceable(op.sketch)) {
      trace.unfinished.push_back(static_cast<int>(k) + 1);
      continue;
    }
    RadiiTrace traced = traceWithRadii(op.sketch, options);
    // Each sketch is bounded on its own; many operations must not add up to an endless trace.
    points += traced.ring.size();
    if (points > static_cast<size_t>(kMaxTracePoints)) {
      throw SketchError("el boceto y sus operaciones pasan de " + jsNumber(kMaxTracePoints) +
                        " puntos al trazarlos");
    }
    trace.skipped.insert(trace.skipped.end(), traced.skipped.begin(), traced.skipped.end());
    const std::vector<Region> piece{makeRegion(std::move(traced.ring))};
    trace.polygons = op.op == SketchOpKind::kCut ? difference(trace.polygons, piece)
                                                 : union_(trace.polygons, piece);
  }
  return trace;
}

}  // namespace varkel
