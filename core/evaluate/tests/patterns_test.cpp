// Pattern modules: where rows, circular patterns, arc modules and path modules lay their copies,
// and what the copies carry (suffixed ids, holes, joints) through a whole evaluation.
#include "evaluate/patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/path_layout.h"
#include "evaluate/tests/eval_fixtures.h"
#include "kernel/geometry.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "part/assembly_check.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::evaluate;
using testing::Evaluated;
using testing::Model;
using testing::rect;
using testing::sharedPairs;
using testing::sketchOf;

constexpr double kPi = 3.14159265358979323846;

// Compares component by component with an absolute tolerance, so a failure shows which axis is
// off.
void expectNear(Vec3 a, Vec3 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Takes a point from a frame's own space to the world: x and y run along its u and v, and z is the
// depth along its normal.
Vec3 apply(const Frame& f, Vec3 p) { return frameToWorld(f, {p.x, p.y}, p.z); }

// Wraps bare parameters as a pattern node's source; whatever a test leaves out is filled in with
// defaults when the parameters are read.
Json patternSource(Json params) { return Json{{"kind", "pattern"}, {"params", std::move(params)}}; }

// Keeps the order of the parts, since the tests also check that originals come before their
// copies.
std::vector<std::string> idsOf(const Assembly& a) {
  std::vector<std::string> ids;
  for (const FlatPartPtr& p : a.parts) ids.push_back(p->id);
  return ids;
}

// Where each copy takes a probe point of the repeated node, by layout.
TEST(PatternFrames, CopiesLandWhereEachLayoutPutsThem) {
  // The probe is off the origin, so turns show in it as well as shifts; it lies on the x axis,
  // which matters for the turn about x below.
  const Vec3 probe{10, 0, 0};
  auto turned = [&](double angle, Vec3 c) {
    // The probe turned about the z axis through c.
    const double x = probe.x - c.x, y = probe.y - c.y;
    return Vec3{c.x + x * std::cos(angle) - y * std::sin(angle),
                c.y + x * std::sin(angle) + y * std::cos(angle), probe.z};
  };
  struct Case {
    const char* name;
    Json params;
    // One point for each copy, without the original, so a count of n expects n - 1 points.
    std::vector<Vec3> expected;
  };
  // A step to the second copy is repeated whole, so y goes to 20 and then 40. A step to the last
  // is shared out: 30 over three copies gives 10 each, hence 20, 30, 40. A count of 2.9 becomes 2,
  // and its one copy at x = 60 shows a default step of 50.
  std::vector<Case> cases = {
      {"row of one", Json{{"count", 1}}, {}},
      {"row to the second",
       Json{{"count", 3}, {"step", {{"x", 0}, {"y", 20}, {"z", 5}}}},
       {{10, 20, 5}, {10, 40, 10}}},
      {"row to the last",
       Json{{"count", 4}, {"moveTo", "last"}, {"step", {{"x", 30}, {"y", 0}, {"z", 0}}}},
       {{20, 0, 0}, {30, 0, 0}, {40, 0, 0}}},
      {"count floored", Json{{"count", 2.9}}, {{60, 0, 0}}},
      {"negative count", Json{{"count", -4}}, {}},
      {"eight around a full turn", Json{{"mode", "circular"}, {"count", 8}},
       [&] {
         std::vector<Vec3> v;
         // No angle is given, so the full turn is the default, and eight modules stand 2π / 8 = π
         // / 4 apart.
         for (int k = 1; k < 8; ++k) v.push_back(turned(k * kPi / 4, {0, 0, 0}));
         return v;
       }()},
      {"eight over half a turn with both ends",
       Json{{"mode", "circular"},
            {"count", 8},
            {"angle", kPi},
            {"includeEnd", true},
            {"center", {{"x", 4}, {"y", 2}, {"z", 0}}}},
       [&] {
         std::vector<Vec3> v;
         // With both ends included, eight modules leave seven steps in the half turn, so the last
         // copy lands exactly at π.
         for (int k = 1; k < 8; ++k) v.push_back(turned(k * kPi / 7, {4, 2, 0}));
         return v;
       }()},
      {"four over half a turn without the end",
       Json{{"mode", "circular"}, {"count", 4}, {"angle", kPi}},
       {turned(kPi / 4, {0, 0, 0}), turned(kPi / 2, {0, 0, 0}), turned(3 * kPi / 4, {0, 0, 0})}},
      {"about x", Json{{"mode", "circular"}, {"count", 4}, {"axis", "x"}}, {}},
      {"path modules lay no relative frames", Json{{"mode", "trazo"}, {"count", 5}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The node's own placement is the identity, so each frame's effect on the probe can be read
    // directly in world coordinates.
    std::vector<Frame> frames = patternFrames(readPatternParams(c.params), IDENTITY_FRAME);
    // The probe lies on the x axis and would not move in a turn about it, so this case uses a
    // point on y instead.
    if (std::string(c.name) == "about x") {
      // A quarter turn about x takes y to z.
      ASSERT_EQ(frames.size(), 3u);
      expectNear(apply(frames[0], {0, 1, 0}), {0, 0, 1});
      continue;
    }
    // Asserted before the loop, which reads both lists by the same index.
    ASSERT_EQ(frames.size(), c.expected.size());
    for (size_t k = 0; k < frames.size(); ++k) {
      // Copies must be rigid: a frame that scaled or sheared could still carry the single probe
      // point to the right place.
      EXPECT_TRUE(isOrthonormalFrame(frames[k]));
      expectNear(apply(frames[k], probe), c.expected[k]);
    }
  }
}

TEST(PatternFrames, CountsFromAFileAreHeldToThePanelsLargest) {
  // The largest row count is 200, and the original is one of them, so 199 frames come back.
  EXPECT_EQ(patternFrames(readPatternParams(Json{{"count", 1e9}}), IDENTITY_FRAME).size(), 199u);
  // Circular patterns have a lower limit of 60, hence 59 frames. 1e300 is far outside the range of
  // an integer, so it has to be limited while it is still a double.
  EXPECT_EQ(
      patternFrames(readPatternParams(Json{{"mode", "circular"}, {"count", 1e300}}), IDENTITY_FRAME)
          .size(),
      59u);
  // Path modules lay no relative frames, so their limit is checked on the count as read.
  EXPECT_EQ(readPatternParams(Json{{"mode", "trazo"}, {"count", 5000}}).count, 200);
  // A count that is not a number falls back to the default of 3.
  EXPECT_EQ(readPatternParams(Json{{"count", "muchas"}}).count, 3);
}

// Arc modules sit tangent to their arc, each copy's bottom corner facing the next copy's.
TEST(PatternFrames, ArcModulesMeetCornerToCorner) {
  const double width = 30;
  const Frame placement = makeFrame({5, 7, 1}, {0, 1, 0}, {1, 0, 0});  // stood up, turned
  const Vec3 anchor{15, 20, 0};                                        // centre x, lowest z
  struct Case {
    double count, angle;
    bool includeEnd;
  };
  // Touching and spaced modules are each tried on a full turn, on a quarter turn with both ends
  // and on a half turn without the end.
  for (double gap : {0.0, 2.0})
    for (Case c : {Case{8, 2 * kPi, true}, Case{5, kPi / 2, true}, Case{6, kPi, false}}) {
      SCOPED_TRACE(std::to_string(c.count) + " over " + std::to_string(c.angle) + ", gap " +
                   std::to_string(gap));
      Json params{{"mode", "circular"},
                  {"count", c.count},
                  {"angle", c.angle},
                  {"includeEnd", c.includeEnd},
                  {"moduleArc", {{"width", width}, {"gap", gap}, {"anchor", toJson(anchor)}}}};
      std::vector<Frame> frames = patternFrames(readPatternParams(params), placement);
      // The original is the first module of the arc, so one frame fewer than the count is
      // returned.
      ASSERT_EQ(frames.size(), static_cast<size_t>(c.count - 1));
      // The identity stands for the original, so it can be compared with its neighbours like the
      // copies.
      std::vector<Frame> all{IDENTITY_FRAME};
      all.insert(all.end(), frames.begin(), frames.end());
      // The corners of the module's bottom edge, in the pattern node's space.
      auto corner = [&](const Frame& copy, double side) {
        return apply(composeFrames(copy, placement), {anchor.x + side * width / 2, anchor.y, 0});
      };
      // The gap is measured along the tangent at each module's anchor, so the facing corners of
      // consecutive modules stand that gap apart, foreshortened by half a step's turn.
      const double step = c.angle / (c.includeEnd && c.angle != 2 * kPi ? c.count - 1 : c.count);
      // For five modules over 90 degrees and a gap of 2, this gives 2 · cos(11.25°), about 1.96;
      // with no gap it is 0 and the corners coincide.
      const double apart = gap * std::cos(step / 2);
      for (size_t k = 0; k + 1 < all.size(); ++k) {
        // Measures from the end corner of one module to the start corner of the next, the two that
        // face each other.
        EXPECT_NEAR(length3(sub3(corner(all[k + 1], -1), corner(all[k], 1))), apart, 1e-9);
      }
      // Only a full turn has a last module facing the first, so the ring has to close with the
      // same gap.
      if (c.angle == 2 * kPi) {
        EXPECT_NEAR(length3(sub3(corner(all[0], -1), corner(all.back(), 1))), apart, 1e-9);
      }
    }
}

TEST(PatternFrames, AnArcThatCannotCloseIsRefused) {
  // Each case leaves no usable radius: two modules on a full turn face each other half a turn
  // apart, a module without width has no side to form, and an angle of 0 has no step.
  for (Json params :
       {Json{{"count", 2}, {"angle", 2 * kPi}},
        Json{{"count", 3}, {"angle", 2 * kPi}, {"includeEnd", true}, {"moduleArc", {{"width", 0}}}},
        Json{{"count", 8}, {"angle", 0}}}) {
    params["mode"] = "circular";
    // Added only where the case brings none, so the case with width 0 keeps its own value.
    if (!params.contains("moduleArc")) params["moduleArc"] = Json{{"width", 30}, {"gap", 0}};
    SCOPED_TRACE(params.dump());
    try {
      patternFrames(readPatternParams(params), IDENTITY_FRAME);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "not refused";
    } catch (const SolveError& e) {
      // The text is compared whole because it reaches the user as it stands, after the pattern's
      // name.
      EXPECT_STREQ(e.what(), "Arco inválido: aumentá la cantidad o reducí el recorrido.");
    }
  }
}

TEST(PatternFrames, Rotations) {
  // Turns follow the right-hand rule: a quarter turn about z takes x to y and y to -x.
  const Frame z = axisRotation("z", kPi / 2);
  expectNear(z.u, {0, 1, 0});
  expectNear(z.v, {-1, 0, 0});
  const Frame y = axisRotation("y", kPi / 2);
  // About y, the same rule takes x to -z and z to x.
  expectNear(y.u, {0, 0, -1});
  expectNear(y.n, {1, 0, 0});
  // About a vector that is not unit: it is taken as unit, and agrees with the axis rotations.
  const Frame r = rotationAboutVector({0, 0, 7}, kPi / 2);
  expectNear(r.u, z.u);
  expectNear(r.v, z.v);
  expectNear(r.n, z.n);
  // Suffixes are made from the copy's number as it is, so the first copy is #1.
  EXPECT_EQ(copySuffix(1), "#1");
}

// ---- Path layout ------------------------------------------------------------------------------

std::vector<Vec2> square(double side) { return {{0, 0}, {side, 0}, {side, side}, {0, side}}; }

// The smallest distance from a point to the path's segments, used to check that chord ends lie on
// the curve. It works from the raw points and does not rely on the layout under test.
double distanceToPath(const std::vector<Vec2>& path, bool closed, Vec2 p) {
  double best = 1e300;
  const size_t n = path.size();
  // A closed path has one segment more, from the last point back to the first; the modulo below
  // picks up that first point.
  for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    best = std::min(best, closestOnSegment(p, path[i], path[(i + 1) % n]).d);
  }
  return best;
}

TEST(PathLayout, ModulesFillTheCurveWithEqualGaps) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    bool closed;
    double count, width;
    double gap;  // expected, or negative when only the invariants are checked
  };
  // The same square in the other direction, since the spacing must not depend on which way the
  // curve was drawn.
  std::vector<Vec2> clockwise = square(100);
  std::reverse(clockwise.begin(), clockwise.end());
  // On the open line, three modules of 20 leave 40 of the 100 mm for two gaps, so each is 20. Four
  // modules of 100 fill the square's sides exactly, so the gap is 0.
  std::vector<Case> cases = {
      {"open line", {{0, 0}, {100, 0}}, false, 3, 20, 20},
      {"open line, one module", {{0, 0}, {100, 0}}, false, 1, 20, 0},
      {"open bend", {{0, 0}, {100, 0}, {100, 80}}, false, 5, 25, -1},
      {"closed square", square(100), true, 10, 30, -1},
      {"closed square drawn clockwise", clockwise, true, 10, 30, -1},
      {"closed square, one module per side", square(100), true, 4, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathLayout layout = pathLayout(c.points, c.closed, c.count, c.width, 3);
    EXPECT_TRUE(layout.fits);
    ASSERT_EQ(layout.chords.size(), static_cast<size_t>(c.count));
    // Where modules go round corners, the gap has no simple expected value, so those cases rely on
    // the invariants below.
    if (c.gap >= 0) EXPECT_NEAR(layout.gap, c.gap, 1e-6);
    for (size_t i = 0; i < layout.chords.size(); ++i) {
      const Chord& chord = layout.chords[i];
      // The width is measured straight between the chord's ends, not along the curve: a module is
      // rigid and cuts across a corner.
      EXPECT_NEAR(distance2(chord.a, chord.b), c.width, 1e-6);
      EXPECT_NEAR(distanceToPath(c.points, c.closed, chord.a), 0, 1e-9);
      EXPECT_NEAR(distanceToPath(c.points, c.closed, chord.b), 0, 1e-9);
      if (i + 1 < layout.chords.size()) {
        // Gaps are also straight distances, and each one must equal the single gap the layout
        // reports.
        EXPECT_NEAR(distance2(chord.b, layout.chords[i + 1].a), layout.gap, 1e-6);
      }
    }
    // Closed and open curves end differently: one has a gap between its last and first modules,
    // the other reaches its last point.
    if (c.closed) {
      // The last gap closes exactly at the start.
      EXPECT_NEAR(distance2(layout.chords.back().b, layout.chords.front().a), layout.gap, 1e-6);
    } else if (c.count > 1) {
      // Spread over the whole curve; a single module stays at its start.
      EXPECT_NEAR(distance2(layout.chords.back().b, c.points.back()), 0, 1e-6);
    }
  }
}

TEST(PathLayout, TooShortACurveListsWhatFitsBackToBack) {
  // Five modules of 30 need 150 mm and the line has 100, so only three are laid, ending at 90.
  PathLayout layout = pathLayout({{0, 0}, {100, 0}}, false, 5, 30, 3);
  EXPECT_FALSE(layout.fits);
  ASSERT_EQ(layout.chords.size(), 3u);
  // With too little room the modules are placed without any gap, which shows how many the curve
  // could take.
  EXPECT_EQ(layout.gap, 0);
  EXPECT_NEAR(layout.chords[2].b.x, 90, 1e-9);
  // Nothing to lay on a point or with no width.
  EXPECT_TRUE(pathLayout({{0, 0}, {0, 0}}, false, 2, 30, 3).chords.empty());
  // A width of 0 gives an empty list and no error.
  EXPECT_TRUE(pathLayout({{0, 0}, {100, 0}}, false, 2, 0, 3).chords.empty());
}

TEST(PathLayout, TightLeftTurnsAskForAGap) {
  // One module per side of a square turns left by a right angle at each corner.
  PathLayout square4 = pathLayout(square(100), true, 4, 100, 3);
  // The 6 is twice the 3 mm depth: both neighbours reach inward at a right angle, and each needs
  // its own 3 mm.
  EXPECT_NEAR(square4.minGap, 6, 1e-6);
  // A straight line never turns; a right turn opens the inner faces.
  EXPECT_EQ(pathLayout({{0, 0}, {100, 0}}, false, 3, 20, 3).minGap, 0);
  EXPECT_EQ(pathLayout({{0, 0}, {100, 0}, {100, -100}}, false, 2, 100, 3).minGap, 0);
}

TEST(PathLayout, FramesStandOnTheirChordsFacingOut) {
  PathLayout layout = pathLayout(square(100), true, 4, 100, 3);
  // The guide's plane is lifted to z = 50, so the frames must apply the guide's placement and not
  // only its flat coordinates.
  const Frame guide = makeFrame({0, 0, 50}, {1, 0, 0}, {0, 0, 1});
  // The middle of the 100 mm width, the bottom edge, and the face 3 mm deep, which is the one that
  // goes on the curve.
  const Vec3 anchor{50, 0, 3};
  // Flipping both is a half turn about the module's own x axis, so the frame stays orthonormal and
  // still runs along its chord.
  for (LayoutFlips flips : {LayoutFlips{false, false}, LayoutFlips{true, true}}) {
    std::vector<Frame> frames = layoutFrames(layout, guide, anchor, flips);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < frames.size(); ++i) {
      const Frame& f = frames[i];
      EXPECT_TRUE(isOrthonormalFrame(f));
      const Chord& c = layout.chords[i];
      Vec2 mid = scale2(add2(c.a, c.b), 0.5);
      // The anchor lands on the middle of the chord, in the guide's plane, with or without the
      // flips.
      expectNear(apply(f, anchor), {mid.x, mid.y, 50});
      Vec2 along = normalize2(sub2(c.b, c.a));
      expectNear(f.u, {along.x, along.y, 0});
      // Outward: away from the square's centre, unless flipped.
      const double out = dot3(f.n, Vec3{mid.x - 50, mid.y - 50, 0});
      EXPECT_EQ(out > 0, !flips.out);
      EXPECT_EQ(f.v.z > 0, !flips.height);
    }
  }
}

