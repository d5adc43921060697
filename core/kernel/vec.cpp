// Vector arithmetic for the 2D and 3D records.
#include "kernel/vec.h"

#include <cmath>

namespace varkel {

namespace {
constexpr double kZeroLength = 1e-6;
}  // namespace

Vec2 vec2(double x, double y) { return Vec2{x, y}; }
Vec3 vec3(double x, double y, double z) { return Vec3{x, y, z}; }

Vec2 add2(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
Vec2 sub2(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
Vec2 scale2(Vec2 v, double k) { return Vec2{v.x * k, v.y * k}; }
Vec3 add3(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 sub3(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scale3(Vec3 v, double k) { return Vec3{v.x * k, v.y * k, v.z * k}; }

double dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double dot3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

Vec3 cross3(Vec3 a, Vec3 b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length2(Vec2 v) { return std::hypot(v.x, v.y); }
double length3(Vec3 v) { return std::hypot(v.x, v.y, v.z); }
double distance2(Vec2 a, Vec2 b) { return length2(sub2(b, a)); }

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
  return add3(add3(scale3(v, c), scale3(cross3(k, v), s)), scale3(k, dot3(k, v) * (1 - c)));
}

}  // namespace varkel
