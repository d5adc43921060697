// 2D and 3D vectors and the arithmetic on them.
#pragma once

#include <cmath>

namespace varkel {

// A point or direction in a flat plane (a part's own plane, a sketch, a sheet), millimetres.
struct Vec2 {
  double x = 0;
  double y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A point or direction in assembly (world) space, millimetres.
struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// The arithmetic is in the header so that every layer's hot loops inline it.
inline Vec2 vec2(double x, double y) { return Vec2{x, y}; }
inline Vec3 vec3(double x, double y, double z) { return Vec3{x, y, z}; }

inline Vec2 add2(Vec2 a, Vec2 b) { return Vec2{a.x + b.x, a.y + b.y}; }
inline Vec2 sub2(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}; }
inline Vec2 scale2(Vec2 v, double k) { return Vec2{v.x * k, v.y * k}; }
inline Vec3 add3(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 sub3(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 scale3(Vec3 v, double k) { return Vec3{v.x * k, v.y * k, v.z * k}; }

inline double dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double dot3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// a.x·b.y − a.y·b.x: positive when b turns counter-clockwise from a.
inline double cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline Vec3 cross3(Vec3 a, Vec3 b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Lengths take the plain square root while the sum of squares neither overflows nor sinks
// towards the subnormals (any length a part can have): there it is as exact as hypot, which both
// C libraries compute several times slower. Outside that range, hypot.
inline double length2(Vec2 v) {
  const double s = v.x * v.x + v.y * v.y;
  return s > 1e-290 && s < 1e290 ? std::sqrt(s) : std::hypot(v.x, v.y);
}
inline double length3(Vec3 v) {
  const double s = v.x * v.x + v.y * v.y + v.z * v.z;
  return s > 1e-290 && s < 1e290 ? std::sqrt(s) : std::hypot(v.x, v.y, v.z);
}
inline double distance2(Vec2 a, Vec2 b) { return length2(sub2(b, a)); }

// Unit vector along v; the zero vector when |v| <= 1e-6, so callers never divide by zero.
Vec2 normalize2(Vec2 v);
Vec3 normalize3(Vec3 v);

// v turned +90°.
Vec2 perp2(Vec2 v);

// Rodrigues rotation of v about the (normalised) axis by angle radians.
Vec3 rotateAboutAxis(Vec3 v, Vec3 axis, double angle);

}  // namespace varkel
