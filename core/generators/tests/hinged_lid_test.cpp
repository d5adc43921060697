// The box's hinged lid: with its ears above the sides or behind the back, with and without its
// lip, it shares no volume with the box closed nor while it opens, and turns in holes on its axle.
#include "generators/hinged_lid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generators/box.h"
#include "generators/tests/box_fixtures.h"
#include "generators/tests/lid_fixtures.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::axleOf;
using testing::openedAboutX;
using testing::partById;
using testing::plywood;
using testing::sharedPairs;

// Anything in extra replaces the entry of the same key, so a case names only what it changes.
// Sizes left out fall to the box's own defaults, and the tests below count on a height of 70.
Json hingedBox(Json extra = Json::object()) {
  Json params{{"lidStyle", "hinged"}};
  params.update(extra);
  return params;
}

// Splits the parts into those that swing with the lid and those that stay put. The lip has to be
// listed here, or it would be tested as a fixed obstacle to the lid.
bool turns(const FlatPart& p) { return p.id == "tapa-batiente" || p.id == "labio"; }

// The lid and its lip turned together in small steps up to a quarter turn.
std::vector<std::string> touchedWhileOpening(const std::vector<FlatPartPtr>& parts) {
  // The axle is read once from the closed lid and serves both moving parts, so the lip swings
  // about the lid's axle and not one of its own.
  const Vec3 axle = axleOf(partById(parts, "tapa-batiente")).point;
  std::vector<std::string> touched;
  // 36 poses, from 2.5 to 90 degrees. The closed pose is left out because the callers check it
  // with sharedPairs.
  for (double degrees = 2.5; degrees <= 90 + 1e-9; degrees += 2.5) {
    for (const FlatPartPtr& moving : parts) {
      if (!turns(*moving)) continue;
      const FlatPart open = openedAboutX(*moving, axle, degrees);
      for (const FlatPartPtr& other : parts) {
        // Lid and lip turn as one rigid body, so their overlap is the same at every angle and the
        // closed check already covers it.
        if (turns(*other)) continue;
        const double shared = sharedVolume(open, *other);
        if (shared > kSharedVolumeTolerance) {
          // Each hit is kept as text, so a failed comparison with the empty list prints which
          // parts met and at what angle.
          touched.push_back(moving->id + " in " + other->id + " at " + std::to_string(degrees) +
                            "°: " + std::to_string(shared));
        }
      }
    }
  }
  return touched;
}

// Runs all 32 combinations of ears, lip, thickness, clearance and dividers.
TEST(HingedLid, ClosedAndOpeningItTouchesNothing) {
  for (const char* ears : {"arriba", "atras"}) {
    for (bool lip : {false, true}) {
      for (double t : {3.0, 6.0}) {
        for (double clearance : {0.0, 0.2}) {
          for (int dividers : {0, 2}) {
            SCOPED_TRACE(std::string(ears) + (lip ? " with lip " : " ") + std::to_string(t) +
                         " mm, clearance " + std::to_string(clearance) + ", dividers " +
                         std::to_string(dividers));
            Json params = hingedBox({{"dividersX", dividers}, {"dividersY", dividers}});
            // For "arriba" the key stays unset, which exercises the default ears.
            if (std::string(ears) == "atras") params["lidEars"] = "atras";
            if (lip) params["lidLip"] = true;
            GeneratorResult r = box(params, plywood(t), {clearance, {}});
            // The count is per direction, so 2 dividers add 4 parts: with a lip, 6 + 4 + 1 = 11.
            EXPECT_EQ(r.parts.size(), 6u + 2 * dividers + (lip ? 1 : 0));
            EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
            EXPECT_EQ(touchedWhileOpening(r.parts), std::vector<std::string>{});
          }
        }
      }
    }
  }
}

