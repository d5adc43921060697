// Sliding lids: the lid in its box slides out freely and is held with its play; the standalone
// lid with both rail kinds; the validation of both.
#include "generators/sliding_lid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "generators/box.h"
#include "generators/tests/box_fixtures.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::expectPlay;
using testing::movedBy;
using testing::partById;
using testing::plywood;
using testing::sharedPairs;

// Joins each id to its label in part order, so a single vector comparison pins the ids, the labels
// and the order in which the parts come out.
std::vector<std::string> idsOf(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> ids;
  for (const FlatPartPtr& p : parts) ids.push_back(p->id + " " + p->label);
  return ids;
}

// Whether the part, moved, shares volume with any of the others.
bool hitsAnything(const std::vector<FlatPartPtr>& parts, const FlatPart& part, Vec3 shift) {
  // The part is moved as a whole by a world-space shift, then tested against the others where they
  // rest. Its own id is skipped, because after a small shift it would still overlap its old
  // position.
  FlatPart moved = movedBy(part, shift);
  for (const FlatPartPtr& other : parts) {
    if (other->id != part.id && sharedVolume(moved, *other) > kSharedVolumeTolerance) return true;
  }
  return false;
}

// All the numbers follow from a play of 0.1 + 0.2 = 0.3 mm in a 180 × 110 box of 3 mm walls. The
// lid is 180 - 6 - 0.3 = 173.7 wide, and starts at 3 + 0.15 = 3.15.
TEST(SlidingLidInBox, DefaultBoxTakesThePlayOfTheFit) {
  GeneratorResult r = box(Json{{"lidStyle", "sliding"}}, plywood(3), {0.1, {}});
  EXPECT_EQ(idsOf(r.parts),
            (std::vector<std::string>{"frente FRENTE", "fondo FONDO", "lat-izq LATERAL I",
                                      "lat-der LATERAL D", "base BASE", "tapa TAPA DESLIZANTE",
                                      "guia-superior GUÍA SUPERIOR U",
                                      "soporte-inferior SOPORTE INFERIOR U"}));
  EXPECT_EQ(r.size, (Vec3{180, 110, 73}));
  const FlatPart& lid = partById(r.parts, "tapa");
  const Bounds2 b = regionBounds(lid.nominal);
  EXPECT_NEAR(b.maxX - b.minX, 173.7, 1e-9);
  // The back edge stops half the play short of the back wall: 110 - 3 - 0.15 = 106.85.
  EXPECT_NEAR(b.maxY, 106.85, 1e-9);
  EXPECT_NEAR(b.minY, -14, 1e-9);  // the finger pull
  // The distance is negative because the lid leaves through the front, against its own v axis. It
  // equals the lid's reach behind the front, so a full slide brings the back edge clear.
  EXPECT_EQ(lid.slide, (Json{{"axis", "v"}, {"distance", -106.85}}));
  EXPECT_NEAR(lid.frame.origin.x, 3.15, 1e-12);
  // Heights are stacked down from 70: less 0.3 of play and the 3 mm lid gives 66.7, and the
  // support lies one thickness lower, at 63.7.
  EXPECT_NEAR(lid.frame.origin.z, 66.7, 1e-12);
  EXPECT_NEAR(partById(r.parts, "soporte-inferior").frame.origin.z, 63.7, 1e-12);
  // Guides default to max(6, 3 + 0.15 + 1.5) = 6 mm: the support leaves a 168 mm opening.
  const Ring& support = partById(r.parts, "soporte-inferior").nominal.outer;
  EXPECT_TRUE(pointInRing(support, {5.9, 50}));
  EXPECT_FALSE(pointInRing(support, {6.1, 50}));
  // The upper guide rests at 70, which is the lid's top face at 69.7 plus the play. The side walls
  // rise one thickness more, to 73, to take it.
  EXPECT_EQ(partById(r.parts, "guia-superior").frame.origin.z, 70);
  EXPECT_EQ(ringBounds(partById(r.parts, "lat-izq").nominal.outer).maxY, 73);
}

TEST(SlidingLidInBox, WithoutUpperGuideTheWallsStayAtHeight) {
  GeneratorResult r =
      box(Json{{"lidStyle", "sliding"}, {"upperGuide", false}}, plywood(3), {0.1, {}});
  // One part and one thickness fewer than the default: eight parts become seven, and 73 mm becomes
  // 70.
  EXPECT_EQ(r.parts.size(), 7u);
  EXPECT_EQ(r.size.z, 70);
  for (const char* wall : {"lat-izq", "lat-der", "fondo"}) {
    EXPECT_EQ(ringBounds(partById(r.parts, wall).nominal.outer).maxY, 70) << wall;
  }
}

