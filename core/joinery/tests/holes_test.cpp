// Holes and flat contacts: the screw catalogue, what a hole needs around it, its ring, and
// plates lying face to face.
#include "joinery/holes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "joinery/flat_contacts.h"
#include "joinery/tests/placed_plates.h"

namespace varkel {
namespace {

using testing::moved;
using testing::plate;

TEST(ScrewCatalogue, SizesAndHowTheyAreShown) {
  std::vector<std::string> ids;
  for (const ScrewSize& s : screwCatalogue()) ids.push_back(std::string(s.id));
  EXPECT_EQ(ids, (std::vector<std::string>{"m3-paso", "m3-rosca", "m4-paso", "m4-rosca", "m5-paso",
                                           "m5-rosca", "d5", "d8"}));
  EXPECT_EQ(screwCatalogue()[4].d, 5.3);
  EXPECT_EQ(holeSizeText(3.2), "M3 paso · 3.2");
  EXPECT_EQ(holeSizeText(8), "Pasacables 8 · 8");
  EXPECT_EQ(holeSizeText(6.5), "6.5 mm");
}

TEST(HoleProblems, WhatAHoleNeedsAroundIt) {
  // A 100 × 50 plate with a 10 × 10 window at (40..50, 20..30).
  const Region region = normalizeRegion(
      makeRegion(rectRing(100, 50), {orientRing(rectRingCorners(40, 20, 50, 30), false)}));
  struct Case {
    const char* name;
    RoundHole hole;
    std::vector<std::string> problems;
  };
  for (const Case& c : std::vector<Case>{
           {"well inside", {{20, 25}, 3.2, false}, {}},
           {"2 mm from the edge",
            {{2, 25}, 3.2, false},
            {"queda 0.40 mm de material hasta el borde y hacen falta 1.60"}},
           {"a mark there", {{2, 25}, 3.2, true}, {}},
           {"near the window",
            {{37, 25}, 4, false},
            {"queda 1.00 mm de material hasta el borde y hacen falta 2.00"}},
           {"in the window", {{45, 25}, 3, false}, {"el centro cae afuera de la pieza"}},
           {"outside", {{-5, 25}, 3, true}, {"el centro cae afuera de la pieza"}},
           {"no diameter",
            {{20, 25}, 0, false},
            {"el diámetro tiene que ser mayor que cero, llegó 0"}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holeProblems(region, c.hole), c.problems);
  }
  EXPECT_NEAR(materialToEdge(region, {2, 25}, 3.2), 0.4, 1e-12);
  EXPECT_NEAR(materialToEdge(region, {1, 25}, 3.2), -0.6, 1e-12);
}

TEST(HoleRing, RegularPolygonOnTheCircle) {
  const Ring ring = holeRing({10, 5}, 8);
  ASSERT_EQ(ring.size(), 24u);
  for (Vec2 p : ring) EXPECT_NEAR(distance2(p, {10, 5}), 4, 1e-12);
  EXPECT_GT(signedArea(ring), 0);
  EXPECT_EQ(holeRing({0, 0}, 8, 7).size(), 7u);
}

TEST(FlatContacts, PlatesFaceToFace) {
  // A 100 × 60 floor and a 40 × 40 block on it from x = 80, so 20 × 40 of it lies on the floor.
  FlatPartPtr floor = plate("n1/suelo", 0, 0, 100, 60, IDENTITY_FRAME);
  FlatPartPtr block = plate("n2/taco", 0, 0, 40, 40, makeFrame({80, 10, 3}, {1, 0, 0}, {0, 0, 1}));
  std::vector<FlatContact> found = flatContacts({floor, block});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].a, "n1/suelo");
  EXPECT_EQ(found[0].b, "n2/taco");
  EXPECT_NEAR(found[0].atA.x, 90, 1e-9);
  EXPECT_NEAR(found[0].atA.y, 30, 1e-9);
  EXPECT_NEAR(found[0].atB.x, 10, 1e-9);
  EXPECT_NEAR(found[0].atB.y, 20, 1e-9);
  EXPECT_NEAR(found[0].radius, 10, 1e-9);

  // Turned over (lying on its far face), hanging below, or 0.5 mm apart: still a contact.
  FlatPartPtr flipped =
      plate("n2/taco", 0, 0, 40, 40, makeFrame({80, 50, 6}, {1, 0, 0}, {0, 0, -1}));
  EXPECT_EQ(flatContacts({floor, flipped}).size(), 1u);
  EXPECT_EQ(flatContacts({floor, moved(block, {0, 0, -6})}).size(), 1u);
  EXPECT_EQ(flatContacts({floor, moved(block, {0, 0, 0.5})}).size(), 1u);
  // 1 mm apart, sunk into the floor, too small, from the same node, or tilted: nothing.
  EXPECT_TRUE(flatContacts({floor, moved(block, {0, 0, 1})}).empty());
  EXPECT_TRUE(flatContacts({floor, moved(block, {0, 0, -1.5})}).empty());
  EXPECT_TRUE(flatContacts({floor, moved(block, {19.5, 0, 0})}).empty());
  EXPECT_TRUE(flatContacts({floor, plate("n1/taco", 0, 0, 40, 40, block->frame)}).empty());
  EXPECT_TRUE(flatContacts({floor, plate("n2/taco", 0, 0, 40, 40,
                                         makeFrame({80, 10, 3}, {1, 0, 0}, {0, 0.1, 1}))})
                  .empty());
}

}  // namespace
}  // namespace varkel
