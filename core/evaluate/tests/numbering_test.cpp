// Tests for identity keys, group numbering, label placement and the seven-segment figures.
#include "evaluate/numbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varkel {
namespace {

// Fields left out of a designated initializer keep these defaults, so a test names just what it
// varies. The initializers must follow the declaration order: outer, holes, material, thickness,
// cuts, engrave.
struct PartSpec {
  std::string id = "p";
  Ring outer = {};
  std::vector<Ring> holes = {};
  std::string material = "mdf";
  double thickness = 3;
  std::vector<Polyline> cuts = {};
  std::vector<Polyline> engrave = {};
};

// Builds an unnumbered part from the drawing fields. The number stays unset, which lets the
// numbering tests check that their input parts are left alone.
FlatPartPtr makePart(const PartSpec& spec) {
  auto part = std::make_shared<FlatPart>();
  part->id = spec.id;
  part->label = "PIEZA";
  part->materialId = spec.material;
  part->thickness = spec.thickness;
  part->nominal = Region{spec.outer, spec.holes};
  part->openCuts = spec.cuts;
  part->engrave = spec.engrave;
  return part;
}

// Also used on open cuts, since a Polyline can be passed as a Ring; the points keep their order
// and only move.
Ring shifted(const Ring& ring, double dx, double dy) { return translateRing(ring, dx, dy); }

// Flattens the strokes into one point list so that ringBounds can measure a whole text. The order
// of the points does not matter for that.
std::vector<Vec2> strokePoints(const std::vector<Polyline>& strokes) {
  std::vector<Vec2> points;
  for (const Polyline& stroke : strokes) {
    points.insert(points.end(), stroke.begin(), stroke.end());
  }
  return points;
}

// The modulo adds the closing edge from the last point back to the first. A ring without points
// gives infinity, so it never wins a minimum.
double distanceToRing(const Ring& ring, Vec2 p) {
  double nearest = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < ring.size(); ++k) {
    nearest = std::min(nearest, closestOnSegment(p, ring[k], ring[(k + 1) % ring.size()]).d);
  }
  return nearest;
}

// Clearance from p to the part's edges, negative when p is outside the material.
double clearanceInside(const Region& region, Vec2 p) {
  // The outline and the hole edges all limit the room, so the smallest distance wins. In a 48 mm
  // square with a 36 mm hole starting at (6, 6), the point (4, 4) is 4 from the outline but
  // sqrt(8), about 2.83, from the hole corner, so the result is 2.83.
  double room = distanceToRing(region.outer, p);
  bool inside = pointInRing(region.outer, p);
  for (const Ring& hole : region.holes) {
    room = std::min(room, distanceToRing(hole, p));
    // A point in a hole lies within the outline yet has no material under it, so it must count as
    // outside.
    if (pointInRing(hole, p)) inside = false;
  }
  return inside ? room : -room;
}

// ---------------------------------------------------------------------------------------------
// Identity keys

TEST(NumberingKeyTest, PrintsMaterialThicknessOutlineSortedHolesAndHashedCuts) {
  // The key reads material, thickness, outline points, holes, then the number of open cuts, "#"
  // and their hash. Without holes the field between its colons is empty, and without cuts the tail
  // is 0 and the hash of an empty list.
  const FlatPartPtr plain = makePart({.outer = rectRing(10, 5)});
  EXPECT_EQ(partIdentityKey(*plain),
            "mdf:3.00:0.00,0.00 10.00,0.00 10.00,5.00 0.00,5.00::0#ztntfp");

  // These two are handed over in the order late, early; the expected key lists early first because
  // the hole texts are sorted before they are joined with "|".
  const Ring late{{6, 1}, {6, 2}, {7, 2}};
  const Ring early{{1, 1}, {1, 2}, {2, 2}};
  const FlatPartPtr full = makePart({.outer = rectRing(10, 5),
                                     .holes = {late, early},
                                     .material = "chapa",
                                     .thickness = 2.505,
                                     .cuts = {{{5, 0}, {5, 3}}, {{1, 1}, {2, 2}}}});
  // 2.505 is stored as 2.50499999999999989..., which toFixed rounds down.
  EXPECT_EQ(partIdentityKey(*full),
            "chapa:2.50:0.00,0.00 10.00,0.00 10.00,5.00 0.00,5.00:"
            "1.00,1.00 1.00,2.00 2.00,2.00|6.00,1.00 6.00,2.00 7.00,2.00:2#7tyhks");
}

