// Lid pivots: the hole ring and its refusals, holes found where the arms pass through the walls
// (the lid turning in them through the oracle), bound holes and their reports, lid pairs.
#include "joinery/pivots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "joinery/tests/placed_plates.h"
#include "model/materials.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::minus;
using testing::moved;
using testing::plate;
using testing::sharedPairs;
using testing::withRegion;

constexpr double kPi = std::numbers::pi;
constexpr double kWidth = 100, kDepth = 60, kReach = 16, kHeight = 50;

// A lid of thickness t lying at z = 50 between x = 0 and 100, with arms t wide from y = t
// reaching 16 mm out at both ends; its pivot runs along x at y = 1.5t, z = 50 + t/2.
FlatPartPtr lid(double t, const Frame& frame = makeFrame({0, 0, kHeight}, {1, 0, 0}, {0, 0, 1}),
                bool withLug = true) {
  auto p = std::make_shared<FlatPart>(*plate("n1/tapa", 0, 0, kWidth, kDepth, frame, t));
  p->label = "TAPA";
  p->nominal = makeRegion({{0, 0},
                           {kWidth, 0},
                           {kWidth, t},
                           {kWidth + kReach, t},
                           {kWidth + kReach, 2 * t},
                           {kWidth, 2 * t},
                           {kWidth, kDepth},
                           {0, kDepth},
                           {0, 2 * t},
                           {-kReach, 2 * t},
                           {-kReach, t},
                           {0, t}});
  p->lidPivot = Json{{"width", kWidth}, {"reach", kReach}, {"armDepth", t}, {"offset", t}};
  if (!withLug) p->lidPivot["sinOreja"] = true;
  return p;
}

// Walls standing in the planes x = −t..0 (left) and x = 100..100 + t (right).
FlatPartPtr wall(double t, bool left) {
  auto p = std::make_shared<FlatPart>(
      *plate(left ? "n2/izq" : "n2/der", 0, 0, 80, 80,
             makeFrame({left ? -t : kWidth, -10, 0}, {0, 1, 0}, {1, 0, 0}), t));
  p->label = left ? "LATERAL I" : "LATERAL D";
  return p;
}

// The lid turned by `angle` about its pivot.
FlatPartPtr turned(const FlatPartPtr& part, double t, double angle) {
  const Vec3 pivot{0, 1.5 * t, kHeight + t / 2};
  Frame f = part->frame;
  auto turn = [&](Vec3 v) { return rotateAboutAxis(v, {1, 0, 0}, angle); };
  f.origin = add3(pivot, turn(sub3(f.origin, pivot)));
  f.u = turn(f.u);
  f.v = turn(f.v);
  f.n = turn(f.n);
  auto copy = std::make_shared<FlatPart>(*part);
  copy->frame = f;
  return copy;
}

template <typename F>
std::string pivotError(F f) {
  try {
    f();
  } catch (const PivotError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PivotHoleRing, PointsAndRefusals) {
  EXPECT_EQ(pivotHoleRing({0, 0}, 5).size(), 32u);
  EXPECT_EQ(pivotHoleRing({0, 0}, 5, 8).size(), 8u);
  EXPECT_EQ(pivotError([] {
              pivotHoleRing({0, 0}, 0);
            }),
            "un agujero necesita diametro, y llego 0");
  EXPECT_EQ(pivotError([] {
              pivotHoleRing({0, 0}, 5, 7);
            }),
            "un agujero de pivote necesita al menos ocho puntos, llegaron 7");
  EXPECT_EQ(pivotError([] {
              pivotHoleRing({0, 0}, 5, 9.5);
            }),
            "un agujero de pivote necesita al menos ocho puntos, llegaron 9.5");
}

// The arms pass through both walls and the lid turns in its holes without touching them.
TEST(AutoLidHoles, ArmsTurnInTheirHoles) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      const double play = clearance + 0.2;
      FlatPartPtr l = lid(t);
      std::vector<FlatPartPtr> walls{wall(t, true), wall(t, false)};
      FlatPartPtr floor = plate("n3/base", -20, -20, 140, 80, IDENTITY_FRAME, t);
      std::vector<PivotHole> holes = autoLidHoles({l, walls[0], walls[1], floor}, play);
      ASSERT_EQ(holes.size(), 2u);
      for (size_t i = 0; i < 2; ++i) {
        const PivotHole& h = holes[i];
        EXPECT_EQ(h.lidId, "n1/tapa");
        EXPECT_EQ(h.partId, walls[i]->id);
        EXPECT_NEAR(h.at.x, 10 + 1.5 * t, 1e-9);
        EXPECT_NEAR(h.at.y, kHeight + t / 2, 1e-9);
        EXPECT_NEAR(h.diameter, std::hypot(t, t) + play, 1e-12);
        EXPECT_EQ(h.bearing, t);
        ASSERT_TRUE(h.lug);
        EXPECT_NEAR(distance2(h.lug->front(), h.at), h.diameter / 2 + 1.5 * t, 1e-9);
        Region withLug = union_({walls[i]->nominal}, {makeRegion(*h.lug)}).front();
        walls[i] = minus(withRegion(walls[i], withLug), {h.ring});
      }
      EXPECT_EQ(sharedPairs({l, walls[0], walls[1]}).size(), 0u);
      for (double angle : {kPi / 4, kPi / 2}) {
        EXPECT_EQ(sharedPairs({turned(l, t, angle), walls[0], walls[1]}),
                  std::vector<std::string>{});
      }
      // Without the holes the arms run into the walls.
      EXPECT_EQ(sharedPairs({l, wall(t, true), wall(t, false)}).size(), 2u);
    }
  }
  // A lid that asks for no lug gets none.
  std::vector<PivotHole> bare = autoLidHoles(
      {lid(3, makeFrame({0, 0, kHeight}, {1, 0, 0}, {0, 0, 1}), false), wall(3, true)}, 0.3);
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_FALSE(bare[0].lug);
}

