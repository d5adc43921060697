// The tire wheel: its normalised sizes, its parts in order, the fit of every part through the
// assembly oracle in each spoke style, and its refusals.
#include "generators/tire_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::partById;
using testing::plywood;
using testing::sharedPairs;

std::string tireError(const TireWheelParams& params, double t = 3) {
  try {
    tireWheel(params, plywood(t), 0.1);
  } catch (const TireWheelError& e) {
    return e.what();
  }
  return "(built)";
}

TEST(TireWheelParams, ClampsToWhatTheMaterialHolds) {
  TireWheelParams p = tireWheelParams(TireWheelParams{}, 3);
  EXPECT_EQ(p.diameter, 70);  // 20 × 3 = 60 is below 70
  EXPECT_EQ(p.band, 12);
  EXPECT_EQ(p.staves, 4);
  TireWheelParams raw;
  raw.diameter = 40;
  raw.band = 1;
  raw.layers = 20;
  raw.lugs = 2;
  raw.tread = 9;
  raw.staves = 30;
  raw.spokes = 1.4;
  raw.rimLayers = 15;
  p = tireWheelParams(raw, 3);
  EXPECT_EQ(p.diameter, 60);
  EXPECT_EQ(p.layers, 12);
  EXPECT_EQ(p.lugs, 3);
  EXPECT_EQ(p.tread, 3);
  EXPECT_EQ(p.band, 12);  // at least 3t + tread
  EXPECT_EQ(p.staves, 8);
  EXPECT_EQ(p.spokes, 3);
  EXPECT_EQ(p.rimLayers, 12);
  raw.lugs = 0;
  raw.band = 100;
  p = tireWheelParams(raw, 3);
  EXPECT_EQ(p.lugs, 0);
  EXPECT_EQ(p.tread, 9);  // untouched without lugs
  EXPECT_EQ(p.band, 9);   // at most R − 7t, never below 3t
}

TEST(TireWheel, DefaultPartsInOrder) {
  std::vector<FlatPartPtr> parts = tireWheel(TireWheelParams{}, plywood(3), 0.1);
  std::vector<std::string> ids, labels;
  for (const FlatPartPtr& p : parts) {
    ids.push_back(p->id);
    labels.push_back(p->label);
  }
  EXPECT_EQ(ids,
            (std::vector<std::string>{"interior", "neumatico-1", "neumatico-2", "neumatico-3",
                                      "neumatico-4", "exterior", "llanta-1", "llanta-2", "liston-1",
                                      "liston-1-traba", "liston-2", "liston-2-traba", "liston-3",
                                      "liston-3-traba", "liston-4", "liston-4-traba"}));
  EXPECT_EQ(labels[0], "RUEDA · COSTADO INTERIOR");
  EXPECT_EQ(labels[1], "NEUMÁTICO");
  EXPECT_EQ(labels[5], "RUEDA · COSTADO EXTERIOR");
  EXPECT_EQ(labels[6], "LLANTA");
  EXPECT_EQ(labels[8], "LISTÓN");
  EXPECT_EQ(labels[9], "TRABA");
  const std::vector<double> z{0, 3, 6, 9, 12, 15, 3, 6};
  for (size_t i = 0; i < z.size(); ++i) EXPECT_EQ(parts[i]->frame.origin.z, z[i]) << ids[i];
  // Rings alternate plain and turned by half a lug; the outer side is a plain ring.
  const Region& plain = partById(parts, "neumatico-1").nominal;
  EXPECT_EQ(partById(parts, "neumatico-3").nominal.outer, plain.outer);
  EXPECT_NE(partById(parts, "neumatico-2").nominal.outer, plain.outer);
  EXPECT_EQ(partById(parts, "exterior").nominal.outer, plain.outer);
  EXPECT_EQ(plain.holes.size(), 5u);  // the hollow and the four stave slots
  // Every stave is a locking pin through the six layers, standing 23 + 4.5 mm from the centre
  // with its head under the inner side.
  const FlatPart& stave = partById(parts, "liston-2");
  EXPECT_NEAR(stave.axis["length"].get<double>(), 3 + 18 + 3 + 0.1 + 1.5, 1e-12);
  const Vec3 centre = frameToWorld(stave.frame, {0, 0}, 1.5);
  EXPECT_NEAR(std::hypot(centre.x, centre.y), 27.5, 1e-9);
  EXPECT_NEAR(centre.z, -3, 1e-9);
  // Without a lock the staves come alone.
  TireWheelParams unlocked;
  unlocked.lock = false;
  EXPECT_EQ(tireWheel(unlocked, plywood(3), 0.1).size(), 12u);
}

TEST(TireWheel, NoTwoPartsShareVolume) {
  for (const char* style : {"deportivo", "y", "recto"}) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        SCOPED_TRACE(std::string(style) + ", " + std::to_string(t) + " mm, clearance " +
                     std::to_string(clearance));
        TireWheelParams params;
        params.spokeStyle = style;
        std::vector<FlatPartPtr> parts = tireWheel(params, plywood(t), clearance);
        EXPECT_EQ(sharedPairs(parts), std::vector<std::string>{});
        for (const FlatPartPtr& p : parts) EXPECT_GT(regionArea(p->nominal), 0) << p->id;
      }
    }
  }
  // A smooth tire, fewer staves and more rim layers fit as well.
  TireWheelParams smooth;
  smooth.lugs = 0;
  smooth.staves = 3;
  smooth.rimLayers = 4;
  smooth.spokes = 8;
  EXPECT_EQ(sharedPairs(tireWheel(smooth, plywood(3), 0.2)), std::vector<std::string>{});
}

TEST(TireWheel, Refusals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TireWheelParams p;
  p.diameter = nan;
  EXPECT_EQ(tireError(p), "la rueda necesita diámetro y medidas finitas");
  p = {};
  p.diameter = -5;
  EXPECT_EQ(tireError(p), "la rueda necesita diámetro y medidas finitas");
  p = {};
  p.layers = nan;
  EXPECT_EQ(tireError(p), "la rueda necesita diámetro y medidas finitas");
  // In 1 mm material a 20 mm wheel with 3 mm lugs leaves an 8 mm hollow: too small for spokes.
  p = {};
  p.diameter = 20;
  p.tread = 3;
  EXPECT_EQ(tireError(p, 1),
            "el hueco del neumático (8.0 mm) no deja lugar para los rayos: agrandá el diámetro "
            "o achicá el anillo");
}

}  // namespace
}  // namespace varkel
