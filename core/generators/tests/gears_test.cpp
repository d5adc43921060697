// Gears checked as they are used: two of one module turned against each other never overlap; and
// the flat wheel's normalisation, outline and refusals.
#include "generators/gears.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

constexpr double kPi = std::numbers::pi;

Region traced(const SketchShape& shape) {
  SampleOptions options;
  options.tolerance = 0.05;
  SketchTrace trace = traceSketchWithOps(shape.sketch, shape.ops, options);
  EXPECT_EQ(trace.polygons.size(), 1u);
  return trace.polygons.empty() ? Region{} : normalizeRegion(trace.polygons.front());
}

Ring placed(const Ring& ring, double angle, Vec2 at) {
  const double c = std::cos(angle), s = std::sin(angle);
  Ring out;
  for (Vec2 p : ring) out.push_back({at.x + p.x * c - p.y * s, at.y + p.x * s + p.y * c});
  return out;
}

double overlapArea(const Ring& a, const Ring& b) {
  double area = 0;
  for (const Region& r : intersection({makeRegion(a)}, {makeRegion(b)})) area += regionArea(r);
  return area;
}

std::pair<double, double> radialRange(const Ring& ring) {
  double lo = INFINITY, hi = 0;
  for (Vec2 p : ring) {
    lo = std::min(lo, length2(p));
    hi = std::max(hi, length2(p));
  }
  return {lo, hi};
}

std::string primitiveMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const PrimitiveError& e) {
    return e.what();
  }
  return "(no PrimitiveError)";
}

TEST(Gear, SizesOfTheDefaultGear) {
  GearParams gear{.teeth = 16, .module = 4, .bore = 5};
  GearSizes s = gearSizes(gear);
  EXPECT_EQ(s.teeth, 16);
  EXPECT_DOUBLE_EQ(2 * s.pitch, 64);
  EXPECT_DOUBLE_EQ(2 * s.outer, 72);
  EXPECT_DOUBLE_EQ(s.root, 27);
  EXPECT_NEAR(s.base, 30.07, 0.005);
  EXPECT_DOUBLE_EQ(gearBoreRadius(gear), 2.5);
  gear.bore = 60;
  EXPECT_NEAR(gearBoreRadius(gear), 0.85 * 27, 1e-12);
  gear.bore = 0;
  EXPECT_TRUE(gearShape(gear).ops.empty());

  // The root lies below the base circle: every flank starts with a radial step.
  Sketch sketch = gearSketch(gear);
  ASSERT_EQ(sketch.nodes.size(), 16u * (2 * 5 + 3));
  EXPECT_NEAR(length2(sketch.nodes[1].at), 27, 1e-9);
  EXPECT_NEAR(length2(sketch.nodes[2].at), s.base, 1e-9);
  EXPECT_NEAR(std::atan2(sketch.nodes[1].at.y, sketch.nodes[1].at.x),
              std::atan2(sketch.nodes[2].at.y, sketch.nodes[2].at.x), 1e-12);
  EXPECT_EQ(sketch.nodes[2].kind, NodeKind::kCorner);
  EXPECT_EQ(sketch.nodes[3].kind, NodeKind::kSmooth);
  EXPECT_GT(signedArea(traced({sketch, {}}).outer), 0);

  // Few teeth are raised to 8; a file asking for thousands gets what the panel offers.
  EXPECT_EQ(gearSizes({.teeth = 5, .module = 2}).teeth, 8);
  EXPECT_EQ(gearSketch({.teeth = 5, .module = 2}).nodes.size(), 8u * 13);
  EXPECT_EQ(gearSizes({.teeth = 100000, .module = 2}).teeth, 120);
  EXPECT_EQ(gearSketch({.teeth = 100000, .module = 2, .points = 1e9}).nodes.size(),
            120u * (2 * 17 + 1));
}

