// The calibration strip: its slots widen by 0.05 mm from the thickness and sit at the ninths of
// the length, each numbered below, and the kerf and clearance its readings give.
#include "generators/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/region_ops.h"
#include "part/assembly_check.h"

namespace varkel {
namespace {

MaterialInfo sheetOf(double thickness) {
  MaterialInfo m;
  m.id = "ply";
  m.thickness = thickness;
  m.kerf = 0.15;
  return m;
}

Bounds2 boundsOfRing(const Ring& ring) {
  Bounds2 b{1e300, 1e300, -1e300, -1e300};
  for (const Vec2& p : ring) {
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

TEST(CalibrationStrip, SlotsWidenFromTheThicknessAtTheNinths) {
  for (double t : {3.0, 6.0}) {
    SCOPED_TRACE(std::to_string(t) + " mm");
    std::vector<FlatPartPtr> parts = calibrationStrip(sheetOf(t));
    ASSERT_EQ(parts.size(), 1u);
    const FlatPart& strip = *parts[0];
    EXPECT_EQ(strip.id, "calibracion");
    EXPECT_EQ(strip.label, "CALIBRACION");
    EXPECT_EQ(strip.thickness, t);
    const Bounds2 outer = boundsOfRing(strip.nominal.outer);
    EXPECT_DOUBLE_EQ(outer.maxX - outer.minX, 120);
    EXPECT_DOUBLE_EQ(outer.maxY - outer.minY, 30);
    ASSERT_EQ(strip.nominal.holes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
      const Bounds2 slot = boundsOfRing(strip.nominal.holes[i]);
      EXPECT_NEAR(slot.maxX - slot.minX, t + 0.05 * i, 1e-12) << "slot " << i;
      EXPECT_NEAR((slot.minX + slot.maxX) / 2, 120.0 * (i + 1) / 9, 1e-12) << "slot " << i;
      EXPECT_DOUBLE_EQ(slot.minY, 12);
      EXPECT_DOUBLE_EQ(slot.maxY, 26);  // closed, 4 mm below the top edge
    }
    // The region reads as one plate with eight holes and the slots' area removed.
    const double slotsArea = 8 * 14 * t + 14 * 0.05 * (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7);
    EXPECT_NEAR(regionArea(normalizeRegion(strip.nominal)), 120 * 30 - slotsArea, 1e-9);
    // Each number stands in the 6 mm under its slot, starting at the slot's left edge.
    ASSERT_FALSE(strip.engrave.empty());
    for (const Polyline& stroke : strip.engrave) {
      for (const Vec2& p : stroke) {
        EXPECT_GE(p.y, 3 - 1e-12);
        EXPECT_LE(p.y, 9 + 1e-12);
      }
    }
    // One line: the strip alone shares no volume with anything.
    AssemblyCheck check = checkAssembly(parts);
    EXPECT_TRUE(check.shared.empty());
    EXPECT_NEAR(check.totalVolume, (120 * 30 - slotsArea) * t, 1e-6);
  }
}

TEST(CalibrationStrip, ReadingsGiveKerfAndClearance) {
  EXPECT_NEAR(kerfFromLength(120, 119.8, 0.15), 0.35, 1e-12);
  EXPECT_NEAR(kerfFromLength(120, 120.3, 0.15), -0.15, 1e-12);  // the panel keeps it at 0
  EXPECT_NEAR(slotClearance(2), 0.1, 1e-12);
  EXPECT_NEAR(slotClearance(7), 0.35, 1e-12);
}

}  // namespace
}  // namespace varkel