// Each side has one hole on the lid's axle, as wide as the arm's diagonal plus the play, inside
// the ear's circle; the arms reach through the whole wall.
TEST(HingedLid, EachArmTurnsInAHoleOnTheAxle) {
  for (const char* ears : {"arriba", "atras"}) {
    for (double t : {3.0, 6.0}) {
      SCOPED_TRACE(std::string(ears) + " " + std::to_string(t) + " mm");
      Json params = hingedBox();
      if (std::string(ears) == "atras") params["lidEars"] = "atras";
      GeneratorResult r = box(params, plywood(t), {0.1, {}});
      const FlatPart& lid = partById(r.parts, "tapa-batiente");
      const testing::Axle axle = axleOf(lid);
      // Hole radius plus one and a half thicknesses of material around it: for 3 mm, 4.543 / 2 +
      // 4.5 = 6.77.
      const double R = (t * std::sqrt(2.0) + 0.3) / 2 + 1.5 * t;
      for (const char* side : {"lat-izq", "lat-der"}) {
        const FlatPart& wall = partById(r.parts, side);
        // Has to stop the test on failure, since front() below is undefined on an empty list.
        ASSERT_EQ(wall.nominal.holes.size(), 1u) << side;
        const Bounds2 b = ringBounds(wall.nominal.holes.front());
        EXPECT_NEAR(b.maxX - b.minX, std::hypot(t, t) + 0.3, 0.02);
        const Vec2 centre{(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
        // The hole's centre is taken at half the wall's thickness and carried to world space. Only
        // y and z are compared, because the axle runs along x and each side sits at its own x.
        const Vec3 off = sub3(frameToWorld(wall.frame, centre, t / 2), axle.point);
        EXPECT_NEAR(std::hypot(off.y, off.z), 0, 1e-5) << side;
        // The ear rises R above the axle.
        EXPECT_NEAR(ringBounds(wall.nominal.outer).maxY, 70 + t / 2 + R, 1e-6) << side;
      }
    }
  }
}

TEST(HingedLid, AxleBackDropAndRefusals) {
  const FitSettings fit{0.1, {}};
  HingedLid h = hingedLid(hingedBox(), 3, fit, plywood(3));
  EXPECT_NEAR(h.axisInset, 14.27, 0.01);
  // The fit's clearance of 0.1 is added on top, so the back's joint ends near 70 - 12.95 = 57.05.
  EXPECT_NEAR(h.backDrop, 12.85 + 0.1, 0.01);
  EXPECT_NEAR(h.rearJointTop, 70 - h.backDrop, 1e-12);
  EXPECT_EQ(h.top, 73);
  // The dividers stay under the lowered back, where the tail swings.
  EXPECT_NEAR(boxUsableHeight(hingedBox(), plywood(3), fit), 70 - h.backDrop - 3, 1e-9);
  // With the ears behind, the back drop takes nothing from the dividers: 70 - 3 = 67, against
  // about 54.05 above.
  EXPECT_EQ(boxUsableHeight(hingedBox({{"lidEars", "atras"}}), plywood(3), fit), 67);

  struct Case {
    Json params;
    std::string message;
  };
  // Heights 18 and 20 bracket the limit for the raised ears. The last case breaks two rules at
  // once and expects both reasons in one message, joined by a semicolon.
  for (const Case& c : std::vector<Case>{
           {hingedBox({{"height", 18}}),
            "el fondo se queda sin pared: la cola de la tapa le pide 12.9 mm de los 18"},
           {hingedBox({{"height", 20}}), "(built)"},
           {hingedBox({{"width", 6.5}}),
            "la tapa batiente no entra entre los laterales: la caja es demasiado angosta"},
           {hingedBox({{"depth", 27}}),
            "una tapa batiente necesita al menos 27.0 mm de fondo para la oreja del eje"},
           {hingedBox({{"lidEars", "atras"}, {"height", 15}}),
            "la oreja de atras le pide 9.8 mm del rincon trasero, y con 15 de alto no queda "
            "encastre debajo"},
           {hingedBox({{"lidEars", "atras"}, {"depth", 18}}),
            "la oreja de atras necesita al menos 18.0 mm de fondo donde anclarse"},
           {hingedBox({{"lidLip", true}, {"height", 9}}),
            "el fondo se queda sin pared: la cola de la tapa le pide 12.9 mm de los 9; el labio es "
            "mas largo que el alto de la caja"},
       }) {
    SCOPED_TRACE(c.params.dump());
    // Stays as it is when box() throws nothing, so a case that should build is compared the same
    // way as a refusal.
    std::string got = "(built)";
    try {
      box(c.params, plywood(3), fit);
    } catch (const BoxError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.message);
  }
}

}  // namespace
}  // namespace varkel
