// Bent parts split along their facets and placed piece by piece.
#include "part/bent_facets.h"

#include "kernel/bend_surface.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {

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
      if (pitch != pattern->end() && pitch->is_number() && pitch->get<double>() > 0.5) {
        step = pitch->get<double>();
      }
    }
  }
  std::vector<FlatPartPtr> out;
  for (const BendFacet& facet : bendFacets(bend, step)) {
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

}  // namespace varkel
