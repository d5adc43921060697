// The evaluation pipeline: a document and a hidden set become placed flat parts and problems.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "evaluate/flat_part.h"
#include "evaluate/numbering.h"
#include "fabrication/fabrication_types.h"
#include "model/document.h"

namespace varkel {

using ProblemSink = std::function<void(const std::string&)>;
using HiddenSet = std::set<std::string>;

// Node builds memoised per material-and-fit context and node record.
struct EvaluationCache {
  struct Entry {
    std::weak_ptr<const Node> node;  // an expired entry is stale even if the address is reused
    std::vector<FlatPartPtr> parts;
    std::vector<std::string> problems;  // replayed on a hit so every result describes its document
  };
  using Table = std::unordered_map<const Node*, Entry>;
  std::list<std::pair<std::string, Table>> contexts;  // oldest first, at most kMaxContexts
  uint64_t hits = 0;
  uint64_t misses = 0;
  LabelMemo labels;
  static constexpr size_t kMaxContexts = 4;
};

struct EvaluateOptions {
  EvaluationCache* cache = nullptr;
  const HiddenSet* hidden = nullptr;
  ProblemSink onProblem;
  std::function<void(const std::vector<FlatPartPtr>&)> onParts;
  bool rawOnly = false;
};

// Throws SolveError for invalid constraints, a solver failure or an unexpected error around a
// node build; generator failures become problems instead.
Assembly evaluateDocument(const Document& doc, const EvaluateOptions& options = {});

// The local parts of one shape node; never throws.
std::vector<FlatPartPtr> buildNodeParts(const Node& node, const Document& doc,
                                        const ProblemSink& onProblem);
std::vector<FlatPartPtr> cachedBuildNodeParts(const NodePtr& node, const Document& doc,
                                              EvaluationCache* cache, const ProblemSink& onProblem);
std::string contextKey(const Document& doc);

Vec3 assemblySize(const std::vector<FlatPartPtr>& parts);
std::vector<std::string> documentWarnings(const Document& doc);
Document resolveLidBindings(const Document& doc);

struct ViewResult {
  std::optional<Assembly> assembly;
  std::vector<std::string> warnings;
  std::vector<std::string> jointProblems;
  std::optional<std::string> error;
  // Manufacturing mode only, and only when there are parts.
  std::shared_ptr<const SheetLayout> nesting;
  std::optional<CutStats> stats;
};
using ViewResultPtr = std::shared_ptr<const ViewResult>;

// Results memoised per document record, hidden set and mode; the base evaluation is shared by both
// modes. The memo holds the latest documents only.
class ViewEvaluator {
 public:
  ViewResultPtr evaluateForView(const Document& doc, const HiddenSet& hidden, bool manufacturing);
  EvaluationCache& cache() { return cache_; }
  uint64_t evaluations() const { return evaluations_; }

 private:
  struct Slot {
    std::weak_ptr<const DocumentData> doc;
    HiddenSet hidden;
    ViewResultPtr base, assembly, manufacturing;
  };
  std::list<Slot> slots_;
  EvaluationCache cache_;
  uint64_t evaluations_ = 0;
};

}  // namespace varkel