// ---- Through the evaluation -------------------------------------------------------------------

// An open curve hidden once a path module takes it as its guide.
NodePtr hiddenGuide(Json sketch, const Frame& placement) {
  // The node is hidden before it is added, so it draws nothing itself but can still be named as a
  // guide by its id.
  return makeShapeNode("Guía", Json{{"kind", "sketch"}, {"sketch", std::move(sketch)}}, placement)
      ->with("visible", false);
}

// Starts from a preset and changes only the thickness, so the other properties stay equal between
// the 3 and 6 mm runs.
Json material(double t) {
  Json m = materialPreset("ply-3");
  m["thickness"] = t;
  return m;
}

TEST(PatternEvaluation, ARowOfAPlateGivesSuffixedCopiesWithTheirHoles) {
  Model m;
  std::string plate = m.add(makeShapeNode("Placa", rect(40, 30)));
  std::string row = m.add(makeShapeNode(
      "Fila",
      patternSource(Json{{"of", plate}, {"count", 3}, {"step", {{"x", 0}, {"y", 0}, {"z", 10}}}})));
  // The hole is declared once, on the original's part path; the copies must take it from there,
  // even though the row was added before it.
  m.doc = addHole(m.doc, Json{{"id", "ag:1"},
                              {"partPath", plate + "/pieza"},
                              {"at", {{"x", 20}, {"y", 15}}},
                              {"d", 6}});
  Evaluated e = evaluate(m.doc);
  EXPECT_EQ(e.problems, std::vector<std::string>{});
  // A copy's id carries its number twice: after the pattern's id, which makes the path unique, and
  // at the end of the original's part path.
  EXPECT_EQ(idsOf(e.assembly),
            (std::vector<std::string>{plate + "/pieza", row + "#1/" + plate + "/pieza#1",
                                      row + "#2/" + plate + "/pieza#2"}));
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const FlatPart& p = *e.assembly.parts[k];
    EXPECT_EQ(p.nominal.holes.size(), 1u);
    // Part 0 is the original at z = 0, and each copy adds one step of 10.
    expectNear(p.frame.origin, {0, 0, 10.0 * k});
  }
  EXPECT_TRUE(sharedPairs(e.assembly.parts).empty());
}

