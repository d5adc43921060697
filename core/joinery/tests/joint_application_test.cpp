// Joints applied between placed parts: combs that interlock, refusals that leave both parts
// whole, crossings that tell what was cut, and results reused while nothing changes.
#include "joinery/joint_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "joinery/tests/placed_plates.h"
#include "model/materials.h"
#include "model/tree_ops.h"

namespace varkel {
namespace {

using testing::moved;
using testing::plate;
using testing::sharedPairs;

Document documentWith(double t, double clearance, Json fields = Json::object()) {
  Json m = materialPreset("ply-3");
  m["thickness"] = t;
  Document doc = newDocument(m, Json{{"clearance", clearance}}, "Uniones");
  doc = doc->withField("autoSlots", false);
  for (auto& [key, value] : fields.items()) doc = doc->withField(key, value);
  return doc;
}

// A base lying on z = 0 (x 0..100, y 0..50) and a wall standing on its edge x = 0, as wide as
// `wallWidth` along y and `wallHeight` tall: they share the corner line x = 0, z = 0.
struct Corner {
  FlatPartPtr base, wall;
};
Corner corner(double t, double wallWidth = 50, double wallHeight = 40) {
  return {
      plate("b/pieza", 0, 0, 100, 50, IDENTITY_FRAME, t),
      plate("w/pieza", 0, 0, wallWidth, wallHeight, makeFrame({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), t)};
}

Json fingerJoint(const std::string& id, double wallWidth, double fingers = 3) {
  return Json{
      {"id", id},
      {"kind", "finger"},
      {"a",
       {{"partPath", "b/pieza"}, {"from", {{"x", 0}, {"y", 50}}}, {"to", {{"x", 0}, {"y", 0}}}}},
      {"b",
       {{"partPath", "w/pieza"},
        {"from", {{"x", 0}, {"y", 0}}},
        {"to", {{"x", wallWidth}, {"y", 0}}}}},
      {"fingers", fingers},
      {"margin", 0},
      {"owner", "a"}};
}

struct Joined {
  JoinResult result;
  std::vector<std::string> problems;
};

Joined join(const Document& doc, const std::vector<FlatPartPtr>& parts,
            JointCache* cache = nullptr) {
  Joined out;
  out.result = applyJoints(doc, parts, cache,
                           [&](const ProblemReport& p) { out.problems.push_back(p.text); });
  return out;
}

bool hasProblem(const Joined& j, const std::string& part) {
  return std::any_of(j.problems.begin(), j.problems.end(),
                     [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

TEST(JointApplication, CornersAreFingerJointedWithoutSharedVolume) {
  // Declared joints over edges of equal and unequal length, and a joint found by itself.
  struct Case {
    const char* name;
    double wallWidth;
    bool declared;
    bool message;
  };
  for (Case c : {Case{"declared", 50, true, false}, Case{"0.3 shorter", 49.7, true, false},
                 Case{"0.6 shorter", 49.4, true, true}, Case{"automatic", 50, false, false}}) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(t) + " mm, clearance " +
                     std::to_string(clearance));
        Corner k = corner(t, c.wallWidth);
        Document doc =
            c.declared ? documentWith(t, clearance,
                                      {{"joints", Json::array({fingerJoint("j1", c.wallWidth)})}})
                       : documentWith(t, clearance, {{"autoFinger", true}});
        // Without joints the two plates overlap where they meet.
        ASSERT_EQ(sharedPairs({k.base, k.wall}).size(), 1u);
        Joined j = join(doc, {k.base, k.wall});
        ASSERT_EQ(j.result.parts.size(), 2u);
        EXPECT_EQ(sharedPairs(j.result.parts), std::vector<std::string>{});
        EXPECT_NE(j.result.parts[0], k.base);
        EXPECT_NE(j.result.parts[1], k.wall);
        EXPECT_EQ(hasProblem(j, "un borde mide"), c.message)
            << ::testing::PrintToString(j.problems);
        EXPECT_EQ(j.problems.size(), c.message ? 1u : 0u) << ::testing::PrintToString(j.problems);
        ASSERT_EQ(j.result.crossings.size(), 1u);
        const Json& x = j.result.crossings[0];
        EXPECT_EQ(x["kind"], "finger");
        EXPECT_EQ(x["cut"], true);
        EXPECT_EQ(x.contains("jointId"), c.declared);
      }
    }
  }
}

TEST(JointApplication, AutomaticJointsNeverDuplicateDeclaredOnes) {
  Corner k = corner(3);
  Document doc = documentWith(
      3, 0.1, {{"autoFinger", true}, {"joints", Json::array({fingerJoint("j1", 50)})}});
  Joined j = join(doc, {k.base, k.wall});
  ASSERT_EQ(j.result.crossings.size(), 1u);
  EXPECT_EQ(j.result.crossings[0]["jointId"], "j1");
  EXPECT_EQ(sharedPairs(j.result.parts), std::vector<std::string>{});

  // Alone, the automatic joint is named after the pair.
  Joined a = join(documentWith(3, 0.1, {{"autoFinger", true}}), {k.base, k.wall});
  ASSERT_EQ(a.result.crossings.size(), 1u);
  EXPECT_EQ(a.result.crossings[0]["a"], "b/pieza");
  EXPECT_FALSE(a.result.crossings[0].contains("jointId"));
}

TEST(JointApplication, RefusedJointsLeaveBothPartsWhole) {
  // Edges too far apart, a missing part, an edge inside the material, a comb that splits a part.
  struct Case {
    const char* name;
    Corner parts;
    Json joint;
    std::string problem;
  };
  Corner thin = corner(3, 50, 2);  // a wall lower than the notches are deep
  Corner far = corner(3);
  far.wall = moved(far.wall, {-7, 0, 7});  // mid-lines 7.8 mm apart
  Json inside = fingerJoint("j1", 50);
  inside["a"]["from"] = {{"x", 20}, {"y", 50}};
  inside["a"]["to"] = {{"x", 20}, {"y", 0}};
  Json missing = fingerJoint("j1", 50);
  missing["b"]["partPath"] = "oculta/pieza";
  for (const Case& c :
       {Case{"far", far, fingerJoint("j1", 50), "los dos bordes quedaron a"},
        Case{"missing", corner(3), missing,
             "uni\u00F3n j1: falta una de las dos piezas (\u00BFoculta o borrada?)"},
        Case{"inside", corner(3), inside, "no cae sobre el contorno de \u00ABb/pieza\u00BB"},
        Case{"split", thin, fingerJoint("j1", 50), "rechazada en ambas piezas"}}) {
    SCOPED_TRACE(c.name);
    Document doc = documentWith(3, 0.1, {{"joints", Json::array({c.joint})}});
    Joined j = join(doc, {c.parts.base, c.parts.wall});
    EXPECT_TRUE(hasProblem(j, c.problem)) << ::testing::PrintToString(j.problems);
    ASSERT_EQ(j.result.parts.size(), 2u);
    EXPECT_EQ(j.result.parts[0]->nominal.outer, c.parts.base->nominal.outer);
    EXPECT_EQ(j.result.parts[1]->nominal.outer, c.parts.wall->nominal.outer);
    for (const Json& x : j.result.crossings) EXPECT_EQ(x["cut"], false) << x.dump();
  }
}

TEST(JointApplication, NearEdgesAreStillJointed) {
  // 3 mm plates whose edges' mid-lines are 4.95 mm apart are within reach of a comb.
  Corner k = corner(3);
  k.wall = moved(k.wall, {-5, 0, 5});
  Document doc = documentWith(3, 0.1, {{"joints", Json::array({fingerJoint("j1", 50)})}});
  Joined j = join(doc, {k.base, k.wall});
  EXPECT_EQ(j.problems, std::vector<std::string>{});
  ASSERT_EQ(j.result.crossings.size(), 1u);
  EXPECT_EQ(j.result.crossings[0]["cut"], true);
}

TEST(JointApplication, CrossingPlatesAreSlottedWhenAutomaticSlotsAreOn) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      // Two plates standing across each other, both x 0..100 in their planes.
      FlatPartPtr a =
          plate("a/pieza", 0, 0, 100, 40, makeFrame({0, 50, 0}, {1, 0, 0}, {0, -1, 0}), t);
      FlatPartPtr b =
          plate("c/pieza", 0, 0, 100, 40, makeFrame({50, 0, 0}, {0, 1, 0}, {1, 0, 0}), t);
      ASSERT_EQ(sharedPairs({a, b}).size(), 1u);
      Joined off = join(documentWith(t, clearance), {a, b});
      EXPECT_EQ(off.result.parts[0], a);
      EXPECT_TRUE(off.result.crossings.empty());
      Joined j = join(documentWith(t, clearance, {{"autoSlots", true}}), {a, b});
      EXPECT_EQ(sharedPairs(j.result.parts), std::vector<std::string>{});
      ASSERT_EQ(j.result.crossings.size(), 1u);
      EXPECT_EQ(j.result.crossings[0]["kind"], "cross");
      EXPECT_EQ(j.result.crossings[0]["cut"], true);
    }
  }
}

