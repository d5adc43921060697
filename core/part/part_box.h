// World boxes around placed parts, for finding the pairs worth a closer look.
#pragma once

#include "kernel/vec.h"
#include "part/flat_part.h"

namespace varkel {

struct Box3 {
  Vec3 min, max;
};

// The box around the eight corners of the outline's flat box at depths 0 and the thickness.
Box3 partBox(const FlatPart& part);
Box3 grownBox(const Box3& box, double by);
// Closed boxes: touching faces overlap.
bool boxesMeet(const Box3& a, const Box3& b);

}  // namespace varkel
