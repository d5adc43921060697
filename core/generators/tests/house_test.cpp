// The house: its parts, frames and combs, the roof tabs in their slots and every other fit
// through the assembly oracle, the clamped openings and the validation.
#include "generators/house.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "joinery/finger_joints.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::expectPlay;
using testing::partById;
using testing::plywood;
using testing::sharedPairs;

std::vector<std::string> idsAndLabels(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> out;
  for (const FlatPartPtr& p : parts) out.push_back(p->id + " " + p->label);
  return out;
}

std::string houseError(const Json& params, double thickness = 3) {
  try {
    house(params, plywood(thickness), {0, {}});
  } catch (const HouseError& e) {
    return e.what();
  }
  return "(built)";
}

// Stretches of the outline lying on the line x = at (vertical) or y = at (horizontal).
int runsOnLine(const Ring& ring, bool horizontal, double at) {
  int runs = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    const double pa = horizontal ? a.y : a.x, pb = horizontal ? b.y : b.x;
    if (std::fabs(pa - at) < 1e-9 && std::fabs(pb - at) < 1e-9) ++runs;
  }
  return runs;
}

// An outline that doubles back on itself somewhere: a spike of no width.
bool hasSpike(const Ring& ring) {
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[(i + ring.size() - 1) % ring.size()], p = ring[i];
    const Vec2 b = ring[(i + 1) % ring.size()];
    const Vec2 d1 = sub2(p, a), d2 = sub2(b, p);
    if (std::fabs(cross2(d1, d2)) < 1e-9 && dot2(d1, d2) < 0) return true;
  }
  return false;
}

double holesArea(const Region& region) {
  double area = 0;
  for (const Ring& hole : region.holes) area += std::fabs(signedArea(hole));
  return area;
}

TEST(House, DefaultHouseHasSevenPlates) {
  GeneratorResult r = house(Json::object(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "casa");
  EXPECT_EQ(r.label, "Casa a dos aguas");
  EXPECT_EQ(idsAndLabels(r.parts),
            (std::vector<std::string>{"frente FRENTE", "fondo FONDO", "pared-izq PARED I",
                                      "pared-der PARED D", "piso PISO", "techo-der TECHO D",
                                      "techo-izq TECHO I"}));
  const double y = std::hypot(70, 45);
  EXPECT_NEAR(r.size.x, 140 + 2 * 70 / y * 6, 1e-9);
  EXPECT_EQ(r.size.y, 112);
  EXPECT_EQ(r.size.z, 125);
  for (const FlatPartPtr& p : r.parts) {
    SCOPED_TRACE(p->id);
    EXPECT_TRUE(isOrthonormalFrame(p->frame));
    EXPECT_FALSE(hasSpike(p->nominal.outer));
  }
  // Floor combs of 4 across and 3 along, standing out of the 134 × 94 floor.
  const Ring& floor = partById(r.parts, "piso").nominal.outer;
  EXPECT_EQ(runsOnLine(floor, true, -3), 4);
  EXPECT_EQ(runsOnLine(floor, true, 97), 4);
  EXPECT_EQ(runsOnLine(floor, false, -3), 3);
  EXPECT_EQ(runsOnLine(floor, false, 137), 3);
  // Corner combs of 2 notches in the gables, 3 in the side walls.
  const FlatPart& front = partById(r.parts, "frente");
  EXPECT_EQ(runsOnLine(front.nominal.outer, false, 137), 2);
  EXPECT_EQ(runsOnLine(front.nominal.outer, false, 3), 2);
  EXPECT_EQ(runsOnLine(partById(r.parts, "pared-der").nominal.outer, false, 3), 3);
  // The door in the front only, two windows in each side wall, four slots in each roof panel.
  EXPECT_EQ(front.nominal.holes.size(), 1u);
  EXPECT_NEAR(holesArea(front.nominal), 26 * 42, 1e-6);
  EXPECT_TRUE(partById(r.parts, "fondo").nominal.holes.empty());
  EXPECT_NEAR(holesArea(partById(r.parts, "pared-izq").nominal), 2 * 22 * 20, 1e-6);
  EXPECT_EQ(partById(r.parts, "techo-der").nominal.holes.size(), 4u);
  // The roof panels meet at the ridge.
  const FlatPart& roof = partById(r.parts, "techo-der");
  const Vec3 ridge = frameToWorld(roof.frame, {y + 6, 50});
  EXPECT_NEAR(ridge.x, 70, 1e-9);
  EXPECT_NEAR(ridge.z, 125, 1e-9);
}

TEST(House, SummaryOfTheDefaultRoof) {
  HouseSummary s = houseSummary(Json::object(), plywood(3));
  EXPECT_NEAR(s.slope, 83.2166, 1e-4);
  EXPECT_NEAR(s.pitchDeg, 32.735, 1e-3);
  EXPECT_EQ(s.roofTabs, 2);
  EXPECT_NEAR(s.tabWidth, (s.slope - 18) / 3, 1e-12);
  EXPECT_NEAR(s.tabWidth, 21.7, 0.05);
  EXPECT_EQ(s.ridgeHeight, 125);
  // A longer slope takes more tabs, each kept apart by the margins.
  HouseSummary wide = houseSummary(Json{{"width", 400}, {"roofRise", 100}}, plywood(3));
  EXPECT_EQ(wide.roofTabs, 1 + fingerCountFor(wide.slope, 1.6 * 14));
}

// Houses of several shapes in 3 and 6 mm, pressed and loose: no two plates share volume, and
// pressed they fill exactly the walls, the floor, the gable triangles and the roof panels, so
// every tab fills its slot or notch.
TEST(House, NoTwoPlatesShareVolumeAndPressedTabsFillTheirSlots) {
  for (const Json& params : std::vector<Json>{
           Json::object(),
           Json{{"width", 300}, {"depth", 200}, {"roofRise", 13}, {"overhang", 1}},
           Json{{"width", 70},
                {"depth", 60},
                {"wallHeight", 40},
                {"roofRise", 120},
                {"fingerWidth", 30},
                {"door", nullptr},
                {"windowsPerSide", 0}},
           Json{{"depth", 180},
                {"windowsPerSide", 5},
                {"window", Json{{"width", 100}, {"height", 100}}},
                {"door", Json{{"width", 200}, {"height", 200}}}},
       }) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        SCOPED_TRACE(params.dump() + " " + std::to_string(t) + " mm, clearance " +
                     std::to_string(clearance));
        GeneratorResult r = house(params, plywood(t), {clearance, {}});
        EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
        if (clearance > 0) continue;
        const Json opened = houseOpenings(params, t);
        const double W = numberParam(params, "width", 140), D = numberParam(params, "depth", 100);
        const double Hw = numberParam(params, "wallHeight", 80);
        const double R = numberParam(params, "roofRise", 45);
        const double ov = numberParam(params, "overhang", 6);
        const double y = std::hypot(W / 2, R), g = W - 2 * t, h = D - 2 * t;
        double openings = 0;
        if (const Json* door = member(opened, "door"); door && door->is_object()) {
          openings += numberParam(*door, "width", 0) * numberParam(*door, "height", 0);
        }
        if (const double windows = numberParam(opened, "windowsPerSide", 2); windows > 0) {
          const Json& window = opened.at("window");
          openings +=
              2 * windows * numberParam(window, "width", 0) * numberParam(window, "height", 0);
        }
        const double volume = W * D * Hw - g * h * Hw + g * h * t + W * R * t +
                              2 * (y + ov) * (D + 2 * ov) * t - openings * t;
        EXPECT_NEAR(checkAssembly(r.parts).totalVolume, volume, 1e-7 * volume);
      }
    }
  }
}