TEST(JointApplication, UnchangedPartsComeBackFromTheCache) {
  Corner k = corner(3);
  FlatPartPtr loose =
      plate("l/pieza", 0, 0, 30, 30, makeFrame({300, 0, 0}, {1, 0, 0}, {0, 0, 1}), 3);
  Document doc = documentWith(3, 0.1, {{"autoFinger", true}});
  JointCache cache;
  Joined first = join(doc, {k.base, k.wall, loose}, &cache);
  Joined second = join(doc, {k.base, k.wall, loose}, &cache);
  ASSERT_EQ(second.result.parts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(first.result.parts[i], second.result.parts[i]);
  EXPECT_EQ(second.result.parts[2], loose);
  EXPECT_EQ(first.result.crossings, second.result.crossings);
  // The corner's automatic joints were found once; an equal copy of a part is as good as itself.
  EXPECT_EQ(cache.fingers.misses, 1u);
  EXPECT_EQ(cache.fingers.hits, 1u);
  Joined copied = join(doc, {k.base, moved(k.wall, {0, 0, 0}), loose}, &cache);
  EXPECT_EQ(cache.fingers.hits, 2u);
  EXPECT_EQ(copied.result.crossings, first.result.crossings);
  // A wall slid along the base's edge is jointed where it stands now, as without a cache.
  std::vector<FlatPartPtr> slid = {k.base, moved(k.wall, {0, 20, 0}), loose};
  Joined again = join(doc, slid, &cache);
  EXPECT_EQ(cache.fingers.misses, 2u);
  const FlatPart& base = *again.result.parts[0];
  EXPECT_EQ(base.nominal.outer, join(doc, slid).result.parts[0]->nominal.outer);
  EXPECT_NE(base.nominal.outer, first.result.parts[0]->nominal.outer);
}

TEST(JointApplication, DocumentHolesCutMarkOrAreReported) {
  FlatPartPtr p = plate("p/pieza", 0, 0, 100, 60, IDENTITY_FRAME, 3);
  auto hole = [](const std::string& id, double x, const char* kind) {
    Json h{{"id", id}, {"partPath", "p/pieza"}, {"at", {{"x", x}, {"y", 30}}}, {"d", 5}};
    if (kind) h["kind"] = kind;
    return h;
  };
  struct Case {
    Json hole;
    size_t holes, engraved;
    bool reported;
  };
  for (const Case& c :
       {Case{hole("ag:1", 50, nullptr), 1, 0, false}, Case{hole("ag:2", 50, "mark"), 0, 1, false},
        Case{hole("ag:3", 150, nullptr), 0, 0, true}}) {
    SCOPED_TRACE(c.hole.dump());
    Joined j = join(documentWith(3, 0.1, {{"holes", Json::array({c.hole})}}), {p});
    ASSERT_EQ(j.result.parts.size(), 1u);
    EXPECT_NEAR(std::fabs(signedArea(j.result.parts[0]->nominal.outer)), 6000, 1e-9);
    EXPECT_EQ(j.result.parts[0]->nominal.holes.size(), c.holes);
    EXPECT_EQ(j.result.parts[0]->engrave.size(), c.engraved);
    EXPECT_EQ(hasProblem(j, "agujero ag:3 en \u00ABp/pieza\u00BB: "), c.reported)
        << ::testing::PrintToString(j.problems);
  }
}

TEST(PartEdges, SupportingLinesOfTheOutline) {
  // An L-shaped plate: its notch's two inner sides are not supporting lines.
  auto p = std::make_shared<FlatPart>(*plate("p/pieza", 0, 0, 1, 1, IDENTITY_FRAME, 3));
  p->nominal = makeRegion({{0, 0}, {100, 0}, {100, 40}, {60, 40}, {60, 80}, {0, 80}});
  std::vector<StraightEdge> edges = partEdges(*p);
  std::vector<double> lengths;
  for (const StraightEdge& e : edges) lengths.push_back(e.length);
  std::sort(lengths.begin(), lengths.end());
  EXPECT_EQ(lengths, (std::vector<double>{40, 60, 80, 100}));
  for (const StraightEdge& e : edges) {
    EXPECT_NEAR(e.a.z, 1.5, 1e-12);
    // Inward points into the material from the edge's middle.
    Vec3 in = add3(e.mid, scale3(e.inward, 0.5));
    EXPECT_TRUE(insideRegion(p->nominal, {in.x, in.y})) << e.id;
  }
}

}  // namespace
}  // namespace varkel
