// Axle holes: every plate an axle or pin crosses gets a hole, and a lug of material when the
// hole comes close to its edge; document lugs added to parts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "model/document.h"
#include "part/flat_part.h"

namespace varkel {

// Below this cosine between axle and plate normal the axle does not cross the plate.
inline constexpr double kMinAxleCosine = 0.2;
// Below this cosine (beyond 15°) an oblique crossing is reported.
inline constexpr double kObliqueAxleCosine = 0.966;
// How far beyond its ends an axle still reaches a plate.
inline constexpr double kAxleReachTolerance = 0.2;

// The `axis` record of an axle or pin part.
struct AxisRecord {
  double diameter = 0;  // round: the diameter; square: the side (a pin: its thickness)
  double length = 0;
  std::string profile = "round";
  bool alongU = false;          // a pin runs along its part's u axis, an axle along its normal
  std::optional<double> width;  // a pin's body width, when wider than its thickness
  bool bought = false;          // a rod bought, not cut from the sheet
};
std::optional<AxisRecord> axisRecordOf(const FlatPart& part);
Json axisRecordJson(const AxisRecord& axis);

// The round hole an axle passes through: its section's diagonal (a square's corners, or a pin's
// width by thickness), widened for an oblique crossing, plus the play.
double axleHoleDiameter(double diameter, const std::string& profile, double play, double cosine = 1,
                        std::optional<double> width = std::nullopt);

struct AxleHole {
  std::string partId;
  Ring ring;  // 32 points
  Vec2 at;
  double diameter = 0;
  double bearing = 0;  // length of the axle inside the plate
  std::optional<Ring> lug;
  std::vector<std::string> problems;
};

// The holes of every axle (one per node whose parts carry an axis record) in the parts of other
// nodes it crosses, with the lugs and the problems of each.
std::vector<AxleHole> axleHoles(const std::vector<FlatPartPtr>& parts, double play);

// A round ear of diameter d around p. With v (from the nearest outline point to p) and an
// extension e, a tongue: a half circle bulging away from the part, closed e into it along v.
Ring lugShape(Vec2 centre, double d, Vec2 fromOutline, double extension);

// The parts with the document's lugs added to their outlines; a lug that does not join its part
// into one region is skipped and reported.
std::vector<FlatPartPtr> applyLugs(const Document& doc, const std::vector<FlatPartPtr>& parts,
                                   const std::function<void(const std::string&)>& onProblem);

}  // namespace varkel