// A base and a wall joined by a declared finger joint, both in one group.
struct JointedGroup {
  Model m;
  std::string group, base, wall;
};
JointedGroup jointedGroup(double t, double clearance) {
  JointedGroup j;
  // The document is replaced before any node is added, since nodes added earlier would be lost
  // with the old one.
  j.m.doc = newDocument(material(t), Json{{"clearance", clearance}}, "Juntas");
  // Automatic joints are turned off, so the only fingers come from the joint declared below.
  j.m.doc = j.m.doc->withField("autoFinger", false);
  j.group = j.m.add(makeGroupNode("Esquina"));
  j.base = j.m.add(makeShapeNode("Base", rect(120, 80)), j.group);
  // The wall's x runs along world y and its y runs up, so its bottom edge lies on the base's edge
  // at x = 0.
  j.wall = j.m.add(makeShapeNode("Pared", rect(80, 60), makeFrame({0, 0, 0}, {0, 1, 0}, {1, 0, 0})),
                   j.group);
  // Each edge is given in the direction of its own counterclockwise outline, so in the world the
  // two run opposite ways along the same 80 mm.
  j.m.doc = addJoint(j.m.doc, Json{{"id", "j:esquina"},
                                   {"kind", "finger"},
                                   {"a",
                                    {{"partPath", j.base + "/pieza"},
                                     {"from", {{"x", 0}, {"y", 80}}},
                                     {"to", {{"x", 0}, {"y", 0}}}}},
                                   {"b",
                                    {{"partPath", j.wall + "/pieza"},
                                     {"from", {{"x", 0}, {"y", 0}}},
                                     {"to", {{"x", 80}, {"y", 0}}}}},
                                   {"fingers", 3},
                                   {"margin", 0},
                                   {"owner", "a"}});
  return j;
}

