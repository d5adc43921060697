// Axles, locking pins and tire wheels evaluated in a document, the failures reported for them, and
// voids that cross a plate at an angle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/tests/eval_fixtures.h"
#include "kernel/region_ops.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "part/assembly_check.h"

namespace varkel {
namespace {

using testing::evaluate;
using testing::Evaluated;
using testing::Model;
using testing::plywood;
using testing::rect;
using testing::sharedPairs;

// Each kind placed in a turned group, in 3 and 6 mm, pressed and loose: its parts come out with
// their node path and share no volume.
TEST(AxlePinEvaluation, PlacedMembersPassTheOracle) {
  struct Kind {
    Json source;
    size_t parts;
  };
  const std::vector<Kind> kinds{
      {Json{{"kind", "axle"}, {"params", Json{{"cut", true}, {"length", 36}}}}, 0},
      {Json{{"kind", "axle"}, {"params", Json{{"profile", "square"}}}}, 3},
      {Json{{"kind", "pin"}, {"params", Json{{"length", 12}, {"lock", true}}}}, 2},
      {Json{{"kind", "tire-wheel"}, {"params", Json::object()}}, 16},
  };
  for (const Kind& kind : kinds) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        SCOPED_TRACE(kind.source.dump() + ", " + std::to_string(t) + " mm, clearance " +
                     std::to_string(clearance));
        Model m;
        m.doc = newDocument(plywood(t), Json{{"clearance", clearance}}, "Ejes");
        std::string group =
            m.add(makeGroupNode("Grupo", makeFrame({100, 20, 5}, {0, 1, 0}, {1, 0, 0})));
        std::string node = m.add(makeShapeNode("Pieza", kind.source), group);
        Evaluated e = evaluate(m.doc);
        EXPECT_EQ(e.problems, std::vector<std::string>{});
        const size_t expected = kind.parts ? kind.parts : static_cast<size_t>(36 / t) + 2;
        ASSERT_EQ(e.assembly.parts.size(), expected);
        EXPECT_EQ(e.assembly.parts[0]->id.rfind(group + "/" + node + "/", 0), 0u);
        EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
      }
    }
  }
}

TEST(AxlePinEvaluation, FailuresAreReportedWithTheNodeName) {
  Model m;
  m.add(makeShapeNode("Pasador", Json{{"kind", "pin"}, {"params", Json{{"length", 0}}}}));
  m.add(makeShapeNode("Eje", Json{{"kind", "axle"}, {"params", Json{{"diameter", -2}}}}));
  m.add(makeShapeNode("Rueda", Json{{"kind", "tire-wheel"}, {"params", Json{{"band", "x"}}}}));
  m.add(makeShapeNode("Placa", rect(10, 10)));
  Evaluated e = evaluate(m.doc);
  EXPECT_EQ(e.problems,
            (std::vector<std::string>{"«Pasador»: el pasador necesita largo, y llego 0",
                                      "«Eje»: el eje necesita diametro, y llego -2",
                                      "«Rueda»: la rueda necesita diámetro y medidas finitas"}));
  ASSERT_EQ(e.assembly.parts.size(), 1u);
}

// A void plate standing at 60° across a plate carves its footprint, with no clearance, and the
// two then share no volume; the void misses a plate that it does not reach.
TEST(VoidEvaluation, ATiltedVoidCarvesItsFootprint) {
  Model m;
  std::string plate = m.add(makeShapeNode("Placa", rect(100, 100)));
  const double a = std::numbers::pi / 3;
  std::string away =
      m.add(makeShapeNode("Lejos", rect(20, 20), makeFrame({300, 0, 0}, {1, 0, 0}, {0, 0, 1})));
  m.add(makeShapeNode("Hueco", rect(40, 30, -20, -10),
                      makeFrame({50, 50, 0}, {1, 0, 0}, {0, -std::sin(a), std::cos(a)}))
            ->with("role", "void"));
  Evaluated e = evaluate(m.doc);
  EXPECT_EQ(e.problems, std::vector<std::string>{});
  ASSERT_EQ(e.assembly.parts.size(), 2u);
  ASSERT_EQ(e.assembly.voids.size(), 1u);
  const FlatPartPtr& cut = e.assembly.parts[0];
  EXPECT_EQ(cut->id, plate + "/pieza");
  const double width = 3 / std::sin(a) + 3 / std::tan(a);
  EXPECT_NEAR(regionArea(cut->nominal), 10000 - 40 * width, 1e-3);
  EXPECT_LE(sharedVolume(*cut, *e.assembly.voids[0]), kSharedVolumeTolerance);
  EXPECT_EQ(e.assembly.parts[1]->id, away + "/pieza");
  EXPECT_NEAR(regionArea(e.assembly.parts[1]->nominal), 400, 1e-9);
}

}  // namespace
}  // namespace varkel
