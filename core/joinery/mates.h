// Assembly mates: distance constraints that move the nodes they drive.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kernel/frame.h"
#include "model/document.h"
#include "part/flat_part.h"

namespace varkel {

// New placements (relative to the parent) of the nodes driven by distance constraints, given the
// raw parts. Throws SolveError when the constraints cannot be met.
std::vector<std::pair<std::string, Frame>> solveConstraints(const Document& doc,
                                                            const std::vector<FlatPartPtr>& parts);

}  // namespace varkel
