// Edge mates and resting: the move that sets a plate against another's edge (landing where the
// automatic comb joins the two without shared volume), the strict search refusing to guess,
// plates already in place staying put, and how a plate rests on another's face.
#include "joinery/mates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "joinery/joint_application.h"
#include "joinery/tests/placed_plates.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::moved;
using testing::plate;
using testing::sharedPairs;

Document documentWith(double t, double clearance) {
  Json m = materialPreset("ply-3");
  m["thickness"] = t;
  return newDocument(m, Json{{"clearance", clearance}}, "Mates")
      ->withField("autoSlots", false)
      ->withField("autoFinger", true);
}

FlatPartPtr placedAt(const FlatPartPtr& part, const Frame& frame) {
  auto copy = std::make_shared<FlatPart>(*part);
  copy->frame = frame;
  return copy;
}

FlatPartPtr transformed(const FlatPartPtr& part, const Frame& transform) {
  return placedAt(part, composeFrames(transform, part->frame));
}

void expectFrameNear(const Frame& a, const Frame& b, double tol) {
  for (auto [p, q] : {std::pair{a.origin, b.origin}, {a.u, b.u}, {a.v, b.v}, {a.n, b.n}}) {
    EXPECT_NEAR(p.x, q.x, tol);
    EXPECT_NEAR(p.y, q.y, tol);
    EXPECT_NEAR(p.z, q.z, tol);
  }
}

// A base lying on z = 0 (x 0..100, y 0..50), and the frame of a 50 × 40 wall standing on its edge
// x = 0 with its material from x = t back to x = 0: its bottom edge runs the same way as the
// base's edge, so the wall meets the base in the corner square a comb fills.
FlatPartPtr base(double t) { return plate("b/pieza", 0, 0, 100, 50, IDENTITY_FRAME, t); }
Frame matedWall(double t) { return makeFrame({t, 50, 0}, {0, -1, 0}, {-1, 0, 0}); }
FlatPartPtr wall(double t, const Frame& frame) { return plate("w/pieza", 0, 0, 50, 40, frame, t); }

Frame turnedAbout(const Frame& f, Vec3 axis, double angle, Vec3 through) {
  auto turn = [&](Vec3 v) { return rotateAboutAxis(v, axis, angle); };
  return Frame{add3(through, turn(sub3(f.origin, through))), turn(f.u), turn(f.v), turn(f.n)};
}

TEST(EdgeMate, MovesAPlateNearAnEdgeOntoTheCornerLineWhereTheCombJoinsItWithoutSharedVolume) {
  struct Case {
    const char* name;
    Vec3 shift;
    double tilt;  // about the edge direction, radians
  };
  const Case cases[] = {{"lifted", {0, 0, 4}, 0},
                        {"lifted and off the edge", {2.5, 3, 3}, 0},
                        {"tilted", {1, 0, 2}, 7 * kDegree}};
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(t) + " mm, clearance " +
                     std::to_string(clearance));
        FlatPartPtr b = base(t);
        Frame start = turnedAbout(matedWall(t), {0, 1, 0}, c.tilt, {t, 0, 0});
        start.origin = add3(start.origin, c.shift);
        FlatPartPtr w = wall(t, start);
        std::optional<MateCandidate> mate = findEdgeMate(partEdges(*w), partEdges(*b));
        ASSERT_TRUE(mate.has_value());
        EXPECT_EQ(mate->mode, "perpendicular");
        EXPECT_GT(mate->jump, 0.2);
        EXPECT_NEAR(mate->overlap.length, 50, 1e-9);
        // The moved wall stands exactly where a wall built on the corner line stands.
        FlatPartPtr placed = transformed(w, mate->transform);
        expectFrameNear(placed->frame, matedWall(t), 1e-9);
        ASSERT_EQ(sharedPairs({b, placed}).size(), 1u) << "they meet in the corner square";
        JoinResult joined = applyJoints(documentWith(t, clearance), {b, placed}, nullptr, nullptr);
        EXPECT_EQ(sharedPairs(joined.parts), std::vector<std::string>{});
        ASSERT_EQ(joined.crossings.size(), 1u);
        EXPECT_EQ(joined.crossings[0]["kind"], "finger");
        EXPECT_EQ(joined.crossings[0]["cut"], true);
      }
    }
  }
}

