// Finger-jointed panel outlines used by the benchmarks and the nesting tests.
#pragma once

#include <cmath>
#include <numbers>

#include "kernel/geometry.h"

namespace varkel::bench {

// One side from a to b cut into `segments` alternating straight stretches, every odd one pushed
// outward by `depth` (a finger); the start corner is emitted, the end corner is left to the next.
inline void fingeredSide(Ring& ring, Vec2 a, Vec2 b, int segments, double depth) {
  Vec2 d{(b.x - a.x) / segments, (b.y - a.y) / segments};
  double len = std::hypot(d.x, d.y);
  Vec2 out{d.y / len * depth, -d.x / len * depth};  // right of travel is outside for a CCW ring
  ring.push_back(a);
  for (int i = 1; i < segments; ++i) {
    Vec2 p{a.x + d.x * i, a.y + d.y * i};
    bool leavingFinger = i % 2 == 0;
    if (leavingFinger) {
      ring.push_back({p.x + out.x, p.y + out.y});
      ring.push_back(p);
    } else {
      ring.push_back(p);
      ring.push_back({p.x + out.x, p.y + out.y});
    }
  }
}

// A 600 x 400 panel with fingers on every side (about 1,700 vertices) and 20 holes: ten
// rectangular slots and ten round holes of 24 segments.
inline Region fingerPanel(double x0 = 0, double y0 = 0) {
  const double w = 600, h = 400, depth = 3;
  Region r;
  fingeredSide(r.outer, {x0, y0}, {x0 + w, y0}, 255, depth);
  fingeredSide(r.outer, {x0 + w, y0}, {x0 + w, y0 + h}, 171, depth);
  fingeredSide(r.outer, {x0 + w, y0 + h}, {x0, y0 + h}, 255, depth);
  fingeredSide(r.outer, {x0, y0 + h}, {x0, y0}, 171, depth);
  for (int i = 0; i < 10; ++i) {
    double sx = x0 + 40 + i * 55, sy = y0 + 60;
    r.holes.push_back({{sx, sy}, {sx, sy + 3}, {sx + 20, sy + 3}, {sx + 20, sy}});  // clockwise
  }
  for (int i = 0; i < 10; ++i) {
    Ring hole;
    double cx = x0 + 50 + i * 55, cy = y0 + 250;
    for (int k = 24; k > 0; --k) {
      double a = 2 * std::numbers::pi * k / 24;
      hole.push_back({cx + 8 * std::cos(a), cy + 8 * std::sin(a)});
    }
    r.holes.push_back(hole);
  }
  return r;
}

inline size_t vertexCount(const Region& r) {
  size_t n = r.outer.size();
  for (const Ring& h : r.holes) n += h.size();
  return n;
}

}  // namespace varkel::bench
