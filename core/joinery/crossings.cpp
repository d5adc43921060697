// Crossing layout: no slot is carved until the crossing stage lands.
#include "joinery/crossings.h"

namespace varkel {

std::optional<Region> voidCarveSlot(const FlatPart&, const FlatPart&) { return std::nullopt; }

}  // namespace varkel
