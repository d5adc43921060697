// Frame construction, conversion between frame and world coordinates, and composition.
#include "kernel/frame.h"

#include <array>
#include <cmath>

namespace varkel {

namespace {

// Converts between frame and world coordinates by summing scaled axes one way and taking dot
// products the other. The dot products undo the sums only for orthonormal axes, so worldToFrame,
// invertFrame and carryPoints need frames that would pass isOrthonormalFrame.
constexpr double kNearlyEqual = 1e-12;

std::array<double, 12> components(const Frame& f) {
  return {f.origin.x, f.origin.y, f.origin.z, f.u.x, f.u.y, f.u.z,
          f.v.x,      f.v.y,      f.v.z,      f.n.x, f.n.y, f.n.z};
}

// The rotation part of `f` applied to a direction.
Vec3 rotate(const Frame& f, Vec3 a) {
  return add3(add3(scale3(f.u, a.x), scale3(f.v, a.y)), scale3(f.n, a.z));
}

}  // namespace

Frame makeFrame(Vec3 origin, Vec3 uDir, Vec3 nDir) {
  const Vec3 u = normalize3(uDir);
  const Vec3 n = normalize3(nDir);
  // With n = (0, 0, 1) and u = (1, 0, 0), v is (0, 1, 0); with u only 30° from n, v would be 0.5
  // long.
  return Frame{origin, u, cross3(n, u), n};
}

Vec3 frameToWorld(const Frame& frame, Vec2 p, double depth) {
  return add3(add3(add3(frame.origin, scale3(frame.u, p.x)), scale3(frame.v, p.y)),
              scale3(frame.n, depth));
}

LocalPoint worldToFrame(const Frame& frame, Vec3 q) {
  const Vec3 w = sub3(q, frame.origin);
  return LocalPoint{dot3(w, frame.u), dot3(w, frame.v), dot3(w, frame.n)};
}

Frame composeFrames(const Frame& outer, const Frame& inner) {
  return Frame{add3(outer.origin, rotate(outer, inner.origin)), rotate(outer, inner.u),
               rotate(outer, inner.v), rotate(outer, inner.n)};
}

Frame invertFrame(const Frame& f) {
  // The transposed axes undo the rotation; for unturned axes and origin (5, 0, 0) the new origin
  // is (-5, 0, 0).
  return Frame{Vec3{-dot3(f.origin, f.u), -dot3(f.origin, f.v), -dot3(f.origin, f.n)},
               Vec3{f.u.x, f.v.x, f.n.x}, Vec3{f.u.y, f.v.y, f.n.y}, Vec3{f.u.z, f.v.z, f.n.z}};
}

bool isOrthonormalFrame(const Frame& f, double tol) {
  for (const Vec3& axis : {f.u, f.v, f.n}) {
    // Negating <= makes a NaN length fail too.
    if (!(std::abs(length3(axis) - 1) <= tol)) return false;
  }
  for (double d : {dot3(f.u, f.v), dot3(f.u, f.n), dot3(f.v, f.n)}) {
    if (!(std::abs(d) <= tol)) return false;
  }
  // Unit, perpendicular axes can still be left-handed, where u × v gives -n.
  const Vec3 c = cross3(f.u, f.v);
  return std::abs(c.x - f.n.x) <= tol && std::abs(c.y - f.n.y) <= tol &&
         std::abs(c.z - f.n.z) <= tol;
}

bool framesNearlyEqual(const Frame& a, const Frame& b) {
  const auto ca = components(a);
  const auto cb = components(b);
  for (size_t i = 0; i < ca.size(); ++i) {
    if (!(std::abs(ca[i] - cb[i]) < kNearlyEqual)) return false;
  }
  return true;
}

bool framesIdentical(const Frame& a, const Frame& b) {
  // NaN equals nothing, so a frame holding one matches only through the address test.
  return &a == &b || components(a) == components(b);
}

std::vector<Vec2> carryPoints(const std::vector<Vec2>& points, const Frame& from, const Frame& to) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2& p : points) {
    // Between planes that differ, dropping the depth projects the point along to.n.
    LocalPoint local = worldToFrame(to, frameToWorld(from, p, 0));
    out.push_back({local.x, local.y});
  }
  return out;
}

}  // namespace varkel
