// Tabs and slots: counts and widths, every way a plate meets a base (on top, hanging, through,
// tilted, against its edge, near its edge) through the assembly oracle, and the automatic search.
#include "joinery/tabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "joinery/tests/placed_plates.h"
#include "model/part_paths.h"

namespace varkel {
namespace {

using testing::cutBy;
using testing::extentAlong;
using testing::moved;
using testing::plate;
using testing::sharedPairs;

constexpr double kPi = std::numbers::pi;

// The base: 200 × 100 on z = 0, its material up to its thickness.
FlatPartPtr base(double t, const std::string& id = "base") {
  return plate(id, 0, 0, 200, 100, IDENTITY_FRAME, t);
}

// A 100 × 60 plate along x from x = 50, rising at `tilt` from the horizontal about the x axis,
// its edge y = 0 at height z and its frame plane through y = y0.
FlatPartPtr standing(double t, double z, double y0, double tilt = kPi / 2,
                     const std::string& id = "pared", double length = 100) {
  const Vec3 n{0, -std::sin(tilt), std::cos(tilt)};
  return plate(id, 0, 0, length, 60, makeFrame({50, y0, z}, {1, 0, 0}, n), t);
}

struct Joined {
  FlatPartPtr standing, base;
  TabLayout layout;
};

Joined joined(const FlatPartPtr& s, const FlatPartPtr& b, const TabOptions& options) {
  std::optional<TabLayout> layout = tabLayout(*s, *b, options);
  EXPECT_TRUE(layout);
  if (!layout) return {s, b, {}};
  return {cutBy(s, layout->featuresStanding), cutBy(b, layout->featuresBase), *layout};
}

TEST(TabLayout, CountAndWidthsOnAHundredMillimetreEdge) {
  const double t = 3, c = 0.1;
  TabOptions options;
  options.clearance = c;
  std::optional<TabLayout> layout = tabLayout(*standing(t, t, 50 + t / 2), *base(t), options);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->tabs, 3);
  EXPECT_NEAR(layout->length, 100, 1e-9);
  const double w = 100.0 / 7;
  ASSERT_EQ(layout->featuresStanding.size(), 1u);
  EXPECT_EQ(layout->featuresStanding[0].op, "add");
  ASSERT_EQ(layout->featuresBase.size(), 1u);
  EXPECT_EQ(layout->featuresBase[0].op, "subtract");
  const FlatPartPtr s = standing(t, t, 50 + t / 2);
  const FlatPartPtr b = base(t);
  for (const Ring& tab : layout->featuresStanding[0].rings) {
    auto [lo, hi] = extentAlong(*s, tab, {1, 0, 0});
    EXPECT_NEAR(hi - lo, w - c / 2, 1e-9);
    auto [bottom, top] = extentAlong(*s, tab, {0, 0, 1});
    EXPECT_NEAR(bottom, 0, 1e-9);  // down through the base
  }
  for (const Ring& slot : layout->featuresBase[0].rings) {
    auto [lo, hi] = extentAlong(*b, slot, {1, 0, 0});
    EXPECT_NEAR(hi - lo, w + c / 2, 1e-9);
    auto [front, back] = extentAlong(*b, slot, {0, 1, 0});
    EXPECT_NEAR(back - front, t + c, 1e-9);
  }
}

// Each way of meeting, in 3 and 6 mm, pressed and loose: cut, the two share no volume, and the
// tabs slide along the edge by half the clearance each way before they touch.
TEST(TabLayout, EveryWayOfMeetingPassesTheOracle) {
  struct Way {
    const char* name;
    double tilt;
    bool squareToBase;
    // The standing plate for material t (the base is t thick as well).
    FlatPartPtr (*make)(double t, double tilt);
  };
  const std::vector<Way> ways = {
      {"on top", kPi / 2, true, [](double t, double) { return standing(t, t, 50 + t / 2); }},
      {"hanging", kPi / 2, true, [](double t, double) { return standing(t, -60, 50 + t / 2); }},
      {"through from below", kPi / 2, true,
       [](double t, double) { return standing(t, 0, 50 + t / 2); }},
      {"through from above", kPi / 2, true,
       [](double t, double) { return standing(t, t - 60, 50 + t / 2); }},
      {"against the edge", kPi / 2, true, [](double t, double) { return standing(t, t, 0); }},
      {"near the edge", kPi / 2, true, [](double t, double) { return standing(t, t, 0.5 + t); }},
      {"tilted 60° on top", kPi / 3, false,
       [](double t, double a) { return standing(t, t, 50, a); }},
      {"tilted 120° on top", 2 * kPi / 3, false,
       [](double t, double a) { return standing(t, t - t * std::cos(a), 50, a); }},
      {"tilted 60° through", kPi / 3, false,
       [](double t, double a) { return standing(t, 0, 50, a); }},
  };
  for (const Way& way : ways) {
    for (double t : {3.0, 6.0}) {
      for (double c : {0.0, 0.2}) {
        SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(t) + " mm, clearance " +
                     std::to_string(c));
        TabOptions options;
        options.clearance = c;
        const FlatPartPtr s = way.make(t, way.tilt);
        const FlatPartPtr b = base(t);
        Joined j = joined(s, b, options);
        EXPECT_GE(j.layout.tabs, 2);
        EXPECT_EQ(sharedPairs({j.standing, j.base}), std::vector<std::string>{});
        if (!way.squareToBase) continue;
        const double play = c / 2;
        for (double sign : {-1.0, 1.0}) {
          if (play > 0.02) {
            EXPECT_EQ(sharedPairs({moved(j.standing, {sign * (play - 0.02), 0, 0}), j.base}),
                      std::vector<std::string>{});
          }
          EXPECT_EQ(sharedPairs({moved(j.standing, {sign * (play + 0.02), 0, 0}), j.base}).size(),
                    1u);
        }
      }
    }
  }
}

