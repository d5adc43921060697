// Evaluated parts: flat outlines placed in 3D, with the records generators and joints attach.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/frame.h"
#include "kernel/geometry.h"
#include "kernel/perimeter.h"
#include "support/json.h"

namespace varkel {

struct PartNumber {
  int n = 0;
  int count = 0;
};

struct FlatPart {
  std::string id;
  std::string label;
  std::string materialId;
  double thickness = 0;
  Region nominal;  // in the part's own plane, before kerf compensation
  std::vector<Polyline> openCuts;
  std::vector<Polyline> engrave;
  Frame frame;  // material fills depth 0 to thickness along n
  std::optional<PartNumber> number;
  std::optional<std::vector<Span>> activeEdges;
  // Generator-specific records, null when absent.
  Json lidPivot, bend, hinge, slide, axis;
};
using FlatPartPtr = std::shared_ptr<const FlatPart>;

// A part bought ready-made (a rod) instead of cut from a sheet: never nested nor cut.
inline bool isBoughtPart(const FlatPart& part) {
  if (!part.axis.is_object()) return false;
  auto bought = part.axis.find("bought");
  return bought != part.axis.end() && *bought == true;
}

}  // namespace varkel
