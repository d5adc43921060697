// Fitting a T-lid or a sliding lid into a box: the new sizes and place, the notes, the refusals,
// the pivot holes the fitted T-lid gets in the sides, and the bindings it leaves behind.
#include "session/lid_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/tests/eval_fixtures.h"
#include "generators/sliding_lid.h"
#include "joinery/pivots.h"
#include "kernel/region_ops.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "part/assembly_check.h"
#include "session/edit_rules.h"

namespace varkel {
namespace {

using testing::Model;

Json material(double t) {
  Json m = materialPreset("ply-3");
  m["thickness"] = t;
  return m;
}

struct Fitted {
  Model m;
  std::string box, lid;
};

Fitted withLid(Json lidSource, double t = 3, double clearance = 0.1) {
  Fitted f;
  f.m.doc = newDocument(material(t), Json{{"clearance", clearance}}, "Tapas");
  std::string group = f.m.add(makeGroupNode("Mesa", makeFrame({40, 30, 5}, {0, 1, 0}, {0, 0, 1})));
  f.box = f.m.add(makeShapeNode("Caja", Json{{"kind", "box"}, {"params", Json::object()}}), group);
  f.lid = f.m.add(
      makeShapeNode("Tapa", std::move(lidSource), makeFrame({300, 0, 0}, {1, 0, 0}, {0, 0, 1})));
  return f;
}

const Json& paramsOf(const Document& doc, const std::string& id) {
  return (*getNode(doc, id)->source())["params"];
}

TEST(LidFit, TLidFillsTheOpeningAndTheBoxLosesItsLid) {
  Fitted f = withLid(Json{{"kind", "t-lid"}, {"params", Json{{"pivotOffset", 2}}}});
  LidFit fit = fitLidToBox(f.m.doc, f.lid, f.box);
  ASSERT_TRUE(fit.doc.has_value());
  EXPECT_EQ(fit.aviso,
            "Tapa ajustada al hueco 174 × 104 mm · a la caja se le sacó su tapa propia para dejar "
            "lugar");
  const Json& lid = paramsOf(*fit.doc, f.lid);
  EXPECT_EQ(lid.at("width"), 174);
  EXPECT_NEAR(lid.at("depth").get<double>(), 103.7, 1e-9);
  EXPECT_EQ(lid.at("armReach"), 16);
  // Asked at 2 it is refused; at the default t the ring around the hole would reach the back
  // wall: the arms move forward just enough.
  EXPECT_NEAR(lid.at("pivotOffset").get<double>(), fittedTLidOffset(3, 3, 0.3), 1e-12);
  EXPECT_NEAR(fittedTLidOffset(3, 3, 0.3), 5.2, 1e-12);
  EXPECT_EQ(paramsOf(*fit.doc, f.box).at("lid"), false);
  // In the world, the lid lies across the box's opening (the box is turned a quarter in its
  // group): its back edge runs along the back wall, its top below the wall tops.
  const Frame box = worldFrameOf(*fit.doc, f.box), placed = worldFrameOf(*fit.doc, f.lid);
  const Frame inBox = composeFrames(invertFrame(box), placed);
  EXPECT_NEAR(inBox.origin.x, 177, 1e-9);
  EXPECT_NEAR(inBox.origin.y, 110 - 3 - 0.15, 1e-9);
  EXPECT_NEAR(inBox.origin.z, 70 - 3 - fittedTLidDrop(3, 3, 0.3), 1e-9);
  EXPECT_NEAR(inBox.u.x, -1, 1e-12);
  EXPECT_NEAR(inBox.n.z, 1, 1e-12);
}

// Fitted to the box in 3 and 6 mm, pressed and loose, the T-lid's arms reach into both sides,
// where the lid-pivot rule drills a hole on the axle in each; with them the parts share nothing.
// Flush with the tops, the hole would find no wall above it and none would be drilled.
TEST(LidFit, FittedTLidTurnsInHolesOfBothSides) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      Fitted f = withLid(Json{{"kind", "t-lid"}, {"params", Json::object()}}, t, clearance);
      LidFit fit = fitLidToBox(f.m.doc, f.lid, f.box);
      ASSERT_TRUE(fit.doc.has_value());
      // Before joining, the lid-pivot rule finds a hole on the axle in each side; the evaluation
      // drills them, and with them the parts share nothing.
      EvaluateOptions raw;
      raw.rawOnly = true;
      Assembly assembly = evaluateDocument(*fit.doc, raw);
      const double play = clearance + 0.2;
      std::vector<PivotHole> holes = autoLidHoles(assembly.parts, play);
      ASSERT_EQ(holes.size(), 2u);
      const Assembly joined = evaluateDocument(*fit.doc);
      for (const PivotHole& h : holes) {
        EXPECT_NE(h.partId.find("lat-"), std::string::npos) << h.partId;
        auto side = std::find_if(joined.parts.begin(), joined.parts.end(),
                                 [&](const FlatPartPtr& p) { return p->id == h.partId; });
        ASSERT_NE(side, joined.parts.end());
        EXPECT_TRUE(std::any_of((*side)->nominal.holes.begin(), (*side)->nominal.holes.end(),
                                [&](const Ring& r) { return pointInRing(r, h.at); }))
            << h.partId << " has no hole on the axle";
      }
      for (const SharedPair& pair : checkAssembly(joined.parts).shared) {
        ADD_FAILURE() << joined.parts[pair.a]->id << " and " << joined.parts[pair.b]->id
                      << " share " << pair.volume;
      }
      // The same lid flush with the wall tops gets no hole.
      std::vector<FlatPartPtr> flush = assembly.parts;
      for (FlatPartPtr& p : flush) {
        if (p->lidPivot.is_null()) continue;
        auto raised = std::make_shared<FlatPart>(*p);
        raised->frame.origin.z += fittedTLidDrop(t, t, play);
        p = raised;
      }
      EXPECT_TRUE(autoLidHoles(flush, play).empty());
      // The edit rule binds the lid to both sides.
      Document bound = resolveLidBindings(*fit.doc);
      ASSERT_NE(bound->field("tLidBindings"), nullptr);
      EXPECT_EQ(bound->field("tLidBindings")->size(), 2u);
    }
  }
}

