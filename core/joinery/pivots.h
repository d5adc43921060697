// Pivots of lids: the holes drilled where a lid's arms pass through the walls, with a ring of
// material around each, and the lids bound to the panels they turn in.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "model/document.h"
#include "part/flat_part.h"

namespace varkel {

// The ring of material around a pivot hole is this many wall thicknesses wide.
inline constexpr double kPivotRingFactor = 1.5;

// A lid bound to a panel it turns in (lid id, panel id, pivot point on the panel).
struct LidBinding {
  std::string lidId, panelId;
  Vec2 at;
};

struct PivotHole {
  std::string lidId;
  std::string partId;  // the wall
  Vec2 at;             // centre in the wall's plane
  double diameter = 0;
  Ring ring;                // the hole
  std::optional<Ring> lug;  // the ring of material around it; none when the lid asks for none
  double bearing = 0;       // the wall's thickness
  std::vector<std::string> problems;
};

// The diameter of the hole an arm of that width turns in, through a lid of that thickness.
double pivotHoleDiameter(double armDepth, double thickness, double play);

// A regular polygon of n points on the hole's circle. Throws PivotError for a diameter that is
// not above 0 or fewer than eight points.
Ring pivotHoleRing(Vec2 centre, double diameter, double n = 32);

// The holes of every lid part (one carrying `lidPivot`) in each other part, neither lid nor axle,
// that its axle crosses square, where an arm reaches through the whole wall and the hole fits in
// the wall with at least 0.1 mm of material around it.
std::vector<PivotHole> autoLidHoles(const std::vector<FlatPartPtr>& parts, double play);
// The holes of the bindings whose lid and wall exist, cut without the fitting checks; a lid
// turned against its wall or an arm that no longer reaches through it is reported instead.
std::vector<PivotHole> boundLidHoles(const std::vector<FlatPartPtr>& parts,
                                     const std::vector<LidBinding>& bindings, double play,
                                     const std::function<void(const std::string&)>& onProblem);
// The document's bindings, skipping records that are not readable.
std::vector<LidBinding> lidBindingsOf(const Document& doc);
// The pairKeys (of part paths) of the bindings whose parts are present and of the automatic lid
// holes: pairs joined by a pivot, which take no other automatic joint.
std::set<std::string> lidPairs(const std::vector<FlatPartPtr>& parts, const Document& doc);

// Bindings found for every raw part that carries a `lidPivot`.
std::vector<LidBinding> findLidBindings(const Document& doc, const std::vector<FlatPartPtr>& parts);

}  // namespace varkel
