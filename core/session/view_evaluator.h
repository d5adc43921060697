// What the views show for a document: its evaluation, warnings and problems and, in the
// manufacturing mode, its sheet layout and cutting statistics.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "fabrication/fabrication_types.h"
#include "fabrication/review.h"
#include "fabrication/toolpath.h"

namespace varkel {

struct ViewResult {
  std::optional<Assembly> assembly;
  std::vector<std::string> warnings;
  std::vector<ProblemReport> jointProblems;
  std::optional<std::string> error;
  // Manufacturing mode only, and only when there are parts.
  std::shared_ptr<const SheetLayout> nesting;
  std::optional<CutStats> stats;
  // The evaluator's compensations, which the review of this result reuses.
  std::shared_ptr<KerfMemo> kerfs;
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
  std::shared_ptr<KerfMemo> kerfs_ = std::make_shared<KerfMemo>();
  uint64_t evaluations_ = 0;
};

// The review input of one view result: its problems, then the error that stopped it. The result
// and layout must outlive it.
ReviewInput reviewInputOf(const Document& doc, const ViewResult& result,
                          const SheetLayout* layout = nullptr);

// The findings for one view result of the document, as JSON items.
Json reviewJson(const Document& doc, const ViewResult& result);

}  // namespace varkel