TEST(PatternEvaluation, CopiesOfAJointedGroupKeepTheirJointsUnderSuffixedIds) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      JointedGroup j = jointedGroup(t, clearance);
      // The whole group is repeated, not its parts one by one. A step of 100 clears the base's 80
      // mm and leaves 20 between neighbours.
      std::string row = j.m.add(makeShapeNode(
          "Fila", patternSource(Json{
                      {"of", j.group}, {"count", 3}, {"step", {{"x", 0}, {"y", 100}, {"z", 0}}}})));
      Evaluated e = evaluate(j.m.doc);
      EXPECT_EQ(e.problems, std::vector<std::string>{});
      // The base and the wall, three times each; the checks below rely on the order original,
      // first copy, second copy.
      ASSERT_EQ(e.assembly.parts.size(), 6u);
      std::vector<std::string> jointIds;
      for (const Json& c : e.assembly.crossings) {
        // A crossing without a joint id is passed over, so only those tied to the declared joint
        // are counted.
        if (c.contains("jointId")) jointIds.push_back(c["jointId"]);
      }
      // Sorted because the order of the crossings is not what is being checked; each id must
      // appear exactly once.
      std::sort(jointIds.begin(), jointIds.end());
      EXPECT_EQ(jointIds, (std::vector<std::string>{"j:esquina", "j:esquina#1", "j:esquina#2"}));
      const std::string copy = row + "#2/" + j.group + "/";
      EXPECT_EQ(e.assembly.parts[4]->id, copy + j.base + "/pieza#2");
      EXPECT_EQ(e.assembly.parts[5]->id, copy + j.wall + "/pieza#2");
      // Each copy is cut exactly like the original, fingers and notches included.
      for (size_t k : {2u, 4u}) {
        EXPECT_EQ(e.assembly.parts[k]->nominal.outer, e.assembly.parts[0]->nominal.outer);
        EXPECT_EQ(e.assembly.parts[k + 1]->nominal.outer, e.assembly.parts[1]->nominal.outer);
        // A plain rectangle has four points. More than that proves the fingers were cut; equal
        // outlines alone would also pass if no part had been cut.
        EXPECT_GT(e.assembly.parts[k]->nominal.outer.size(), 4u);
      }
      EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
    }
  }
}