TEST(EdgeMate, APlateAlreadyInPlaceIsOfferedThatPlaceUnmoved) {
  // Both ways a wall can stand on the edge: its bottom edge along the base's edge or against it.
  const Frame frames[] = {matedWall(3), makeFrame({0, 0, 0}, {0, 1, 0}, {1, 0, 0})};
  for (const Frame& frame : frames) {
    FlatPartPtr w = wall(3, frame);
    std::optional<MateCandidate> mate =
        findEdgeMate(partEdges(*w), partEdges(*base(3)), {.strictTie = true});
    ASSERT_TRUE(mate.has_value());
    EXPECT_NEAR(mate->jump, 0, 1e-12);
    EXPECT_NEAR(mate->turn, 0, 1e-12);
    expectFrameNear(mate->transform, IDENTITY_FRAME, 1e-12);
  }
}

TEST(EdgeMate, TheStrictSearchRefusesToChooseBetweenTwoPlatesEquallyNear) {
  // A wall hovering midway between the facing edges of two bases 30 mm apart.
  FlatPartPtr left = plate("l/pieza", -130, 0, -30, 50, IDENTITY_FRAME, 3);
  FlatPartPtr right = base(3);
  FlatPartPtr w = wall(3, makeFrame({-13.5, 50, 5}, {0, -1, 0}, {-1, 0, 0}));
  std::vector<StraightEdge> targets = partEdges(*left);
  for (const StraightEdge& e : partEdges(*right)) targets.push_back(e);
  EXPECT_FALSE(findEdgeMate(partEdges(*w), targets, {.strictTie = true}).has_value());
  std::optional<MateCandidate> guess = findEdgeMate(partEdges(*w), targets);
  ASSERT_TRUE(guess.has_value());
  // Moved a little toward one of them, the strict search takes it.
  FlatPartPtr nearer = moved(w, {12, 0, 0});
  std::optional<MateCandidate> mate =
      findEdgeMate(partEdges(*nearer), targets, {.strictTie = true});
  ASSERT_TRUE(mate.has_value());
  EXPECT_EQ(mate->target.partId, "b/pieza");
  // What accept refuses is never offered.
  EXPECT_FALSE(findEdgeMate(partEdges(*nearer), targets,
                            {.accept = [](const MateCandidate&) { return false; }})
                   .has_value());
}

TEST(EdgeMate, FarOrShortEdgesAreNotMatedUnlessSearchedFromAnywhere) {
  FlatPartPtr b = base(3);
  FlatPartPtr far = wall(3, matedWall(3));
  far = moved(far, {0, 0, 60});
  EXPECT_FALSE(findEdgeMate(partEdges(*far), partEdges(*b)).has_value());
  std::optional<MateCandidate> anywhere =
      findEdgeMate(partEdges(*far), partEdges(*b), {.fromAnywhere = true});
  ASSERT_TRUE(anywhere.has_value());
  EXPECT_NEAR(anywhere->distance, length3(sub3(anywhere->target.mid, anywhere->moving.mid)), 0);
  // A 10 mm wall on a 50 mm edge covers less than half of neither, but its own edge entirely;
  // one 4 mm long does not reach the minimum overlap.
  FlatPartPtr narrow = plate("w/pieza", 0, 0, 10, 40, moved(far, {0, 0, -57})->frame, 3);
  EXPECT_TRUE(findEdgeMate(partEdges(*narrow), partEdges(*b)).has_value());
  FlatPartPtr tiny = plate("w/pieza", 0, 0, 4, 40, narrow->frame, 3);
  EXPECT_FALSE(findEdgeMate(partEdges(*tiny, {.minLength = 1}), partEdges(*b)).has_value());
}

