// Crossings between parts that are not parallel: the slots one carves into the other.
#pragma once

#include <optional>

#include "kernel/geometry.h"
#include "part/flat_part.h"

namespace varkel {

// The slot a non-parallel void carves into a part, in the part's plane; none when they miss.
std::optional<Region> voidCarveSlot(const FlatPart& part, const FlatPart& voidPart);

}  // namespace varkel