// Boxes and plates repeated apart from each other share no volume, in every thickness and fit.
TEST(PatternEvaluation, RepeatedBoxesAndPlatesPassTheOracle) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      Model m;
      m.doc = newDocument(material(t), Json{{"clearance", clearance}}, "Repetidas");
      // Automatic joints stay on here, so this also checks that repeated plates set apart do not
      // get in each other's way.
      m.doc = m.doc->withField("autoFinger", true);
      std::string box = m.add(makeShapeNode(
          "Caja",
          testing::generatorSource("box", Json{{"width", 80}, {"depth", 60}, {"height", 50}})));
      // The 200 mm reach to the last copy, so each step is 100 and leaves 20 between boxes 80
      // wide.
      m.add(makeShapeNode("Fila", patternSource(Json{{"of", box},
                                                     {"count", 3},
                                                     {"moveTo", "last"},
                                                     {"step", {{"x", 200}, {"y", 0}, {"z", 0}}}})));
      // The plate's plane contains the z axis that the wheel turns about, so its copies spread
      // like spokes.
      std::string spoke = m.add(
          makeShapeNode("Rayo", rect(60, 40, 20, 0), makeFrame({0, 0, 300}, {1, 0, 0}, {0, 1, 0})));
      m.add(
          makeShapeNode("Rueda", patternSource(Json{{"of", spoke},
                                                    {"mode", "circular"},
                                                    {"count", 8},
                                                    {"center", {{"x", 0}, {"y", 0}, {"z", 0}}}})));
      Evaluated e = evaluate(m.doc);
      EXPECT_EQ(e.problems, std::vector<std::string>{});
      size_t boxParts = 0;
      // Counts the parts whose id starts with the box's own path. Copies start with the row's id,
      // so only the original box is counted.
      for (const FlatPartPtr& p : e.assembly.parts) boxParts += p->id.rfind(box + "/", 0) == 0;
      // Guards the sum below, which would also hold if the box had produced no parts at all.
      EXPECT_GE(boxParts, 5u);
      // The box and its two copies, plus the spoke and its seven.
      EXPECT_EQ(e.assembly.parts.size(), 3 * boxParts + 8);
      EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
    }
  }
}

