// The manufacturability review: what was done, what was refused and what may go wrong in a cut.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "fabrication/fabrication_types.h"
#include "fabrication/toolpath.h"
#include "model/document.h"
#include "part/flat_part.h"
#include "part/problem_report.h"
#include "support/json.h"

namespace varkel {

enum class ProblemLevel { kOk, kRevisar, kGrave };

// "ok", "revisar" or "grave".
const char* levelName(ProblemLevel level);

struct Problem {
  ProblemLevel level = ProblemLevel::kOk;
  std::string title;
  std::optional<std::string> detail;
  std::vector<std::string> partIds;  // empty when the problem names no part
  std::vector<std::string> nodeIds;  // empty when the problem names no node
};

// {level, title, detail?, partIds?, nodeIds?}: absent fields are left out.
Json problemToJson(const Problem& problem);

struct ReviewInput {
  Document doc;
  const Assembly* assembly = nullptr;  // none when evaluation failed
  // Joint problems reported during evaluation, then the error that stopped it, if any.
  std::vector<ProblemReport> problems;
  const SheetLayout* layout = nullptr;  // manufacturing mode only
  KerfMemo* kerfs = nullptr;            // compensations already made for these parts, if any
};

// The ordered findings. Every part is measured with the kerf of its own material, the one it is
// compensated with.
std::vector<Problem> reviewModel(const ReviewInput& input);

// True when no finding is "grave": only then may cut files and sheet PDFs be written.
bool canExport(const std::vector<Problem>& problems);

// The per-part findings, in part order, for parts all cut with the same kerf.
std::vector<Problem> partChecks(const std::vector<FlatPartPtr>& parts, double kerf,
                                KerfMemo* kerfs = nullptr);
// The same, each part with the kerf of its own material in the document (the main material's
// when the document does not hold it).
std::vector<Problem> partChecks(const std::vector<FlatPartPtr>& parts, const Document& doc,
                                KerfMemo* kerfs = nullptr);

// A part whose open cuts are living-hinge slits: they are meant to run close together.
bool isLivingHinge(const FlatPart& part);

}  // namespace varkel
