// Axle holes: their size, where they lie, the axle passing them through the oracle (square,
// tilted, round), the problems and lugs near an edge, and document lugs.
#include "joinery/axles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "joinery/joint_geometry.h"
#include "joinery/tests/placed_plates.h"
#include "model/materials.h"
#include "model/tree_ops.h"

namespace varkel {
namespace {

using testing::minus;
using testing::plate;
using testing::sharedPairs;
using testing::withRegion;

constexpr double kPi = std::numbers::pi;

// A rod of the axle's section standing along the frame's normal, as long as its thickness.
FlatPartPtr rod(double d, double length, const std::string& profile, const Frame& frame) {
  auto p = std::make_shared<FlatPart>();
  p->id = "eje/varilla";
  p->label = "EJE";
  p->thickness = length;
  p->nominal = makeRegion(profile == "square" ? rectRingCorners(-d / 2, -d / 2, d / 2, d / 2)
                                              : circleRing({0, 0}, d, 32));
  p->frame = frame;
  AxisRecord axis;
  axis.diameter = d;
  axis.length = length;
  axis.profile = profile;
  p->axis = axisRecordJson(axis);
  return p;
}

// An 80 × 80 plate centred on the z axis at height z.
FlatPartPtr floorAt(const std::string& id, double z, double t) {
  FlatPartPtr p = plate(id, -40, -40, 40, 40, makeFrame({0, 0, z}, {1, 0, 0}, {0, 0, 1}), t);
  auto named = std::make_shared<FlatPart>(*p);
  named->label = "PISO";
  return named;
}

std::vector<FlatPartPtr> drilled(const std::vector<FlatPartPtr>& parts,
                                 const std::vector<AxleHole>& holes) {
  std::vector<FlatPartPtr> out;
  for (const FlatPartPtr& p : parts) {
    FlatPartPtr cut = p;
    for (const AxleHole& h : holes) {
      if (h.partId != p->id) continue;
      if (h.lug) cut = withRegion(cut, union_({cut->nominal}, {makeRegion(*h.lug)}).front());
      cut = minus(cut, {h.ring});
    }
    out.push_back(cut);
  }
  return out;
}

TEST(AxleHoleDiameter, SectionDiagonalWidenedWhenOblique) {
  const double cos30 = std::cos(kPi / 6);
  EXPECT_NEAR(axleHoleDiameter(3, "round", 0.3), 3.3, 1e-12);
  EXPECT_NEAR(axleHoleDiameter(3, "square", 0.3), 3 * std::sqrt(2) + 0.3, 1e-12);
  EXPECT_NEAR(axleHoleDiameter(3, "square", 0.3) - 0.3, 4.243, 1e-3);
  EXPECT_NEAR(axleHoleDiameter(3, "square", 0.3, cos30), 3 * std::sqrt(2) / cos30 + 0.3, 1e-12);
  EXPECT_NEAR(axleHoleDiameter(3, "round", 0, -0.1), 15, 1e-12);  // never below cosine 0.2
  EXPECT_NEAR(axleHoleDiameter(3, "square", 0.2, 1, 6), std::hypot(6, 3) + 0.2, 1e-12);
}

// Round and square rods, upright and tilted 30°, in 3 and 6 mm plates with both plays: every
// hole sits on the axle line and the rod passes all of them.
TEST(AxleHoles, TheAxlePassesItsHoles) {
  for (const char* profile : {"round", "square"}) {
    for (double tilt : {0.0, kPi / 6}) {
      for (double t : {3.0, 6.0}) {
        for (double play : {0.2, 0.4}) {
          SCOPED_TRACE(std::string(profile) + ", tilted " + std::to_string(tilt) + ", " +
                       std::to_string(t) + " mm, play " + std::to_string(play));
          const Vec3 dir{std::sin(tilt), 0, std::cos(tilt)};
          FlatPartPtr axle = rod(3, 40, profile, makeFrame({0, 0, 0}, {0, 1, 0}, dir));
          std::vector<FlatPartPtr> parts{axle, floorAt("caja/abajo", 5, t),
                                         floorAt("caja/arriba", 25, t),
                                         floorAt("caja/lejos", 60, t)};
          std::vector<AxleHole> holes = axleHoles(parts, play);
          ASSERT_EQ(holes.size(), 2u);
          for (const AxleHole& h : holes) {
            const FlatPart& p = h.partId == "caja/abajo" ? *parts[1] : *parts[2];
            const Vec3 centre = frameToWorld(p.frame, h.at, p.thickness / 2);
            EXPECT_NEAR(length3(cross3(centre, dir)), 0, 1e-9);  // on the axle line
            EXPECT_EQ(h.ring.size(), 32u);
            EXPECT_NEAR(h.bearing, t / std::cos(tilt), 1e-9);
            EXPECT_EQ(h.problems.size(), tilt > 0 ? 1u : 0u);
          }
          EXPECT_EQ(sharedPairs(parts).size(), 2u);
          EXPECT_EQ(sharedPairs(drilled(parts, holes)), std::vector<std::string>{});
        }
      }
    }
  }
}

TEST(AxleHoles, ProblemsAndLugs) {
  const Frame upright = makeFrame({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // Oblique by 30° (bearing 3.5 mm for a 3 mm axle: no wobble warning).
  FlatPartPtr tilted = rod(
      3, 40, "round", makeFrame({0, 0, 0}, {0, 1, 0}, {std::sin(kPi / 6), 0, std::cos(kPi / 6)}));
  std::vector<AxleHole> holes = axleHoles({tilted, floorAt("caja/piso", 10, 3)}, 0.3);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0].problems,
            std::vector<std::string>{
                "el eje cruza «PISO» a 30° de la perpendicular: el agujero sale redondo y el eje "
                "entra en diagonal, así que le queda juego de más en un sentido"});

  // A 5 mm axle held by 3 mm of plate.
  holes = axleHoles({rod(5, 40, "round", upright), floorAt("caja/piso", 10, 3)}, 0.3);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0].problems,
            std::vector<std::string>{"«PISO» abraza el eje sobre 3.0 mm y el eje mide 5.0: va a "
                                     "bailar. Doblá el panel o poné un buje"});

