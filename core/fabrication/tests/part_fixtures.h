// Hand-made evaluated parts and outlines shared by the fabrication tests.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/geometry.h"
#include "model/materials.h"
#include "part/flat_part.h"

namespace varkel::testing {

// Builds the inputs the fabrication tests feed to the code they exercise: parts, round outlines
// and material records, made directly with no model evaluation behind them. A part gets just the
// fields set here, so its frame and bend keep their defaults until a test copies it and changes
// them. The label is derived from the id, which lets a test predict the text of a message.
inline FlatPartPtr makePart(const std::string& id, Region nominal,
                            const std::string& materialId = "ply-3", double thickness = 3,
                            std::vector<Polyline> openCuts = {}) {
  auto part = std::make_shared<FlatPart>();
  part->id = id;
  part->label = "PIEZA " + id;
  part->materialId = materialId;
  part->thickness = thickness;
  part->nominal = std::move(nominal);
  part->openCuts = std::move(openCuts);
  return part;
}

// A regular polygon standing for a round hole; counter-clockwise, first vertex at angle 0.
inline Ring circleRing(double cx, double cy, double r, int sides = 128) {
  Ring ring;
  for (int i = 0; i < sides; ++i) {
    // With an even number of sides one vertex falls at angle pi, so a hole at cx = 1.5 with r = 1
    // reaches x = 0.5 exactly.
    const double a = 2 * std::numbers::pi * i / sides;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

inline MaterialInfo material(const std::string& id, double kerf, double cutSpeed = 20,
                             double thickness = 3) {
  MaterialInfo m;
  m.id = id;
  m.name = id;
  m.kerf = kerf;
  m.cutSpeed = cutSpeed;
  m.thickness = thickness;
  return m;
}

inline double width(const Bounds2& b) { return b.maxX - b.minX; }
inline double height(const Bounds2& b) { return b.maxY - b.minY; }

}  // namespace varkel::testing
