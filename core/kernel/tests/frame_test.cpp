// Tests for vector helpers and frame placement, inversion and composition.
#include "kernel/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace varkel {
namespace {

// Tests the vector helpers and frames mostly through properties that must hold, such as kept
// lengths, round trips and agreement between two routes, with a few hand-worked results to settle
// signs and directions. The frame tests mainly start from tiltedFrame and compare vectors through
// expectNear3, which checks each component separately so that a failure shows which one is off; a
// tolerance of 0 asks for exact equality.
void expectNear3(Vec3 actual, Vec3 expected, double tol = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// A frame with no axis along a world axis, so that mixed-up components cannot pass.
Frame tiltedFrame() {
  // Turning all three world axes by the same rotation keeps them perpendicular and right-handed,
  // as the tests below need.
  const Vec3 axis{1, 2, 3};
  const double angle = 0.7;
  return Frame{Vec3{5, -3, 2}, rotateAboutAxis(Vec3{1, 0, 0}, axis, angle),
               rotateAboutAxis(Vec3{0, 1, 0}, axis, angle),
               rotateAboutAxis(Vec3{0, 0, 1}, axis, angle)};
}

TEST(VecTest, NormalizeGivesZeroForTinyVectorsAndUnitOtherwise) {
  struct Case {
    double scale;
    bool zero;
  };
  // (0.6, 0.8) has length 1, so scale is the vector's length. The cases close in on the cut-off:
  // 1e-6 still gives zero, 2e-6 gives a unit vector.
  for (const Case& c :
       {Case{0, true}, Case{5e-7, true}, Case{1e-6, true}, Case{2e-6, false}, Case{1e3, false}}) {
    SCOPED_TRACE(c.scale);
    const Vec2 v2 = normalize2(Vec2{0.6 * c.scale, 0.8 * c.scale});
    const Vec3 v3 = normalize3(Vec3{0, 0.6 * c.scale, 0.8 * c.scale});
    if (c.zero) {
      EXPECT_EQ(v2, (Vec2{0, 0}));
      EXPECT_EQ(v3, (Vec3{0, 0, 0}));
    } else {
      EXPECT_NEAR(length2(v2), 1, 1e-15);
      EXPECT_NEAR(length3(v3), 1, 1e-15);
      // Length alone would accept any unit vector; the ratio shows that the direction was kept.
      EXPECT_NEAR(v2.y / v2.x, 0.8 / 0.6, 1e-12);
    }
  }
}

TEST(VecTest, CrossProductsAreRightHandedAndPerpTurnsCounterClockwise) {
  expectNear3(cross3(Vec3{1, 0, 0}, Vec3{0, 1, 0}), Vec3{0, 0, 1}, 0);
  EXPECT_GT(cross2(Vec2{1, 0}, Vec2{0, 1}), 0);
  const Vec2 v{3, 1};
  // The zero dot product would also accept (1, -3), a clockwise turn; the positive cross product
  // rules that out.
  EXPECT_EQ(dot2(v, perp2(v)), 0);
  EXPECT_GT(cross2(v, perp2(v)), 0);
}

TEST(VecTest, RotationKeepsLengthAndAxisComponent) {
  const Vec3 v{1, -2, 0.5};
  const Vec3 axis{0.3, 4, -1};  // deliberately not unit length
  const Vec3 k = normalize3(axis);
  for (double angle : {0.0, 0.4, std::numbers::pi / 2, 2.5, -1.2}) {
    SCOPED_TRACE(angle);
    const Vec3 r = rotateAboutAxis(v, axis, angle);
    EXPECT_NEAR(length3(r), length3(v), 1e-12);
    EXPECT_NEAR(dot3(r, k), dot3(v, k), 1e-12);
  }
  // The checks above would pass with the angle's sign reversed. This quarter turn about +z must
  // take +x to +y.
  expectNear3(rotateAboutAxis(Vec3{1, 0, 0}, Vec3{0, 0, 5}, std::numbers::pi / 2), Vec3{0, 1, 0});
}

TEST(FrameTest, MakeFrameIsRightHandedAndZeroOnDegenerateDirections) {
  // Neither direction is unit length, so this also shows that makeFrame normalises them.
  const Frame f = makeFrame(Vec3{1, 2, 3}, Vec3{2, 0, 0}, Vec3{0, 0, 7});
  EXPECT_TRUE(isOrthonormalFrame(f));
  expectNear3(f.v, Vec3{0, 1, 0});

  // 1e-7 is below the normalising cut-off. The result is zero axes, not an exception, and
  // isOrthonormalFrame is how a caller can tell.
  const Frame degenerate = makeFrame(Vec3{}, Vec3{1e-7, 0, 0}, Vec3{0, 0, 1});
  EXPECT_EQ(degenerate.u, (Vec3{0, 0, 0}));
  EXPECT_EQ(degenerate.v, (Vec3{0, 0, 0}));
  EXPECT_FALSE(isOrthonormalFrame(degenerate));
}

TEST(FrameTest, WorldAndFrameCoordinatesRoundTrip) {
  const Frame f = tiltedFrame();
  ASSERT_TRUE(isOrthonormalFrame(f));
  // Depths of zero, above and below the plane, so that a lost sign shows.
  for (const auto& [p, depth] : {std::pair{Vec2{0, 0}, 0.0}, std::pair{Vec2{12.5, -3}, 4.0},
                                 std::pair{Vec2{-100, 250}, -6.0}}) {
    SCOPED_TRACE(p.x);
    const LocalPoint local = worldToFrame(f, frameToWorld(f, p, depth));
    EXPECT_NEAR(local.x, p.x, 1e-12);
    EXPECT_NEAR(local.y, p.y, 1e-12);
    EXPECT_NEAR(local.depth, depth, 1e-12);
  }
}

TEST(FrameTest, CompositionPlacesPointsThroughBothFrames) {
  const Frame outer = tiltedFrame();
  // The inner axes are u = +y, v = +z and n = +x, so each component changes place.
  const Frame inner = makeFrame(Vec3{10, 0, -4}, Vec3{0, 1, 0}, Vec3{1, 0, 0});
  ASSERT_TRUE(isOrthonormalFrame(inner));
  const Frame composed = composeFrames(outer, inner);
  EXPECT_TRUE(isOrthonormalFrame(composed));

  const Vec2 p{3, -7};
  const double depth = 2;
  // The inner frame applies first: (3, -7) at depth 2 becomes (12, 3, -11), whose z then serves as
  // the depth in the outer frame.
  const Vec3 inOuter = frameToWorld(inner, p, depth);
  const Vec3 viaBoth = frameToWorld(outer, Vec2{inOuter.x, inOuter.y}, inOuter.z);
  expectNear3(frameToWorld(composed, p, depth), viaBoth);
}

TEST(FrameTest, InverseComposesToIdentityFromBothSides) {
  const Frame f = tiltedFrame();
  const Frame inv = invertFrame(f);
  // Composition depends on order, so the inverse is tried on both sides.
  for (const Frame& product : {composeFrames(f, inv), composeFrames(inv, f)}) {
    expectNear3(product.origin, IDENTITY_FRAME.origin);
    expectNear3(product.u, IDENTITY_FRAME.u);
    expectNear3(product.v, IDENTITY_FRAME.v);
    expectNear3(product.n, IDENTITY_FRAME.n);
  }
}

TEST(FrameTest, OrthonormalCheckRejectsLeftHandedScaledAndSkewedFrames) {
  const Frame good = tiltedFrame();
  Frame leftHanded = good;
  // Swapped axes are still unit length and perpendicular; only the handedness is wrong.
  std::swap(leftHanded.v, leftHanded.n);
  Frame scaled = good;
  scaled.u = scale3(scaled.u, 1.001);
  Frame nudged = good;
  // Small enough that the verdict depends on the tolerance: refused by default, accepted at 1e-6
  // below.
  nudged.u.x += 1e-7;

  EXPECT_TRUE(isOrthonormalFrame(IDENTITY_FRAME));
  EXPECT_TRUE(isOrthonormalFrame(Frame{}));
  EXPECT_TRUE(isOrthonormalFrame(good));
  EXPECT_FALSE(isOrthonormalFrame(leftHanded));
  EXPECT_FALSE(isOrthonormalFrame(scaled));
  EXPECT_FALSE(isOrthonormalFrame(nudged));
  EXPECT_TRUE(isOrthonormalFrame(nudged, 1e-6));
}

TEST(FrameTest, NearlyEqualToleratesRoundingButIdenticalDoesNot) {
  const Frame a = tiltedFrame();
  Frame b = a;
  // The two nudges bracket the default tolerance: 1e-13 passes as nearly equal and 1e-11 does not.
  b.origin.z += 1e-13;
  Frame c = a;
  c.n.y += 1e-11;
  EXPECT_TRUE(framesNearlyEqual(a, b));
  EXPECT_FALSE(framesIdentical(a, b));
  EXPECT_FALSE(framesNearlyEqual(a, c));
  EXPECT_TRUE(framesIdentical(a, Frame(a)));

  Frame withNan = a;
  withNan.origin.x = std::nan("");
  // NaN never equals itself, so this can hold only because both arguments are the same object; a
  // copy is compared by value and fails.
  EXPECT_TRUE(framesIdentical(withNan, withNan));
  EXPECT_FALSE(framesIdentical(withNan, Frame(withNan)));
}

}  // namespace
}  // namespace varkel
