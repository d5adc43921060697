// Entry points of the evaluation stages that patterns, constraints and joinery provide.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "evaluate/evaluation.h"

namespace varkel {

// Parent frames at which a pattern visits its repeated node, one per copy, given the pattern's own
// world frame; a problem text instead when the copies cannot be laid out (a lost guide path).
struct PatternCopies {
  std::vector<Frame> parentFrames;
  std::optional<std::string> problem;
};
PatternCopies patternCopies(const Document& doc, const Node& pattern, const Frame& patternFrame);

// New world placements of the nodes driven by distance constraints (node id, placement relative
// to its parent). Throws on a solver failure.
std::vector<std::pair<std::string, Frame>> solveConstraints(const Document& doc,
                                                            const std::vector<FlatPartPtr>& parts);

struct JoinResult {
  std::vector<FlatPartPtr> parts;
  std::vector<Json> crossings;
};
// Cuts declared and automatic joints into the solid parts.
JoinResult applyJoints(const Document& doc, const std::vector<FlatPartPtr>& parts,
                       EvaluationCache* cache, const ProblemSink& onProblem);

// The slot a non-parallel void carves into a part, in the part's plane.
std::optional<Region> voidCarveSlot(const FlatPart& part, const FlatPart& voidPart);

// Lid-to-panel bindings found for pivoting lids (lid id, panel id, pivot point on the panel).
struct LidBinding {
  std::string lidId, panelId;
  Vec2 at;
};
std::vector<LidBinding> findLidBindings(const Document& doc, const std::vector<FlatPartPtr>& parts);

}  // namespace varkel
