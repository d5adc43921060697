// Building the local parts of one shape node from its source.
#pragma once

#include <string>
#include <vector>

#include "evaluate/evaluation.h"

namespace varkel {

// Kinds the program knows; a known kind whose generator is not available yet builds nothing.
bool isKnownSourceKind(const std::string& kind);

// Outline and open-contour count of a traced sketch source (with its operations).
struct TracedSource {
  std::vector<Region> regions;
  int openContours = 0;
};
TracedSource traceSketchSource(const Json& source, double tolerance);
// Rounds or bevels every corner of a region as a source's `corner` record asks.
Region applyCornerTreatment(const Region& region, const Json& corner);

}  // namespace varkel
