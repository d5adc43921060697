// The part sets the nesting benchmark lays out and the nesting tests check: box panels with
// fingers, odd shapes with holes, and mixed jobs of rectangles, L-shapes, triangles, discs and
// rings, small and large.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "model/materials.h"
#include "panel_fixture.h"
#include "part/flat_part.h"

namespace varkel::bench {

// A w × h panel whose sides carry fingers about 12 mm long, 3 mm deep.
inline Region fingeredPanel(double w, double h) {
  const int along = std::max(3, static_cast<int>(w / 12) | 1);
  const int across = std::max(3, static_cast<int>(h / 12) | 1);
  Region r;
  fingeredSide(r.outer, {0, 0}, {w, 0}, along, 3);
  fingeredSide(r.outer, {w, 0}, {w, h}, across, 3);
  fingeredSide(r.outer, {w, h}, {0, h}, along, 3);
  fingeredSide(r.outer, {0, h}, {0, 0}, across, 3);
  return r;
}

inline Ring circle(double cx, double cy, double radius, int segments, bool ccw) {
  Ring ring;
  for (int k = 0; k < segments; ++k) {
    const double a = 2 * std::numbers::pi * (ccw ? k : segments - k) / segments;
    ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return ring;
}

inline FlatPartPtr partOf(const std::string& id, Region nominal) {
  auto p = std::make_shared<FlatPart>();
  p->id = id;
  p->label = id;
  p->materialId = "ply-3";
  p->nominal = std::move(nominal);
  return p;
}

// An L of legs `a` long and `t` wide.
inline FlatPartPtr anglePart(const std::string& id, double a, double t) {
  return partOf(id, makeRegion({{0, 0}, {a, 0}, {a, t}, {t, t}, {t, a}, {0, a}}));
}

// A w × h frame whose border is `border` wide: its window is free material.
inline FlatPartPtr framePart(const std::string& id, double w, double h, double border) {
  return partOf(
      id,
      makeRegion(rectRing(w, h),
                 {orientRing(rectRing(w - 2 * border, h - 2 * border, border, border), false)}));
}

// The six panels of a closed box: front and back, two sides, top and bottom.
inline void addBox(std::vector<FlatPartPtr>& parts, double w, double d, double h) {
  const std::string box = "caja" + std::to_string(parts.size() / 6);
  parts.push_back(partOf(box + "/frente", fingeredPanel(w, h)));
  parts.push_back(partOf(box + "/fondo", fingeredPanel(w, h)));
  parts.push_back(partOf(box + "/lat-izq", fingeredPanel(d, h)));
  parts.push_back(partOf(box + "/lat-der", fingeredPanel(d, h)));
  parts.push_back(partOf(box + "/tapa", fingeredPanel(w, d)));
  parts.push_back(partOf(box + "/base", fingeredPanel(w, d)));
}

inline std::vector<FlatPartPtr> boxes(int count) {
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < count; ++i) {
    addBox(parts, 120 + 23 * (i % 5), 80 + 17 * (i % 4), 60 + 29 * (i % 3));
  }
  return parts;
}

// Plates with round holes and slots, discs, toothed wheels, brackets and open frames.
inline std::vector<FlatPartPtr> oddShapes() {
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < 4; ++i) {
    Region plate = makeRegion(rectRing(180 + 20 * i, 120));
    for (int k = 0; k < 4; ++k) plate.holes.push_back(circle(30 + 40 * k, 40, 8, 24, false));
    plate.holes.push_back(orientRing(rectRing(100, 4, 30, 85), false));
    parts.push_back(partOf("placa" + std::to_string(i), plate));
  }
  for (int i = 0; i < 4; ++i) {
    const double r = 40 + 15 * i;
    parts.push_back(partOf("disco" + std::to_string(i),
                           makeRegion(circle(r, r, r, 48, true), {circle(r, r, 4, 16, false)})));
  }
  for (int i = 0; i < 3; ++i) {
    Ring gear;
    const int teeth = 16 + 6 * i;
    const double r = 50 + 20 * i;
    for (int k = 0; k < teeth * 2; ++k) {
      const double a = std::numbers::pi * k / teeth;
      const double rr = k % 2 ? r : r + 8;
      gear.push_back({r + 8 + rr * std::cos(a), r + 8 + rr * std::sin(a)});
    }
    parts.push_back(partOf("rueda" + std::to_string(i),
                           makeRegion(gear, {circle(r + 8, r + 8, 5, 16, false)})));
  }
  for (int i = 0; i < 4; ++i) {
    parts.push_back(anglePart("escuadra" + std::to_string(i), 90 + 20 * i, 25));
  }
  for (int i = 0; i < 2; ++i) {
    parts.push_back(framePart("marco" + std::to_string(i), 260 - 40 * i, 200 - 30 * i, 25));
  }
  for (int i = 0; i < 3; ++i) {
    parts.push_back(partOf("tapa" + std::to_string(i), fingeredPanel(90 + 10 * i, 60 + 5 * i)));
  }
  return parts;
}

