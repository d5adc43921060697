// Finger joints: counts, profiles and their clearance, panels, interlocking combs, angles.
#include "joinery/finger_joints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

constexpr double kPi = std::numbers::pi;

// Runs f and hands back the text of the Error it throws, so a refusal can be compared word for
// word. An exception that isn't an Error passes through and fails the test. When nothing is
// thrown, the placeholder text makes the comparison fail readably.
template <typename Error, typename F>
std::string errorOf(F f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(FingerCount, FromTargetWidthAndFabricationBound) {
  struct Case {
    double length, target;
    int expected;
  };
  // The expected counts fit one finger per two target widths, rounded down: 59.9 / 30 gives 1,
  // while 60 / 30 gives 2. A zero length, a zero target and NaN all fall back to one finger. 10000
  // mm at 5 would ask for 1000 fingers and is held at 40.
  for (const Case& c : std::vector<Case>{{100, 15, 3},
                                         {174, 15, 5},
                                         {104, 15, 3},
                                         {70, 15, 2},
                                         {59.9, 15, 1},
                                         {60, 15, 2},
                                         {0, 15, 1},
                                         {100, 0, 1},
                                         {std::nan(""), 15, 1},
                                         {10000, 5, 40}}) {
    SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.target));
    EXPECT_EQ(fingerCountFor(c.length, c.target), c.expected);
  }
  EXPECT_EQ(fingerCountFor(100, 15, 4, 10), 4);
  // Two fingers make five segments of 2 mm, above the 1.5 + 0.05 needed here; three would make
  // seven of 1.43 mm. On 3 mm even one finger gets only 1 mm segments, yet the answer never drops
  // below 1 there.
  EXPECT_EQ(maxFingersFor(10, 0.1), 2);
  EXPECT_EQ(maxFingersFor(3, 0), 1);
  EXPECT_EQ(maxFingersFor(100, 0, 50), 1);
  // Every band of the largest count is still as wide as a fabricable finger plus its allowance.
  for (double clearance : {0.0, 0.2, 0.5}) {
    for (double length : {10.0, 37.0, 174.0}) {
      const int n = maxFingersFor(length, clearance);
      // Checking n and n + 1 together pins the largest count from both sides. For 174 mm without
      // clearance n is 57: 174 / 115 = 1.513 mm fits and 174 / 117 = 1.487 mm does not. So the
      // limit of 40 seen in fingerCountFor doesn't apply to this function.
      EXPECT_GE(segmentWidth(length, n), MIN_FINGER_WIDTH + clearance / 2 - 1e-12);
      EXPECT_LT(segmentWidth(length, n + 1), MIN_FINGER_WIDTH + clearance / 2);
    }
  }
}

TEST(FingerCount, OverflowText) {
  // No message means the count fits. In the refused case, the 1.43 mm quoted is 10 / 7, the
  // segment width that three fingers would get.
  EXPECT_FALSE(fingerOverflowMessage(2, 10, 0.1));
  EXPECT_EQ(fingerOverflowMessage(3, 10, 0.1).value_or(""),
            "pide 3 dientes, pero en 10.0 mm sólo caben 2 con el ancho mínimo fabricable de 1.5 mm "
            "(saldrían de 1.43 mm). Bajá la cantidad de dientes o alargá el borde");
}

// The x positions where the profile changes level, and the level of each stretch between them.
struct Steps {
  // There is always one more level than there are x positions: levels[k] holds between xs[k - 1]
  // and xs[k], with the ends of the line closing the first and last stretch.
  std::vector<double> xs;
  std::vector<double> levels;
};

// Walks the points and records a step wherever x stays put while y changes. The x comparison is
// exact, so both points of a step must carry the identical x. The line must not be empty, because
// its first point gives the starting level.
Steps stepsOf(const Polyline& line) {
  Steps s;
  s.levels.push_back(line.front().y);
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i].x == line[i - 1].x && line[i].y != line[i - 1].y) {
      s.xs.push_back(line[i].x);
      s.levels.push_back(line[i].y);
    }
  }
  return s;
}

