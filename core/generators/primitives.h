// Frames and trusses: flat plates drawn as a sketch with cut and add operations.
#pragma once

#include <string>
#include <vector>

#include "generators/registry.h"
#include "kernel/sketch_shapes.h"

namespace varkel {

struct FrameParams {
  double width = 120;
  double height = 80;
  double border = 20;
};

struct TrussParams {
  double length = 300;
  double height = 60;
  double posts = 7;
  std::string pattern = "pratt";  // "pratt", "howe", "warren" or "x"
  double chord = 8;
  double member = 5;
};

// Most posts a truss may ask for: what its panel offers.
inline constexpr double kMaxTrussPosts = 40;

FrameParams frameParams(const Json& params);
TrussParams trussParamsOf(const Json& params);

// The border clamped to 0.5..(min(width, height) − 1)/2.
double frameBorder(const FrameParams& params);
// The rectangle with its window cut out. Throws PrimitiveError for a side not above 2 mm.
SketchShape frameShape(const FrameParams& params);

// The parameters the truss is built with on material of that thickness: length, height, chord
// and bar width raised to what the material allows, and as many posts as leave each bay at least
// three bar widths long. Throws PrimitiveError for a measure that is not finite.
TrussParams trussParams(const TrussParams& params, double thickness = 3);
// The plate with its window cut out and the posts and diagonals added back.
SketchShape trussShape(const TrussParams& params, double thickness = 3);

std::vector<FlatPartPtr> buildFrameParts(const GeneratorInput& input);
std::vector<FlatPartPtr> buildTrussParts(const GeneratorInput& input);

}  // namespace varkel