TEST(Gear, RefusesWhatIsNotAGear) {
  EXPECT_EQ(primitiveMessage([] { gearSketch({.teeth = 7.5, .module = 4}); }),
            "los dientes van de a uno entero, y llegaron 7.5");
  EXPECT_EQ(primitiveMessage([] { gearSketch({.teeth = 16, .module = 0}); }),
            "el modulo tiene que ser mayor que cero, y llego 0");
  EXPECT_EQ(primitiveMessage([] { gearSketch({.teeth = NAN, .module = -1}); }),
            "los dientes van de a uno entero, y llegaron NaN; el modulo tiene que ser mayor que "
            "cero, y llego -1");
}

// Two gears of one module at the distance of their pitch radii, turned together in small steps
// across a whole tooth pitch, never share area; turned out of step by more than the backlash,
// they do.
TEST(Gear, MeshingGearsNeverOverlap) {
  const double m = 4;
  for (auto [za, zb] : {std::pair{16, 16}, std::pair{12, 20}, std::pair{30, 9}}) {
    SCOPED_TRACE(std::to_string(za) + " with " + std::to_string(zb));
    const Ring a = traced(gearShape({.teeth = double(za), .module = m})).outer;
    const Ring b = traced(gearShape({.teeth = double(zb), .module = m})).outer;
    for (auto [z, ring] : {std::pair{za, a}, std::pair{zb, b}}) {
      auto [lo, hi] = radialRange(ring);
      EXPECT_NEAR(hi, m * (z + 2) / 2, 1e-6);
      EXPECT_NEAR(lo, std::max(m * z / 2 - 1.25 * m, 0.1 * m), 0.05);
    }
    const Vec2 centre{m * (za + zb) / 2.0, 0};
    const double phase = kPi - kPi / zb;  // a gap of b faces the tooth of a on the x axis
    const int steps = 40;
    double worst = 0;
    for (int i = 0; i <= steps; ++i) {
      const double turn = 2 * kPi / za * i / steps;
      worst = std::max(
          worst, overlapArea(placed(a, turn, {0, 0}), placed(b, phase - turn * za / zb, centre)));
    }
    EXPECT_LT(worst, 1e-4);
    // Half a millimetre out of step on the pitch circle is more than the 0.4 mm of backlash.
    const double slip = 0.5 / (m * zb / 2);
    double crowded = 0;
    for (int i = 0; i <= steps; ++i) {
      const double turn = 2 * kPi / za * i / steps;
      crowded = std::max(crowded, overlapArea(placed(a, turn, {0, 0}),
                                              placed(b, phase - turn * za / zb + slip, centre)));
    }
    EXPECT_GT(crowded, 0.01);
  }
}

TEST(Wheel, NormalisationClampsAndFitsTheSpokes) {
  WheelParams p = wheelParams(WheelParams{});
  EXPECT_EQ(p.lugs, 18);
  EXPECT_EQ(p.spokes, 6);
  EXPECT_EQ(p.spokeWidth, 7);

  // Around a hub with no bore thinning never helps: spokes go down to the most that fit.
  WheelParams crowded =
      wheelParams({.outer = 60, .inner = 40, .lugs = 0, .spokes = 16, .spokeWidth = 20, .bore = 0});
  EXPECT_EQ(crowded.spokeWidth, 0.5);
  EXPECT_EQ(crowded.spokes, 5);
  // With a bore, thinning by 0.85 at a time is enough.
  WheelParams thinned = wheelParams(
      {.outer = 60, .inner = 44, .lugs = 0, .spokes = 12, .spokeWidth = 12, .bore = 10});
  EXPECT_EQ(thinned.spokes, 12);
  EXPECT_LT(thinned.spokeWidth, 12);
  EXPECT_NEAR(std::log(thinned.spokeWidth / 12) / std::log(0.85),
              std::round(std::log(thinned.spokeWidth / 12) / std::log(0.85)), 1e-9);
  // No window at all: down to 3 spokes.
  EXPECT_EQ(wheelParams({.outer = 20, .inner = 5, .lugs = 0, .spokes = 9, .bore = 12}).spokes, 3);

  // Counts a file may set are held to what the panel offers; one or two spokes become three.
  EXPECT_EQ(wheelParams({.lugs = 1e9, .spokes = 1e9}).lugs, kMaxWheelLugs);
  EXPECT_LE(wheelParams({.lugs = 1e9, .spokes = 1e9}).spokes, kMaxWheelSpokes);
  EXPECT_EQ(wheelParams({.lugs = 2, .spokes = 1}).spokes, 3);
  EXPECT_EQ(wheelParams({.lugs = 2, .spokes = 1}).lugs, 3);
  EXPECT_EQ(wheelParams({.lugs = -4, .spokes = 0}).lugs, 0);
  WheelParams clamped = wheelParams({.outer = 50, .inner = 49, .tread = 9, .bore = 80});
  EXPECT_EQ(clamped.inner, 45);
  EXPECT_EQ(clamped.bore, 30);
  EXPECT_NEAR(clamped.tread, 3, 1e-12);
}