// A module laid along a straight guide: each copy's anchor on the line, its x along it.
TEST(PatternEvaluation, PathModulesFollowTheirGuide) {
  Model m;
  // The guide's plane stands upright and away from the origin, so a layout that ignored the
  // guide's placement would fail.
  const Frame guidePlace = makeFrame({10, 20, 30}, {0, 1, 0}, {1, 0, 0});
  std::string guide =
      m.add(hiddenGuide(sketchOf({{0, 0}, {200, 0}, {200, 150}}, false), guidePlace));
  const double w = 40, h = 60, t = 3;
  // The plate itself stands far off at x = 500; where the modules go must depend on the guide and
  // not on this placement.
  std::string plate =
      m.add(makeShapeNode("Placa", rect(w, h), makeFrame({500, 0, 0}, {1, 0, 0}, {0, 0, 1})));
  std::string path = m.add(makeShapeNode(
      "Trazo", patternSource(Json{{"of", plate},
                                  {"mode", "trazo"},
                                  {"count", 6},
                                  {"moduleTrace",
                                   {{"guide", guide},
                                    {"width", w},
                                    {"depth", t},
                                    {"plate", true},
                                    {"anchor", {{"x", w / 2}, {"y", 0}, {"z", t}}}}}})));
  Evaluated e = evaluate(m.doc);
  EXPECT_EQ(e.problems, std::vector<std::string>{});
  // The plate is drawn only by its pattern: six modules, the first a copy too.
  ASSERT_EQ(e.assembly.parts.size(), 6u);
  // The same points as the guide's sketch, used to measure distances in the guide's own space.
  const std::vector<Vec2> line{{0, 0}, {200, 0}, {200, 150}};
  int straight = 0;
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const FlatPart& p = *e.assembly.parts[k];
    // Numbering starts at #1 on the first module, because on a path no module is the original.
    EXPECT_EQ(p.id,
              path + "#" + std::to_string(k + 1) + "/" + plate + "/pieza#" + std::to_string(k + 1));
    // The anchor is taken to the world by the part's frame and back into the guide's space, where
    // depth is the distance from the sketch plane.
    const LocalPoint anchor = worldToFrame(guidePlace, apply(p.frame, {w / 2, 0, t}));
    EXPECT_NEAR(anchor.depth, 0, 1e-9);
    // The module's ends both lie on the guide, so its x axis runs along it.
    const LocalPoint left = worldToFrame(guidePlace, apply(p.frame, {0, 0, t}));
    const LocalPoint right = worldToFrame(guidePlace, apply(p.frame, {w, 0, t}));
    EXPECT_NEAR(distanceToPath(line, false, {left.x, left.y}), 0, 1e-6);
    EXPECT_NEAR(distanceToPath(line, false, {right.x, right.y}), 0, 1e-6);
    // The module stands up from the sketch plane.
    EXPECT_NEAR(dot3(p.frame.v, guidePlace.n), 1, 1e-9);
    // Where the guide runs straight under the whole module, its anchor lies on the guide and its
    // x axis runs along the guide's tangent.
    if (std::abs(left.y) < 1e-9 && std::abs(right.y) < 1e-9) {
      EXPECT_NEAR(distanceToPath(line, false, {anchor.x, anchor.y}), 0, 1e-9);
      EXPECT_NEAR(dot3(p.frame.u, guidePlace.u), 1, 1e-9);
      // Counted so that the two checks above cannot be skipped without notice if no module met the
      // condition.
      ++straight;
    }
  }
  // Six modules of 40 on 350 mm leave gaps of about 22, so three end near 164, before the corner
  // at 200; the fourth goes across it.
  EXPECT_GE(straight, 3);
  EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
}

