// The flexible panel: a blank unrolled from a cylinder, cone or guide, slit into a living hinge.
#pragma once

#include <string>
#include <vector>

#include "generators/flex_patterns.h"
#include "generators/generator_parts.h"
#include "generators/registry.h"
#include "kernel/bend_surface.h"

namespace varkel {

// A flex panel's parameters as read, with a drawn surface already turned into a guide.
struct FlexSetup {
  BendSpec bend;
  HingePattern pattern;
  Json patternRecord;  // the pattern as stored, for the hinge record
  bool solid = false;
  bool curvesOnly = false;  // slits only where a drawn guide curves
};
// Throws FlexError (or SketchError for a drawn surface that does not trace).
FlexSetup readFlexSetup(const Json& params, const MaterialInfo& material);

// The cuts of a pattern over a bent surface, and what the 3D view needs to draw them.
struct FlexCuts {
  PatternCuts cuts;
  Json hinge;  // null unless recorded
  int zones = 0;
};
// Throws HingeError for an unknown family, FlexError for a pattern the surface cannot take.
FlexCuts layFlexCuts(const FlexSetup& setup, const MaterialInfo& material);
// The nominal outline of a slit part: the closed cuts taken out; throws FlexError (with `splitText`
// before the count) unless one piece remains, and again when the open cuts widened by the kerf
// part it.
Region cutFlexOutline(const Ring& outline, const PatternCuts& cuts, double kerf,
                      const std::string& splitText);

GeneratorResult flexPanel(const Json& params, const MaterialInfo& material, const FitSettings& fit);
std::vector<std::string> flexWarnings(const Json& params, const MaterialInfo& material);

std::vector<FlatPartPtr> buildFlex(const GeneratorInput& input);

}  // namespace varkel
