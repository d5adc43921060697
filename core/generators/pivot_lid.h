// The box's pivoting lid: dropped inside the walls, resting on a lowered front wall, turning on
// two arms through the sides near the back, with an optional lock tab through a slot.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/generator_parts.h"

namespace varkel {

struct PivotLidSettings {
  double drop = 0;   // the lid's top below the wall tops, plus one thickness
  double reach = 0;  // how far each arm reaches past the lid's nominal width
  double arm = 0;    // the arm's width along the lid
};

struct PivotLidDrop {
  double drop = 0;
  double tabHeight = 0;  // the lock tab's height above the lid
  std::vector<std::string> warnings;
};

struct LockTab {
  double x0 = 0, x1 = 0;  // across the front wall
  double height = 0;      // above the front wall's top
};

// The lid's place and the split of its back end: `luz` between the lid's back edge and the back
// wall, `brazo` from that edge to the axle; `setback` is how far in front of the front wall the
// lock slot begins (0 without a lock), none when no setback lets the lid open.
struct PivotLidLayout {
  PivotLidSettings settings;
  double tabHeight = 0;
  double luz = 0, brazo = 0;
  double lidBottom = 0;  // Z of the lid's underside, also the front wall's height
  std::optional<double> setback;
  std::string lock;  // "", "pestana" or "candado"
};

PivotLidDrop pivotLidDrop(const Json& params, double t, const FitSettings& fit);
PivotLidSettings pivotLidSettings(const Json& params, double t, const FitSettings& fit);
// Both validation messages, then a lock that keeps the lid from opening.
std::vector<std::string> pivotLidProblems(const Json& params, double t, const FitSettings& fit);
PivotLidLayout pivotLidLayout(const Json& params, double t, const FitSettings& fit);

LockTab lockTab(double W, double t, const Json& params, double tabHeight);
Ring pivotFrontOutline(double W, double O, const std::optional<LockTab>& tab);
// The smallest setback from the front wall's outer face for which the slot's front edge clears
// the tab over the whole opening, rounded to 0.01; none when even 60 mm does not.
std::optional<double> lockSetback(double axleY, double lidBottom, double t, double tabHeight,
                                  double clearance);

// The lid part, in the box's frame. Throws BoxError when the lock keeps it from opening.
std::vector<FlatPartPtr> pivotLidParts(const Json& params, const PivotLidLayout& layout,
                                       const MaterialInfo& material, const FitSettings& fit);

}  // namespace varkel