TEST(PatternEvaluation, PlatesAroundAClosedCurvePassTheOracle) {
  Model m;
  std::vector<Vec2> circle;
  // Points 5 degrees apart on a radius of 120 give about 754 mm of curve. Twenty modules of 30
  // take 600, which leaves room for the gaps.
  for (int k = 0; k < 72; ++k)
    circle.push_back({120 * std::cos(k * kPi / 36), 120 * std::sin(k * kPi / 36)});
  std::string guide =
      m.add(makeShapeNode("Círculo", Json{{"kind", "sketch"}, {"sketch", sketchOf(circle, true)}}));
  std::string plate = m.add(makeShapeNode("Placa", rect(30, 50)));
  m.add(
      makeShapeNode("Trazo", patternSource(Json{{"of", plate},
                                                {"mode", "trazo"},
                                                {"count", 20},
                                                {"moduleTrace",
                                                 {{"guide", guide},
                                                  {"width", 30},
                                                  {"depth", 3},
                                                  {"anchor", {{"x", 15}, {"y", 0}, {"z", 3}}}}}})));
  Evaluated e = evaluate(m.doc);
  EXPECT_EQ(e.problems, std::vector<std::string>{});
  // The closed guide is a part of its own, plus twenty modules.
  ASSERT_EQ(e.assembly.parts.size(), 21u);
  // The disc cut from the guide comes first, so it is skipped and the modules are compared only
  // with each other.
  std::vector<FlatPartPtr> modules(e.assembly.parts.begin() + 1, e.assembly.parts.end());
  EXPECT_EQ(sharedPairs(modules), std::vector<std::string>{});
  for (const FlatPartPtr& p : modules) {
    // Outer face outward: n points away from the circle's centre.
    EXPECT_GT(dot3(p->frame.n, apply(p->frame, {15, 0, 3})), 0);
  }
}