TEST(FingerProfile, ClearanceWidensEveryGapAndKeepsTheEnds) {
  struct Case {
    double depth;
    bool shifted;
  };
  const double length = 100;
  for (const Case& c : std::vector<Case>{{3, false}, {3, true}, {-3, false}, {-3, true}}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE("depth " + std::to_string(c.depth) + (c.shifted ? " shifted" : "") +
                   " clearance " + std::to_string(clearance));
      Polyline line = fingerProfile(length, FingerProfile{3, c.depth, c.shifted, 0, clearance});
      // A shifted profile begins and ends at its full depth rather than on the edge line, and the
      // clearance must not move either end point along x.
      EXPECT_EQ(line.front(), (Vec2{0, c.shifted ? c.depth : 0}));
      EXPECT_EQ(line.back(), (Vec2{length, c.shifted ? c.depth : 0}));
      // Every step is an axis-parallel move, never two points in the same place.
      for (size_t i = 1; i < line.size(); ++i) {
        EXPECT_TRUE(line[i].x == line[i - 1].x || line[i].y == line[i - 1].y);
        EXPECT_GT(distance2(line[i], line[i - 1]), 1e-6);
      }
      Steps s = stepsOf(line);
      ASSERT_EQ(s.levels.size(), 7u);
      std::vector<double> bounds{0};
      bounds.insert(bounds.end(), s.xs.begin(), s.xs.end());
      bounds.push_back(length);
      for (size_t k = 0; k < 7; ++k) {
        // Gaps are notches cut into the panel, or the spaces between fingers standing out.
        const bool gap = (s.levels[k] != 0) == (c.depth > 0);
        // Each flank moves by a quarter of the clearance, and the end segments have just one
        // flank. At 0.2 mm an inner gap measures 14.386 mm and an inner finger 14.186 mm, which
        // leaves the full 0.2 mm of play between them.
        const double flanks = (k == 0 || k == 6) ? 1 : 2;
        const double expected = 100.0 / 7 + (gap ? 1 : -1) * flanks * clearance / 4;
        EXPECT_NEAR(bounds[k + 1] - bounds[k], expected, 1e-9) << "segment " << k;
      }
    }
  }
}

TEST(FingerProfile, MarginsStayOnTheLine) {
  Polyline line = fingerProfile(60, FingerProfile{2, 3, true, 10, 0.2});
  Steps s = stepsOf(line);
  // Margins of 10 leave 40 mm for five segments of 8, with nominal steps at 10, 18, 26, 34, 42 and
  // 50. The inner steps move 0.05 to widen the notches, but the outer two stay exactly at the
  // margins.
  std::vector<double> xs{10, 18.05, 25.95, 34.05, 41.95, 50};
  ASSERT_EQ(s.xs.size(), xs.size());
  for (size_t k = 0; k < xs.size(); ++k) EXPECT_NEAR(s.xs[k], xs[k], 1e-9);
  EXPECT_EQ(s.levels, (std::vector<double>{0, 3, 0, 3, 0, 3, 0}));
  EXPECT_EQ(line.front(), (Vec2{0, 0}));
  EXPECT_EQ(line.back(), (Vec2{60, 0}));
}

TEST(FingerProfile, SegmentsOfAnExactProfileAreEqual) {
  Polyline line = fingerProfile(70, FingerProfile{2, 3, false, 0, 0});
  Steps s = stepsOf(line);
  ASSERT_EQ(s.xs.size(), 4u);
  for (size_t k = 0; k < s.xs.size(); ++k) EXPECT_NEAR(s.xs[k], (k + 1) * 14.0, 1e-12);
  EXPECT_EQ(s.levels, (std::vector<double>{0, 3, 0, 3, 0}));
}

// The finger count is held as a floating-point number, so a fraction such as 2.5 reaches the check
// instead of being cut to 2. Margins that add up to exactly the edge length are already refused,
// since nothing is left to divide.
TEST(FingerProfile, RefusedProfiles) {
  struct Case {
    double length;
    FingerProfile profile;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {50, {0, 3, false, 0, 0}, "fingers debe ser un entero >= 1, llego 0"},
           {50, {2.5, 3, false, 0, 0}, "fingers debe ser un entero >= 1, llego 2.5"},
           {50, {2, 0, false, 0, 0}, "depth no puede ser 0"},
           {50, {2, 3, false, -1, 0}, "margin no puede ser negativo, llego -1"},
           {50, {2, 3, false, 25, 0}, "los margenes (50) consumen el borde entero (50)"},
           {50, {2, 3, false, 0, -0.1}, "clearance no puede ser negativo, llego -0.1"},
           // Five segments of 0.2 mm against half of a 0.4 mm play: "no wider" is refused.
           {1,
            {2, 3, false, 0, 0.4},
            "segmento de 0.200 mm demasiado corto para un juego de 0.4 mm; bajá la cantidad de "
            "dedos o achicá el juego"}}) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(errorOf<JointError>([&] { fingerProfile(c.length, c.profile); }), c.message);
  }
  // Half of 0.39 is 0.195, just under the 0.2 mm segment, so this is the accepted side of the
  // limit refused above.
  EXPECT_NO_THROW(fingerProfile(1, FingerProfile{2, 3, false, 0, 0.39}));
}

