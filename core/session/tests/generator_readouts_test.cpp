// The generator panels' questions to the core: read-outs of the present document, the check of a
// change before it is applied, and fitting a lid to a box as one command.
#include "session/generator_readouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "evaluate/tests/eval_fixtures.h"
#include "generators/house.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "session/commands.h"
#include "session/page_queries.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::generatorSource;
using testing::Model;
using testing::plywood;

Model withMaterial(double t, Json fit = Json{{"clearance", 0.1}}) {
  Model m;
  m.doc = newDocument(plywood(t), std::move(fit), "Paneles");
  return m;
}

TEST(GeneratorReadouts, RoundFiguresComeFromTheGenerators) {
  Model m = withMaterial(3);
  // A gear of 20 teeth of module 2: pitch diameter 40, outer 44, the same one beside it at 40.
  std::string gear = m.add(
      makeShapeNode("Engranaje", generatorSource("gear", Json{{"teeth", 20}, {"module", 2}})));
  Json g = runDocumentQuery(m.doc, "generatorReadouts", {{"id", gear}});
  EXPECT_EQ(g["kind"], "gear");
  EXPECT_EQ(g["built"], true);
  EXPECT_NEAR(g["pitchDiameter"].get<double>(), 40, 1e-9);
  EXPECT_NEAR(g["outerDiameter"].get<double>(), 44, 1e-9);
  EXPECT_NEAR(g["centreDistance"].get<double>(), 40, 1e-9);
  EXPECT_LT(g["rootRadius"].get<double>(), 20);
  EXPECT_GT(g["rootRadius"].get<double>(), 15);

  // Lugged wheel: the ring ends where the lugs start; the hub is the bore plus a spoke each side.
  std::string wheel =
      m.add(makeShapeNode("Rueda", generatorSource("wheel", Json{{"outer", 60},
                                                                 {"inner", 44},
                                                                 {"lugs", 18},
                                                                 {"tread", 6},
                                                                 {"spokes", 6},
                                                                 {"spokeWidth", 7},
                                                                 {"bore", 5}})));
  Json w = runDocumentQuery(m.doc, "generatorReadouts", {{"id", wheel}});
  EXPECT_NEAR(w["outerDiameter"].get<double>(), 120, 1e-9);
  EXPECT_NEAR(w["ring"].get<double>(), 10, 1e-9);
  EXPECT_NEAR(w["hubDiameter"].get<double>(), 19, 1e-9);
  // Without lugs the ring reaches the outline.
  std::string round = m.add(makeShapeNode(
      "Lisa", generatorSource("wheel", Json{{"outer", 60}, {"inner", 44}, {"lugs", 0}})));
  EXPECT_NEAR(runDocumentQuery(m.doc, "generatorReadouts", {{"id", round}})["ring"].get<double>(),
              16, 1e-9);
}

TEST(GeneratorReadouts, HouseRoofPivotHoleAndFlexBoxWarnings) {
  for (double t : {3.0, 6.0}) {
    SCOPED_TRACE(std::to_string(t) + " mm");
    Model m = withMaterial(t, Json{{"clearance", 0.2}});
    Json house{{"width", 140}, {"depth", 100}, {"wallHeight", 80}, {"roofRise", 70}};
    std::string h = m.add(makeShapeNode("Casa", generatorSource("house", house)));
    Json roof = runDocumentQuery(m.doc, "generatorReadouts", {{"id", h}});
    // Half width 70 under a rise of 70: a 45° roof whose slope is the diagonal.
    EXPECT_NEAR(roof["pitchDeg"].get<double>(), 45, 1e-9);
    EXPECT_NEAR(roof["slope"].get<double>(), std::hypot(70, 70), 1e-9);
    EXPECT_NEAR(roof["ridgeHeight"].get<double>(), 150, 1e-9);
    EXPECT_EQ(roof["roofTabs"], houseSummary(house, readMaterial(plywood(t))).roofTabs);
    EXPECT_GT(roof["roofTabs"].get<int>(), 0);

    // The hole an arm turns in: the arm's diagonal through the lid plus the moving play (0.4).
    std::string lid = m.add(makeShapeNode("Tapa", generatorSource("t-lid", Json{{"armDepth", 4}})));
    EXPECT_NEAR(
        runDocumentQuery(m.doc, "generatorReadouts", {{"id", lid}})["pivotHole"].get<double>(),
        std::hypot(4, t) + 0.4, 1e-9);
    std::string stepped = m.add(makeShapeNode("Escalonada", generatorSource("stepped-lid")));
    EXPECT_NEAR(
        runDocumentQuery(m.doc, "generatorReadouts", {{"id", stepped}})["pivotHole"].get<double>(),
        std::hypot(t, t) + 0.4, 1e-9);
  }

  // A flex box whose corners are too tight lists the check; a sound one lists none of those.
  Model m = withMaterial(3);
  std::string tight =
      m.add(makeShapeNode("Flex", generatorSource("flex-box", Json{{"radius", 5}})));
  Json warnings = runDocumentQuery(m.doc, "generatorReadouts", {{"id", tight}})["warnings"];
  ASSERT_TRUE(warnings.is_array());
  ASSERT_FALSE(warnings.empty());
  std::string sound = m.add(makeShapeNode("Flex2", generatorSource("flex-box")));
  Json none = runDocumentQuery(m.doc, "generatorReadouts", {{"id", sound}})["warnings"];
  ASSERT_TRUE(none.is_array());
  for (const Json& w : none) EXPECT_EQ(w.get<std::string>().find("radio"), std::string::npos) << w;

  EXPECT_THROW(runDocumentQuery(m.doc, "generatorReadouts", {{"id", m.doc->rootId()}}),
               DocumentError);
  // The calibration strip is built; a plate is no generator's.
  std::string strip = m.add(makeShapeNode("Tira", generatorSource("calibration")));
  EXPECT_EQ(runDocumentQuery(m.doc, "generatorReadouts", {{"id", strip}})["built"], true);
  std::string plate = m.add(makeShapeNode(
      "Placa", Json{{"kind", "polygon"},
                    {"outer", Json::array({Json{{"x", 0}, {"y", 0}}, Json{{"x", 9}, {"y", 0}},
                                           Json{{"x", 9}, {"y", 9}}})},
                    {"holes", Json::array()}}));
  EXPECT_EQ(runDocumentQuery(m.doc, "generatorReadouts", {{"id", plate}})["built"], false);
}