TEST(NumberingKeyTest, HashOfTextsSortsByCodeUnitsAndContinuesAcrossTexts) {
  EXPECT_EQ(hashTextList({}), "ztntfp");  // the offset basis itself
  EXPECT_EQ(hashTextList({"b", "a"}), "lekqmi");
  // Texts are sorted and then hashed as one run with no separator, so {"a", "b"} and {"ab"}
  // collide. The count in front of the hash in a part key still tells lists of different length
  // apart.
  EXPECT_EQ(hashTextList({"a", "b"}), hashTextList({"ab"}));
  // U+00E9 is one unit, U+1F600 two; hashing UTF-8 bytes would give another value.
  EXPECT_EQ(hashTextList({"😀", "é"}), "j37d7l");
}

// With two decimals -0.001, -0.004 and -1e-12 all round to zero but would keep their minus sign
// when printed. Since keys are compared as text, "-0.00" and "0.00" would split identical parts
// into two groups.
TEST(NumberingKeyTest, TinyNegativeResiduesPrintAsZero) {
  const FlatPartPtr part = makePart(
      {.outer = Ring{{-0.001, -1e-12}, {10, -0.0}, {10, 5}, {-0.004, 5}}, .thickness = -0.0});
  const std::string key = partIdentityKey(*part);
  EXPECT_EQ(key.find("-0.00"), std::string::npos) << key;
  // The same outline with exact zeros must give the same text, the thickness field included, where
  // -0.0 is set against 0.
  EXPECT_EQ(key, partIdentityKey(
                     *makePart({.outer = Ring{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, .thickness = 0})));
  // A real negative coordinate keeps its sign.
  EXPECT_NE(partIdentityKey(*makePart({.outer = shifted(rectRing(10, 5), -0.01, 0)})).find("-0.01"),
            std::string::npos);
}

// Identity is equality of the printed key, not of the shape. Holes and cuts may be listed in any
// order, but the points within an outline or a cut may not be reordered: the same rectangle
// started at another corner, or a cut drawn backwards, counts as a different part.
TEST(NumberingKeyTest, PartsAreIdenticalExactlyWhenCutFromTheSameDrawing) {
  const Ring base = rectRing(10, 5);
  const Ring hole1 = rectRing(1, 1, 1, 1);
  const Ring hole2 = rectRing(1, 1, 6, 2);
  const Polyline cut1{{3, 0.5}, {3, 4.5}};
  const Polyline cut2{{8, 0.5}, {8, 4.5}};
  const PartSpec reference{.outer = base, .holes = {hole1, hole2}, .cuts = {cut1, cut2}};

  struct Case {
    const char* what;
    PartSpec other;
    bool identical;
  };
  // The shifts sit on either side of the two-decimal rounding: 10 moved by 0.004 still prints
  // 10.00, while 10 moved by 0.01 prints 10.01. Likewise a thickness of 3.001 prints 3.00 and one
  // of 3.01 does not.
  const std::vector<Case> cases = {
      {"the same drawing", reference, true},
      {"moved by less than half a hundredth",
       {.outer = shifted(base, 0.004, -0.004), .holes = {hole1, hole2}, .cuts = {cut1, cut2}},
       true},
      {"rounding residues of both signs around zero",
       {.outer = shifted(base, -1e-9, 1e-9), .holes = {hole1, hole2}, .cuts = {cut1, cut2}},
       true},
      {"holes listed the other way round",
       {.outer = base, .holes = {hole2, hole1}, .cuts = {cut1, cut2}},
       true},
      {"open cuts listed the other way round",
       {.outer = base, .holes = {hole1, hole2}, .cuts = {cut2, cut1}},
       true},
      {"thickness within rounding",
       {.outer = base, .holes = {hole1, hole2}, .thickness = 3.001, .cuts = {cut1, cut2}},
       true},
      {"moved by a hundredth",
       {.outer = shifted(base, 0.01, 0), .holes = {hole1, hole2}, .cuts = {cut1, cut2}},
       false},
      {"another material",
       {.outer = base, .holes = {hole1, hole2}, .material = "acrilico", .cuts = {cut1, cut2}},
       false},
      {"another thickness",
       {.outer = base, .holes = {hole1, hole2}, .thickness = 3.01, .cuts = {cut1, cut2}},
       false},
      {"outline starting at another corner",
       {.outer = Ring{base[1], base[2], base[3], base[0]},
        .holes = {hole1, hole2},
        .cuts = {cut1, cut2}},
       false},
      {"turned a quarter within its plane",
       {.outer = rectRing(5, 10), .holes = {hole1, hole2}, .cuts = {cut1, cut2}},
       false},
      {"a hole missing", {.outer = base, .holes = {hole1}, .cuts = {cut1, cut2}}, false},
      {"an open cut missing", {.outer = base, .holes = {hole1, hole2}, .cuts = {cut1}}, false},
      {"an open cut drawn the other way",
       {.outer = base, .holes = {hole1, hole2}, .cuts = {cut1, Polyline{cut2[1], cut2[0]}}},
       false},
      {"an open cut moved",
       {.outer = base, .holes = {hole1, hole2}, .cuts = {cut1, shifted(cut2, -1, 0)}},
       false},
  };
  const std::string referenceKey = partIdentityKey(*makePart(reference));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing the outcome with the flag lets one loop check both directions: equal drawings must
    // match and different ones must not.
    EXPECT_EQ(partIdentityKey(*makePart(c.other)) == referenceKey, c.identical);
  }
}

