// Curved walls raised on sketches and waffles evaluated in a document: the wall stands on the
// drawn line, the waffle's parts interlock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/tests/eval_fixtures.h"
#include "kernel/bend_surface.h"
#include "kernel/sketch_json.h"
#include "kernel/sketch_trace.h"
#include "model/document_edits.h"
#include "part/assembly_check.h"

namespace varkel {
namespace {

using testing::Model;

// What one evaluation gave: the assembly and the problem texts in the order they were reported.
struct Evaluated {
  Assembly assembly;
  std::vector<std::string> problems;
};

// Collects notices and failures alike, so a test that tolerates some notices has to look at the
// texts itself.
Evaluated evaluate(const Document& doc) {
  Evaluated out;
  EvaluateOptions options;
  options.onProblem = [&](const ProblemReport& p) { out.problems.push_back(p.text); };
  out.assembly = evaluateDocument(doc, options);
  return out;
}

// Shortest distance from a point to a polyline. For an open path the edge from the last point back
// to the first is left out, since the wall has no such side.
double distanceToPath(Vec2 p, const std::vector<Vec2>& path, bool closed) {
  double best = INFINITY;
  const size_t n = closed ? path.size() : path.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    best = std::min(best, closestOnSegment(p, path[i], path[(i + 1) % path.size()]).d);
  }
  return best;
}

// A closed 120 by 70 outline with its four corners rounded to 15 mm. It starts at (60, 0), in the
// middle of a straight side, so the ends of the strip meet away from the curves.
Json roundedSketch() {
  Json nodes = Json::array();
  for (auto [x, y, r] :
       {std::tuple{60, 0, 0}, {0, 0, 15}, {0, 70, 15}, {120, 70, 15}, {120, 0, 15}}) {
    Json node{{"at", {{"x", x}, {"y", y}}}, {"kind", "corner"}};
    // The starting point has no radius, so the key is left out for it instead of being written as
    // zero.
    if (r > 0) node["radius"] = r;
    nodes.push_back(node);
  }
  return Json{{"nodes", nodes}, {"closed", true}};
}

// An open line through four smooth points, the counterpart of the closed outline: its wall has two
// free ends.
Json openCurve() {
  Json nodes = Json::array();
  for (auto [x, y] : {std::pair{0, 0}, {40, 30}, {90, 20}, {140, 60}}) {
    nodes.push_back(Json{{"at", {{"x", x}, {"y", y}}}, {"kind", "smooth"}});
  }
  return Json{{"nodes", nodes}, {"closed", false}};
}

// Raises a 50 mm wall on each sketch, bends its flat strip back with the part's own bend data, and
// checks that the outer face lands on the drawn line.
TEST(CurvedWall, StandsOnTheDrawnLine) {
  for (const Json& sketch : {roundedSketch(), openCurve()}) {
    SCOPED_TRACE(sketch["closed"].dump());
    Model m;
    const std::string id =
        m.add(makeShapeNode("Curva", Json{{"kind", "sketch"}, {"sketch", sketch}}));
    CurvedWall wall = raiseCurvedWall(m.doc, id, 50);
    const Evaluated e = evaluate(wall.doc);
    // Notices are tolerated here; only a text containing "no " fails the test.
    for (const std::string& p : e.problems) EXPECT_EQ(p.find("no "), std::string::npos) << p;
    ASSERT_EQ(e.assembly.parts.size(), 1u);
    const FlatPart& part = *e.assembly.parts[0];
    EXPECT_EQ(part.label, "FLEX");
    const BendSpec bend = bendFromJson(part.bend);
    const Sketch drawn = sketchFromJson(sketch);
    // The reference line is traced from the sketch itself, with its corner radii applied, and not
    // from the wall being tested.
    const std::vector<Vec2> line = traceWithRadii(drawn).ring;
    const double L = developedLength(bend), t = part.thickness;
    // Samples the strip along its flat length in steps of a 97th, at both long edges.
    for (double x = 0; x <= L; x += L / 97) {
      for (double y : {0.0, 50.0}) {
        // The outer face is the drawn line, the strip spans the wall's height above it.
        const Vec3 local = bendPoint(bend, {x, y}, t);
        // bendPoint answers in the part's own coordinates, and the frame then carries the point
        // into the document, where the sketch was drawn.
        const Vec3 q = frameToWorld(part.frame, {local.x, local.y}, local.z);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
        // The strip's y runs downwards: y = 0 is the top edge at z 50, and y = 50 stands on the
        // plane of the sketch.
        EXPECT_NEAR(q.z, 50 - y, 1e-9);
        // The distance is measured to the straight segments of the trace, so a small tolerance is
        // allowed instead of an exact match.
        EXPECT_LT(distanceToPath({q.x, q.y}, line, drawn.closed), 0.06) << x;
      }
    }
  }
}

// The size must come from the wall in its bent shape; measured as a flat strip it would be far
// longer than the plates.
TEST(FlexBoxEvaluation, AssemblyMeasuresTheBentWall) {
  Model m;
  m.add(makeShapeNode("Caja", Json{{"kind", "flex-box"}, {"params", Json::object()}}));
  const Evaluated e = evaluate(m.doc);
  // The message is evaluated only when the check fails, and in that case there is a first problem
  // to print.
  EXPECT_TRUE(e.problems.empty()) << e.problems.front();
  // The plates stick out 4 mm round the 180 × 110 wall; 70 tall with its lid.
  EXPECT_NEAR(e.assembly.size.x, 188, 1e-6);
  EXPECT_NEAR(e.assembly.size.y, 118, 1e-6);
  EXPECT_NEAR(e.assembly.size.z, 70, 1e-6);
}

// The profile is a house shape: 160 wide, with sides 40 tall and a peak of 90 in the middle. Its
// sloping top gives the ribs different heights.
TEST(WaffleEvaluation, PartsInterlockInTheDocument) {
  Json profile = Json::array();
  for (auto [x, y] : {std::pair{0, 0}, {160, 0}, {160, 40}, {80, 90}, {0, 40}}) {
    profile.push_back(Json{{"x", x}, {"y", y}});
  }
  for (double clearance : {0.0, 0.2}) {
    Model m;
    m.doc = newDocument(materialPreset("ply-3"), Json{{"clearance", clearance}}, "Waffle");
    m.add(makeShapeNode(
        "Casco",
        Json{{"kind", "waffle"},
             {"params", {{"profile", profile}, {"width", 90}, {"along", 3}, {"across", 4}}}}));
    const Evaluated e = evaluate(m.doc);
    EXPECT_TRUE(e.problems.empty()) << e.problems.front();
    // Three ribs along and four across make seven parts.
    EXPECT_EQ(e.assembly.parts.size(), 7u);
    // The ribs cross one another, so they avoid sharing volume only if their slots fit, even with
    // zero clearance.
    EXPECT_TRUE(checkAssembly(e.assembly.parts).shared.empty());
  }
}

}  // namespace
}  // namespace varkel
