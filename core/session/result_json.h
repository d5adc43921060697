// Evaluation results as JSON, with records shaped as the model file writes them.
#pragma once

#include "session/view_evaluator.h"

namespace varkel {

Json toJson(const FlatPart& part);
Json toJson(const Assembly& assembly);
Json toJson(const SheetLayout& layout);
Json toJson(const CutStats& stats);
Json toJson(const ViewResult& result, bool manufacturing);

// The text of toJson(result), every part and void carrying a `contentHash` of the whole part and a
// `nominalHash` of its outline, so a reader holding copies can keep what did not change. Each part
// is written only once: this is what the page reads after every evaluation.
std::string viewResultText(const ViewResult& result, bool manufacturing);

}  // namespace varkel