// ---------------------------------------------------------------------------------------------
// Groups and numbers

// Checks what must hold for any set of parts: numbers run 1..groups, parts of a number share
// a key and a count equal to the number of such parts, and larger groups never follow smaller.
void expectConsistentGroups(const std::vector<FlatPartPtr>& parts) {
  // The result is keyed by part id, so the ids passed in must be distinct; two parts sharing an id
  // would leave fewer entries than parts and fail the size check.
  const std::map<std::string, PartGroup> groups = groupIdenticalParts(parts);
  ASSERT_EQ(groups.size(), parts.size());
  std::map<int, std::string> keyOfNumber;
  std::map<int, int> partsOfNumber;
  std::map<int, double> areaOfNumber;
  for (const FlatPartPtr& part : parts) {
    const PartGroup& g = groups.at(part->id);
    EXPECT_EQ(g.key, partIdentityKey(*part));
    // try_emplace stores the key of the first part seen under a number and returns that entry for
    // later ones, so every further part is compared with the first.
    auto [it, added] = keyOfNumber.try_emplace(g.n, g.key);
    EXPECT_EQ(it->second, g.key) << "number " << g.n << " holds two kinds of part";
    ++partsOfNumber[g.n];
    areaOfNumber.try_emplace(g.n, regionArea(part->nominal));
  }
  // The loop above shows that a number has one key. This is the converse: if two numbers held the
  // same key, the set would come out smaller than the map.
  std::set<std::string> distinctKeys;
  for (const auto& [n, key] : keyOfNumber) distinctKeys.insert(key);
  EXPECT_EQ(distinctKeys.size(), keyOfNumber.size()) << "one kind of part under two numbers";
  int expectedN = 1;
  // The map iterates in ascending order, so counting along with it proves that the numbers start
  // at 1 and have no gaps.
  for (const auto& [n, count] : partsOfNumber) EXPECT_EQ(n, expectedN++);
  for (const FlatPartPtr& part : parts) {
    EXPECT_EQ(groups.at(part->id).count, partsOfNumber[groups.at(part->id).n]);
  }
  // Comparing neighbours is enough to prove the whole order. Equal areas are allowed here; how
  // such ties are broken has its own test.
  for (auto it = areaOfNumber.begin(); std::next(it) != areaOfNumber.end(); ++it) {
    EXPECT_GE(it->second, std::next(it)->second);
  }
}

// Two identical boxes: front and back 100×60, sides 80×60, bottom 100×80.
std::vector<FlatPartPtr> twoBoxes() {
  // The parts come out as five per box, in the order frente, trasera, lat-izq, lat-der, fondo, so
  // index 5 is s2/frente. Together they form three groups: 2 bottoms, 4 fronts and backs, 4 sides.
  std::vector<FlatPartPtr> parts;
  for (const std::string box : {"s1", "s2"}) {
    for (const std::string side : {"frente", "trasera"}) {
      parts.push_back(makePart({.id = box + "/" + side, .outer = rectRing(100, 60)}));
    }
    for (const std::string side : {"lat-izq", "lat-der"}) {
      parts.push_back(makePart({.id = box + "/" + side, .outer = rectRing(80, 60)}));
    }
    parts.push_back(makePart({.id = box + "/fondo", .outer = rectRing(100, 80)}));
  }
  return parts;
}

TEST(NumberingGroupTest, IdenticalBoxesShareNumbersLargestFirst) {
  std::vector<FlatPartPtr> parts = twoBoxes();
  // Where a part sits in the assembly does not matter, only its flat outline.
  auto moved = std::make_shared<FlatPart>(*parts[5]);
  // Only the placement of s2/frente changes. If the frame entered the key, the front and back
  // group would fall from 4 parts to 3.
  moved->frame = makeFrame(Vec3{300, 0, 40}, Vec3{0, 1, 0}, Vec3{1, 0, 0});
  parts[5] = moved;
  const std::map<std::string, PartGroup> groups = groupIdenticalParts(parts);

  struct Expected {
    const char* id;
    int n;
    int count;
  };
  // The numbers follow the areas: 100×80 is 8000 and gets 1, 100×60 is 6000 and gets 2, 80×60 is
  // 4800 and gets 3.
  for (const Expected& e : std::vector<Expected>{{"s1/fondo", 1, 2},
                                                 {"s2/fondo", 1, 2},
                                                 {"s1/frente", 2, 4},
                                                 {"s2/trasera", 2, 4},
                                                 {"s1/lat-izq", 3, 4},
                                                 {"s2/lat-der", 3, 4}}) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(groups.at(e.id).n, e.n);
    EXPECT_EQ(groups.at(e.id).count, e.count);
  }
  expectConsistentGroups(parts);
}

