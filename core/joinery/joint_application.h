// Joining evaluated parts: declared and automatic joints cut into the solid parts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "joinery/crossings.h"
#include "joinery/edge_contacts.h"
#include "model/document.h"
#include "part/flat_part.h"
#include "part/problem_report.h"
#include "support/json.h"

namespace varkel {

// Joint results remembered between evaluations; owned by the evaluation's cache. Entries are
// keyed by the identity of the part record they were cut from.
struct JointCache {
  struct PartResult {
    std::weak_ptr<const FlatPart>
        input;              // expired: the entry is stale even if the address is reused
    std::string signature;  // the operations and marks it was cut with
    // What cutting produced: the part, the keys dropped and whether nothing could be applied.
    FlatPartPtr output;
    std::vector<std::string> dropped;
    bool nothingApplied = false;
    std::vector<std::string> problems;
  };
  struct CheckResult {
    std::weak_ptr<const FlatPart> input;
    std::string signature;
    std::string failedFrom;  // empty when every operation applies
    std::string message;
  };
  std::unordered_map<const FlatPart*, PartResult> parts;
  std::unordered_map<const FlatPart*, CheckResult> checks;
  CrossingCache laps, freeCrossings;
  AutoFingerCache fingers;
  size_t hits = 0, misses = 0;
};

struct JoinResult {
  std::vector<FlatPartPtr> parts;
  std::vector<Json> crossings;  // every contact or joint found between two parts
};

// Cuts declared and automatic joints into the solid parts; problems go to `onProblem`.
JoinResult applyJoints(const Document& doc, const std::vector<FlatPartPtr>& parts,
                       JointCache* cache, const ProblemSink& onProblem);

}  // namespace varkel
