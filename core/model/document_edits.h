// Edits that build new shapes out of existing ones: fusing two parts, raising a curved wall.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "part/flat_part.h"

namespace varkel {

struct FuseResult {
  Document doc;
  bool ok = false;
  std::string message;  // why the parts were not fused
  std::string keptId;   // the node that now holds both outlines
};
// Merges the first parts of two nodes into one polygon shape; refusals come back as messages.
FuseResult fuseParts(const Document& doc, const std::vector<FlatPartPtr>& parts,
                     std::string_view idA, std::string_view idB);

struct CurvedWall {
  Document doc;
  std::string wallId;
};
CurvedWall raiseCurvedWall(const Document& doc, std::string_view sketchId, double height = 60);

// The flex pattern a new curved wall starts with.
Json defaultHingePattern();

}  // namespace varkel
