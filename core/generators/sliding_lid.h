// Sliding lids: the lid that runs in rails inside a box, and the standalone lid with its rails.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "generators/generator_parts.h"
#include "generators/registry.h"

namespace varkel {

// The rectangle (0,0)–(w,L) with a semicircular finger pull standing out below its edge y = 0.
Ring lidWithPull(double width, double length);

// The play between lid and rails: the parameter `slidePlay` when present, else the fit's.
double slidePlayFor(const Json& params, const FitSettings& fit);

// What a box with a sliding lid tells the lid (outside sizes W, D, H of the box).
struct BoxSlidingSettings {
  double width = 0, depth = 0, height = 0;
  double thickness = 0, clearance = 0, play = 0;
  double guideWidth = 0, guideBackWidth = 0;
  double fingerWidth = 0;
  bool upperGuide = true;
};
// The box's sliding settings read from its parameters, with their defaults.
BoxSlidingSettings boxSlidingSettings(const Json& params, double width, double depth, double height,
                                      double thickness, double fingerWidth, const FitSettings& fit);

struct SlidingLidInBox {
  std::map<std::string, std::vector<Feature>> walls;  // by wall id, in wall coordinates
  std::vector<FlatPartPtr> parts;                     // lid, upper guide (if any), support
  double floor = 0;                                   // top of the space below the support
  double top = 0;                                     // overall height
};
// Throws BoxError when a rail piece ends up in pieces.
SlidingLidInBox slidingLidInBox(const BoxSlidingSettings& settings, const MaterialInfo& material);
std::vector<std::string> slidingLidInBoxProblems(const BoxSlidingSettings& settings);

// The standalone lid; throws SlidingLidError.
GeneratorResult slidingLid(const Json& params, const MaterialInfo& material,
                           const FitSettings& fit);
std::vector<std::string> slidingLidProblems(const Json& params, const MaterialInfo& material,
                                            const FitSettings& fit);
std::vector<FlatPartPtr> buildSlidingLid(const GeneratorInput& input);

}  // namespace varkel