TEST(SlidingLidInBox, LidSlidesOutAndIsHeldWithItsPlay) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      for (bool upper : {true, false}) {
        SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance) +
                     (upper ? "" : ", no upper guide"));
        // A divider is asked for so that the lid is also swept over a box with something inside.
        Json params{{"lidStyle", "sliding"}, {"upperGuide", upper}, {"dividersX", 1}};
        GeneratorResult r = box(params, plywood(t), {clearance, {}});
        EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
        const FlatPart& lid = partById(r.parts, "tapa");
        // Restates the play expected of the box: 0.2 mm for a pressed fit and 0.4 for a clearance
        // of 0.2. If the default play of the sliding lid changes, this line has to change with it.
        const double play = std::max(0.2, clearance + 0.2);
        const double length = -lid.slide["distance"].get<double>();
        // Samples the way out just after the start, halfway, at the full slide distance and 10 mm
        // past it, since a collision may show only at some positions.
        for (double out : {1.0, length / 2, length, length + 10}) {
          EXPECT_FALSE(hitsAnything(r.parts, lid, {0, -out, 0})) << "slid out " << out;
        }
        // Side to side the lid has half the play each way; it rests on the support and, under
        // the upper guide, lifts by the play before it is held.
        for (double sign : {-1.0, 1.0}) {
          // Each limit is bracketed by 0.02 mm. With a play of 0.4 the lid must be free at 0.18
          // and touch at 0.22.
          EXPECT_FALSE(hitsAnything(r.parts, lid, {sign * (play / 2 - 0.02), 0, 0}));
          EXPECT_TRUE(hitsAnything(r.parts, lid, {sign * (play / 2 + 0.02), 0, 0}));
        }
        EXPECT_TRUE(hitsAnything(r.parts, lid, {0, 0, -0.02}));
        EXPECT_FALSE(hitsAnything(r.parts, lid, {0, 0, play - 0.02}));
        // Only the upper guide stops the lid from rising, so past the play the expected answer is
        // the value of upper itself.
        EXPECT_EQ(hitsAnything(r.parts, lid, {0, 0, play + 0.02}), upper);
        // The rails' tabs sit in their wall slots with half the clearance each side.
        const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
        // Tabs are pushed along the two directions in the plane of the wall that holds them: y and
        // z for a side, x and z for the back.
        for (Vec3 dir : {y, z})
          expectPlay(r.parts, "soporte-inferior", "lat-izq", dir, clearance / 2);
        for (Vec3 dir : {x, z})
          expectPlay(r.parts, "soporte-inferior", "fondo", dir, clearance / 2);
        // The upper guide is not tested along z: it fills the walls' topmost thickness, so there
        // is no wall above to hold it.
        if (upper) {
          expectPlay(r.parts, "guia-superior", "lat-der", y, clearance / 2);
          expectPlay(r.parts, "guia-superior", "fondo", x, clearance / 2);
        }
      }
    }
  }
}

TEST(SlidingLid, PullOutline) {
  // The pull is a half circle of radius width / 8 drawn with eight chords: nine arc points and the
  // four corners make 13.
  Ring ring = lidWithPull(80, 50);
  ASSERT_EQ(ring.size(), 13u);
  EXPECT_GT(signedArea(ring), 0);
  EXPECT_FALSE(ringSelfIntersects(ring));
  const double radius = 10;  // 80 / 8
  // Eight triangles of r² × sin(22.5°) / 2 make up the half disc: 4000 + 153.07 mm² for a radius
  // of 10.
  EXPECT_NEAR(signedArea(ring), 80 * 50 + 4 * radius * radius * std::sin(std::numbers::pi / 8),
              1e-9);
  EXPECT_NEAR(ringBounds(ring).minY, -radius, 1e-12);
  // 300 / 8 would be 37.5, so this width shows the radius being capped at 14.
  EXPECT_NEAR(ringBounds(lidWithPull(300, 50)).minY, -14, 1e-12);
}

