// Bent parts split along their facets and placed piece by piece.
#include "part/bent_facets.h"

#include <algorithm>
#include <cmath>

#include "kernel/bend_surface.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {

// Cuts the part's flat outline along the cells of its bend's facets and places each piece by the
// facet's frame within the part's own. The pieces all carry the part's id, so an id does not
// single one out. A bend that cannot be parsed gives an empty list instead of an error.
std::vector<FlatPartPtr> bentFacetParts(const FlatPart& part) {
  if (!part.bend.is_object()) return {};
  BendSpec bend;
  try {
    bend = bendFromJson(part.bend);
  } catch (const VarkelError&) {
    return {};
  }
  double step = kDefaultFacetStep;
  if (part.hinge.is_object()) {
    auto pattern = part.hinge.find("pattern");
    if (pattern != part.hinge.end() && pattern->is_object()) {
      auto pitch = pattern->find("pitch");
      // A pitch of 0.5 or less, or one that is not a number, leaves the default step of 4, so a
      // tiny pitch cannot multiply the facets.
      if (pitch != pattern->end() && pitch->is_number() && pitch->get<double>() > 0.5) {
        step = pitch->get<double>();
      }
    }
  }
  std::vector<FlatPartPtr> out;
  for (const BendFacet& facet : bendFacets(bend, step)) {
    // A concave outline can leave several pieces in one cell, and each becomes a part of its own.
    for (Region& piece : intersection({part.nominal}, {makeRegion(facet.cell)})) {
      auto flat = std::make_shared<FlatPart>();
      flat->id = part.id;
      flat->label = part.label;
      flat->materialId = part.materialId;
      flat->thickness = part.thickness;
      flat->nominal = std::move(piece);
      flat->frame = composeFrames(part.frame, facet.frame);
      out.push_back(std::move(flat));
    }
  }
  return out;
}

std::vector<Vec3> bentOutlinePoints(const FlatPart& part) {
  if (!part.bend.is_object()) return {};
  BendSpec bend;
  try {
    bend = bendFromJson(part.bend);
  } catch (const VarkelError&) {
    return {};
  }
  const Ring& ring = part.nominal.outer;
  std::vector<Vec2> flat;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    // A 5 mm edge gets ceil(2.5) = 3 steps. An edge of no length still gets one, and each edge
    // leaves its end point to the next.
    const int steps = std::clamp(static_cast<int>(std::ceil(distance2(a, b) / 2)), 1, 100000);
    for (int k = 0; k < steps; ++k) flat.push_back(add2(a, scale2(sub2(b, a), double(k) / steps)));
  }
  std::vector<Vec3> out;
  for (double depth : {0.0, part.thickness}) {
    for (Vec3 p : bendPoints(bend, flat, depth)) {
      out.push_back(frameToWorld(part.frame, {p.x, p.y}, p.z));
    }
  }
  return out;
}

}  // namespace varkel
