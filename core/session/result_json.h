// Evaluation results as JSON, with records shaped as the model file writes them.
#pragma once

#include <string>
#include <unordered_map>

#include "part/part_memo.h"
#include "session/view_evaluator.h"

namespace varkel {

Json toJson(const FlatPart& part);
Json toJson(const Assembly& assembly);
Json toJson(const SheetLayout& layout);
Json toJson(const CutStats& stats);
Json toJson(const ViewResult& result, bool manufacturing);

// Part texts already written, by the part's exact contents as bytes. Re-evaluations after an edit
// keep most parts as they were, and printing their coordinates is most of the cost of the page's
// text.
struct PartTextMemo {
  using Text = std::shared_ptr<const std::string>;
  std::unordered_map<std::string, Text> entries;  // by the bytes of every field of the part
  // The same texts by record: an evaluation that kept a part's record needs no bytes to find it.
  RecordMemo<Text> byRecord;
  size_t bytes = 0;
  static constexpr size_t kMaxBytes = 64 << 20;
};

// The text of toJson(result), every part and void carrying a `contentHash` of the whole part and a
// `nominalHash` of its outline, so a reader holding copies can keep what did not change. Each part
// is written only once: this is what the page reads after every evaluation.
std::string viewResultText(const ViewResult& result, bool manufacturing,
                           PartTextMemo* memo = nullptr);
// The same text appended to `out`: a large reply is written once, where it goes.
void appendViewResultText(std::string& out, const ViewResult& result, bool manufacturing,
                          PartTextMemo* memo = nullptr);

}  // namespace varkel
