// The calibration strip: a 120 × 30 mm test plate with eight slots of growing width, each with its
// number engraved below, for measuring a machine's kerf and the clearance of a snug fit.
#pragma once

#include <vector>

#include "generators/registry.h"

namespace varkel {

inline constexpr double kStripLength = 120;
inline constexpr double kStripHeight = 30;
inline constexpr int kStripSlots = 8;
inline constexpr double kSlotClearanceStep = 0.05;

// The clearance slot i (0 to 7) adds to the thickness.
double slotClearance(int slot);
// The kerf that makes the strip come out at its nominal length, from a length measured on a strip
// cut with `kerf`: shorter than nominal means the beam took more than configured.
double kerfFromLength(double nominal, double measured, double kerf);

// The strip's one part, "calibracion", in the given material.
std::vector<FlatPartPtr> calibrationStrip(const MaterialInfo& material);
std::vector<FlatPartPtr> buildCalibrationParts(const GeneratorInput& input);

}  // namespace varkel