TEST(House, TabsSitInTheirNotchesAndSlotsWithThePlay) {
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      GeneratorResult r = house(Json::object(), plywood(t), {clearance, {}});
      const double play = clearance / 2;
      for (const char* gable : {"frente", "fondo"}) {
        expectPlay(r.parts, "piso", gable, x, play);
        for (const char* side : {"pared-izq", "pared-der"})
          expectPlay(r.parts, gable, side, z, play);
      }
      for (const char* side : {"pared-izq", "pared-der"})
        expectPlay(r.parts, "piso", side, y, play);
      // Across a roof slot the gable has half the clearance each side; along the slope the
      // end flanks of the tab row keep their place, so the row has a quarter each way.
      for (const char* roof : {"techo-der", "techo-izq"}) {
        const Vec3 slope = partById(r.parts, roof).frame.u;
        for (const char* gable : {"frente", "fondo"}) {
          expectPlay(r.parts, roof, gable, y, play);
          expectPlay(r.parts, roof, gable, slope, clearance / 4);
        }
      }
    }
  }
}

TEST(House, OpeningsAreClampedToTheWalls) {
  struct Case {
    Json params;
    Json door;
    double windows;
    double windowWidth, windowHeight;
  };
  const Json defaultDoor{{"width", 26}, {"height", 42}};
  for (const Case& c : std::vector<Case>{
           {Json::object(), defaultDoor, 2, 22, 20},
           {Json{{"door", Json{{"width", 26}, {"height", 200}}}},
            Json{{"width", 26}, {"height", 70.5}}, 2, 22, 20},
           {Json{{"door", Json{{"width", 1}, {"height", 2}}}}, Json{{"width", 3}, {"height", 3}}, 2,
            22, 20},
           {Json{{"door", nullptr}}, nullptr, 2, 22, 20},
           // Five windows 100/6 apart keep 3 mm of wall between them.
           {Json{{"windowsPerSide", 5}, {"window", Json{{"width", 40}, {"height", 90}}}},
            defaultDoor, 5, 100.0 / 6 - 3 - 0.5, 80 - 12 - 0.5},
           // Two wide windows on the default depth: 100/3 apart, at most 30.3 mm wide.
           {Json{{"window", Json{{"width", 45}, {"height", 20}}}}, defaultDoor, 2,
            100.0 / 3 - 3 - 0.5, 20},
           // One window keeps two thicknesses clear of each gable's inner face.
           {Json{{"windowsPerSide", 1}, {"window", Json{{"width", 200}, {"height", 20}}}},
            defaultDoor, 1, 100 - 12 - 0.5, 20},
           // A shallow house drops windows until they fit, and then to none.
           {Json{{"depth", 30}, {"windowsPerSide", 5}}, defaultDoor, 2, 6.5, 20},
           {Json{{"depth", 17}, {"windowsPerSide", 3}}, defaultDoor, 1, 4.5, 20},
           {Json{{"depth", 15}, {"windowsPerSide", 3}}, defaultDoor, 0, 3, 20},
           {Json{{"windowsPerSide", 40}}, defaultDoor, 5, 100.0 / 6 - 3 - 0.5, 20},
           {Json{{"windowsPerSide", 0.4}}, defaultDoor, 0, 22, 20},
       }) {
    SCOPED_TRACE(c.params.dump());
    const Json opened = houseOpenings(c.params, 3);
    if (c.door.is_null()) {
      EXPECT_TRUE(opened["door"].is_null());
    } else {
      EXPECT_NEAR(opened["door"]["width"].get<double>(), c.door["width"].get<double>(), 1e-9);
      EXPECT_NEAR(opened["door"]["height"].get<double>(), c.door["height"].get<double>(), 1e-9);
    }
    EXPECT_EQ(opened["windowsPerSide"].get<double>(), c.windows);
    EXPECT_NEAR(opened["window"]["width"].get<double>(), c.windowWidth, 1e-9);
    EXPECT_NEAR(opened["window"]["height"].get<double>(), c.windowHeight, 1e-9);
  }
}

