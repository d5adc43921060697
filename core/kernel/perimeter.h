// Positions along a ring by perimeter fraction, and edge references that survive outline edits.
#pragma once

#include <array>
#include <vector>

#include "kernel/geometry.h"

namespace varkel {

// Two perimeter fractions in [0, 1). The span runs forward from `from` to `to`, wrapping past
// vertex 0 when to < from; from == to is the whole loop.
struct Span {
  double from = 0;
  double to = 0;
};

// A reference to an edge of a ring; ends[i] tells whether that end lay on a ring vertex when
// the reference was made, so it keeps following the vertex when the outline changes.
struct EdgeRef {
  Span span;
  std::array<bool, 2> ends{false, false};
};

struct SpanEnds {
  Vec2 from;
  Vec2 to;
};

struct StraightRunOptions {
  double minLength = 8;
  double tolerance = 0.05;  // largest |sin| of the turn from the run's first edge
};

// 0, then the running sum of edge lengths including the closing edge (n + 1 entries).
// t modulo 1 in [0, 1); a tiny negative t that would round up to exactly 1 gives 0.
double wrapUnit(double t);
// Distance between two perimeter fractions around the loop.
double circularDistance(double a, double b);

std::vector<double> cumulativeLengths(const Ring& ring);
// t is taken modulo 1.
Vec2 pointAtParameter(const Ring& ring, double t);
Polyline spanPath(const Ring& ring, const Span& span);
SpanEnds spanChord(const Ring& ring, const Span& span);
// Largest distance of the span's path from its chord line; 0 for a path of fewer than 3 points.
double spanSagitta(const Ring& ring, const Span& span);
// Parameter of the ring point closest to p.
double parameterOfPoint(const Ring& ring, Vec2 p);
// Spans over straight stretches of the ring, which never wrap past vertex 0.
std::vector<Span> straightRuns(const Ring& ring, const StraightRunOptions& options = {});
// [0] for a ring of zero perimeter.
std::vector<double> vertexParameters(const Ring& ring);

EdgeRef makeEdgeRef(const Ring& ring, Vec2 from, Vec2 to);
SpanEnds resolveEdgeRef(const Ring& ring, const EdgeRef& ref);
// The resolved edge is longer than 1e-6 mm.
bool edgeRefValid(const Ring& ring, const EdgeRef& ref);

}  // namespace varkel
