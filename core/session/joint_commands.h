// The joint edits the user makes on crossings: finger counts, how a crossing is cut, and declaring
// a crossing between two nodes. Each reads the crossing records of the latest evaluation.
#pragma once

#include <optional>
#include <string>

#include "model/document.h"

namespace varkel {

// A document and the text the status line shows for the edit (empty when there is none).
struct JointEdit {
  Document doc;
  std::string message;
};

// n is rounded and clamped to 1..20. A tab crossing stores it under the pair; a declared finger
// joint takes it; an automatic finger joint is declared with it.
JointEdit setCrossingFingers(const Document& doc, const Json& crossing, double n);
// Hands the count back to the automatic choice.
JointEdit resetCrossingFingers(const Document& doc, const Json& crossing);
// Declares a finger joint along the best edge the moving part shares with the partner (or with any
// other part when there is none), within 6 mm; the moving part is first set exactly against that
// edge. Refusals throw DocumentError.
JointEdit joinWithComb(const Document& doc, const std::string& movingPart,
                       const std::optional<std::string>& partnerPart,
                       std::optional<double> dihedral = std::nullopt);
// mode "joint", "carve" or "free"; `selected` is the part id of the crossing the user has selected
// (it keeps its material under "carve", and is the one moved when "joint" joins an uncut finger
// crossing anew); the crossing's a when none. Refusals throw DocumentError.
JointEdit setCrossingMode(const Document& doc, const Json& crossing, const std::string& mode,
                          const std::optional<std::string>& selected, double nowMs);
// A lap crossing between the first parts of two nodes, undone when it makes the model report a
// new problem. Refusals throw DocumentError.
JointEdit declareCross(const Document& doc, const std::string& nodeA, const std::string& nodeB,
                       double nowMs);

// Milliseconds in base 36, as crossing joint ids carry them.
std::string base36(double nowMs);

}  // namespace varkel
