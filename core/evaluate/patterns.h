// Pattern modules: where a pattern lays the copies of its repeated node.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/frame.h"
#include "model/document.h"

namespace varkel {

// Parent frames at which a pattern visits its repeated node, one per copy, given the pattern's own
// world frame; a problem text instead when the copies cannot be laid out (a lost guide path).
struct PatternCopies {
  std::vector<Frame> parentFrames;
  std::optional<std::string> problem;
};
PatternCopies patternCopies(const Document& doc, const Node& pattern, const Frame& patternFrame);

}  // namespace varkel
