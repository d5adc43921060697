// Developable surfaces a flat part is bent onto (cylinder, cone, guide): their checks, the flat
// blank they unroll to, where a flat point lands once bent, and the flat facets that stand in for
// the bent part where a rigid piece is needed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/frame.h"
#include "kernel/geometry.h"
#include "kernel/guides.h"
#include "support/json.h"

namespace varkel {

// Largest length a bent surface may reach anywhere, flat or bent, mm.
inline constexpr double kMaxBendExtent = 1e6;

struct BendSurface {
  std::string kind;                 // "cylinder", "cone", "spine", or a kind that is refused
  double radius = 0, angle = 0;     // cylinder (angle also for the cone)
  double radius0 = 0, radius1 = 0;  // cone
  Guide guide;                      // spine
};

struct BendSpec {
  BendSurface surface;
  double width = 0, thickness = 0, k = 0;
  double neutral() const { return k * thickness; }
};

// The first problem of the surface, or nothing.
std::optional<std::string> checkSurface(const BendSpec& bend);
// Unrolled length along the bend at the neutral fibre. The surface must pass checkSurface.
double developedLength(const BendSpec& bend);
// The outline of the unrolled surface, counter-clockwise.
Ring flatBlank(const BendSpec& bend, double tolerance = 0.05);
// A flat point at that depth through the thickness, on the bent surface.
Vec3 bendPoint(const BendSpec& bend, Vec2 flat, double depth);
// Many points at one depth, walking a guide once.
std::vector<Vec3> bendPoints(const BendSpec& bend, const std::vector<Vec2>& flat, double depth);

// The cone's unrolled sector: inner and outer radius and sweep.
struct ConeSector {
  double inner = 0, outer = 0, angle = 0;
};
ConeSector coneSector(const BendSpec& bend);

// A cell of the flat blank that bends as one rigid flat piece, and the frame that places it: a
// flat point p at depth d of the cell lands at frameToWorld(frame, p, d). On a guide each cell is
// one segment and the placement is exact; on a cylinder or cone a cell is a narrow strip set on
// the tangent plane at its middle.
struct BendFacet {
  Ring cell;
  Frame frame;
};
std::vector<BendFacet> bendFacets(const BendSpec& bend, double step);
// A flat point placed through the facet that holds it: on a guide, where a rigid wall puts it.
Vec3 facetPoint(const BendSpec& bend, Vec2 flat, double depth);

// The record stored on a bent part: {surface, width, thickness, k}.
Json toJson(const BendSurface& surface);
Json toJson(const BendSpec& bend);
// Throws HingeError when the record is not one.
BendSpec bendFromJson(const Json& value);

}  // namespace varkel
