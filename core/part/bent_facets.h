// A bent part as the rigid flat pieces it folds into, so that volume checks can treat it like
// any other plate.
#pragma once

#include <vector>

#include "part/flat_part.h"

namespace varkel {

// Default width of the strips a cylinder or cone is split into when the part records no pitch.
inline constexpr double kDefaultFacetStep = 4;

// The facets of a part carrying a readable `bend`, each a flat part placed where that piece of
// the bent part sits; nothing for a flat part or one whose bend cannot be read.
std::vector<FlatPartPtr> bentFacetParts(const FlatPart& part);

// The outer ring of a bent part sampled every 2 mm and carried through its bend at both faces,
// in world space; nothing for a flat part or one whose bend cannot be read.
std::vector<Vec3> bentOutlinePoints(const FlatPart& part);

}  // namespace varkel