TEST(EdgeMate, HingeAndCoplanarModes) {
  FlatPartPtr b = base(3);
  // Hinged at 45°: the plates' normals end 45° apart, with the wall's edge on the base's edge.
  FlatPartPtr w = wall(3, moved(wall(3, matedWall(3)), {0, 0, 2})->frame);
  std::optional<MateCandidate> hinge =
      findEdgeMate(partEdges(*w), partEdges(*b), {.mode = "hinge", .dihedral = 45 * kDegree});
  ASSERT_TRUE(hinge.has_value());
  EXPECT_EQ(hinge->mode, "hinge");
  FlatPartPtr hinged = transformed(w, hinge->transform);
  EXPECT_NEAR(std::fabs(dot3(hinged->frame.n, b->frame.n)), std::cos(45 * kDegree), 1e-9);
  // Without an angle the present one is kept, snapped to 15°: a wall leaning 50° lands at 45°.
  FlatPartPtr leaning = wall(3, turnedAbout(matedWall(3), {0, 1, 0}, 40 * kDegree, {3, 0, 0}));
  leaning = moved(leaning, {0, 0, 2});
  std::optional<MateCandidate> snapped =
      findEdgeMate(partEdges(*leaning), partEdges(*b), {.mode = "hinge"});
  ASSERT_TRUE(snapped.has_value());
  EXPECT_NEAR(snapped->dihedral, 45 * kDegree, 1e-9);

  // Coplanar: a plate lying 2 mm beside the base slides edge to edge with it.
  FlatPartPtr side = plate("s/pieza", -40, 0, -2, 50, IDENTITY_FRAME, 3);
  std::optional<MateCandidate> flat =
      findEdgeMate(partEdges(*side), partEdges(*b), {.mode = "coplanar"});
  ASSERT_TRUE(flat.has_value());
  EXPECT_NEAR(flat->dihedral, std::numbers::pi, 0);
  expectFrameNear(flat->transform, Frame{{2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1e-12);
}

TEST(ApplyWorldTransform, MovesTheNodeInWorldWhateverItsParent) {
  const Frame parent = makeFrame({10, 20, 30}, {0, 1, 0}, {1, 0, 0});
  const Frame placement = makeFrame({1, 2, 3}, {1, 0, 0}, {0, 0, 1});
  const Frame move = turnedAbout(Frame{{5, -4, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 1},
                                 30 * kDegree, {0, 0, 0});
  Frame local = applyWorldTransform(placement, parent, move);
  expectFrameNear(composeFrames(parent, local),
                  composeFrames(move, composeFrames(parent, placement)), 1e-12);
  expectFrameNear(applyWorldTransform(placement, parent, IDENTITY_FRAME), placement, 1e-12);
}

TEST(ClassifyRest, EachWayAPlateCanMeetAnotherFace) {
  FlatPartPtr b = base(3);  // faces at z = 0 and z = 3, outline x 0..100, y 0..50
  // A wall standing across the base: its bottom edge at height z0.
  auto standing = [](double z0, double height, double x = 30) {
    return plate("w/pieza", 0, z0, 50, z0 + height, makeFrame({x, 0, 0}, {0, 1, 0}, {1, 0, 0}), 3);
  };
  struct Case {
    const char* name;
    FlatPartPtr moving;
    const char* kind;
    double distance;
    double shiftZ;
    bool lands;
  };
  const Case cases[] = {
      {"above", standing(10, 40), "apoya", 7, -7, true},
      {"below", standing(-50, 45), "apoya", 5, 5, true},
      {"touching", standing(3, 40), "apoya", 0, 0, true},
      {"beside the outline", standing(10, 40, 150), "apoya", 7, -7, false},
      {"through", standing(-20, 40), "atraviesa", 0, 0, false},
      {"midway", standing(-2, 7), "empate", 5, 0, false},
      {"nearly midway", standing(-2, 7.04), "empate", 5, 0, false},
      {"flat", plate("p/pieza", 0, 0, 20, 20, makeFrame({0, 0, 10}, {1, 0, 0}, {0, 0, 1}), 3),
       "de-plano", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<RestClassification> r = classifyRest({c.moving}, *b);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, c.kind);
    EXPECT_NEAR(r->distance, c.distance, 1e-9);
    EXPECT_NEAR(r->shift.z, c.shiftZ, 1e-9);
    EXPECT_EQ(r->lands, c.lands);
  }
  // A wall only its edge's middle lands on: no corner falls on the base, the edge between does.
  FlatPartPtr bridge =
      plate("w/pieza", -20, 10, 130, 40, makeFrame({0, 25, 0}, {1, 0, 0}, {0, -1, 0}), 3);
  std::optional<RestClassification> r = classifyRest({bridge}, *b);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->kind, "apoya");
  EXPECT_TRUE(r->lands);
  EXPECT_FALSE(classifyRest({}, *b).has_value());
}

// Three plates lying flat one over another, each its own node: faces at z = 0..3, 10..13 and
// 30..33.
struct Stack {
  Document doc;
  std::string low, mid, high;
  std::vector<FlatPartPtr> parts;
};
Stack stack() {
  Stack s;
  s.doc = documentWith(3, 0);
  auto add = [&](const char* name, double z) {
    NodePtr node =
        makeShapeNode(name, Json::object(), Frame{{0, 0, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    s.doc = addChild(s.doc, s.doc->rootId(), node);
    s.parts.push_back(plate(node->id() + "/pieza", 0, 0, 40, 40, node->placementOr(), 3));
    return node->id();
  };
  s.low = add("Abajo", 0);
  s.mid = add("Medio", 10);
  s.high = add("Arriba", 30);
  return s;
}

Json distance(const std::string& id, const std::string& anchor, const char* anchorSide,
              const std::string& driven, const char* drivenSide, double d) {
  return Json{{"id", id},
              {"kind", "distance"},
              {"measure", "clear"},
              {"distance", d},
              {"anchor", {{"partPath", anchor + "/pieza"}, {"side", anchorSide}}},
              {"driven", {{"partPath", driven + "/pieza"}, {"side", drivenSide}}}};
}

TEST(SolveConstraints, AChainIsSolvedAnchorFirst) {
  Stack s = stack();
  // Listed driven-first: the middle plate settles 5 mm over the low one before the high one
  // settles 4 mm over it, so the high one moves by both shifts.
  Document doc = s.doc->withField(
      "constraints", Json::array({distance("c:2", s.mid, "plusN", s.high, "minusN", 4),
                                  distance("c:1", s.low, "plusN", s.mid, "minusN", 5)}));
  EXPECT_EQ(checkConstraints(doc, s.parts), std::vector<std::string>{});
  std::vector<std::pair<std::string, Frame>> moved = solveConstraints(doc, s.parts);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].first, s.mid);
  EXPECT_NEAR(moved[0].second.origin.z, 8, 1e-12);
  EXPECT_EQ(moved[1].first, s.high);
  EXPECT_NEAR(moved[1].second.origin.z, 15, 1e-12);
  // Already at their distances, nothing moves.
  Document met = s.doc->withField(
      "constraints", Json::array({distance("c:1", s.low, "plusN", s.mid, "minusN", 7)}));
  EXPECT_TRUE(solveConstraints(met, s.parts).empty());
}

TEST(SolveConstraints, FacesThatDoNotFaceEachOtherOrNameNoPartAreRefused) {
  Stack s = stack();
  struct Case {
    Json constraint;
    std::string message;
  } cases[] = {
      {distance("c:1", s.low, "plusN", s.mid, "plusN", 5),
       "constraint c:1: las caras no son paralelas y enfrentadas"},
      {distance("c:2", s.low, "plusN", "s-no-existe", "minusN", 5),
       "constraint c:2: referencia una pieza inexistente o ambigua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Document doc = s.doc->withField("constraints", Json::array({c.constraint}));
    EXPECT_EQ(checkConstraints(doc, s.parts), std::vector<std::string>{c.message});
    try {
      solveConstraints(doc, s.parts);
      ADD_FAILURE() << "solved";
    } catch (const SolveError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace varkel
