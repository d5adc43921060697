// Sketches that still have the exact form of a builder's figure, recognised and rebuilt with new
// dimensions, so a panel can offer radius, sides, base and height instead of points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/sketch_shapes.h"

namespace varkel {

// "triangle" (a base, b height), "trapezoid" (a bottom base, b top base, c height), "bracket"
// (a width, b height, c arm width), "cross" (a length, b width, c arm width), "gusset" (a width,
// b height, c curve radius).
struct StraightFigure {
  std::string kind;
  double a = 0;
  double b = 0;
  std::optional<double> c;
};

// "half", "poly", "disc" or "ring"; `inner` only for a ring.
struct RoundFigure {
  std::string kind;
  Vec2 center;
  double r = 0;
  double points = 0;
  std::optional<double> inner;
};

struct FigureLabels {
  std::string name;
  std::string a, b;
  std::optional<std::string> c;
};

std::optional<StraightFigure> recognizeStraightFigure(const Sketch& sketch);
// The figure's builder with the new dimensions (a missing c reads 1); a gusset keeps the arc
// segment count of the old sketch. Throws PrimitiveError as the builder does.
Sketch rebuildStraightFigure(const StraightFigure& figure, const Sketch& old);
FigureLabels straightFigureLabels(const StraightFigure& figure);

std::optional<RoundFigure> recognizeRoundFigure(const Sketch& sketch,
                                                const std::vector<SketchOp>& ops);
SketchShape rebuildRoundFigure(const RoundFigure& figure);

}  // namespace varkel