TEST(LidFit, SlidingLidAndRefusals) {
  Fitted f = withLid(Json{{"kind", "sliding-lid"}, {"params", Json::object()}});
  LidFit fit = fitLidToBox(f.m.doc, f.lid, f.box);
  ASSERT_TRUE(fit.doc.has_value());
  EXPECT_EQ(fit.aviso,
            "Tapa ajustada al hueco 174 × 104 mm · a la caja se le sacó su tapa propia para dejar "
            "lugar · sale por el frente: esa pared tiene que quedar por debajo de la tapa");
  EXPECT_EQ(paramsOf(*fit.doc, f.lid).at("openingWidth"), 174);
  EXPECT_EQ(paramsOf(*fit.doc, f.lid).at("openingDepth"), 104);
  const Frame inBox =
      composeFrames(invertFrame(worldFrameOf(*fit.doc, f.box)), worldFrameOf(*fit.doc, f.lid));
  EXPECT_NEAR(inBox.origin.z, 70 - 9 - slidePlayFor(Json::object(), FitSettings{0.1, {}}), 1e-9);

  // A second fit finds the box without its lid: no note about it.
  LidFit again = fitLidToBox(*fit.doc, f.lid, f.box);
  EXPECT_EQ(again.aviso,
            "Tapa ajustada al hueco 174 × 104 mm · sale por el frente: esa pared tiene que quedar "
            "por debajo de la tapa");

  EXPECT_EQ(fitLidToBox(f.m.doc, f.lid, f.lid).error, "Elegí una caja.");
  EXPECT_EQ(fitLidToBox(f.m.doc, f.m.doc->rootId(), f.box).error, "Elegí una tapa.");
  std::string plate =
      f.m.add(makeShapeNode("Placa", Json{{"kind", "stepped-lid"}, {"params", Json::object()}}));
  EXPECT_EQ(fitLidToBox(f.m.doc, plate, f.box).error,
            "Esta tapa todavía no se ajusta sola: sirven la Tapa T y la Tapa deslizante.");
}

TEST(LidFit, FittingElsewhereDropsTheLidsOldBindings) {
  Fitted f = withLid(Json{{"kind", "t-lid"}, {"params", Json::object()}});
  std::string other =
      f.m.add(makeShapeNode("Otra", Json{{"kind", "box"}, {"params", Json::object()}},
                            makeFrame({0, 400, 0}, {1, 0, 0}, {0, 0, 1})));
  LidFit first = fitLidToBox(f.m.doc, f.lid, f.box);
  Document bound = resolveLidBindings(*first.doc);
  ASSERT_EQ(bound->field("tLidBindings")->size(), 2u);
  // A binding of another lid stays.
  Json bindings = *bound->field("tLidBindings");
  bindings.push_back(
      Json{{"lidId", "x/tapa-t"}, {"panelId", "y/lat-izq"}, {"at", {{"x", 0}, {"y", 0}}}});
  bound = bound->withField("tLidBindings", bindings);
  LidFit moved = fitLidToBox(bound, f.lid, other);
  ASSERT_TRUE(moved.doc.has_value());
  Document rebound = resolveLidBindings(*moved.doc);
  const Json& now = *rebound->field("tLidBindings");
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].at("lidId"), "x/tapa-t");
  for (size_t i = 1; i < now.size(); ++i) {
    EXPECT_EQ(ownerNodeOf(now[i].at("panelId").get<std::string>()), other);
  }
}

}  // namespace
}  // namespace varkel
