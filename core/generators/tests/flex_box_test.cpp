// The flex box: its parts with and without a lid, adjusted and refused parameters, the wall's
// tabs in the plates' slots through the volume oracle, and the bent wall on the base's edge.
#include "generators/flex_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "kernel/bend_surface.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::expectPlay;
using testing::partById;
using testing::sharedPairs;

MaterialInfo ply(double t = 3) {
  MaterialInfo m = testing::plywood(t);
  m.id = "ply-" + std::to_string(static_cast<int>(t));
  m.kerf = 0.15;
  m.bendK = 0.5;
  m.sheet = {1000, 1000, 5};
  return m;
}

std::vector<std::string> ids(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> out;
  for (const FlatPartPtr& p : parts) out.push_back(p->id + " " + p->label);
  return out;
}

// Tabs of the wall: the notches of its outline above the top edge and below the bottom one.
struct Tabs {
  int top = 0, bottom = 0;
};
Tabs tabsOf(const FlatPart& wall, double d) {
  Tabs tabs;
  const Ring& r = wall.nominal.outer;
  for (size_t i = 0; i < r.size(); ++i) {
    const Vec2 a = r[i], b = r[(i + 1) % r.size()];
    if (a.y == b.y && a.y < -1e-9) ++tabs.top;
    if (a.y == b.y && a.y > d + 1e-9) ++tabs.bottom;
  }
  return tabs;
}

TEST(FlexBox, DefaultBoxWithAndWithoutLid) {
  const std::vector<FlatPartPtr> parts = flexBox(Json::object(), ply(), {0.1, {}});
  EXPECT_EQ(ids(parts), (std::vector<std::string>{"base BASE", "pared PARED", "tapa TAPA"}));
  const FlatPart& wall = partById(parts, "pared");
  EXPECT_NEAR(regionBounds(wall.nominal).maxY, 64 + 3, 1e-9);  // 64 tall, tabs 3 below
  EXPECT_TRUE(wall.hinge.is_null());
  EXPECT_FALSE(wall.openCuts.empty());
  // Four straight sides, the front one split by the seam: tabs on each, top and bottom.
  const Tabs tabs = tabsOf(wall, 64);
  EXPECT_GE(tabs.bottom, 5);
  EXPECT_EQ(tabs.top, tabs.bottom);
  for (const FlatPartPtr& p : parts) EXPECT_TRUE(isOrthonormalFrame(p->frame)) << p->id;

  const std::vector<FlatPartPtr> open = flexBox(Json{{"lid", false}}, ply(), {0.1, {}});
  EXPECT_EQ(ids(open), (std::vector<std::string>{"base BASE", "pared PARED"}));
  const FlatPart& openWall = partById(open, "pared");
  EXPECT_NEAR(regionBounds(openWall.nominal).minY, 0, 1e-9);  // nothing rises above
  EXPECT_NEAR(regionBounds(openWall.nominal).maxY, 67 + 3, 1e-9);
  EXPECT_EQ(tabsOf(openWall, 67).top, 0);
}

TEST(FlexBox, SlotsMatchInBothPlates) {
  const std::vector<FlatPartPtr> parts = flexBox(Json::object(), ply(), {0.2, {}});
  const FlatPart& base = partById(parts, "base");
  const FlatPart& lid = partById(parts, "tapa");
  ASSERT_EQ(base.nominal.holes.size(), lid.nominal.holes.size());
  EXPECT_FALSE(base.nominal.holes.empty());
  // The base faces down: mirrored outline, holes at the same places in plan.
  double baseArea = 0, lidArea = 0;
  for (const Ring& h : base.nominal.holes) baseArea += std::fabs(signedArea(h));
  for (const Ring& h : lid.nominal.holes) lidArea += std::fabs(signedArea(h));
  EXPECT_NEAR(baseArea, lidArea, 1e-9);
  for (const Ring& h : base.nominal.holes) {
    Vec2 c{0, 0};
    for (Vec2 p : h) c = add2(c, scale2(p, 1.0 / h.size()));
    const Vec3 world = frameToWorld(base.frame, c);
    bool matched = false;
    for (const Ring& other : lid.nominal.holes) {
      const LocalPoint local = worldToFrame(lid.frame, world);
      matched = matched || pointInRing(other, {local.x, local.y});
    }
    EXPECT_TRUE(matched);
  }
}

TEST(FlexBox, WallTabsSitInTheSlots) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      for (bool lid : {true, false}) {
        SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance) +
                     (lid ? ", lid" : ", open"));
        const Json params{{"lid", lid}, {"height", 90}, {"radius", 30}};
        const std::vector<FlatPartPtr> parts = flexBox(params, ply(t), {clearance, {}});
        EXPECT_EQ(sharedPairs(parts), std::vector<std::string>{});
        // The tabs are held with half the clearance each way, along both plan axes.
        expectPlay(parts, "pared", "base", {1, 0, 0}, clearance / 2);
        expectPlay(parts, "pared", "base", {0, 1, 0}, clearance / 2);
        if (lid) expectPlay(parts, "pared", "tapa", {1, 0, 0}, clearance / 2);
      }
    }
  }
}