TEST(Wheel, OutlineWindowsAndBore) {
  // No lugs: a smooth circle of one node per millimetre of radius, at least 24.
  EXPECT_EQ(wheelOutline({.outer = 60, .lugs = 0}).nodes.size(), 60u);
  EXPECT_EQ(wheelOutline({.outer = 10, .lugs = 0}).nodes.size(), 24u);
  EXPECT_EQ(wheelOutline(wheelParams({.outer = 1e6, .lugs = 0})).nodes.size(), 300u);
  Sketch lugged = wheelOutline(wheelParams(WheelParams{}));
  ASSERT_EQ(lugged.nodes.size(), 18u * 8);
  EXPECT_NEAR(length2(lugged.nodes[3].at), 60, 1e-9);
  EXPECT_NEAR(length2(lugged.nodes[4].at), 54, 1e-9);

  // The default wheel: one plate inside its outer radius, with a window per spoke and the bore.
  const WheelParams p = wheelParams(WheelParams{});
  Region wheel = traced(wheelShape(p));
  ASSERT_EQ(wheel.holes.size(), 7u);
  auto [lo, hi] = radialRange(wheel.outer);
  EXPECT_NEAR(hi, 60, 1e-5);  // the clipping grid
  EXPECT_NEAR(lo, 54, 1e-5);
  for (const Ring& hole : wheel.holes) {
    auto [holeLo, holeHi] = radialRange(hole);
    EXPECT_LE(holeHi, 44 + 0.05);
    EXPECT_GE(holeLo, 2.5 - 0.05);
  }
  // Every window leaves the spokes their width: no window point is nearer a spoke's centre line
  // than half the spoke width.
  for (const Sketch& window : wheelWindows(p)) {
    for (const SketchNode& n : window.nodes) {
      const double angle = std::atan2(n.at.y, n.at.x);
      const double toSpoke = std::remainder(angle, 2 * kPi / 6);
      EXPECT_GE(length2(n.at) * std::fabs(std::sin(toSpoke)), 3.5 - 1e-9);
    }
  }
}

TEST(Wheel, RefusalsSayWhatIsWrong) {
  struct Case {
    std::function<void()> build;
    const char* message;
  };
  const std::vector<Case> cases = {
      {[] { wheelOutline({.outer = 0}); }, "una rueda necesita radio exterior, y llego 0"},
      {[] { wheelOutline({.outer = 60, .lugs = 2.5}); },
       "los tacos van de a tres para arriba, y llegaron 2.5"},
      {[] { wheelOutline({.outer = 60, .inner = 44, .lugs = 6, .tread = 16}); },
       "un taco de 16 se come la llanta entera: el aro mide 16.0 mm"},
      {[] { wheelWindows({.spokes = 2}); }, "los radios van de a 3 para arriba, y llegaron 2"},
      {[] { wheelWindows({.spokes = 4, .spokeWidth = 0}); }, "un radio sin ancho no es un radio"},
      {[] { wheelWindows({.inner = 20, .spokes = 4, .spokeWidth = 17, .bore = 5}); },
       "el cubo mide 19.5 de radio y la llanta empieza en 20.0: no queda ventana"},
      {[] { wheelWindows({.inner = 44, .spokes = 16, .spokeWidth = 7, .bore = 0}); },
       "16 radios de 7 mm no entran alrededor de un cubo de 14.0 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(primitiveMessage(c.build), c.message);
  }
}

}  // namespace
}  // namespace varkel
