// Plates meeting in a model are joined as the model evaluates: corners finger-jointed, crossings
// slotted, a joint whose part is hidden reported, and an edit re-joining only what it touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/tests/eval_fixtures.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "part/assembly_check.h"

namespace varkel {
namespace {

using testing::Model;

Json polygon(double w, double h) {
  return Json{{"kind", "polygon"},
              {"outer", Json::array({Json{{"x", 0}, {"y", 0}}, Json{{"x", w}, {"y", 0}},
                                     Json{{"x", w}, {"y", h}}, Json{{"x", 0}, {"y", h}}})}};
}

// A base, a wall on its edge x = 0 and a plate standing across the base.
struct Plates {
  Model m;
  std::string base, wall, across;
};
Plates plates(double t, double clearance) {
  Plates p;
  Json material = materialPreset("ply-3");
  material["thickness"] = t;
  p.m.doc = newDocument(material, Json{{"clearance", clearance}}, "Placas");
  p.m.doc = p.m.doc->withField("autoFinger", true);
  p.base = p.m.add(makeShapeNode("Base", polygon(120, 80)));
  p.wall =
      p.m.add(makeShapeNode("Pared", polygon(80, 60), makeFrame({0, 0, 0}, {0, 1, 0}, {1, 0, 0})));
  p.across = p.m.add(
      makeShapeNode("Cruce", polygon(60, 40), makeFrame({60, 10, -10}, {0, 1, 0}, {1, 0, 0})));
  return p;
}

TEST(JointsEvaluation, MeetingPlatesAreJoinedAndPassTheOracle) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      Plates p = plates(t, clearance);
      std::vector<std::string> problems;
      EvaluateOptions options;
      options.onProblem = [&](const ProblemReport& r) { problems.push_back(r.text); };
      Assembly a = evaluateDocument(p.m.doc, options);
      EXPECT_EQ(problems, std::vector<std::string>{});
      ASSERT_EQ(a.parts.size(), 3u);
      EXPECT_TRUE(checkAssembly(a.parts).shared.empty());
      std::vector<std::string> kinds;
      for (const Json& c : a.crossings) {
        EXPECT_EQ(c["cut"], true) << c.dump();
        kinds.push_back(c.value("kind", ""));
      }
      std::sort(kinds.begin(), kinds.end());
      // The plate across the base gets tabs or a half-lap, depending on how it stands.
      ASSERT_EQ(kinds.size(), 2u);
      EXPECT_EQ(kinds[1], "finger");
      EXPECT_TRUE(kinds[0] == "cross" || kinds[0] == "tab") << kinds[0];
    }
  }
}

TEST(JointsEvaluation, AHiddenPartOfADeclaredJointIsReported) {
  Plates p = plates(3, 0.1);
  p.m.doc = p.m.doc->withField("autoFinger", false);
  Json joint{{"id", "j:esquina"},
             {"kind", "finger"},
             {"a",
              {{"partPath", p.base + "/pieza"},
               {"from", {{"x", 0}, {"y", 80}}},
               {"to", {{"x", 0}, {"y", 0}}}}},
             {"b",
              {{"partPath", p.wall + "/pieza"},
               {"from", {{"x", 0}, {"y", 0}}},
               {"to", {{"x", 80}, {"y", 0}}}}},
             {"fingers", 3},
             {"margin", 0},
             {"owner", "a"}};
  p.m.doc = addJoint(p.m.doc, joint);
  HiddenSet hidden{p.wall};
  std::vector<ProblemReport> problems;
  EvaluateOptions options;
  options.hidden = &hidden;
  options.onProblem = [&](const ProblemReport& r) { problems.push_back(r); };
  Assembly a = evaluateDocument(p.m.doc, options);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].text,
            "uni\u00F3n j:esquina: falta una de las dos piezas (\u00BFoculta o borrada?)");
  EXPECT_EQ(problems[0].jointId, "j:esquina");
  EXPECT_EQ(problems[0].partIds, std::vector<std::string>{p.base + "/pieza"});
  // The base comes out as it does without the joint.
  Assembly plain = evaluateDocument(removeJoint(p.m.doc, "j:esquina"), options);
  ASSERT_EQ(a.parts.size(), plain.parts.size());
  EXPECT_EQ(a.parts[0]->nominal.outer, plain.parts[0]->nominal.outer);
  Assembly shown = evaluateDocument(p.m.doc, {});
  EXPECT_TRUE(checkAssembly(shown.parts).shared.empty());
}

TEST(JointsEvaluation, AnEditReusesTheJoinedPartsItDidNotTouch) {
  Plates p = plates(3, 0.1);
  EvaluationCache cache;
  EvaluateOptions options;
  options.cache = &cache;
  Assembly before = evaluateDocument(p.m.doc, options);
  // Moving the plate across the base away leaves the corner joint as it was.
  Document moved = updateNode(p.m.doc, p.across, [](const NodePtr& n) {
    return n->withPlacement(makeFrame({300, 10, -10}, {0, 1, 0}, {1, 0, 0}));
  });
  Assembly after = evaluateDocument(moved, options);
  ASSERT_EQ(after.parts.size(), 3u);
  EXPECT_EQ(after.parts[1], before.parts[1]);  // the wall
  EXPECT_NE(after.parts[0], before.parts[0]);  // the base lost its slot
  EXPECT_EQ(after.crossings.size(), 1u);
}

}  // namespace
}  // namespace varkel
