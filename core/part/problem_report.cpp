// Problem reports read as plain texts.
#include "part/problem_report.h"

namespace varkel {

std::vector<std::string> problemTexts(const std::vector<ProblemReport>& reports) {
  std::vector<std::string> texts;
  texts.reserve(reports.size());
  for (const ProblemReport& r : reports) texts.push_back(r.text);
  return texts;
}

}  // namespace varkel