TEST(SlidingLid, StandaloneRails) {
  struct Case {
    Json params;
    std::vector<std::string> parts;
    Vec3 size;
    double lidLength;
  };
  const MaterialInfo m = plywood(3);
  // Height is three thicknesses plus the play, 9.3, or two thicknesses without the upper guide. A
  // U rail closes the back, so the lid stops half the play short, at 99.85. Side rails leave the
  // back open, so the lid takes the whole 100 mm plus the overhang.
  for (const Case& c : std::vector<Case>{
           {Json::object(),
            {"tapa TAPA DESLIZANTE", "guia-superior GUÍA SUPERIOR U",
             "soporte-inferior SOPORTE INFERIOR U"},
            {150, 100, 9.3},
            99.85},
           {Json{{"rail", "sides"}, {"lidOverhang", 5}},
            {"tapa TAPA DESLIZANTE", "guia-izq GUÍA I", "guia-der GUÍA D", "soporte-izq SOPORTE I",
             "soporte-der SOPORTE D"},
            {150, 100, 9.3},
            105},
           {Json{{"rail", "sides"}, {"upperGuide", false}, {"slidePlay", 0.5}},
            {"tapa TAPA DESLIZANTE", "soporte-izq SOPORTE I", "soporte-der SOPORTE D"},
            {150, 100, 6},
            100},
       }) {
    SCOPED_TRACE(c.params.dump());
    GeneratorResult r = slidingLid(c.params, m, {0.1, {}});
    EXPECT_EQ(r.id, "tapa-deslizante");
    EXPECT_EQ(r.label, "Tapa deslizante");
    EXPECT_EQ(idsOf(r.parts), c.parts);
    EXPECT_NEAR(r.size.z, c.size.z, 1e-12);
    const FlatPart& lid = *r.parts[0];
    EXPECT_NEAR(lid.slide["distance"].get<double>(), -c.lidLength, 1e-9);
    EXPECT_NEAR(ringBounds(lid.nominal.outer).maxY, c.lidLength, 1e-9);
    // The overhang moves the lid's origin forward, so with 5 mm the 105 mm lid still ends at 100.
    EXPECT_NEAR(lid.frame.origin.y, -numberOr(member(c.params, "lidOverhang"), 0), 1e-12);
    EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
    // The rails start 1 mm behind the front; the lid lies between the two levels.
    for (size_t i = 1; i < r.parts.size(); ++i) {
      EXPECT_EQ(ringBounds(r.parts[i]->nominal.outer).minY, 1) << r.parts[i]->id;
    }
  }
  // A U rail's back reaches across; its sides are as wide as the material or the holding strip.
  GeneratorResult u = slidingLid(Json{{"guideWidth", 8}}, m, {0.1, {}});
  // The lower support is the third part of a U set. Its 8 mm back strip on a 100 mm depth begins
  // at 92, between the two points probed at 91 and 95.
  const Ring& rail = u.parts[2]->nominal.outer;
  EXPECT_TRUE(pointInRing(rail, {75, 95}));
  EXPECT_FALSE(pointInRing(rail, {75, 91}));
  EXPECT_TRUE(pointInRing(rail, {7.9, 50}));
  EXPECT_FALSE(pointInRing(rail, {8.1, 50}));
}

TEST(SlidingLid, StandaloneValidation) {
  struct Case {
    Json params;
    std::string message;
  };
  const MaterialInfo m = plywood(3);
  // Problems are gathered and joined in a fixed order. Rails that exactly fill the opening are
  // refused: 2 × 10 leaves nothing of 20. The depth of the back strip counts only for U rails, so
  // the same 20 by 20 measures build with side rails.
  for (const Case& c : std::vector<Case>{
           {Json{{"slidePlay", 6.5}, {"openingWidth", 0}, {"openingDepth", -1}},
            "la holgura de deslizamiento tiene que estar entre 0.2 y 6 mm; el ancho de apertura "
            "tiene que ser mayor que cero; el fondo de apertura tiene que ser mayor que cero; los "
            "carriles tapan la apertura: no queda paso; el tramo trasero tapa la apertura"},
           {Json{{"openingWidth", 20}, {"guideWidth", 10}},
            "los carriles tapan la apertura: no queda paso"},
           {Json{{"openingDepth", 20}, {"guideWidth", 20}, {"rail", "sides"}}, ""},
           {Json{{"openingDepth", 20}, {"guideWidth", 20}}, "el tramo trasero tapa la apertura"},
           {Json{{"lidOverhang", -1}}, "el frente sobresaliente no puede ser negativo"},
       }) {
    SCOPED_TRACE(c.params.dump());
    // Stays empty when the lid is built, which is what the case with an empty message expects.
    std::string got;
    try {
      slidingLid(c.params, m, {0.1, {}});
    } catch (const SlidingLidError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.message);
  }
}

}  // namespace
}  // namespace varkel