// Every outline here has an area of 60, so the area cannot decide and the key text must. For the
// outline case the keys first differ at "10.00" against "6.00", and "1" sorts before "6", which
// puts the 10×6 part first.
TEST(NumberingGroupTest, EqualAreasAreOrderedByKeyInCodeUnitOrder) {
  struct Case {
    const char* what;
    PartSpec first;  // expected number 1
    PartSpec second;
  };
  const std::vector<Case> cases = {
      {"material names",
       {.outer = rectRing(10, 6), .material = "alder"},
       {.outer = rectRing(10, 6), .material = "birch"}},
      // U+1F600 starts with unit D83D, below U+FF5A; its UTF-8 bytes sort after.
      {"code units, not bytes",
       {.outer = rectRing(10, 6), .material = "😀"},
       {.outer = rectRing(10, 6), .material = "ｚ"}},
      {"outline text", {.outer = rectRing(10, 6)}, {.outer = rectRing(6, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartSpec first = c.first;
    PartSpec second = c.second;
    first.id = "first";
    second.id = "second";
    // Both input orders must give the same numbers; otherwise a tie would be settled by whichever
    // part came first, and numbers would change when parts are reordered.
    for (bool firstSeenFirst : {true, false}) {
      SCOPED_TRACE(firstSeenFirst ? "in order" : "reversed");
      const std::vector<FlatPartPtr> parts =
          firstSeenFirst ? std::vector<FlatPartPtr>{makePart(first), makePart(second)}
                         : std::vector<FlatPartPtr>{makePart(second), makePart(first)};
      const std::map<std::string, PartGroup> groups = groupIdenticalParts(parts);
      EXPECT_EQ(groups.at("first").n, 1);
      EXPECT_EQ(groups.at("second").n, 2);
    }
  }
}

TEST(NumberingGroupTest, MixedAssemblyKeepsGroupsConsistent) {
  std::vector<FlatPartPtr> parts = twoBoxes();
  // Three copies each of an L and of a square with a hole add outlines that are not plain
  // rectangles, with smaller areas than any box part.
  const Ring ell{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};
  for (int copy = 0; copy < 3; ++copy) {
    parts.push_back(makePart({.id = "l" + std::to_string(copy), .outer = ell}));
    parts.push_back(makePart({.id = "h" + std::to_string(copy),
                              .outer = rectRing(30, 30),
                              .holes = {rectRing(10, 10, 10, 10)}}));
  }
  // Same outline as a box side, cut from thinner stock.
  parts.push_back(makePart({.id = "thin", .outer = rectRing(80, 60), .thickness = 2}));
  // A part without an outline must still get an entry and a number, and it must not upset the
  // order by area.
  parts.push_back(makePart({.id = "empty", .outer = {}}));
  expectConsistentGroups(parts);
  // Both have an area of 4800, so the thickness in the key is all that separates them.
  EXPECT_NE(groupIdenticalParts(parts).at("thin").n, groupIdenticalParts(parts).at("s1/lat-izq").n);
}

// A memo may save work but must never change a result, so each numbering with it is compared with
// one made without it.
TEST(NumberingGroupTest, RememberedKeysGiveTheSameNumbers) {
  std::vector<FlatPartPtr> parts = twoBoxes();
  parts.push_back(makePart({.id = "thin", .outer = rectRing(80, 60), .thickness = 2}));
  const std::vector<FlatPartPtr> plain = numberParts(parts, false);
  LabelMemo memo;
  // The first round fills the memo and the second finds its keys there; both have to agree with
  // the plain numbering.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::vector<FlatPartPtr> remembered = numberParts(parts, false, &memo);
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(remembered[i]->number->n, plain[i]->number->n) << parts[i]->id;
      EXPECT_EQ(remembered[i]->number->count, plain[i]->number->count) << parts[i]->id;
    }
  }
  // Identical parts share one entry; a part changed by a hair is keyed anew (here to the same
  // 0.01 mm key), never taken from another part's entry.
  const size_t entries = memo.keys.size();
  // The eleven parts are only four different drawings, so sharing entries must leave fewer entries
  // than parts.
  EXPECT_LT(entries, parts.size());
  // 60.001 prints as 60.00, so this part joins the box sides although its entry is separate. The
  // next one, 60.01, prints differently and forms a group of its own. Both add an entry, hence two
  // more.
  parts.push_back(makePart({.id = "almost", .outer = rectRing(80, 60.001)}));
  parts.push_back(makePart({.id = "other", .outer = rectRing(80, 60.01)}));
  const std::vector<FlatPartPtr> grown = numberParts(parts, false, &memo);
  EXPECT_EQ(memo.keys.size(), entries + 2);
  const std::vector<FlatPartPtr> expected = numberParts(parts, false);
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(grown[i]->number->n, expected[i]->number->n) << parts[i]->id;
    EXPECT_EQ(grown[i]->number->count, expected[i]->number->count) << parts[i]->id;
  }
  // The last part is "other". A count above 1 would mean that it had been given the key of the
  // nearly equal box sides.
  EXPECT_EQ(grown.back()->number->count, 1);
}

