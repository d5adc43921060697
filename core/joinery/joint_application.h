// Joining evaluated parts: declared and automatic joints cut into the solid parts.
#pragma once

#include <vector>

#include "model/document.h"
#include "part/flat_part.h"
#include "part/problem_report.h"
#include "support/json.h"

namespace varkel {

// Joint results remembered between evaluations; owned by the evaluation's cache.
struct JointCache {};

struct JoinResult {
  std::vector<FlatPartPtr> parts;
  std::vector<Json> crossings;  // every contact or joint found between two parts
};

// Cuts declared and automatic joints into the solid parts; problems go to `onProblem`.
JoinResult applyJoints(const Document& doc, const std::vector<FlatPartPtr>& parts,
                       JointCache* cache, const ProblemSink& onProblem);

}  // namespace varkel
