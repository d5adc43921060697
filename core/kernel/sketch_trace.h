// Sketches into outlines: node roundings applied, and cut/add operations composed into regions.
#pragma once

#include <vector>

#include "kernel/geometry.h"
#include "kernel/sketch.h"
#include "kernel/sketch_corners.h"
#include "support/json.h"

namespace varkel {

enum class SketchOpKind { kCut, kAdd };

// One boolean step of a shape: a further sketch cut from or added to what came before.
struct SketchOp {
  Sketch sketch;
  SketchOpKind op = SketchOpKind::kCut;
  Json extra;  // keys this program does not read (the editor's `locked`), kept as read
};

struct RadiiTrace {
  Ring ring;                           // the sampled points with the node roundings applied
  std::vector<SkippedCorner> skipped;  // by node index
  Ring plain;                          // the sampled points before rounding
};

struct SketchTrace {
  std::vector<Region> polygons;
  std::vector<SkippedCorner> skipped;  // by node index within its own sketch
  std::vector<int> unfinished;         // 0 for the main sketch, k for the k-th operation
};

// Samples the sketch and rounds each node that asks for a radius; refusals are named "el punto
// {node}". The ends of an open sketch are never rounded. Throws SketchError when the sketch does
// not validate.
RadiiTrace traceWithRadii(const Sketch& sketch, const SampleOptions& options = {});

// The regions of a sketch and its operations, applied in order. A main sketch that is open or has
// fewer than 3 nodes gives no polygons and unfinished [0]; an operation sketch in that state is
// listed in `unfinished` and ignored. With no operation the one region is the traced outline as
// drawn (its direction kept); any operation returns normalised regions, and the composition stops
// as soon as nothing is left. Throws SketchError for a sketch that does not validate, and
// GeometryError when the region operations refuse the coordinates.
//
// A "sketch" source traces with its `tolerance`, then, when exactly one region remains, applies
// its `corner` spec through applyCornersToRegion.
SketchTrace traceSketchWithOps(const Sketch& sketch, const std::vector<SketchOp>& ops,
                               const SampleOptions& options = {});

}  // namespace varkel
