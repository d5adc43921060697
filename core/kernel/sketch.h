// Sketch records and their curve: validation, Catmull-Rom controls, sampling, point insertion.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "kernel/vec.h"
#include "support/json.h"

namespace varkel {

// A smooth point takes its tangent from its neighbours; at a corner the curve does not look past
// the point.
enum class NodeKind { kSmooth, kCorner };

struct SketchNode {
  Vec2 at;
  NodeKind kind = NodeKind::kSmooth;
  std::optional<double> radius;  // fillet asked for at this point, mm
  std::optional<Vec2> handleIn;  // explicit Bézier handles relative to `at`
  std::optional<Vec2> handleOut;
  Json extra;  // keys this program does not read, kept in their order so files round-trip
};

struct Sketch {
  std::vector<SketchNode> nodes;
  bool closed = false;
  std::optional<double> tension;  // absent means 1
  Json extra;                     // e.g. the editor's `dims`, kept as read
};

struct BezierControls {
  Vec2 c1;
  Vec2 c2;
};

struct SampleOptions {
  double tolerance = 0.05;  // mm; see effectiveTolerance
  int maxDepth = 18;        // at most 18
};

struct SketchPolyline {
  std::vector<Vec2> points;
  bool closed = false;
};

// `segment` is -1 (and `distance` infinite) when there are no segments.
struct NearestOnSegments {
  int segment = -1;
  Vec2 at;
  double distance = 0;
};

// No cutter follows a curve closer than a hundredth of a millimetre: finer sampling only multiplies
// the points (by hundreds of thousands on a curve a kilometre wide); it is raised to this.
inline constexpr double kMinSampleTolerance = 1e-2;
// Most nodes a sketch may have.
inline constexpr int kMaxSketchNodes = 100000;
// Most points one sampling or rounding may produce; beyond it the outline is refused.
inline constexpr int kMaxTracePoints = 2000000;

// The flattening tolerance actually used: a value that is not a finite number gives the default
// 0.05 mm, and anything finer than kMinSampleTolerance (zero and below included) is raised to it.
double effectiveTolerance(double tolerance);

SketchNode smoothNode(double x, double y, NodeKind kind = NodeKind::kSmooth,
                      std::optional<double> radius = std::nullopt);
// A corner with that outgoing handle and the opposite incoming one.
SketchNode handleNode(Vec2 at, Vec2 handleOut);

// Nodes when closed, nodes − 1 when open (never negative). Segment i runs from node i to node
// (i + 1) mod n.
int segmentCount(const Sketch& sketch);

// The first problem found, or nothing.
std::vector<std::string> validateSketch(const Sketch& sketch);

// The two control points of segment i with the given tension (tension 1: uniform Catmull-Rom).
BezierControls bezierControls(const Sketch& sketch, int i, double tension);

// One polyline per segment, each beginning with its start node's point. Throws SketchError with
// the first validation problem, or when the sampling passes kMaxTracePoints.
std::vector<Polyline> sampleSegments(const Sketch& sketch, const SampleOptions& options = {});
// The segments joined without repeating shared points; a closed sketch does not repeat its
// first point at the end.
std::vector<Vec2> samplePoints(const Sketch& sketch, const SampleOptions& options = {});
// The joining of samplePoints, for segments already sampled.
std::vector<Vec2> joinSegments(const std::vector<Polyline>& segments, bool closed);
// Where each segment (so each node) begins in the joined list.
std::vector<int> segmentStarts(const std::vector<Polyline>& segments);
// Closest point over all segment polylines; the first on ties.
NearestOnSegments nearestOnSegments(const std::vector<Polyline>& segments, Vec2 p);
SketchPolyline sketchPolyline(const Sketch& sketch, const SampleOptions& options = {});
// Including the closing edge of a closed sketch.
double sketchLength(const Sketch& sketch, const SampleOptions& options = {});

// A copy with a smooth node on segment i at the curve point closest to p; every segment gets
// explicit handles, so the curve keeps its shape. The sketch itself when that point is an end
// of the segment. Throws SketchError "Tramo inválido" for a segment that does not exist,
// "Quita el redondeo antes de añadir puntos." when some node is rounded, the first validation
// problem, or when the sketch already has kMaxSketchNodes nodes.
Sketch insertNode(const Sketch& sketch, int i, Vec2 p);

}  // namespace varkel