// ---------------------------------------------------------------------------------------------
// numberParts

TEST(NumberingPartsTest, WithoutEngravingOnlyNumbersAreSet) {
  std::vector<FlatPartPtr> parts = twoBoxes();
  auto marked = std::make_shared<FlatPart>(*parts[0]);
  // Strokes that are already on a part must survive numbering when no labels are asked for.
  marked->engrave = {{{1, 1}, {2, 2}}};
  parts[0] = marked;

  const std::vector<FlatPartPtr> numbered = numberParts(parts, false);
  const std::map<std::string, PartGroup> groups = groupIdenticalParts(parts);
  ASSERT_EQ(numbered.size(), parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]->id);
    EXPECT_EQ(numbered[i]->id, parts[i]->id);
    ASSERT_TRUE(numbered[i]->number.has_value());
    EXPECT_EQ(numbered[i]->number->n, groups.at(parts[i]->id).n);
    EXPECT_EQ(numbered[i]->number->count, groups.at(parts[i]->id).count);
    EXPECT_EQ(numbered[i]->engrave, parts[i]->engrave);
    EXPECT_FALSE(parts[i]->number.has_value()) << "the input part was changed";
  }
  // Numbering numbered parts again changes nothing, so the records are kept.
  const std::vector<FlatPartPtr> again = numberParts(numbered, false);
  // This compares pointers, not contents: a part whose number is already right must come back as
  // the same record, not as an equal copy.
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(again[i], numbered[i]);
}

TEST(NumberingPartsTest, EngravedLabelsAreSharedByAGroupAndStayInsideThePart) {
  const Ring ell{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};
  Ring disc;
  // A 48-sided polygon of radius 25 around (25, 25) stands in for a circle; the square hole added
  // below leaves material only around it.
  for (int k = 0; k < 48; ++k) {
    const double a = 2 * std::numbers::pi * k / 48;
    disc.push_back(Vec2{25 + 25 * std::cos(a), 25 + 25 * std::sin(a)});
  }
  // Eight kinds keep every number to a single figure, which matters for the 60×5 strip because it
  // has no room for two. The first two have equal areas but different outlines, so they must still
  // be separate groups.
  const std::vector<PartSpec> kinds = {
      {.outer = rectRing(100, 60)},
      {.outer = rectRing(60, 100, -20, 7)},
      {.outer = ell},
      {.outer = Ring{{0, 0}, {30, 0}, {0, 18}}},
      {.outer = disc, .holes = {shifted(Ring{{0, 0}, {0, 20}, {20, 20}, {20, 0}}, 15, 15)}},
      {.outer = rectRing(48, 48), .holes = {rectRing(36, 36, 6, 6)}},
      {.outer = rectRing(60, 5)},
      {.outer = rectRing(4, 4)},
  };
  std::vector<FlatPartPtr> parts;
  const Polyline mark{{0.5, 0.5}, {0.6, 0.5}};
  for (size_t k = 0; k < kinds.size(); ++k) {
    for (int copy = 0; copy < 2; ++copy) {
      PartSpec spec = kinds[k];
      spec.id = "k" + std::to_string(k) + "/" + std::to_string(copy);
      // Only the second copy carries a stroke beforehand. The two copies must still share a
      // number, so engraving plays no part in identity.
      if (copy == 1) spec.engrave = {mark};
      parts.push_back(makePart(spec));
    }
  }
  const std::vector<FlatPartPtr> numbered = numberParts(parts, true);
  ASSERT_EQ(numbered.size(), parts.size());
  size_t labelled = 0;
  // The copies of a kind were added one after the other, so i and i + 1 are always a pair of
  // identical parts.
  for (size_t i = 0; i < parts.size(); i += 2) {
    SCOPED_TRACE(parts[i]->id);
    const FlatPart& a = *numbered[i];
    const FlatPart& b = *numbered[i + 1];
    ASSERT_TRUE(a.number && b.number);
    EXPECT_EQ(a.number->n, b.number->n);
    EXPECT_EQ(a.number->count, 2);
    // Strokes already there stay first; the label follows.
    ASSERT_FALSE(b.engrave.empty());
    EXPECT_EQ(b.engrave.front(), mark);
    // Past the earlier mark, both copies must hold exactly the same label strokes. For the 4 mm
    // square this compares two empty lists.
    EXPECT_EQ(std::vector<Polyline>(b.engrave.begin() + 1, b.engrave.end()), a.engrave);
    if (!a.engrave.empty()) ++labelled;
    for (const Polyline& stroke : a.engrave) {
      ASSERT_EQ(stroke.size(), 2u);
      // Checking the ends alone would miss a stroke whose middle crosses a hole or a notch, so
      // points along it are sampled too.
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const Vec2 p = add2(stroke[0], scale2(sub2(stroke[1], stroke[0]), t));
        // The figure sits inside its room, never on or right next to an edge.
        EXPECT_GT(clearanceInside(a.nominal, p), 0.3) << p.x << "," << p.y;
      }
    }
  }
  EXPECT_EQ(labelled, kinds.size() - 1);  // only the 4 mm square is too small
}