// However wide the windows asked for, they stay apart and clear of the gables by a thickness.
TEST(House, WindowsNeverMeetEachOtherOrTheGables) {
  for (double depth : {40.0, 100.0, 300.0}) {
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(std::to_string(depth) + " mm deep, " + std::to_string(k) + " windows");
      const Json params{{"depth", depth},
                        {"windowsPerSide", k},
                        {"window", Json{{"width", 500}, {"height", 20}}}};
      GeneratorResult r = house(params, plywood(3), {0.2, {}});
      const Region& wall = partById(r.parts, "pared-der").nominal;
      const int windows = houseOpenings(params, 3)["windowsPerSide"].get<int>();
      ASSERT_EQ(wall.holes.size(), static_cast<size_t>(windows));
      std::vector<Bounds2> boxes;
      for (const Ring& hole : wall.holes) boxes.push_back(ringBounds(hole));
      std::sort(boxes.begin(), boxes.end(),
                [](const Bounds2& a, const Bounds2& b) { return a.minX < b.minX; });
      for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_GE(boxes[i].minX, (i == 0 ? 3 : boxes[i - 1].maxX) + 3);
      }
      if (!boxes.empty()) EXPECT_LE(boxes.back().maxX, depth - 6);
    }
  }
}

TEST(House, Validation) {
  struct Case {
    Json params;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {Json{{"width", 12},
                 {"depth", 12},
                 {"wallHeight", 9},
                 {"roofRise", 6},
                 {"overhang", 0.5},
                 {"fingerWidth", 0}},
            "el ancho (12) es muy chico para 3 mm de espesor; el fondo (12) es muy chico para 3 "
            "mm de espesor; la pared (9) es muy baja para 3 mm de espesor; la cumbrera sube muy "
            "poco (6); el techo queda casi plano y las lengüetas no agarran; el vuelo tiene que "
            "ser de 1 mm o más, o el agujero del techo se sale del panel; el ancho de diente debe "
            "ser mayor que cero"},
           {Json{{"roofRise", 6}},
            "la cumbrera sube muy poco (6); el techo queda casi plano y las lengüetas no agarran"},
           {Json{{"roofRise", 6.5}}, "(built)"},
           {Json{{"width", "ancho"}}, "el ancho (NaN) es muy chico para 3 mm de espesor"},
       }) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(houseError(c.params), c.message);
  }
  // A slope shorter than its two plain ends cannot take the roof's tabs.
  EXPECT_EQ(
      houseError(Json{{"width", 13}, {"roofRise", 6.1}, {"depth", 20}, {"wallHeight", 20}})
          .rfind("no se puede armar la unión: los margenes (18) consumen el borde entero (8.914",
                 0),
      0u);
}

}  // namespace
}  // namespace varkel