  // 1 mm of material to the edge: a lug and no complaint; across the edge: the complaint.
  const double d = 3.3;  // hole of a 3 mm axle with play 0.3
  for (double gap : {1.0, -0.5}) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    FlatPartPtr edge = plate("caja/borde", -40, -40, d / 2 + gap, 40,
                             makeFrame({0, 0, 10}, {1, 0, 0}, {0, 0, 1}), 3);
    std::vector<AxleHole> h = axleHoles({rod(3, 40, "round", upright), edge}, 0.3);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].diameter, d, 1e-12);
    if (gap > 0) {
      EXPECT_TRUE(h[0].problems.empty());
      ASSERT_TRUE(h[0].lug);
      // With the lug the hole keeps 1.5 thicknesses of material on the outer side.
      FlatPartPtr cut = drilled({edge}, h).front();
      EXPECT_EQ(cut->nominal.holes.size(), 1u);
      EXPECT_NEAR(ringBounds(cut->nominal.outer).maxX, d / 2 + 4.5, 1e-3);
    } else {
      EXPECT_EQ(h[0].problems,
                std::vector<std::string>{"el eje sale por el borde de «caja/borde»"});
      EXPECT_FALSE(h[0].lug);
    }
  }

  // The axle's own node, a plate along the axle and one whose mid-plane lies more than 0.2 mm
  // beyond its end take no hole.
  FlatPartPtr own = floorAt("eje/tope", 10, 3);
  FlatPartPtr along =
      plate("caja/lado", -40, -40, 40, 40, makeFrame({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 3);
  EXPECT_TRUE(
      axleHoles({rod(3, 40, "round", upright), own, along, floorAt("caja/x", 38.85, 3)}, 0.3)
          .empty());
  EXPECT_EQ(axleHoles({rod(3, 40, "round", upright), floorAt("caja/x", 38.65, 3)}, 0.3).size(), 1u);
}

TEST(LugShape, TongueOrDisc) {
  const Ring disc = lugShape({5, 5}, 10, {0, 0}, 10);
  EXPECT_EQ(disc.size(), 32u);
  EXPECT_EQ(lugShape({5, 5}, 10, {0, 3}, 0).size(), 32u);
  // The outline is below (v points up into the part): the round end bulges down, the straight
  // end reaches 8 mm up.
  const Ring tongue = lugShape({5, 5}, 10, {0, 3}, 8);
  EXPECT_EQ(tongue.size(), 35u);
  EXPECT_NEAR(signedArea(tongue), 10 * 8 + kPi * 25 / 2, 0.2);
  const Bounds2 b = ringBounds(tongue);
  EXPECT_NEAR(b.minY, 0, 1e-9);
  EXPECT_NEAR(b.maxY, 13, 1e-9);
  EXPECT_NEAR(b.minX, 0, 1e-9);
  EXPECT_NEAR(b.maxX, 10, 1e-9);
}

TEST(ApplyLugs, EarsJoinTheirPartsOrAreReported) {
  Document doc = newDocument(materialPreset("ply-3"), Json{{"clearance", 0.1}}, "Orejas");
  doc = doc->withField("lugs", Json::array({Json{{"id", "or:1"},
                                                 {"partPath", "s1/pieza"},
                                                 {"at", Json{{"x", 50}, {"y", 2}}},
                                                 {"d", 12}},
                                            Json{{"id", "or:2"},
                                                 {"partPath", "s1/pieza"},
                                                 {"at", Json{{"x", 50}, {"y", 80}}},
                                                 {"d", 6}}}));
  FlatPartPtr part = plate("g1/s1/pieza", 0, 0, 100, 40, IDENTITY_FRAME);
  FlatPartPtr other = plate("g1/s2/pieza", 0, 0, 100, 40, IDENTITY_FRAME);
  std::vector<std::string> problems;
  std::vector<FlatPartPtr> out =
      applyLugs(doc, {part, other}, [&](const std::string& text) { problems.push_back(text); });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], other);
  // The round end sticks out 4 mm below the edge; the rest lies in the part.
  EXPECT_NEAR(ringBounds(out[0]->nominal.outer).minY, -4, 1e-9);
  // It adds the circular segment of the ear below the edge, 2 mm from its centre.
  EXPECT_NEAR(regionArea(out[0]->nominal), 4000 + 36 * std::acos(2.0 / 6) - 2 * std::sqrt(32.0),
              0.2);
  EXPECT_EQ(problems, std::vector<std::string>{"la oreja or:2 de «g1/s1/pieza» quedó suelta: no "
                                               "toca el contorno de la pieza"});
}

}  // namespace
}  // namespace varkel