TEST(NumberingPartsTest, PartTooSmallForTheSmallestFigureKeepsItsNumber) {
  const std::vector<FlatPartPtr> parts = {makePart({.id = "big", .outer = rectRing(50, 50)}),
                                          makePart({.id = "small", .outer = rectRing(4, 4)})};
  const std::vector<FlatPartPtr> numbered = numberParts(parts, true);
  ASSERT_TRUE(numbered[1]->number.has_value());
  // The larger square takes number 1. The small one is still numbered and counted even though
  // nothing can be engraved on it.
  EXPECT_EQ(numbered[1]->number->n, 2);
  EXPECT_EQ(numbered[1]->number->count, 1);
  EXPECT_TRUE(numbered[1]->engrave.empty());
  EXPECT_FALSE(numbered[0]->engrave.empty());
}

TEST(NumberingPartsTest, NumberTooWideForANarrowPartIsLeftOutNotShrunk) {
  // A 60×5 strip has room for one 2.5 mm figure but not for two side by side.
  struct Case {
    // Each of these parts is 20 wide and at least 20 high, so all differ and all exceed the 300
    // mm² of the strip. They take the numbers up to largerParts and the strip gets the next one: 8
    // of them make it 9, and 9 make it 10.
    int largerParts;
    int expectedN;
    bool engraved;
  };
  for (const Case& c : std::vector<Case>{{8, 9, true}, {9, 10, false}}) {
    SCOPED_TRACE(c.expectedN);
    std::vector<FlatPartPtr> parts;
    for (int k = 0; k < c.largerParts; ++k) {
      parts.push_back(makePart({.id = "p" + std::to_string(k), .outer = rectRing(20, 20 + k)}));
    }
    parts.push_back(makePart({.id = "strip", .outer = rectRing(60, 5)}));
    const std::vector<FlatPartPtr> numbered = numberParts(parts, true);
    const FlatPart& strip = *numbered.back();
    ASSERT_TRUE(strip.number.has_value());
    EXPECT_EQ(strip.number->n, c.expectedN);
    EXPECT_EQ(!strip.engrave.empty(), c.engraved);
    if (c.engraved) {
      const Bounds2 box = ringBounds(strokePoints(strip.engrave));
      // The figure keeps half the height of the 5 mm strip, as any single figure would there.
      EXPECT_NEAR(box.maxY - box.minY, 2.5, 1e-12);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Label placement

TEST(NumberingLabelTest, FigureHeightFollowsRoomAndOutlineHeight) {
  struct Case {
    const char* what;
    Region region;
    std::optional<double> height;
  };
  // Different limits decide the height. The 6 mm strip gets half its height, 3. In the frame the
  // best spot has room sqrt(8), and taking 1.2 off each side leaves 2 × (2.83 - 1.2), about 3.26,
  // which is below the 4 of the roomy plate.
  const std::vector<Case> cases = {
      {"roomy plate: the largest figure", Region{rectRing(40, 40), {}}, 4},
      {"6 mm strip: half its height", Region{rectRing(100, 6), {}}, 3},
      {"5 mm strip: half its height", Region{rectRing(100, 5), {}}, 2.5},
      {"frame: its room", Region{rectRing(48, 48), {rectRing(36, 36, 6, 6)}},
       2 * (std::sqrt(8.0) - 1.2)},
      {"4.4 mm strip: below the smallest figure", Region{rectRing(100, 4.4), {}}, std::nullopt},
      {"4 mm square", Region{rectRing(4, 4), {}}, std::nullopt},
      {"no outline", Region{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An 8 lights all seven segments, so the bounds of its strokes are the full figure cell and
    // can be used to measure height, width and centre.
    const std::vector<Polyline> strokes = labelStrokes(c.region, 8);
    if (!c.height) {
      EXPECT_TRUE(strokes.empty());
      continue;
    }
    ASSERT_EQ(strokes.size(), 7u);
    const std::optional<LabelSpot> spot = bestLabelSpot(c.region);
    ASSERT_TRUE(spot.has_value());
    const Bounds2 box = ringBounds(strokePoints(strokes));
    EXPECT_NEAR(box.maxY - box.minY, *c.height, 1e-12);
    EXPECT_NEAR(box.maxX - box.minX, *c.height * 0.55, 1e-12);
    // The label is centred on the spot that bestLabelSpot returns for the same region, so the two
    // functions must agree.
    EXPECT_NEAR((box.minX + box.maxX) / 2, spot->at.x, 1e-12);
    EXPECT_NEAR((box.minY + box.maxY) / 2, spot->at.y, 1e-12);
  }
}

TEST(NumberingSpotTest, FirstGridPointWithTheMostRoom) {
  // Two 8 mm pockets, bottom right and top left, joined by a 2 mm corridor along the lower
  // and left edges; the shape is symmetric about y = x.
  const Ring pockets{{0, 0}, {24, 0}, {24, 8}, {16, 8}, {16, 2},
                     {2, 2}, {2, 16}, {8, 16}, {8, 24}, {0, 24}};
  struct Case {
    const char* what;
    Region region;
    std::optional<LabelSpot> expected;
  };
  // Room is the distance to the nearest edge. In the 24×12 plate every point from x = 6 to x = 18
  // at mid-height has room 6, and the lowest x wins. The pockets tie at (4, 20) and (20, 4) with
  // room 4; going column by column reaches x = 4 first.
  const std::vector<Case> cases = {
      {"square", Region{rectRing(12, 12), {}}, LabelSpot{{6, 6}, 6}},
      {"wide plate: the first of equal spots", Region{rectRing(24, 12), {}}, LabelSpot{{6, 6}, 6}},
      {"moved plate", Region{rectRing(24, 12, -50, 30), {}}, LabelSpot{{-44, 36}, 6}},
      {"two pockets: columns are searched first", Region{pockets, {}}, LabelSpot{{4, 20}, 4}},
      {"hole in the middle", Region{rectRing(24, 24), {rectRing(8, 8, 8, 8)}},
       LabelSpot{{4, 4}, 4}},
      {"every grid point in the hole", Region{rectRing(12, 12), {rectRing(11, 11, 0.5, 0.5)}},
       std::nullopt},
      {"two points", Region{Ring{{0, 0}, {5, 5}}, {}}, std::nullopt},
      {"no outline", Region{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<LabelSpot> spot = bestLabelSpot(c.region);
    // This must stop the test on a mismatch, because the lines below read both values.
    ASSERT_EQ(spot.has_value(), c.expected.has_value());
    if (!spot) continue;
    EXPECT_NEAR(spot->at.x, c.expected->at.x, 1e-12);
    EXPECT_NEAR(spot->at.y, c.expected->at.y, 1e-12);
    EXPECT_NEAR(spot->room, c.expected->room, 1e-12);
  }
}

// ---------------------------------------------------------------------------------------------
// Seven-segment text

TEST(NumberingSegmentTest, FiguresDrawTheirSegmentsInOrder) {
  struct Named {
    char letter;
    Vec2 from, to;
  };
  // The direction of each segment is part of the expectation: a runs left to right and b
  // downwards, for example.
  const std::vector<Named> segments = {{'a', {0, 1}, {1, 1}},    {'b', {1, 1}, {1, 0.5}},
                                       {'c', {1, 0.5}, {1, 0}},  {'d', {0, 0}, {1, 0}},
                                       {'e', {0, 0.5}, {0, 0}},  {'f', {0, 1}, {0, 0.5}},
                                       {'g', {0, 0.5}, {1, 0.5}}};
  const std::vector<std::pair<std::string, std::string>> figures = {
      {"0", "abcdef"},  {"1", "bc"},     {"2", "abged"},  {"3", "abgcd"},
      {"4", "fgbc"},    {"5", "afgcd"},  {"6", "afgedc"}, {"7", "abc"},
      {"8", "abcdefg"}, {"9", "abcdfg"}, {"-", "g"}};
  // Size 1 and ratio 1 make the figure cell a unit square, so stroke ends fall on 0, 0.5 and 1 and
  // can be compared exactly.
  SegmentTextOptions unit;
  unit.size = 1;
  unit.ratio = 1;
  for (const auto& [text, expected] : figures) {
    SCOPED_TRACE(text);
    // Letters are collected in stroke order, so the comparison covers which segments are lit,
    // their sequence and their direction. A stroke drawn backwards matches no entry and shows up
    // as "?".
    std::string drawn;
    for (const Polyline& stroke : segmentText(text, Vec2{0, 0}, unit)) {
      ASSERT_EQ(stroke.size(), 2u);
      char letter = '?';
      for (const Named& s : segments) {
        if (stroke[0] == s.from && stroke[1] == s.to) letter = s.letter;
      }
      drawn += letter;
    }
    EXPECT_EQ(drawn, expected);
  }
}

TEST(NumberingSegmentTest, WidthAddsCellsGapsAndNarrowMarks) {
  // Defaults: cell 2.2, gap 1.12.
  struct Case {
    const char* text;
    double width;
  };
  // Gaps go only between drawn characters, so an empty text is 0 wide and "12" is 2.2 + 1.12 + 2.2
  // = 5.52. Points, commas and spaces take narrower cells. Unknown characters add neither cell nor
  // gap, so "1x1" measures the same as "11", and so does the one with the two-byte é.
  const std::vector<Case> cases = {
      {"", 0},
      {"1", 2.2},
      {"12", 2.2 + 1.12 + 2.2},
      {"1.5", 2.2 + 1.12 + 0.99 + 1.12 + 2.2},
      {"1,5", 2.2 + 1.12 + 0.99 + 1.12 + 2.2},
      {"1 2", 2.2 + 1.12 + 1.32 + 1.12 + 2.2},
      {"-", 2.2},
      {"x", 0},
      {"1x1", 2.2 + 1.12 + 2.2},
      {"1é1", 2.2 + 1.12 + 2.2},
      {".", 0.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(segmentTextWidth(c.text), c.width, 1e-12);
  }
  SegmentTextOptions tight;
  tight.size = 10;
  tight.ratio = 0.5;
  tight.gap = 0;
  // Each cell is size times ratio, 10 × 0.5 = 5, and without a gap two of them make 10.
  EXPECT_DOUBLE_EQ(segmentTextWidth("77", tight), 10);
  // The width is measured along the text, so turning it must not change the result.
  tight.rotate = 1;
  EXPECT_DOUBLE_EQ(segmentTextWidth("77", tight), 10);
}

TEST(NumberingSegmentTest, StrokesSpanTheWidthAndMarksSitOnTheBaseline) {
  const std::vector<Polyline> strokes = segmentText("10,5", Vec2{3, -2});
  // One term per character: 1 has two strokes, 0 has six, the comma one and 5 has five. The comma
  // is therefore stroke 8, after the first two figures.
  ASSERT_EQ(strokes.size(), 2u + 6u + 1u + 5u);
  const Bounds2 box = ringBounds(strokePoints(strokes));
  EXPECT_NEAR(box.minX, 3 + 2.2, 1e-12);  // "1" lights only its right side
  EXPECT_NEAR(box.maxX, 3 + segmentTextWidth("10,5"), 1e-12);
  EXPECT_NEAR(box.minY, -2, 1e-12);
  EXPECT_NEAR(box.maxY, 2, 1e-12);
  const Polyline& comma = strokes[8];
  // The comma starts after two cells and two gaps, at 3 + 6.64 = 9.64. Its stroke covers only 0.34
  // of a figure cell, less than the 0.99 of width the mark takes up.
  const double at = 3 + 2 * (2.2 + 1.12);
  EXPECT_NEAR(comma[0].x, at, 1e-12);
  EXPECT_NEAR(comma[1].x, at + 0.34 * 2.2, 1e-12);
  EXPECT_EQ(comma[0].y, -2);
  EXPECT_EQ(comma[1].y, -2);
}

TEST(NumberingSegmentTest, RotationTurnsAboutTheOrigin) {
  SegmentTextOptions turned;
  turned.rotate = std::numbers::pi / 2;
  // Drawn at the origin without rotation, these coordinates are plain offsets from the text's
  // start, which the check below can turn by hand.
  const std::vector<Polyline> flat = segmentText("12", Vec2{0, 0});
  const std::vector<Polyline> upright = segmentText("12", Vec2{5, 7}, turned);
  ASSERT_EQ(flat.size(), upright.size());
  for (size_t k = 0; k < flat.size(); ++k) {
    for (size_t e = 0; e < 2; ++e) {
      // A quarter turn anticlockwise sends (x, y) to (-y, x), and the origin is added afterwards.
      // The top of the "1" at (2.2, 4) thus lands at (5 - 4, 7 + 2.2) = (1, 9.2). Rotating after
      // adding the origin would move the whole text elsewhere.
      EXPECT_NEAR(upright[k][e].x, 5 - flat[k][e].y, 1e-12);
      EXPECT_NEAR(upright[k][e].y, 7 + flat[k][e].x, 1e-12);
    }
  }
}

}  // namespace
}  // namespace varkel
