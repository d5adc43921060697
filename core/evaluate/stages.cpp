// Stages not yet provided by patterns, constraints and joinery: each passes its input through.
#include "evaluate/stages.h"

namespace varkel {

PatternCopies patternCopies(const Document&, const Node&, const Frame&) { return {}; }

std::vector<std::pair<std::string, Frame>> solveConstraints(const Document&,
                                                            const std::vector<FlatPartPtr>&) {
  return {};
}

JoinResult applyJoints(const Document&, const std::vector<FlatPartPtr>& parts, EvaluationCache*,
                       const ProblemSink&) {
  return {parts, {}};
}

std::optional<Region> voidCarveSlot(const FlatPart&, const FlatPart&) { return std::nullopt; }

std::vector<LidBinding> findLidBindings(const Document&, const std::vector<FlatPartPtr>&) {
  return {};
}

}  // namespace varkel
