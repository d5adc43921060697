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

namespace {

// Consecutive operations of one kind, applied together: cutting a thousand holes one at a time
// runs the clipper over every hole already cut, a thousand times over.
class OpBatch {
 public:
  explicit OpBatch(SketchTrace& trace) : trace_(trace) {}

  bool empty() const { return tools_.empty(); }
  SketchOpKind kind() const { return kind_; }

  void add(SketchOpKind kind, size_t op, size_t skippedFrom, Ring ring) {
    kind_ = kind;
    tools_.push_back(makeRegion(std::move(ring)));
    ops_.push_back(op);
    skippedFrom_.push_back(skippedFrom);
  }

  // Applies the gathered operations; false when nothing is left. One at a time, the composition
  // would have stopped at the cut that left nothing: what was gathered after it is forgotten.
  bool apply() {
    if (tools_.empty()) return !trace_.polygons.empty();
    std::vector<Region> result = applyFirst(tools_.size());
    if (result.empty() && kind_ == SketchOpKind::kCut) {
      size_t lo = 1, hi = tools_.size();
      while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (applyFirst(mid).empty()) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      const int lastOp = static_cast<int>(ops_[lo - 1]) + 1;
      std::erase_if(trace_.unfinished, [&](int k) { return k > lastOp; });
      if (lo < tools_.size()) trace_.skipped.resize(skippedFrom_[lo]);
    }
    trace_.polygons = std::move(result);
    tools_.clear();
    ops_.clear();
    skippedFrom_.clear();
    return !trace_.polygons.empty();
  }

 private:
  SketchTrace& trace_;
  SketchOpKind kind_ = SketchOpKind::kCut;
  std::vector<Region> tools_;
  std::vector<size_t> ops_;          // index of each gathered operation
  std::vector<size_t> skippedFrom_;  // trace_.skipped's size before each was traced

  std::vector<Region> applyFirst(size_t count) const {
    const std::vector<Region> tools(tools_.begin(), tools_.begin() + count);
    return kind_ == SketchOpKind::kCut ? difference(trace_.polygons, tools)
                                       : union_(trace_.polygons, tools);
  }
};

}  // namespace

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
  OpBatch batch(trace);
  for (size_t k = 0; k < ops.size(); ++k) {
    const SketchOp& op = ops[k];
    if (!traceable(op.sketch)) {
      trace.unfinished.push_back(static_cast<int>(k) + 1);
      continue;
    }
    if (!batch.empty() && batch.kind() != op.op && !batch.apply()) return trace;
    const size_t skippedFrom = trace.skipped.size();
    RadiiTrace traced;
    try {
      traced = traceWithRadii(op.sketch, options);
      // Each sketch is bounded on its own; many operations must not add up to an endless trace.
      points += traced.ring.size();
      if (points > static_cast<size_t>(kMaxTracePoints)) {
        throw SketchError("el boceto y sus operaciones pasan de " + jsNumber(kMaxTracePoints) +
                          " puntos al trazarlos");
      }
    } catch (const std::exception&) {
      // Taken one at a time, an earlier cut may have left nothing before this operation was read.
      if (!batch.apply()) return trace;
      throw;
    }
    trace.skipped.insert(trace.skipped.end(), traced.skipped.begin(), traced.skipped.end());
    batch.add(op.op, k, skippedFrom, std::move(traced.ring));
  }
  batch.apply();
  return trace;
}

}  // namespace varkel