TEST(Panels, StraightRectangleHasFourCorners) {
  Ring ring = rectPanelWithEdges(120, 80, {});
  EXPECT_EQ(ring, rectRing(120, 80));
}

TEST(Panels, CombedEdgesCloseIntoOneSimpleOutline) {
  ProfileContext ctx{3, 0, std::nullopt};
  struct Case {
    std::string name;
    std::array<EdgeSpec, 4> specs;
    double removed;  // area cut away (notches) minus area added (fingers) at clearance 0
  };
  // Three fingers split the 100 mm side into seven segments and two split the 60 mm side into
  // five. These widths give the exact areas expected below.
  const double w = 100.0 / 7, h = 60.0 / 5;
  std::vector<Case> cases{
      {"notches bottom", {EdgeSpec{notchProfile(ctx, 3)}, {}, {}, {}}, 3 * w * 3},
      // Notches that run out at both corners leave the neighbouring edges trimmed by their depth.
      {"shifted notches bottom, tabs right",
       {EdgeSpec{notchProfileShifted(ctx, 3)},
        EdgeSpec{tabProfile(ctx, 2), 3, 0},
        {},
        EdgeSpec{std::nullopt, 0, 3}},
       4 * w * 3 - 2 * (57.0 / 5) * 3},
      {"tabs all round",
       {EdgeSpec{tabProfile(ctx, 3)}, EdgeSpec{tabProfile(ctx, 2)}, EdgeSpec{tabProfile(ctx, 3)},
        EdgeSpec{tabProfile(ctx, 2)}},
       -(2 * 3 * w * 3 + 2 * 2 * h * 3)},
      {"trimmed notches", {EdgeSpec{notchProfile(ctx, 1), 20, 20}, {}, {}, {}}, 20 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ring ring = rectPanelWithEdges(100, 60, c.specs);
    // A positive area also proves that the outline still runs counterclockwise after the combs are
    // inserted.
    EXPECT_GT(signedArea(ring), 0);
    EXPECT_FALSE(ringSelfIntersects(ring));
    EXPECT_NEAR(signedArea(ring), 6000 - c.removed, 1e-9);
    for (size_t i = 0; i < ring.size(); ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
      EXPECT_TRUE(a.x == b.x || a.y == b.y || std::fabs(a.x - b.x) < 1e-9 ||
                  std::fabs(a.y - b.y) < 1e-9)
          << "edge " << i << " is not axis-parallel";
    }
  }
}

TEST(Panels, RefusedPanels) {
  EXPECT_EQ(errorOf<JointError>([] {
              panelWithEdges({{0, 0}, {1, 0}}, {{}, {}});
            }),
            "un panel necesita 3 vertices o mas, llegaron 2");
  EXPECT_EQ(errorOf<JointError>([] {
              panelWithEdges({{0, 0}, {1, 0}, {0, 1}}, {{}, {}});
            }),
            "3 vertices necesitan 3 bordes, llegaron 2");
  EXPECT_EQ(errorOf<JointError>([] {
              panelWithEdges({{0, 0}, {0, 0}, {0, 1}}, {{}, {}, {}});
            }),
            "el borde 0 tiene largo cero");
  // The edge from (10, 0) to (0, 10) measures 14.14 mm, less than the 15 mm the two trims take
  // away. Edges are numbered from the vertex where they start.
  EXPECT_EQ(errorOf<JointError>([] {
              panelWithEdges({{0, 0}, {10, 0}, {0, 10}}, {{}, EdgeSpec{std::nullopt, 8, 7}, {}});
            }),
            "los recortes (8+7) consumen el borde 1, de 14.14 mm");
  EXPECT_EQ(errorOf<JointError>([] { rectPanelWithEdges(0, 5, {}); }), "panel invalido: 0 x 5");
}

TEST(Panels, DeviatedSegmentsAreTheNominalNotches) {
  FingerProfile p{2, 3, false, 5, 0.4};
  // Margins of 5 leave 50 mm in five segments of 10. The deviated ones are 15 to 25 and 35 to 45,
  // or the other three when the profile starts deviated. The 0.4 mm clearance must not show in
  // these numbers.
  std::vector<Interval> segments = deviatedSegments(60, p);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_NEAR(segments[0].first, 15, 1e-12);
  EXPECT_NEAR(segments[0].second, 25, 1e-12);
  EXPECT_NEAR(segments[1].first, 35, 1e-12);
  p.startsDeviated = true;
  EXPECT_EQ(deviatedSegments(60, p).size(), 3u);
}

// The stretch of the edge a feature's rectangle removes, measured along that edge.
std::vector<Interval> cutIntervals(const Feature& f, const JointEdge& edge) {
  const Vec2 u = normalize2(sub2(edge.to, edge.from));
  std::vector<Interval> out;
  for (const Ring& r : f.rings) {
    // Relies on the first two corners of each ring lying along the edge. Distances are measured
    // from the edge's own start, so for an edge drawn the other way they count from the opposite
    // end.
    out.push_back({dot2(sub2(r[0], edge.from), u), dot2(sub2(r[1], edge.from), u)});
  }
  return out;
}

TEST(JointFeatures, CombsAreComplementaryAndOwnerKeepsTheEnds) {
  // Two plates meeting along 100 mm: a's edge runs along x, b's edge the other way round.
  FingerJointRequest request;
  request.a = {"a", {0, 0}, {100, 0}};
  request.b = {"b", {100, 20}, {0, 20}};
  request.fingers = 3;
  for (double clearance : {0.0, 0.2}) {
    for (const char* owner : {"a", "b"}) {
      SCOPED_TRACE(std::string("owner ") + owner + " clearance " + std::to_string(clearance));
      request.owner = owner;
      JointFeatures f = fingerJointFeatures(request, {3, clearance, {}, {}, {}});
      ASSERT_EQ(f.a.size(), 1u);
      ASSERT_EQ(f.b.size(), 1u);
      EXPECT_EQ(f.a[0].op, "subtract");
      const bool ownerIsA = std::string(owner) == "a";
      // Three fingers make seven bands. The owner is cut in the three inner ones (1, 3 and 5) and
      // the other part in the four that include both ends.
      EXPECT_EQ(f.a[0].rings.size(), ownerIsA ? 3u : 4u);
      EXPECT_EQ(f.b[0].rings.size(), ownerIsA ? 4u : 3u);
      // Every band is cut from exactly one part, each cut c/4 longer at both ends.
      std::vector<Interval> all = cutIntervals(f.a[0], request.a);
      for (const Interval& i : cutIntervals(f.b[0], request.b)) all.push_back(i);
      std::sort(all.begin(), all.end());
      ASSERT_EQ(all.size(), 7u);
      for (size_t k = 0; k < all.size(); ++k) {
        EXPECT_NEAR(all[k].first, k * 100.0 / 7 - clearance / 4, 1e-9);
        EXPECT_NEAR(all[k].second, (k + 1) * 100.0 / 7 + clearance / 4, 1e-9);
      }
      // The part that keeps the ends keeps material at both ends of its edge.
      const Feature& keeper = ownerIsA ? f.a[0] : f.b[0];
      const JointEdge& edge = ownerIsA ? request.a : request.b;
      for (const Interval& i : cutIntervals(keeper, edge)) {
        EXPECT_GT(std::min(i.first, i.second), 1);
        EXPECT_LT(std::max(i.first, i.second), 99);
      }
    }
  }
}

TEST(JointFeatures, NotchesGoOnePlateDeepFromJustOutsideTheEdge) {
  FingerJointRequest request;
  request.a = {"a", {0, 0}, {0, 50}};  // material on the left: x < 0
  request.b = {"b", {0, 0}, {50, 0}};
  request.fingers = 2;
  struct Case {
    std::optional<double> dihedral;
    double sideB;
    // Expected depth of a's notches: the thickness of b divided by the sine of the dihedral, with
    // a right angle when none is given. For 3 mm at 60° that is 3 / 0.866 = 3.4641.
    double depth;
  };
  for (const Case& c : std::vector<Case>{{{}, 3, 3}, {kPi / 3, 3, 3.4641016}, {{}, 6, 6}}) {
    JointFeatures f = fingerJointFeatures(request, {3, 0, {}, c.sideB, c.dihedral});
    for (const Ring& r : f.a[0].rings) {
      // The rectangle starts 1e-4 beyond the edge, so the cut crosses the plate's boundary instead
      // of sharing it.
      EXPECT_NEAR(r[0].x, 1e-4, 1e-12);
      EXPECT_NEAR(r[2].x, -c.depth, 1e-7);
    }
    // b's notches are as deep as a is thick.
    const double throughA = 3 / std::sin(c.dihedral.value_or(kPi / 2));
    for (const Ring& r : f.b[0].rings) EXPECT_NEAR(r[2].y, throughA, 1e-9);
  }
  // Applied to the plates, one comb leaves one region per part.
  Region a = makeRegion(rectRingCorners(-40, 0, 0, 50));
  JointFeatures f = fingerJointFeatures(request, {3, 0.1, {}, {}, {}});
  std::vector<Region> cut = applyFeatures(a, f.a);
  ASSERT_EQ(cut.size(), 1u);
  // Two notches here mean that a keeps the ends when no owner is named. Each is 10 mm plus half
  // the clearance long and 3 deep, leaving 2000 - 60.3 = 1939.7. The overhang outside the plate
  // removes nothing.
  EXPECT_NEAR(regionArea(cut[0]), 2000 - 2 * (50.0 / 5 + 0.05) * 3, 1e-6);
}

// One request is altered step by step, and each step first repairs what the previous one broke, so
// the order of the blocks matters.
TEST(JointFeatures, RefusedJoints) {
  FingerJointRequest request;
  request.a = {"a", {0, 0}, {100.00001, 0}};
  request.b = {"b", {0, 0}, {100.00002, 0}};
  request.fingers = 3;
  EXPECT_NO_THROW(fingerJointFeatures(request, {3, 0, {}, {}, {}}));
  // Edges may differ by 1e-5 but not by 1e-4. The message rounds to three decimals, so both
  // lengths print alike.
  request.a.to = {100, 0};
  request.b.to = {100.0001, 0};
  EXPECT_EQ(errorOf<JointError>([&] {
              fingerJointFeatures(request, {3, 0, {}, {}, {}});
            }),
            "los dos bordes de una unión deben medir lo mismo: 100.000 vs 100.000");
  request.b.to = {100, 0};
  request.kind = "cross";
  EXPECT_EQ(errorOf<JointError>([&] {
              fingerJointFeatures(request, {3, 0, {}, {}, {}});
            }),
            "tipo de unión desconocido: cross");
  request.kind = "finger";
  request.a.to = request.b.to = {10, 0};
  EXPECT_EQ(errorOf<JointError>([&] {
              fingerJointFeatures(request, {3, 0.1, {}, {}, {}});
            }),
            "esta unión pide 3 dientes, pero en 10.0 mm sólo caben 2 con el ancho mínimo "
            "fabricable de 1.5 mm (saldrían de 1.43 mm). Bajá la cantidad de dientes o alargá el "
            "borde");
  request.fingers = 1.5;
  EXPECT_EQ(errorOf<JointError>([&] {
              fingerJointFeatures(request, {3, 0, {}, {}, {}});
            }),
            "fingers debe ser un entero >= 1, llegó 1.5");
  request.fingers = 1;
  request.margin = 5;
  EXPECT_EQ(errorOf<JointError>([&] {
              fingerJointFeatures(request, {3, 0, {}, {}, {}});
            }),
            "los márgenes (10) consumen un borde de 10");
  request.margin = 0;
  EXPECT_EQ(errorOf<AngleError>([&] {
              // An explicit 0.0 sets the angle, whereas empty braces would leave it unset and mean
              // a right angle.
              fingerJointFeatures(request, {3, 0, {}, {}, 0.0});
            }),
            "un angulo de cero grados significa dos piezas superpuestas");
  EXPECT_EQ(errorOf<AngleError>([&] {
              fingerJointFeatures(request, {3, 0, {}, {}, kPi});
            }),
            "un angulo de 180 grados significa dos piezas alineadas: no se cruzan");
}

TEST(Bands, AlternateRowsAndGrownSlots) {
  // Five bands of 12.8 mm fill 3 to 67. The odd row takes 15.8 to 28.6 and 41.4 to 54.2, and the
  // even row takes the rest. Both rows must share exact borders, as no clearance enters here.
  std::vector<Interval> odd = alternateBands(3, 67, 15, true);
  std::vector<Interval> even = alternateBands(3, 67, 15, false);
  ASSERT_EQ(odd.size(), 2u);  // 64 mm at 15: two tabs between three gaps
  ASSERT_EQ(even.size(), 3u);
  EXPECT_NEAR(even.front().first, 3, 1e-12);
  EXPECT_NEAR(even.back().second, 67, 1e-12);
  for (size_t k = 0; k < odd.size(); ++k) {
    EXPECT_NEAR(odd[k].first, even[k].second, 1e-12);
    EXPECT_NEAR(odd[k].second, even[k + 1].first, 1e-12);
  }
  // The clearance is split between opposite sides, so 0.2 moves each side out by 0.1.
  Ring slot = grownRect(10, 0, 13, 20, 0.2);
  EXPECT_EQ(slot, rectRingCorners(9.9, -0.1, 13.1, 20.1));
}

TEST(Angles, ThroughDepthSlotsShadowsAndSnapping) {
  EXPECT_EQ(depthThrough(3), 3);
  EXPECT_NEAR(depthThrough(3, kPi / 3), 3.4641016, 1e-7);
  EXPECT_NEAR(crossSlotWidth(3, 4), 4, 1e-12);
  // The slot is the crossing plate's width over the sine plus the cut plate's own thickness over
  // the tangent: 5.657 + 3 at 45°. At a right angle the second term vanishes and the width is just
  // 4.
  EXPECT_NEAR(crossSlotWidth(3, 4, kPi / 4), 4 * std::sqrt(2) + 3, 1e-9);
  EXPECT_NEAR(angleShadow(3, kPi / 3), 1.5, 1e-12);
  EXPECT_NEAR(snapAngle(0.3), kPi / 12, 1e-12);
  // 1.2 rad is 68.75°, nearer to 90° than to 45°. A step of 0, tested next, turns snapping off and
  // returns the angle untouched.
  EXPECT_NEAR(snapAngle(1.2, kPi / 4), kPi / 4 * 2, 1e-12);
  EXPECT_EQ(snapAngle(0.3, 0), 0.3);
  // checkAngle reports a problem as optional text, while the functions that compute with an angle
  // throw it as an AngleError. An angle as small as 1e-7 already counts as zero.
  EXPECT_FALSE(checkAngle(kPi / 2));
  EXPECT_EQ(checkAngle(std::nan("")).value_or(""), "el angulo tiene que ser un numero");
  EXPECT_EQ(errorOf<AngleError>([] { angleShadow(3, 1e-7); }),
            "un angulo de cero grados significa dos piezas superpuestas");
  EXPECT_EQ(errorOf<AngleError>([] { crossSlotWidth(3, 3, kPi); }),
            "un angulo de 180 grados significa dos piezas alineadas: no se cruzan");
}

TEST(Angles, PresetsCarryTheContext) {
  ProfileContext ctx{3, 0.2, kPi / 3};
  const double d = 3 / std::sin(kPi / 3);
  struct Case {
    FingerProfile p;
    double depth;
    bool shifted;
    double margin;
  };
  // Notches and tabs differ only in the sign of the depth, which at 60° is 3.4641 rather than the
  // 3 mm thickness.
  for (const Case& c : std::vector<Case>{{notchProfile(ctx, 2), d, false, 0},
                                         {notchProfileShifted(ctx, 2), d, true, 0},
                                         {notchProfileWithMargin(ctx, 2, 4), d, false, 4},
                                         {tabProfile(ctx, 2), -d, false, 0},
                                         {tabProfileShiftedWithMargin(ctx, 2, 4), -d, true, 4}}) {
    EXPECT_NEAR(c.p.depth, c.depth, 1e-12);
    EXPECT_EQ(c.p.startsDeviated, c.shifted);
    EXPECT_EQ(c.p.margin, c.margin);
    EXPECT_EQ(c.p.clearance, 0.2);
    EXPECT_EQ(c.p.fingers, 2);
  }
  EXPECT_EQ(notchProfile({3, 0, {}}, 1).depth, 3);
}

}  // namespace
}  // namespace varkel
