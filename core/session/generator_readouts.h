// What the generator panels show beside their controls: the figures the generators themselves
// compute (diameters, roof, pivot hole, warnings), and whether a change would still build.
#pragma once

#include "model/document.h"

namespace varkel {

// The read-outs of a shape node's generator, from the present document: always {kind, thickness,
// built} (built false for a kind no generator makes yet), plus what the kind's panel shows:
// gear {pitchDiameter, outerDiameter, centreDistance, rootRadius}; wheel {outerDiameter, ring,
// hubDiameter}; house {pitchDeg, slope, roofTabs, ridgeHeight}; t-lid and stepped-lid
// {pivotHole}; flex-box {warnings}. DocumentError when the node is not a shape with a source.
Json generatorReadouts(const Document& doc, std::string_view id);

// Whether the node would still build with the given source: {message} null when it does, else
// the generator's message (empty when it gave none).
Json checkGeneratorSource(const Document& doc, std::string_view id, const Json& source);

}  // namespace varkel