TEST(FlexBox, BentWallStandsOnTheBaseEdge) {
  const double t = 3;
  const std::vector<FlatPartPtr> parts = flexBox(Json::object(), ply(t), {0.2, {}});
  const FlatPart& wall = partById(parts, "pared");
  const BendSpec bend = bendFromJson(wall.bend);
  const double L = developedLength(bend), d = 64, W = 180, D = 110, R = 25;
  for (double x = 0; x <= L; x += 1.3) {
    // The bottom edge's outer face, bent and placed: on the drawn outline, on the base's top.
    const Vec3 local = bendPoint(bend, {x, d}, t);
    const Vec3 q = frameToWorld(wall.frame, {local.x, local.y}, local.z);
    EXPECT_NEAR(q.z, t, 1e-9);
    const double dx = std::max({R - q.x, q.x - (W - R), 0.0});
    const double dy = std::max({R - q.y, q.y - (D - R), 0.0});
    const double off =
        dx == 0 || dy == 0
            ? std::min({std::fabs(q.x), std::fabs(q.x - W), std::fabs(q.y), std::fabs(q.y - D)})
            : std::fabs(std::hypot(dx, dy) - R);
    EXPECT_LT(off, 0.06) << x;
  }
}

TEST(FlexBox, AdjustedAndRefused) {
  const MaterialInfo m = ply(3);
  // A radius below three thicknesses is raised by the generator, told by the checks.
  EXPECT_EQ(flexBoxAdjust(Json{{"radius", 5}}, m)["radius"], 9);
  EXPECT_EQ(flexBoxProblems(Json{{"radius", 5}}, m),
            (std::vector<std::string>{
                "el radio de las esquinas tiene que ser de por lo menos 9 mm: tres espesores"}));
  EXPECT_EQ(flexBox(Json{{"radius", 5}}, m, {}).size(), 3u);
  struct Case {
    Json params;
    std::vector<std::string> problems;
  };
  for (const Case& c : std::vector<Case>{
           {Json::object(), {}},
           {Json{{"width", 60}},
            {"con esquinas de 25 mm, el largo y el ancho tienen que medir por lo menos 65 mm: los "
             "lados rectos llevan las lenguetas"}},
           {Json{{"height", 15}},
            {"el alto tiene que ser de por lo menos 24 mm: entre las placas queda la pared"}},
           {Json{{"width", "ancho"}},
            {"las medidas de la caja flexible tienen que ser numeros de hasta 1000000 mm"}},
           {Json{{"height", 1e300}},
            {"las medidas de la caja flexible tienen que ser numeros de hasta 1000000 mm"}},
       }) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(flexBoxProblems(c.params, m), c.problems);
  }
  try {
    flexBox(Json{{"depth", "x"}}, m, {});
    ADD_FAILURE() << "built";
  } catch (const FlexBoxError& e) {
    EXPECT_EQ(std::string(e.what()),
              "las medidas de la caja flexible tienen que ser numeros de hasta 1000000 mm");
  }
  EXPECT_THROW(flexBox(Json{{"pattern", {{"family", "fractal"}}}}, m, {}), HingeError);
  // Slits per column from a file are held to the form's largest: the wall still builds.
  EXPECT_EQ(
      flexBox(Json{{"pattern", {{"slits", 1e9}, {"bridge", 1}}}, {"height", 200}}, m, {}).size(),
      3u);
}

TEST(FlexBox, Warnings) {
  MaterialInfo small = ply(3);
  small.sheet = {300, 300, 5};
  const std::vector<FlatPartPtr> parts = flexBox(Json::object(), small, {});
  const std::vector<std::string> sheet = flexBoxSheetWarnings(parts, small);
  ASSERT_EQ(sheet.size(), 1u);
  EXPECT_EQ(sheet[0].rfind("la tira de la pared mide ", 0), 0u);
  EXPECT_NE(sheet[0].find(" y la plancha util 290 x 290: no entra entera"), std::string::npos);
  // 70 mm tall: slits of 19.33 mm, R ≈ 4·40·3/19.33.
  EXPECT_FALSE(flexBoxCornerWarning(Json::object(), small));
  EXPECT_EQ(flexBoxCornerWarning(Json{{"radius", 15}}, small),
            std::optional<std::string>(
                "las esquinas de 15 mm son más cerradas de lo que este patrón permite (≈24.8 mm, "
                "estimado): juntá las columnas, alargá las hendiduras o usá un patrón más "
                "flexible"));
}

}  // namespace
}  // namespace varkel
