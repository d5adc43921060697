// Helpers for lids that turn: the axle a lid part carries and the lid turned open about it.
#pragma once

#include <cmath>

#include "part/flat_part.h"
#include "support/json.h"

namespace varkel::testing {

struct Axle {
  Vec3 point, dir;
};

// The axle of a part with a pivot record: along its u axis, on its mid-plane, through the middle
// of its arms.
inline Axle axleOf(const FlatPart& lid) {
  const double offset = lid.lidPivot.at("offset").get<double>();
  const double arm = lid.lidPivot.at("armDepth").get<double>();
  return {frameToWorld(lid.frame, {0, offset + arm / 2}, lid.thickness / 2), lid.frame.u};
}

// The lid turned about an axle along x by `degrees`, its front (towards −y) rising.
inline FlatPart openedAboutX(const FlatPart& lid, Vec3 axlePoint, double degrees) {
  const double a = degrees * std::acos(-1.0) / 180, c = std::cos(a), s = std::sin(a);
  auto turn = [&](Vec3 v) { return Vec3{v.x, v.y * c + v.z * s, -v.y * s + v.z * c}; };
  FlatPart open = lid;
  open.frame.origin = add3(axlePoint, turn(sub3(lid.frame.origin, axlePoint)));
  open.frame.u = turn(lid.frame.u);
  open.frame.v = turn(lid.frame.v);
  open.frame.n = turn(lid.frame.n);
  return open;
}

}  // namespace varkel::testing