// A small job the outline layout takes on: frames with windows that smaller parts can use.
inline std::vector<FlatPartPtr> fewOddShapes() {
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < 2; ++i) {
    parts.push_back(framePart("ventana" + std::to_string(i), 280 - 30 * i, 250 - 20 * i, 20));
  }
  for (int i = 0; i < 4; ++i) {
    parts.push_back(anglePart("escuadra" + std::to_string(i), 70 + 15 * i, 20));
  }
  for (int i = 0; i < 4; ++i) {
    parts.push_back(partOf(
        "listón" + std::to_string(i),
        makeRegion(rectRing(150 - 10 * i, 30), {orientRing(rectRing(60, 4, 20, 13), false)})));
  }
  for (int i = 0; i < 2; ++i) {
    parts.push_back(partOf("cartela" + std::to_string(i),
                           makeRegion({{0, 0}, {120.0 - 20 * i, 0}, {0, 90.0 - 10 * i}})));
  }
  for (int i = 0; i < 2; ++i) {
    parts.push_back(
        partOf("arandela" + std::to_string(i),
               makeRegion(circle(40, 40, 40 - 5 * i, 16, true), {circle(40, 40, 10, 8, false)})));
  }
  return parts;
}

// A mixed job as a maker brings it: rectangles, L-shapes, right triangles, discs and rings whose
// sizes run from `small` to `large` mm, drawn from a fixed seed.
inline std::vector<FlatPartPtr> mixedParts(int count, double small, double large, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> size(small, large);
  std::vector<FlatPartPtr> parts;
  for (int i = 0; i < count; ++i) {
    const double w = size(rng), h = size(rng);
    const std::string n = std::to_string(i);
    switch (i % 5) {
      case 0:
        parts.push_back(partOf("rect" + n, makeRegion(rectRing(w, h * 0.7))));
        break;
      case 1: {
        const double t = std::min(w, h) * 0.35;
        parts.push_back(
            partOf("ele" + n, makeRegion({{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}})));
        break;
      }
      case 2:
        parts.push_back(partOf("tri" + n, makeRegion({{0, 0}, {w, 0}, {0, h}})));
        break;
      case 3: {
        const double r = w * 0.45;
        parts.push_back(partOf("disco" + n, makeRegion(circle(r, r, r, 40, true))));
        break;
      }
      default: {
        const double r = std::max(w, h) * 0.55;
        parts.push_back(partOf("anillo" + n, makeRegion(circle(r, r, r, 48, true),
                                                        {circle(r, r, r * 0.62, 40, false)})));
        break;
      }
    }
  }
  return parts;
}

inline MaterialInfo plywood(SheetSize sheet = {600, 400, 5}) {
  MaterialInfo m;
  m.id = "ply-3";
  m.kerf = 0.15;
  m.thickness = 3;
  m.sheet = sheet;
  return m;
}

struct NestingSet {
  std::string name;
  std::vector<FlatPartPtr> parts;
  MaterialInfo material;
};

// Every set the benchmark prints figures for.
inline std::vector<NestingSet> nestingSets() {
  return {
      {"mixed30", mixedParts(30, 60, 220, 7), plywood()},
      {"mixed60_small", mixedParts(60, 25, 110, 11), plywood({300, 200, 5})},
      {"one_box", boxes(1), plywood()},
      {"four_boxes", boxes(4), plywood()},
      {"ten_boxes", boxes(10), plywood()},
      {"odd_shapes", oddShapes(), plywood()},
      {"few_odd_shapes", fewOddShapes(), plywood()},
      {"mixed300", mixedParts(300, 30, 120, 23), plywood()},
  };
}

}  // namespace varkel::bench