TEST(PatternEvaluation, ProblemsLeaveTheRestStanding) {
  Model m;
  std::string plate = m.add(makeShapeNode("Placa", rect(40, 30)));
  std::string guide = m.add(hiddenGuide(sketchOf({{0, 0}, {100, 0}}, false), IDENTITY_FRAME));
  // Two modules on the default full turn cannot form a ring, so the arc is refused while the
  // document goes on being evaluated.
  m.add(makeShapeNode("Arco", patternSource(Json{{"of", plate},
                                                 {"mode", "circular"},
                                                 {"count", 2},
                                                 {"moduleArc", {{"width", 40}, {"gap", 0}}}})));
  // The guide names a node that does not exist, as after a deletion.
  std::string lost = m.add(makeShapeNode(
      "Perdido",
      patternSource(Json{
          {"of", plate}, {"mode", "trazo"}, {"moduleTrace", {{"guide", "s999"}, {"width", 40}}}})));
  // The guide exists, but figure 2 is past its only figure, and this gets the same message as a
  // guide that is gone.
  m.add(makeShapeNode(
      "Figura",
      patternSource(Json{{"of", plate},
                         {"mode", "trazo"},
                         {"moduleTrace", {{"guide", guide}, {"figure", 2}, {"width", 40}}}})));
  // Steps of 1e300 are still finite numbers, so they are caught by a limit on distance and not by
  // a test for infinity.
  m.add(makeShapeNode(
      "Lejos", patternSource(Json{
                   {"of", plate}, {"count", 200}, {"step", {{"x", 1e300}, {"y", 0}, {"z", 0}}}})));
  Evaluated e = evaluate(m.doc);
  // One problem for each pattern, in document order and headed by the node's name; a failing
  // pattern does not stop the ones after it.
  EXPECT_EQ(e.problems,
            (std::vector<std::string>{
                "«Arco»: Arco inválido: aumentá la cantidad o reducí el recorrido.",
                "«Perdido»: el trazo guía ya no está", "«Figura»: el trazo guía ya no está",
                "«Lejos»: las copias quedan a más de 1000000000 mm"}));
  // The plate is left to its path patterns, whose guides are lost: nothing is drawn.
  EXPECT_EQ(e.assembly.parts.size(), 0u);
  (void)lost;
}

TEST(PatternEvaluation, NestedPatternsAreHeldToOneBudgetOfCopies) {
  Model m;
  std::string plate = m.add(makeShapeNode("Placa", rect(10, 10)));
  // A row of 200 inside the group, so each copy of the group would bring 200 plates with it.
  std::string inner = m.add(makeShapeNode(
      "Fila", patternSource(
                  Json{{"of", plate}, {"count", 200}, {"step", {{"x", 20}, {"y", 0}, {"z", 0}}}})));
  std::string group = m.add(makeGroupNode("Grupo"));
  // Moving keeps the node ids, so the row still finds its plate by the same id inside the group.
  m.doc = moveNode(m.doc, plate, group);
  m.doc = moveNode(m.doc, inner, group);
  // The count is held to 200, but 200 groups of 200 plates would still be 40000, so a limit on
  // each pattern alone does not bound the total.
  m.add(makeShapeNode(
      "Columna", patternSource(Json{
                     {"of", group}, {"count", 1e9}, {"step", {{"x", 0}, {"y", 20}, {"z", 0}}}})));
  EvaluateOptions options;
  options.rawOnly = true;
  std::vector<std::string> problems;
  // The callback appends to a list shared by both evaluations in this test.
  options.onProblem = [&](const ProblemReport& p) { problems.push_back(p.text); };
  Assembly a = evaluateDocument(m.doc, options);
  // A single entry is expected, although the row comes up again in many copies of the group.
  EXPECT_EQ(problems, std::vector<std::string>{
                          "«Fila»: las repeticiones suman más de 10000 copias: esta no se arma"});
  // Only an upper bound is checked, with 200 to spare for parts that are not counted as copies.
  EXPECT_LE(a.parts.size(), kMaxPatternCopies + 200);

  // A plate with 300 holes repeated 200 times would copy 59,700 holes.
  Model holed;
  std::string drilled = holed.add(makeShapeNode("Placa", rect(40, 30)));
  // All the holes share one spot, since only their number matters here.
  for (int k = 0; k < 300; ++k) {
    holed.doc = addHole(holed.doc, Json{{"id", "ag:" + std::to_string(k)},
                                        {"partPath", drilled + "/pieza"},
                                        {"at", {{"x", 20}, {"y", 15}}},
                                        {"d", 1}});
  }
  holed.add(makeShapeNode("Fila", patternSource(Json{{"of", drilled}, {"count", 200}})));
  // Cleared because the same options, and so the same callback, serve the second evaluation.
  problems.clear();
  a = evaluateDocument(holed.doc, options);
  EXPECT_EQ(problems, std::vector<std::string>{
                          "«Fila»: las repeticiones copian más de 50000 uniones y agujeros: esta "
                          "no se arma"});
  // The row is refused as a whole and not cut short at the limit, so only the original plate
  // remains.
  EXPECT_EQ(a.parts.size(), 1u);
}

}  // namespace
}  // namespace varkel
