// The assembly oracle: shared volume of extruded parts at every angle, and the pairs it reports.
#include "part/assembly_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "kernel/frame.h"

namespace varkel {
namespace {

FlatPartPtr plate(Ring outer, Frame frame, double thickness, std::vector<Ring> holes = {}) {
  auto part = std::make_shared<FlatPart>();
  part->nominal = normalizeRegion(Region{std::move(outer), std::move(holes)});
  part->frame = frame;
  part->thickness = thickness;
  return part;
}

// A 100 × 50 floor plate, 3 mm thick, on z = 0.
FlatPartPtr floorPlate(std::vector<Ring> holes = {}) {
  return plate(rectRing(100, 50), IDENTITY_FRAME, 3, std::move(holes));
}

// A wall standing on the xz plane, its material from y down to y − thickness.
Frame wallAt(double x, double y, double z) { return makeFrame({x, y, z}, {1, 0, 0}, {0, -1, 0}); }

// Counts sample points inside both solids: an estimate independent of the slicing.
double sampledShared(const FlatPart& a, const FlatPart& b, Vec3 lo, Vec3 hi, int samples) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  auto inside = [](const FlatPart& p, Vec3 q) {
    LocalPoint l = worldToFrame(p.frame, q);
    if (l.depth < 0 || l.depth > p.thickness) return false;
    if (!pointInRing(p.nominal.outer, {l.x, l.y})) return false;
    for (const Ring& h : p.nominal.holes) {
      if (pointInRing(h, {l.x, l.y})) return false;
    }
    return true;
  };
  int hits = 0;
  for (int i = 0; i < samples; ++i) {
    Vec3 q{lo.x + (hi.x - lo.x) * unit(random), lo.y + (hi.y - lo.y) * unit(random),
           lo.z + (hi.z - lo.z) * unit(random)};
    if (inside(a, q) && inside(b, q)) ++hits;
  }
  return hits * (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z) / samples;
}

TEST(AssemblyCheck, ParallelPlates) {
  FlatPartPtr a = floorPlate();
  struct Case {
    std::string name;
    FlatPartPtr b;
    double shared;
  };
  for (const Case& c : std::vector<Case>{
           {"stacked, touching",
            plate(rectRing(100, 50), makeFrame({0, 0, 3}, {1, 0, 0}, {0, 0, 1}), 3), 0},
           {"half sunk", plate(rectRing(40, 20), makeFrame({10, 10, 1.5}, {1, 0, 0}, {0, 0, 1}), 3),
            40 * 20 * 1.5},
           {"flipped, hanging from inside",
            plate(rectRing(40, 20), makeFrame({10, 10, 2}, {0, 1, 0}, {0, 0, -1}), 4), 40 * 20 * 2},
           {"beside, touching an edge",
            plate(rectRing(40, 20), makeFrame({100, 0, 0}, {1, 0, 0}, {0, 0, 1}), 3), 0},
           {"overhanging a corner",
            plate(rectRing(40, 20), makeFrame({90, 40, 0}, {1, 0, 0}, {0, 0, 1}), 3), 10 * 10 * 3},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(sharedVolume(*a, *c.b), c.shared, 1e-6);
    EXPECT_NEAR(sharedVolume(*c.b, *a), c.shared, 1e-6);
  }
  // A hole where the other plate sits leaves nothing shared.
  FlatPartPtr holed = floorPlate({rectRingCorners(10, 10, 50, 30)});
  EXPECT_NEAR(sharedVolume(*holed, *plate(rectRing(40, 20),
                                          makeFrame({10, 10, 1}, {1, 0, 0}, {0, 0, 1}), 3)),
              0, 1e-6);
  EXPECT_NEAR(partVolume(*holed), (5000 - 800) * 3, 1e-9);
}

TEST(AssemblyCheck, PerpendicularPlatesAreExact) {
  FlatPartPtr a = floorPlate();
  struct Case {
    std::string name;
    FlatPartPtr b;
    double shared;
  };
  // An L-shaped wall: its foot is 10 mm wide, the rest stands 5 mm above the floor.
  Ring ell{{0, 0}, {10, 0}, {10, 5}, {30, 5}, {30, 20}, {0, 20}};
  for (const Case& c : std::vector<Case>{
           {"through the floor", plate(rectRing(30, 20), wallAt(20, 10, -5), 4), 30 * 4 * 3},
           {"standing on it", plate(rectRing(30, 20), wallAt(20, 10, 3), 4), 0},
           {"against its front edge", plate(rectRing(30, 20), wallAt(20, 0, -5), 4), 0},
           {"half over its front edge", plate(rectRing(30, 20), wallAt(20, 2, -5), 4), 30 * 2 * 3},
           {"L foot sunk 1 mm", plate(ell, wallAt(20, 10, 2), 4), 10 * 4 * 1},
           {"tilted outline", plate({{0, 0}, {30, 0}, {0, 30}}, wallAt(20, 10, 0), 4),
            4 * (30 * 3 - 4.5)},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(sharedVolume(*a, *c.b), c.shared, 1e-6);
    EXPECT_NEAR(sharedVolume(*c.b, *a), c.shared, 1e-6);
  }
  // Through a hole in the floor, the wall touches nothing.
  FlatPartPtr holed = floorPlate({rectRingCorners(20, 6, 50, 10)});
  EXPECT_NEAR(sharedVolume(*holed, *plate(rectRing(30, 20), wallAt(20, 10, -5), 4)), 0, 1e-6);
}

TEST(AssemblyCheck, TiltedPlatesAgreeWithSampling) {
  FlatPartPtr a = plate(rectRing(200, 200), IDENTITY_FRAME, 3);
  const double angle = std::numbers::pi / 4;
  // A 30 mm strip leaning at 45° about x, passing right through the floor.
  Frame leaning = makeFrame({50, 100, -20}, {1, 0, 0}, {0, -std::sin(angle), std::cos(angle)});
  FlatPartPtr b = plate(rectRing(30, 60), leaning, 3);
  const double exact = 30 * 3 * 3 / std::sin(angle);
  EXPECT_NEAR(sharedVolume(*a, *b), exact, exact * 2e-3);
  // A rounded outline cut off by the floor's edge, against an independent estimate.
  Ring disc;
  for (int k = 0; k < 48; ++k) {
    double t = 2 * std::numbers::pi * k / 48;
    disc.push_back({20 * std::cos(t), 20 * std::sin(t)});
  }
  Frame across = makeFrame({195, 100, 0}, {1, 0, 0}, {0, -std::sin(1.0), std::cos(1.0)});
  FlatPartPtr c = plate(disc, across, 3);
  const double sampled = sampledShared(*a, *c, {170, 60, -20}, {200, 140, 20}, 400000);
  EXPECT_GT(sampled, 50);
  EXPECT_NEAR(sharedVolume(*a, *c), sampled, sampled * 0.03);
}

TEST(AssemblyCheck, ReportsEveryOverlappingPairOnce) {
  std::vector<FlatPartPtr> parts{
      floorPlate(),
      plate(rectRing(30, 20), wallAt(20, 10, -5), 4),                           // through 0
      plate(rectRing(100, 50), makeFrame({0, 0, 3}, {1, 0, 0}, {0, 0, 1}), 3),  // on 0
      plate(rectRing(10, 10), makeFrame({25, 5, 4}, {1, 0, 0}, {0, 0, 1}), 3),  // in 1 and 2
      plate(rectRing(10, 10), makeFrame({500, 0, 0}, {1, 0, 0}, {0, 0, 1}), 3),
  };
  AssemblyCheck check = checkAssembly(parts);
  ASSERT_EQ(check.shared.size(), 4u);
  std::vector<std::pair<size_t, size_t>> pairs;
  for (const SharedPair& p : check.shared) pairs.push_back({p.a, p.b});
  EXPECT_EQ(pairs, (std::vector<std::pair<size_t, size_t>>{{0, 1}, {1, 2}, {1, 3}, {2, 3}}));
  EXPECT_NEAR(check.shared[0].volume, 30 * 4 * 3, 1e-6);
  EXPECT_NEAR(check.shared[3].volume, 10 * 10 * 2, 1e-6);
  EXPECT_NEAR(check.totalVolume, 15000 + 2400 + 15000 + 300 + 300, 1e-6);
}

}  // namespace
}  // namespace varkel
