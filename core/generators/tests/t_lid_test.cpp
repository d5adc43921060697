// The T-lid and the stepped lid: their outlines, pivot records and refusals, and the holes the
// lid-pivot rule finds for them in the walls their arms pass through.
#include "generators/t_lid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generators/stepped_lid.h"
#include "generators/tests/box_fixtures.h"
#include "joinery/joint_geometry.h"
#include "joinery/pivots.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::plywood;

TEST(TLid, DefaultPlateAndArms) {
  GeneratorResult r = tLid(Json::object(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "tapa-t");
  EXPECT_EQ(r.label, "Tapa T");
  EXPECT_EQ(r.size, (Vec3{212, 110, 3}));
  ASSERT_EQ(r.parts.size(), 1u);
  const FlatPart& lid = *r.parts.front();
  EXPECT_EQ(lid.id, "tapa-t");
  EXPECT_EQ(lid.label, "TAPA T");
  ASSERT_TRUE(lid.activeEdges.has_value());
  EXPECT_TRUE(lid.activeEdges->empty());
  EXPECT_EQ(lid.lidPivot, (Json{{"width", 180}, {"reach", 16}, {"armDepth", 3}, {"offset", 3}}));
  // Play 0.3: the plate is 179.7 wide, 0.15 off each side; the arms reach 16 mm past 0 and 180
  // between y = 3 and 6.
  const double plate = 179.7 * 110, arms = 2 * (16 + 0.15) * 3;
  EXPECT_NEAR(regionArea(lid.nominal), plate + arms, 1e-9);
  const Bounds2 b = ringBounds(lid.nominal.outer);
  EXPECT_NEAR(b.minX, -16, 1e-12);
  EXPECT_NEAR(b.maxX, 196, 1e-12);
  EXPECT_TRUE(insideRegion(lid.nominal, {-15, 4.5}));
  EXPECT_FALSE(insideRegion(lid.nominal, {-15, 6.5}));
  EXPECT_FALSE(insideRegion(lid.nominal, {0.1, 50}));
  EXPECT_TRUE(insideRegion(lid.nominal, {0.2, 50}));
}

TEST(SteppedLid, DefaultNeckBarAndPlate) {
  GeneratorResult r = steppedLid(Json::object(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "tapa-escalonada");
  EXPECT_EQ(r.label, "Tapa escalonada");
  EXPECT_EQ(r.size, (Vec3{180, 110, 3}));
  const FlatPart& lid = *r.parts.front();
  EXPECT_EQ(lid.label, "TAPA ESCALONADA");
  EXPECT_TRUE(lid.activeEdges->empty());
  EXPECT_EQ(lid.lidPivot, (Json{{"width", 132}, {"reach", 16}, {"armDepth", 3}, {"offset", 0}}));
  // A rear bar 3 wide reaching 16 past the 132 mm neck, the neck 14 deep, the plate 179.7 wide.
  const double bar = (132 + 32) * 3, neck = 132 * 14, plate = 179.7 * (110 - 17);
  EXPECT_NEAR(regionArea(lid.nominal), bar + neck + plate, 1e-9);
  const Bounds2 b = ringBounds(lid.nominal.outer);
  EXPECT_NEAR(b.minX, -24 + 0.15, 1e-12);
  EXPECT_NEAR(b.maxX, 132 + 24 - 0.15, 1e-12);
}

TEST(Lids, Refusals) {
  struct Case {
    bool stepped;
    Json params;
    std::string message;
    FitSettings fit{0.1, {}};
  };
  for (const Case& c : std::vector<Case>{
           {false, {{"pivotOffset", 2}}, "La posición del pivote no cabe en la tapa"},
           {false,
            {{"pivotOffset", 100}, {"armDepth", 10}},
            "La posición del pivote no cabe en la tapa"},
           {false, {{"depth", 6}}, "Medidas de tapa T inválidas"},
           {false, {{"width", "ancho"}}, "Medidas de tapa T inválidas"},
           {false, {{"armReach", 0}}, "Medidas de tapa T inválidas"},
           {false, {{"armDepth", -1}}, "Ancho de brazo inválido"},
           {false, {{"width", 10}}, "Holgura lateral inválida", {0, 12.0}},
           {true, {{"armReach", 30}}, "Medidas de tapa escalonada inválidas"},
           {true, {{"shoulderInset", 90}}, "Medidas de tapa escalonada inválidas"},
           {true, {{"neckDepth", 107}}, "Medidas de tapa escalonada inválidas"},
           {true,
            {{"width", 60}, {"shoulderInset", 20}, {"armReach", 16}},
            "Holgura lateral inválida",
            {0, 70.0}},
       }) {
    SCOPED_TRACE(c.params.dump());
    try {
      if (c.stepped) {
        steppedLid(c.params, plywood(3), c.fit);
      } else {
        tLid(c.params, plywood(3), c.fit);
      }
      ADD_FAILURE() << "built";
    } catch (const VarkelError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Each lid laid between two walls, in 3 and 6 mm, pressed and loose: the lid-pivot rule drills one
// hole in each, on the axle, and with the holes cut the lid shares no volume with the walls.
TEST(Lids, HolesInBothWallsOnTheAxle) {
  for (bool stepped : {false, true}) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        SCOPED_TRACE(std::string(stepped ? "stepped " : "T ") + std::to_string(t) +
                     " mm, clearance " + std::to_string(clearance));
        const MaterialInfo m = plywood(t);
        const FitSettings fit{clearance, {}};
        const double play = clearance + 0.2;
        GeneratorResult r =
            stepped ? steppedLid(Json::object(), m, fit) : tLid(Json::object(), m, fit);
        const double width = r.parts.front()->lidPivot.at("width").get<double>();
        // Walls standing across the arms, 4 mm from each root, clear of the plate behind them.
        auto wall = [&](const std::string& id, double x) {
          return makeGeneratorPart(id, id, m, makeRegion(rectRing(36, 60)),
                                   makeFrame({x, 16, -30}, {0, -1, 0}, {-1, 0, 0}));
        };
        std::vector<FlatPartPtr> parts{r.parts.front(), wall("izq", -4),
                                       wall("der", width + 4 + t)};
        std::vector<PivotHole> holes = autoLidHoles(parts, play);
        ASSERT_EQ(holes.size(), 2u);
        for (const PivotHole& h : holes) {
          EXPECT_NEAR(h.diameter, std::hypot(t, t) + play, 1e-9);
          const double axleY = stepped ? t / 2 : t + t / 2;
          EXPECT_NEAR(h.at.x, 16 - axleY, 1e-9);
          EXPECT_NEAR(h.at.y, 30 + t / 2, 1e-9);
        }
        for (const PivotHole& h : holes) {
          for (FlatPartPtr& p : parts) {
            if (p->id != h.partId) continue;
            auto drilled = std::make_shared<FlatPart>(*p);
            drilled->nominal =
                applyFeatures(p->nominal, {{"add", {*h.lug}, {}}, {"subtract", {h.ring}, {}}})
                    .front();
            p = drilled;
          }
        }
        EXPECT_EQ(testing::sharedPairs(parts), std::vector<std::string>{});
      }
    }
  }
}

}  // namespace
}  // namespace varkel
