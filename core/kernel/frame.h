// Frames that place a flat part in 3D space, and the points expressed in them.
#pragma once

#include <vector>

#include "kernel/vec.h"

namespace varkel {

// A right-handed orthonormal placement: u and v span the part's plane, n is the thickness
// direction. A default-constructed frame is the world frame, never a frame of zero axes.
struct Frame {
  Vec3 origin{0, 0, 0};
  Vec3 u{1, 0, 0};
  Vec3 v{0, 1, 0};
  Vec3 n{0, 0, 1};
};

// A world point expressed in a frame: its coordinates along u, v and n.
struct LocalPoint {
  double x = 0;
  double y = 0;
  double depth = 0;
};

inline constexpr Frame IDENTITY_FRAME{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};

// u and n are normalised and v = n × u; uDir is not made orthogonal to nDir.
Frame makeFrame(Vec3 origin, Vec3 uDir, Vec3 nDir);

Vec3 frameToWorld(const Frame& frame, Vec2 p, double depth = 0);
LocalPoint worldToFrame(const Frame& frame, Vec3 q);

// `inner` expressed in `outer`'s space.
Frame composeFrames(const Frame& outer, const Frame& inner);
Frame invertFrame(const Frame& f);

// Flat points of one frame's plane (depth 0) expressed in another frame's plane, depth dropped.
std::vector<Vec2> carryPoints(const std::vector<Vec2>& points, const Frame& from, const Frame& to);

bool isOrthonormalFrame(const Frame& f, double tol = 1e-9);

// All twelve components differ by less than 1e-12.
bool framesNearlyEqual(const Frame& a, const Frame& b);
// The same record, or all twelve components exactly equal.
bool framesIdentical(const Frame& a, const Frame& b);

}  // namespace varkel
