// Flat contacts: two parallel plates lying face to face. Recorded, never cut.
#pragma once

#include <string>
#include <vector>

#include "kernel/vec.h"
#include "part/flat_part.h"
#include "part/part_box.h"

namespace varkel {

// How far apart two faces may be and still touch, and the least shared area that counts.
inline constexpr double kContactTolerance = 0.6;
inline constexpr double kMinContactArea = 25;

struct FlatContact {
  std::string a, b;   // part ids
  Vec2 atA, atB;      // centre of the shared area in each part's plane
  double radius = 0;  // from that centre to the nearest edge of the shared area
};

// Every pair of parallel parts from different nodes whose faces touch over at least
// kMinContactArea; pairs found by a sweep of their boxes (each part's partBox, given or made).
std::vector<FlatContact> flatContacts(const std::vector<FlatPartPtr>& parts,
                                      const std::vector<Box3>* boxes = nullptr);

}  // namespace varkel
