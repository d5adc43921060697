// Frames and trusses: their normalised sizes, and the plates they trace into.
#include "generators/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

std::vector<Region> traced(const SketchShape& shape) {
  SampleOptions options;
  options.tolerance = 0.05;
  return traceSketchWithOps(shape.sketch, shape.ops, options).polygons;
}

TEST(Frame, BorderClampedAndWindowCut) {
  EXPECT_EQ(frameBorder({.width = 10, .height = 10, .border = 20}), 4.5);
  EXPECT_EQ(frameBorder({.width = 120, .height = 80, .border = 0.1}), 0.5);
  EXPECT_EQ(frameBorder({}), 20);
  struct Case {
    FrameParams params;
    double border;
  };
  for (const Case& c : {Case{{}, 20}, Case{{.width = 10, .height = 10, .border = 20}, 4.5},
                        Case{{.width = 300, .height = 40, .border = 25}, 19.5}}) {
    SCOPED_TRACE(c.border);
    std::vector<Region> plate = traced(frameShape(c.params));
    ASSERT_EQ(plate.size(), 1u);
    ASSERT_EQ(plate[0].holes.size(), 1u);
    const double w = c.params.width, h = c.params.height, b = c.border;
    EXPECT_NEAR(regionArea(plate[0]), w * h - (w - 2 * b) * (h - 2 * b), 1e-6);
  }
  for (FrameParams bad :
       {FrameParams{.width = 2, .height = 50}, FrameParams{.width = 50, .height = NAN}}) {
    try {
      frameShape(bad);
      ADD_FAILURE() << "no error";
    } catch (const PrimitiveError& e) {
      EXPECT_STREQ(e.what(), "el marco tiene que medir algo: al menos dos milimetros de lado");
    }
  }
  EXPECT_EQ(frameParams(Json{{"width", 200}}).width, 200);
  EXPECT_EQ(frameParams(Json{{"width", 200}}).border, 20);
}

TEST(Truss, NormalisedToWhatTheMaterialHolds) {
  TrussParams kept = trussParams(TrussParams{}, 3);
  EXPECT_EQ(kept.length, 300);
  EXPECT_EQ(kept.height, 60);
  EXPECT_EQ(kept.posts, 7);
  EXPECT_EQ(kept.chord, 8);
  EXPECT_EQ(kept.member, 5);

  // 40 posts: the bars drop to the thickness, then bays go until each is three bars long.
  TrussParams many = TrussParams{};
  many.posts = 40;
  TrussParams fitted = trussParams(many, 3);
  EXPECT_EQ(fitted.member, 3);
  EXPECT_EQ(fitted.posts, 34);
  EXPECT_GE((fitted.length - fitted.member) / (fitted.posts - 1), 3 * fitted.member);
  EXPECT_LT((fitted.length - fitted.member) / fitted.posts, 3 * fitted.member);
  // A file asking for millions of posts is held to what the panel offers.
  many.posts = 1e12;
  EXPECT_EQ(trussParams(many, 3).posts, 34);
  // Small sizes grow to what the thickness needs.
  TrussParams tiny{.length = 10, .height = 5, .posts = 1, .chord = 0, .member = 0};
  TrussParams grown = trussParams(tiny, 6);
  EXPECT_EQ(grown.length, 72);
  EXPECT_EQ(grown.height, 36);
  EXPECT_EQ(grown.chord, 6);
  EXPECT_EQ(grown.member, 6);
  EXPECT_EQ(grown.posts, 2);

  for (double bad : {NAN, INFINITY}) {
    TrussParams p;
    p.member = bad;
    EXPECT_THROW(trussParams(p), PrimitiveError);
  }
  try {
    trussParams(TrussParams{.posts = NAN});
  } catch (const PrimitiveError& e) {
    EXPECT_STREQ(e.what(), "el truss necesita medidas finitas");
  }
  TrussParams read = trussParamsOf(Json{{"pattern", "x"}, {"posts", "muchos"}});
  EXPECT_EQ(read.pattern, "x");
  EXPECT_TRUE(std::isnan(read.posts));
  EXPECT_EQ(trussParamsOf(Json{{"pattern", "zigzag"}}).pattern, "pratt");
}

// Each pattern splits the window into the triangles its bars make; mirrored patterns weigh the
// same; the plate is one piece.
TEST(Truss, PatternsMakeTheirTriangles) {
  struct Case {
    const char* pattern;
    size_t openings;
  };
  std::vector<double> areas;
  for (const Case& c : {Case{"pratt", 12}, Case{"howe", 12}, Case{"warren", 7}, Case{"x", 24}}) {
    SCOPED_TRACE(c.pattern);
    TrussParams p;
    p.pattern = c.pattern;
    std::vector<Region> plate = traced(trussShape(p, 3));
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0].holes.size(), c.openings);
    Bounds2 box = regionBounds(plate[0]);
    EXPECT_NEAR(box.maxX - box.minX, 300, 1e-9);
    EXPECT_NEAR(box.maxY - box.minY, 60, 1e-9);
    areas.push_back(regionArea(plate[0]));
  }
  EXPECT_NEAR(areas[0], areas[1], 1e-6);
  // Chords and end posts alone weigh less than any pattern.
  const double frame = 300 * 60 - (300 - 10) * (60 - 16);
  for (double a : areas) EXPECT_GT(a, frame);
}

}  // namespace
}  // namespace varkel
