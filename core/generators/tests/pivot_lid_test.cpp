// The box's pivoting lid: closed and while opening it shares no volume with the box, its arms
// turn in holes drilled on the axle, and its drop, tab and lock setback follow the box.
#include "generators/pivot_lid.h"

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

// The keys in extra are merged last, so they win over the ones set here; a case only names what it
// changes, and the rest stays at the box's defaults.
Json pivotBox(Json extra = Json::object()) {
  Json params{{"lidStyle", "pivot"}};
  params.update(extra);
  return params;
}

// Turns the lid through 36 poses, from 2.5 to 90 degrees, and names each part it cuts into along
// with the angle and the volume, so a failed comparison with the empty list shows where it jammed.
// The closed pose is left out, and callers check it with sharedPairs.
std::vector<std::string> touchedWhileOpening(const std::vector<FlatPartPtr>& parts) {
  const FlatPart& lid = partById(parts, "tapa");
  const Vec3 axle = axleOf(lid).point;
  std::vector<std::string> touched;
  for (double degrees = 2.5; degrees <= 90 + 1e-9; degrees += 2.5) {
    // Each pose is turned from the closed lid about the same axle, not from the pose before, so
    // rounding doesn't build up over the steps.
    const FlatPart open = openedAboutX(lid, axle, degrees);
    for (const FlatPartPtr& other : parts) {
      // The closed lid is still in the list and would overlap its own turned copy.
      if (other->id == "tapa") continue;
      const double shared = sharedVolume(open, *other);
      if (shared > kSharedVolumeTolerance) {
        touched.push_back(other->id + " at " + std::to_string(degrees) +
                          "°: " + std::to_string(shared));
      }
    }
  }
  return touched;
}

// Every lock, with and without dividers, in 3 and 6 mm, pressed and loose: nothing shares volume
// with the lid closed nor while it turns a quarter open in small steps.
TEST(PivotLid, ClosedAndOpeningItTouchesNothing) {
  for (const char* lock : {"", "pestana", "candado"}) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        for (int dividers : {0, 2}) {
          SCOPED_TRACE(std::string("lock '") + lock + "' " + std::to_string(t) + " mm, clearance " +
                       std::to_string(clearance) + ", dividers " + std::to_string(dividers));
          Json params = pivotBox({{"dividersX", dividers}, {"dividersY", dividers}});
          if (*lock) params["lidLock"] = lock;
          GeneratorResult r = box(params, plywood(t), {clearance, {}});
          // Six plates including the lid, plus one for each divider: 2 each way gives 6 + 2 * 2 =
          // 10.
          EXPECT_EQ(r.parts.size(), 6u + 2 * dividers);
          EXPECT_EQ(r.parts.back()->id, "tapa");
          EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
          EXPECT_EQ(touchedWhileOpening(r.parts), std::vector<std::string>{});
        }
      }
    }
  }
}

// Each side has one hole, centred on the lid's axle, as wide as the arm's diagonal plus the play,
// and the arm passes through the whole wall.
TEST(PivotLid, EachArmTurnsInAHoleOnTheAxle) {
  for (double t : {3.0, 6.0, 10.0}) {
    SCOPED_TRACE(std::to_string(t) + " mm");
    const FitSettings fit{0.1, {}};
    GeneratorResult r = box(pivotBox(), plywood(t), fit);
    const FlatPart& lid = partById(r.parts, "tapa");
    const testing::Axle axle = axleOf(lid);
    EXPECT_EQ(lid.lidPivot.at("sinOreja"), true);
    const double reach = lid.lidPivot.at("reach").get<double>();
    // A shorter arm would end inside the wall.
    EXPECT_GE(reach, t);
    for (const char* side : {"lat-izq", "lat-der"}) {
      const FlatPart& wall = partById(r.parts, side);
      ASSERT_EQ(wall.nominal.holes.size(), 1u) << side;
      const Bounds2 b = ringBounds(wall.nominal.holes.front());
      // The arm's section is 1.5 t by t, and its corners sweep a circle as wide as the diagonal:
      // at 3 mm, hypot(4.5, 3) = 5.41, plus 0.3 of play makes 5.71.
      EXPECT_NEAR(b.maxX - b.minX, std::hypot(1.5 * t, t) + 0.3, 0.02);
      const Vec3 centre =
          frameToWorld(wall.frame, {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2}, t / 2);
      // The axle runs along x and the two walls stand at different x, so only the y and z
      // distances tell whether the hole is centred on it.
      const Vec3 off = sub3(centre, axle.point);
      EXPECT_NEAR(std::hypot(off.y, off.z), 0, 1e-5) << side;
    }
    // The arms stick out past both walls' outer faces.
    const Bounds2 lidBounds = ringBounds(lid.nominal.outer);
    // The lid's u starts at the left wall's inner face and its body spans 180 - 2 t. At 3 mm with
    // a reach of 8 the arms end at -8 and 182, while the outer faces lie at -3 and 177.
    EXPECT_NEAR(lidBounds.minX, -reach, 1e-9);
    EXPECT_NEAR(lidBounds.maxX, 180 - 2 * t + reach, 1e-9);
  }
}

