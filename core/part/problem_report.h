// A problem met while building or joining parts: the text the user reads and what it concerns.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varkel {

// The ids let the review point at the parts without reading its own messages back.
struct ProblemReport {
  std::string text;
  std::vector<std::string> nodeIds;  // document nodes the text is about
  std::string jointId;               // the declared joint it is about, empty when none
  std::vector<std::string> partIds;  // evaluated parts it is about
};

using ProblemSink = std::function<void(const ProblemReport&)>;

// The texts alone, in order, as results and files carry them.
std::vector<std::string> problemTexts(const std::vector<ProblemReport>& reports);

}  // namespace varkel