TEST(TabLayout, EdgeAndNearEdgeCasesShapeTheBase) {
  const double t = 3;
  // Against the edge the base sends tabs into the plate's thickness: add, then slots.
  std::optional<TabLayout> corner = tabLayout(*standing(t, t, 0), *base(t));
  ASSERT_TRUE(corner);
  ASSERT_EQ(corner->featuresBase.size(), 2u);
  EXPECT_EQ(corner->featuresBase[0].op, "add");
  EXPECT_EQ(corner->featuresBase[0].rings.size(), 4u);  // 3 tabs leave 4 segments to the base
  // Near the edge the slots open to it: they reach past y = 0.
  std::optional<TabLayout> near = tabLayout(*standing(t, t, 0.5 + t), *base(t));
  ASSERT_TRUE(near);
  auto [front, back] = extentAlong(*base(t), near->featuresBase[0].rings[0], {0, 1, 0});
  EXPECT_LT(front, 0);
  // Without edge notches neither is laid out.
  TabOptions plain;
  plain.edgeNotches = false;
  EXPECT_FALSE(tabLayout(*standing(t, t, 0), *base(t), plain));
  EXPECT_FALSE(tabLayout(*standing(t, t, 0.5 + t), *base(t), plain));
}

TEST(TabLayout, NothingWhereThePlatesDoNotMeetThatWay) {
  const double t = 3;
  FlatPartPtr b = base(t);
  EXPECT_FALSE(tabLayout(*standing(t, t + 2, 50), *b));               // floating above
  EXPECT_FALSE(tabLayout(*standing(t, t, 50, 0.1), *b));              // nearly flat on it
  EXPECT_FALSE(tabLayout(*standing(t, t, 50, kPi / 2, "p", 7), *b));  // edge under 8 mm
  EXPECT_FALSE(tabLayout(*standing(t, -20, 50), *b));                 // half through, flush nowhere
  EXPECT_FALSE(tabLayout(*standing(t, t, 0.5), *b));  // on the very edge: no room, no notch
}

TEST(TabLayout, RequestedCountIsClampedThenChecked) {
  const double t = 3;
  std::vector<std::string> problems;
  TabOptions options;
  options.clearance = 0.1;
  options.fingers = 25;
  options.onProblem = [&](const std::string& text) { problems.push_back(text); };
  std::optional<TabLayout> many = tabLayout(*standing(t, t, 50), *base(t), options);
  ASSERT_TRUE(many);
  EXPECT_EQ(many->tabs, 20);
  EXPECT_TRUE(problems.empty());
  EXPECT_FALSE(tabLayout(*standing(t, t, 50, kPi / 2, "pared", 40), *base(t), options));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0],
            "«pared» sobre «base»: esta unión pide 20 dientes, pero en 40.0 mm sólo caben 12 con "
            "el ancho mínimo fabricable de 1.5 mm (saldrían de 0.98 mm). Bajá la cantidad de "
            "dientes o alargá el borde");
  options.fingers = 2;
  std::optional<TabLayout> two = tabLayout(*standing(t, t, 50), *base(t), options);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->tabs, 2);
}

TEST(AutoTabs, LargerBaseTakesTheSlotsAndPairsAreSkippedAsAsked) {
  const double t = 3;
  // At the base's edge each could take the other's tabs: the larger part is the base.
  FlatPartPtr wall = standing(t, t, 0, kPi / 2, "n1/pared");
  FlatPartPtr floor = base(t, "n2/base");
  AutoTabOptions options;
  options.clearance = 0.1;
  std::vector<TabLayout> found = autoTabs({wall, floor}, options);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].standing, "n1/pared");
  EXPECT_EQ(found[0].base, "n2/base");
  FlatPartPtr bigWall = standing(t, t, 0, kPi / 2, "n1/pared", 400);
  found = autoTabs({bigWall, floor}, options);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].standing, "n2/base");
  EXPECT_EQ(
      sharedPairs({cutBy(bigWall, found[0].featuresBase), cutBy(floor, found[0].featuresStanding)}),
      std::vector<std::string>{});

  // Same node, declared or nearly parallel: nothing.
  EXPECT_TRUE(autoTabs({standing(t, t, 50, kPi / 2, "n1/a"), base(t, "n1/b")}, options).empty());
  options.declared = {pairKey(partPathOf(wall->id), partPathOf(floor->id))};
  EXPECT_TRUE(autoTabs({wall, floor}, options).empty());
  options.declared.clear();
  EXPECT_TRUE(autoTabs({standing(t, t, 50, 0.15, "n1/a"), floor}, options).empty());

  // A count asked for that does not fit is reported once for the pair.
  std::vector<std::string> problems;
  options.countFor = [](const FlatPart&, const FlatPart&) { return std::optional<double>(20); };
  options.onProblem = [&](const std::string& text) { problems.push_back(text); };
  EXPECT_TRUE(autoTabs({standing(t, t, 0, kPi / 2, "n1/pared", 40), floor}, options).empty());
  EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
}  // namespace varkel