TEST(PivotLid, DividersStayBelowTheLidAndItsSwing) {
  for (double t : {3.0, 6.0}) {
    const FitSettings fit{0.1, {}};
    const PivotLidLayout l = pivotLidLayout(pivotBox(), t, fit);
    // The usable height starts on top of the floor; adding t puts it on the same scale as
    // lidBottom.
    const double most = boxUsableHeight(pivotBox(), plywood(t), fit) + t;
    EXPECT_LT(most, l.lidBottom);
    // The axle lies at the lid's mid-plane, lidBottom + t / 2, and a corner brazo away along the
    // lid and t / 2 off that plane swings on a radius of hypot(brazo, t / 2). Dividers stop at the
    // lowest point of that circle, which is below the closed lid's underside.
    EXPECT_NEAR(most, l.lidBottom + t / 2 - std::hypot(l.brazo, t / 2), 1e-9);
    // The 200 mm asked for is cut down to the limit, not refused.
    GeneratorResult r = box(pivotBox({{"dividersX", 1}, {"dividerHeight", 200}}), plywood(t), fit);
    EXPECT_NEAR(ringBounds(partById(r.parts, "div-x-1").nominal.outer).maxY, most, 1e-5);
  }
}

// A drop outside 4.4 to 61 mm is held to the nearer end, and a padlock tab to at least 13 mm. A
// warning comes only when an asked value was changed: the default padlock tab is 13 without one,
// and the "pestana" lock keeps a height of 5.
TEST(PivotLid, DropTabAndWarnings) {
  struct Case {
    Json params;
    double drop, tabHeight;
    std::vector<std::string> warnings;
  };
  const FitSettings fit{0.1, {}};
  for (const Case& c : std::vector<Case>{
           {pivotBox(), 6.5, 2, {}},
           {pivotBox({{"lidDrop", 100}}),
            61,
            2,
            {"el rebaje de la tapa va de 4.4 a 61.0 mm en esta caja: quedó en 61.0"}},
           {pivotBox({{"lidDrop", 1}}),
            4.4,
            2,
            {"el rebaje de la tapa va de 4.4 a 61.0 mm en esta caja: quedó en 4.4"}},
           {pivotBox({{"lidDrop", 20}}), 20, 2, {}},
           {pivotBox({{"lidLock", "candado"}}), 6.5, 13, {}},
           {pivotBox({{"lidLock", "candado"}, {"lockHeight", 5}}),
            6.5,
            13,
            {"para candado la pestaña asoma al menos 13 mm: quedó en 13"}},
           {pivotBox({{"lidLock", "candado"}, {"lockHeight", 20}}), 6.5, 20, {}},
           {pivotBox({{"lidLock", "pestana"}, {"lockHeight", 5}}), 6.5, 5, {}},
       }) {
    SCOPED_TRACE(c.params.dump());
    const PivotLidDrop d = pivotLidDrop(c.params, 3, fit);
    EXPECT_NEAR(d.drop, c.drop, 1e-9);
    EXPECT_EQ(d.tabHeight, c.tabHeight);
    EXPECT_EQ(d.warnings, c.warnings);
  }
}

TEST(PivotLid, TheLockSlotClearsTheTabAndMovesForwardForATallerOne) {
  const FitSettings fit{0.1, {}};
  // Starting from zero makes the first pass also require a setback greater than zero.
  double last = 0;
  for (double height : {2.0, 20.0, 40.0}) {
    const PivotLidLayout l =
        pivotLidLayout(pivotBox({{"lidLock", "pestana"}, {"lockHeight", height}}), 3, fit);
    ASSERT_TRUE(l.setback.has_value());
    EXPECT_GT(*l.setback, last) << height;
    last = *l.setback;
    GeneratorResult r =
        box(pivotBox({{"lidLock", "pestana"}, {"lockHeight", height}}), plywood(3), fit);
    EXPECT_EQ(touchedWhileOpening(r.parts), std::vector<std::string>{});
  }
  // The padlock hole sits 4 mm under the tab's top.
  GeneratorResult padlock = box(pivotBox({{"lidLock", "candado"}}), plywood(3), fit);
  const FlatPart& front = partById(padlock.parts, "frente");
  ASSERT_EQ(front.nominal.holes.size(), 1u);
  const Bounds2 hole = ringBounds(front.nominal.holes.front());
  // With the hole 7 mm wide and 4 mm down, a 13 mm tab keeps 13 - 4 - 7 = 2 mm below it.
  EXPECT_NEAR(ringBounds(front.nominal.outer).maxY - hole.maxY, 4, 0.01);
  EXPECT_NEAR(hole.maxX - hole.minX, 7, 0.01);
}

TEST(PivotLid, Refusals) {
  struct Case {
    Json params;
    double thickness;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {pivotBox({{"height", 12}}), 3,
            "la caja es muy baja para una tapa pivotante: subí el alto"},
           {pivotBox({{"pivotReach", 2}}), 3,
            "el brazo del eje (2 mm) no atraviesa el lateral de 3 mm"},
           {pivotBox({{"lidLock", "pestana"}, {"lockHeight", 150}}), 3,
            "la pestaña del seguro no deja abrir la tapa ni con la ranura 60 mm adelante: bajá "
            "la pestaña"},
       }) {
    SCOPED_TRACE(c.params.dump());
    try {
      box(c.params, plywood(c.thickness), {0.1, {}});
      // Reached only if box returns; an exception of another type isn't caught here and fails the
      // test as well.
      ADD_FAILURE() << "built";
    } catch (const BoxError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Without an asked reach the arm grows with the material: a 10 mm box is built.
  EXPECT_NO_THROW(box(pivotBox(), plywood(10), {0.1, {}}));
  // The default reach is 8 mm on thin material, which would not get through a 10 mm wall, so there
  // it becomes 12.
  EXPECT_EQ(pivotLidSettings(pivotBox(), 10, {0.1, {}}).reach, 12);
  EXPECT_EQ(pivotLidSettings(pivotBox(), 3, {0.1, {}}).reach, 8);
}

}  // namespace
}  // namespace varkel
