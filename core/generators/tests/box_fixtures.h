// Helpers for generator tests: parts by id, moved copies, and the fit checks of the oracle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/materials.h"
#include "part/assembly_check.h"
#include "part/tests/shared_pairs.h"

namespace varkel::testing {

inline MaterialInfo plywood(double thickness) {
  MaterialInfo m;
  m.id = "ply";
  m.name = "Contrachapado";
  m.thickness = thickness;
  return m;
}

inline const FlatPart& partById(const std::vector<FlatPartPtr>& parts, const std::string& id) {
  auto it =
      std::find_if(parts.begin(), parts.end(), [&](const FlatPartPtr& p) { return p->id == id; });
  if (it == parts.end()) throw std::runtime_error("no part " + id);
  return **it;
}

inline FlatPart movedBy(const FlatPart& part, Vec3 shift) {
  FlatPart moved = part;
  moved.frame.origin = add3(part.frame.origin, shift);
  return moved;
}

// `a` slides along `dir` (a unit world direction) by less than `play` without touching `b`, and
// meets it a little further: the two interlock with that play on each side.
inline void expectPlay(const std::vector<FlatPartPtr>& parts, const std::string& a,
                       const std::string& b, Vec3 dir, double play) {
  SCOPED_TRACE(a + " in " + b);
  const FlatPart& pa = partById(parts, a);
  const FlatPart& pb = partById(parts, b);
  for (double sign : {-1.0, 1.0}) {
    if (play > 0.02) {
      EXPECT_LE(sharedVolume(movedBy(pa, scale3(dir, sign * (play - 0.02))), pb),
                kSharedVolumeTolerance)
          << "moved " << sign * (play - 0.02);
    }
    EXPECT_GT(sharedVolume(movedBy(pa, scale3(dir, sign * (play + 0.02))), pb),
              kSharedVolumeTolerance)
        << "moved " << sign * (play + 0.02);
  }
}

}  // namespace varkel::testing
