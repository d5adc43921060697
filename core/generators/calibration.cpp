/*
 * Lays out a flat test plate whose slots widen step by step from the bare thickness, and turns a
 * length measured on the cut plate into a corrected kerf. The build entry point passes on just the
 * material, so no parameter changes the strip.
 */
#include "generators/calibration.h"

#include <string>

#include "generators/generator_parts.h"
#include "part/segment_text.h"

namespace varkel {
namespace {

constexpr double kSlotBottom = 12;
constexpr double kSlotHeight = 14;
constexpr double kNumberHeight = 6;
constexpr double kNumberBaseline = 3;

}  // namespace

double slotClearance(int slot) { return slot * kSlotClearanceStep; }

// The whole difference is added, since each of the two ends loses half a kerf. Nominal 120,
// measured 119.9 and kerf 0.15 give 0.25.
double kerfFromLength(double nominal, double measured, double kerf) {
  return kerf + (nominal - measured);
}

std::vector<FlatPartPtr> calibrationStrip(const MaterialInfo& material) {
  const double t = material.thickness;
  std::vector<Ring> slots;
  std::vector<Polyline> numbers;
  SegmentTextOptions figure;
  figure.size = kNumberHeight;
  for (int i = 0; i < kStripSlots; ++i) {
    // With 3 mm material, slot 3 is 3.15 wide.
    const double width = t + slotClearance(i);
    // The slot centres split the length in nine equal parts.
    const double x = kStripLength * (i + 1) / (kStripSlots + 1) - width / 2;
    const double top = kSlotBottom + kSlotHeight;
    // Holes run clockwise.
    slots.push_back({{x, kSlotBottom}, {x, top}, {x + width, top}, {x + width, kSlotBottom}});
    for (Polyline& stroke : segmentText(std::to_string(i), Vec2{x, kNumberBaseline}, figure)) {
      numbers.push_back(std::move(stroke));
    }
  }
  Region nominal{{{0, 0}, {kStripLength, 0}, {kStripLength, kStripHeight}, {0, kStripHeight}},
                 std::move(slots)};
  FlatPartPtr part =
      makeGeneratorPart("calibracion", "CALIBRACION", material, std::move(nominal), Frame{});
  // The engraving goes onto a copy, leaving the part that was returned untouched.
  auto strip = std::make_shared<FlatPart>(*part);
  strip->engrave = std::move(numbers);
  return {strip};
}

std::vector<FlatPartPtr> buildCalibrationParts(const GeneratorInput& input) {
  return calibrationStrip(input.material);
}

}  // namespace varkel