TEST(GeneratorReadouts, ACheckedChangeGivesTheGeneratorsMessageAndChangesNothing) {
  Model m = withMaterial(3);
  std::string wheel = m.add(makeShapeNode(
      "Laminada", generatorSource("laminated-wheel", Json{{"diameter", 100}, {"layers", 5}})));
  std::string tube = m.add(makeShapeNode(
      "Tubo", generatorSource("faceted-tube", Json{{"length", 100}, {"diameter", 60}})));
  const Document before = m.doc;
  auto check = [&](const std::string& id, Json source) {
    return runDocumentQuery(m.doc, "checkSource", {{"id", id}, {"source", std::move(source)}});
  };
  EXPECT_TRUE(check(wheel, generatorSource("laminated-wheel", Json{{"diameter", 120}}))["message"]
                  .is_null());
  Json refused = check(wheel, generatorSource("laminated-wheel",
                                              Json{{"diameter", 20}, {"bore", 50}, {"layers", 5}}));
  EXPECT_EQ(refused["message"],
            "No queda material suficiente: aumentá el diámetro o reducí tacos y perforaciones.");

  EXPECT_TRUE(check(tube, generatorSource("faceted-tube",
                                          Json{{"length", 100}, {"diameter", 60}}))["message"]
                  .is_null());
  Json thin = check(
      tube, generatorSource("faceted-tube", Json{{"length", 100}, {"diameter", 8}, {"count", 60}}));
  ASSERT_TRUE(thin["message"].is_string());
  EXPECT_EQ(thin["message"].get<std::string>().rfind("Cada faceta mide", 0), 0u) << thin;
  EXPECT_EQ(m.doc, before);
}

// The T lid on a 200 × 120 × 80 box of 3 mm with play 0.3: the opening less the play.
TEST(GeneratorReadouts, FitLidCommandSizesTheLidToTheBoxInOneEdit) {
  Model m = withMaterial(3, Json{{"clearance", 0.1}, {"play", 0.3}});
  std::string box = m.add(makeShapeNode(
      "Caja", generatorSource("box", Json{{"width", 200}, {"depth", 120}, {"height", 80}})));
  std::string lid = m.add(makeShapeNode("Tapa T", generatorSource("t-lid")));
  DocumentStore store;
  store.reset(m.doc);
  const Document start = store.present();
  Json reply = applyCommand(store, "fitLid", {{"lidId", lid}, {"boxId", box}}, std::nullopt, 0);
  ASSERT_EQ(reply["changed"], true) << reply;
  EXPECT_EQ(reply["result"]["message"],
            "Tapa ajustada al hueco 194 × 114 mm · a la caja se le sacó su tapa propia para dejar "
            "lugar");
  const Json& params = (*getNode(store.present(), lid)->source())["params"];
  EXPECT_EQ(params["width"], 194);
  EXPECT_NEAR(params["depth"].get<double>(), 113.7, 1e-9);
  EXPECT_EQ((*getNode(store.present(), box)->source())["params"]["lid"], false);
  // One undo step brings both back.
  ASSERT_TRUE(store.undo());
  EXPECT_EQ(store.present(), start);

  Json refused = applyCommand(store, "fitLid", {{"lidId", lid}, {"boxId", lid}}, std::nullopt, 0);
  EXPECT_EQ(refused["changed"], false);
  EXPECT_EQ(refused["message"], "Elegí una caja.");
  EXPECT_EQ(store.present(), start);
}

}  // namespace
}  // namespace varkel
