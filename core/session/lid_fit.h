// Fitting a separate lid into a box: its sizes from the box's opening, its place on the walls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/document.h"

namespace varkel {

struct LidFit {
  std::optional<Document> doc;  // the fitted document, when it could be fitted
  std::string aviso;            // what was done, for the panel
  std::optional<std::string> error;
};

// A T-lid or a sliding lid sized to the box's inner opening and placed on it; the box loses its
// own lid, and the lid forgets the walls it turned in before.
LidFit fitLidToBox(const Document& doc, std::string_view lidId, std::string_view boxId);

// How far below the wall tops a fitted T-lid sits: its pivot hole keeps a thickness of wall above
// it.
double fittedTLidDrop(double armDepth, double thickness, double play);
// The least distance of a fitted T-lid's arms from its back edge for the ring of material around
// each pivot hole to stay clear of the back wall.
double fittedTLidOffset(double armDepth, double thickness, double play);

}  // namespace varkel
