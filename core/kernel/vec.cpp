// Vector arithmetic for the 2D and 3D records.
#include "kernel/vec.h"

#include <cmath>

namespace varkel {

namespace {
// Normalisation, the quarter turn and axis rotation, built on the header's inline arithmetic.
constexpr double kZeroLength = 1e-6;
}  // namespace

Vec2 normalize2(Vec2 v) {
  const double len = length2(v);
  if (len <= kZeroLength) return Vec2{};
  return Vec2{v.x / len, v.y / len};
}

Vec3 normalize3(Vec3 v) {
  const double len = length3(v);
  if (len <= kZeroLength) return Vec3{};
  return Vec3{v.x / len, v.y / len, v.z / len};
}

Vec2 perp2(Vec2 v) { return Vec2{-v.y, v.x}; }

Vec3 rotateAboutAxis(Vec3 v, Vec3 axis, double angle) {
  const Vec3 k = normalize3(axis);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // The turn follows the right-hand rule: x about z by 90° has c = 0, s = 1 and cross3(k, v) = y,
  // so it gives +y.
  return add3(add3(scale3(v, c), scale3(cross3(k, v), s)), scale3(k, dot3(k, v) * (1 - c)));
}

}  // namespace varkel