TEST(AutoLidHoles, OnlyWhereTheArmReachesSquareInsideTheWall) {
  const double t = 3;
  FlatPartPtr left = wall(t, true);
  // Moved away, twisted, or the hole too near the wall's edge: no hole.
  EXPECT_TRUE(autoLidHoles({moved(lid(t), {20, 0, 0}), left}, 0.3).empty());
  FlatPartPtr twisted =
      lid(t, makeFrame({0, 0, kHeight}, {std::cos(0.1), std::sin(0.1), 0}, {0, 0, 1}));
  EXPECT_TRUE(autoLidHoles({twisted, left}, 0.3).empty());
  EXPECT_TRUE(autoLidHoles({moved(lid(t), {0, -14, 0}), left}, 0.3).empty());
  EXPECT_EQ(autoLidHoles({moved(lid(t), {0, -7, 0}), left}, 0.3).size(), 1u);
  // An axle part or another lid is never drilled.
  auto axlePart = std::make_shared<FlatPart>(*left);
  axlePart->axis = Json{{"diameter", 3}, {"length", 10}};
  EXPECT_TRUE(autoLidHoles({lid(t), axlePart}, 0.3).empty());
}

TEST(BoundLidHoles, KeptHolesAndWhatTheyReport) {
  const double t = 3;
  FlatPartPtr left = wall(t, true);
  std::vector<LidBinding> bindings{{"n1/tapa", "n2/izq", {11.5, 51.5}},
                                   {"n1/tapa", "n9/ausente", {0, 0}}};
  std::vector<std::string> problems;
  auto collect = [&](const std::string& text) { problems.push_back(text); };
  std::vector<PivotHole> holes = boundLidHoles({lid(t), left}, bindings, 0.3, collect);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0].partId, "n2/izq");
  EXPECT_TRUE(problems.empty());

  // Moving the lid away reports the arm instead of silently dropping the hole.
  EXPECT_TRUE(boundLidHoles({moved(lid(t), {20, 0, 0}), left}, bindings, 0.3, collect).empty());
  // Near the wall's edge a bound hole is still cut: its checks were passed when it was found.
  EXPECT_EQ(boundLidHoles({moved(lid(t), {0, -14, 0}), left}, bindings, 0.3, collect).size(), 1u);
  FlatPartPtr twisted =
      lid(t, makeFrame({0, 0, kHeight}, {std::cos(0.1), std::sin(0.1), 0}, {0, 0, 1}));
  EXPECT_TRUE(boundLidHoles({twisted, left}, bindings, 0.3, collect).empty());
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "«TAPA»: el brazo no alcanza todo el espesor de «LATERAL I». Acerca la tapa o "
                "aumenta el brazo.",
                "«TAPA» quedo torcida respecto de «LATERAL I»: el eje entraria en diagonal y el "
                "agujero de giro no se puede hacer. Enderezala y el pivote vuelve solo."}));
}

TEST(LidPairs, BindingsPresentAndAutomaticHoles) {
  const double t = 3;
  Document doc = newDocument(materialPreset("ply-3"), Json{{"clearance", 0.1}}, "Tapas");
  doc = doc->withField("tLidBindings",
                       Json::array({Json{{"lidId", "g1/n1/tapa"},
                                         {"panelId", "g1/n2/izq"},
                                         {"at", Json{{"x", 11.5}, {"y", 51.5}}}},
                                    Json{{"lidId", "g1/n1/tapa"}, {"panelId", "g1/n7/gone"}}}));
  auto placed = [](FlatPartPtr p) {
    auto copy = std::make_shared<FlatPart>(*p);
    copy->id = "g1/" + p->id;
    return FlatPartPtr(copy);
  };
  // The lid moved off its left wall still pairs with it through the binding; the right wall
  // pairs through its automatic hole.
  FlatPartPtr l = placed(moved(lid(t), {0, 0, 0}));
  std::vector<FlatPartPtr> parts{l, placed(wall(t, true)), placed(wall(t, false))};
  EXPECT_EQ(lidPairs(parts, doc),
            (std::set<std::string>{pairKey("n1/tapa", "n2/izq"), pairKey("n1/tapa", "n2/der")}));
  std::vector<LidBinding> found = findLidBindings(doc, parts);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].lidId, "g1/n1/tapa");
  EXPECT_EQ(found[1].panelId, "g1/n2/der");
  EXPECT_NEAR(found[1].at.x, 14.5, 1e-9);
  EXPECT_NEAR(found[1].at.y, 51.5, 1e-9);
  ASSERT_EQ(lidBindingsOf(doc).size(), 2u);
  EXPECT_NEAR(lidBindingsOf(doc)[0].at.y, 51.5, 1e-12);
}

}  // namespace
}  // namespace varkel
