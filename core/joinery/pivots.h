// Pivots of lids: the panels a lid's axle passes through.
#pragma once

#include <string>
#include <vector>

#include "kernel/vec.h"
#include "model/document.h"
#include "part/flat_part.h"

namespace varkel {

// A lid bound to a panel it turns in (lid id, panel id, pivot point on the panel).
struct LidBinding {
  std::string lidId, panelId;
  Vec2 at;
};

// Bindings found for every raw part that carries a `lidPivot`.
std::vector<LidBinding> findLidBindings(const Document& doc, const std::vector<FlatPartPtr>& parts);

}  // namespace varkel
