// Kerf compensation of parts, its refusals, and the cutting statistics of parts and models.
#include "fabrication/toolpath.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fabrication/tests/part_fixtures.h"
#include "generators/calibration.h"
#include "kernel/geometry_json.h"
#include "kernel/region_ops.h"
#include "model/tree_ops.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {
namespace {

using testing::circleRing;
using testing::height;
using testing::makePart;
using testing::material;
using testing::width;

// Exercises kerf compensation and cutting statistics on small hand-built plates whose results can
// be worked out by hand. Sizes are compared within a tolerance where an offset has run, and
// exactly where the kerf is zero. Refusals go through failureOf, which turns the thrown error into
// text to be compared word for word. The default slot is 0.1 mm wide, so a kerf of 0.15 closes it,
// and the refusal and model cases rely on that. The tests share no state; the one that uses a memo
// makes its own.
Ring slot(double x, double y, double w = 0.1, double h = 20) { return rectRing(w, h, x, y); }

// Gives an empty string when nothing is thrown, so a refusal that fails to happen shows up as a
// text mismatch. Only ToolpathError is caught; another exception escapes and fails the test.
std::string failureOf(const FlatPartPtr& part, const MaterialInfo& m) {
  try {
    compensatePart(part, m);
  } catch (const ToolpathError& e) {
    EXPECT_EQ(e.errorClass(), "ToolpathError");
    return e.what();
  }
  return "";
}

TEST(Toolpath, ZeroKerfKeepsTheNominalOutlineWithNormalisedOrientation) {
  // Clockwise outline, counter-clockwise holes, and a slot thinner than any beam.
  Region nominal{orientRing(rectRing(100, 50), false), {rectRing(20, 10, 10, 10), slot(60, 10)}};
  // A slot of 0.1 mm would be lost under a real beam. With no kerf it has to survive, and only the
  // ring directions may change.
  FlatPartPtr part = makePart("p", nominal);
  Toolpath path = compensatePart(part, material("ply-3", 0));
  ASSERT_EQ(path.cut.size(), 1u);
  // The expectation comes from normalizeRegion itself, so the rings can be compared exactly, point
  // by point, without a tolerance.
  Region expected = normalizeRegion(nominal);
  EXPECT_EQ(path.cut[0].outer, expected.outer);
  EXPECT_EQ(path.cut[0].holes, expected.holes);
  EXPECT_GT(signedArea(path.cut[0].outer), 0);
}

TEST(Toolpath, OutlineGrowsByTheKerfAndHolesShrinkByIt) {
  // The largest kerf here is far below the hole's 10 mm side, so the hole stays open in each round
  // and the sizes follow one formula.
  for (double kerf : {0.05, 0.1, 0.15, 0.2, 0.3, 0.6}) {
    SCOPED_TRACE(kerf);
    FlatPartPtr part = makePart("p", Region{rectRing(100, 50), {rectRing(20, 10, 40, 20)}});
    Toolpath path = compensatePart(part, material("ply-3", kerf));
    ASSERT_EQ(path.cut.size(), 1u);
    const Region& cut = path.cut[0];
    EXPECT_EQ(cut.outer.size(), 4u);  // mitred: the corners stay square
    // Half a kerf is added at both ends, one whole kerf in all: with 0.2 the plate is 100.2 by
    // 50.2 and the hole 19.8 by 9.8.
    EXPECT_NEAR(width(path.bounds), 100 + kerf, 1e-5);
    EXPECT_NEAR(height(path.bounds), 50 + kerf, 1e-5);
    ASSERT_EQ(cut.holes.size(), 1u);
    Bounds2 hole = ringBounds(cut.holes[0]);
    EXPECT_NEAR(width(hole), 20 - kerf, 1e-5);
    EXPECT_NEAR(height(hole), 10 - kerf, 1e-5);
    // With a kerf of 0.2 this is 5030.04 - 194.04 = 4836. The tolerance is wider than for lengths
    // because a small error in a side is multiplied by the length of the other.
    EXPECT_NEAR(regionArea(cut), (100 + kerf) * (50 + kerf) - (20 - kerf) * (10 - kerf), 1e-3);
    EXPECT_GT(signedArea(cut.outer), 0);
    EXPECT_LT(signedArea(cut.holes[0]), 0);
  }
}

// Cut with the kerf it was compensated for, the calibration strip comes out 120 mm long with
// slot i exactly t + 0.05·i wide: the beam's path runs half a kerf outside each edge.
TEST(Toolpath, TheCalibrationStripIsCompensatedLikeAnyPart) {
  // The same sheet makes the strip and compensates it, so the kerf the strip was drawn for is the
  // one applied to it.
  MaterialInfo sheet = material("ply-3", 0.2);
  Toolpath path = compensatePart(calibrationStrip(sheet)[0], sheet);
  ASSERT_EQ(path.cut.size(), 1u);
  EXPECT_NEAR(width(path.bounds), 120 + 0.2, 1e-5);
  ASSERT_EQ(path.cut[0].holes.size(), 8u);
  std::vector<double> slots;
  for (const Ring& hole : path.cut[0].holes) slots.push_back(width(ringBounds(hole)));
  // The offset may return the holes in another order. Nominal widths rise by 0.05 per slot, so
  // sorting puts slot i back at index i.
  std::sort(slots.begin(), slots.end());
  // Slot 3, for instance, is drawn at the thickness plus 0.15 and its beam path is 0.2 narrower,
  // which leaves the thickness minus 0.05.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(slots[i], sheet.thickness + 0.05 * i - 0.2, 1e-5);
  EXPECT_FALSE(path.engrave.empty());
}

TEST(Toolpath, RoundHoleOfTenMillimetresComesOutNinePointEight) {
  FlatPartPtr part = makePart("p", Region{rectRing(100, 50), {circleRing(50, 25, 5)}});
  Toolpath path = compensatePart(part, material("ply-3", 0.2));
  ASSERT_EQ(path.cut[0].holes.size(), 1u);
  Bounds2 hole = ringBounds(path.cut[0].holes[0]);
  // The circle is a polygon: moving its edges in by 0.1 moves its corners slightly further, hence
  // a looser tolerance than for rectangles.
  EXPECT_NEAR(width(hole), 9.8, 1e-3);
  EXPECT_NEAR(height(hole), 9.8, 1e-3);
}

TEST(Toolpath, CarriesThePartAndItsLinesAndBoundsTheFirstRegion) {
  Polyline slit{{10, 10}, {10, 40}};
  FlatPartPtr part = makePart("p", makeRegion(rectRing(100, 50, 5, 7)), "ply-3", 3, {slit});
  // The record is copied so that the engraving can be set; the copy is the part that gets
  // compensated.
  auto engraved = std::make_shared<FlatPart>(*part);
  engraved->engrave = {{{30, 30}, {40, 30}}};
  Toolpath path = compensatePart(engraved, material("ply-3", 0.2));
  // Pointers are compared here: the toolpath must refer to the very record it was given, not to an
  // equal one.
  EXPECT_EQ(path.part, engraved);
  EXPECT_EQ(path.openCuts, engraved->openCuts);
  EXPECT_EQ(path.engrave, engraved->engrave);
  Bounds2 b = ringBounds(path.cut[0].outer);
  EXPECT_EQ(path.bounds.minX, b.minX);
  EXPECT_EQ(path.bounds.maxY, b.maxY);
  // The plate starts at x = 5 and ends at y = 7 + 50, and half of the 0.2 kerf moves each edge out
  // by 0.1.
  EXPECT_NEAR(path.bounds.minX, 4.9, 1e-5);
  EXPECT_NEAR(path.bounds.maxY, 57.1, 1e-5);
}

TEST(Toolpath, AHoleThatTheOffsetSplitsInTwoIsNoLoss) {
  // Two square windows joined by a neck narrower than the beam.
  Ring dumbbell{{20, 20}, {20, 30}, {30, 30}, {30, 25.05}, {40, 25.05}, {40, 30},
                {50, 30}, {50, 20}, {40, 20}, {40, 24.95}, {30, 24.95}, {30, 20}};
  // The neck runs from y = 24.95 to 25.05. A kerf of 0.2 takes 0.1 from each side and closes it,
  // leaving the two windows as separate holes. One nominal hole minus two is negative, which must
  // count as no loss.
  FlatPartPtr part = makePart("p", Region{rectRing(100, 50), {dumbbell}});
  Toolpath path = compensatePart(part, material("ply-3", 0.2));
  EXPECT_EQ(path.cut[0].holes.size(), 2u);
}

TEST(Toolpath, RefusalsNameThePartAndTheCause) {
  const Ring plate = rectRing(100, 50);
  struct Case {
    const char* name;
    FlatPartPtr part;
    MaterialInfo material;
    std::string message;
  };
  // In the last case three holes are drawn and only the 5 by 5 one survives a kerf of 0.15, so two
  // are reported and the message turns plural. The case under no kerf has an outline of two
  // points, which encloses nothing.
  const std::vector<Case> cases = {
      // The part would also vanish: the material is checked before any offset.
      {"material mismatch", makePart("caja/s1/frente", Region{}, "mdf-3"), material("ply-3", 0.2),
       "la pieza caja/s1/frente es de material mdf-3 y se pidio cortarla en ply-3"},
      {"nothing left", makePart("p", Region{}), material("ply-3", 0.2),
       "la pieza p desaparece al compensar un kerf de 0.2 mm: algun rasgo es mas angosto que el "
       "haz"},
      {"one slot lost", makePart("p", Region{plate, {slot(40, 20)}}), material("ply-3", 0.15),
       "la pieza p pierde 1 rasgo al compensar un kerf de 0.15 mm: es mas angosto que el haz y "
       "se cerraria al cortar. Ensanchá ese rasgo o cortá con un haz más fino"},
      {"no outline under no kerf", makePart("p", Region{{{0, 0}, {10, 0}}, {}}),
       material("ply-3", 0),
       "la pieza p desaparece al compensar un kerf de 0 mm: algun rasgo es mas angosto que el haz"},
      {"two slots lost",
       makePart("p", Region{plate, {slot(40, 20), rectRing(5, 5, 5, 5), slot(60, 20)}}),
       material("ply-3", 0.15),
       "la pieza p pierde 2 rasgos al compensar un kerf de 0.15 mm: son mas angostos que el haz "
       "y se cerrarian al cortar. Ensanchá esos rasgos o cortá con un haz más fino"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.part, c.material), c.message);
  }
}

TEST(Toolpath, AHoleDrawnAgainOnItselfIsOneHole) {
  // Drawn three hundred times over, the hole is cut once: the kerf has closed none of them.
  Region nominal = makeRegion(rectRing(120, 80));
  // Counting the rings as drawn would give 300 - 1 = 299 lost holes and a refusal; counting
  // distinct rings gives none.
  for (int i = 0; i < 300; ++i) nominal.holes.push_back(circleRing(60, 40, 8, 32));
  Toolpath path = compensatePart(makePart("p", nominal), material("ply-3", 0.15));
  ASSERT_EQ(path.cut.size(), 1u);
  EXPECT_EQ(path.cut[0].holes.size(), 1u);
}

TEST(Toolpath, EachOutlineIsCompensatedOnceForEveryoneWhoAsks) {
  KerfMemo memo;
  // The slot is 2 mm wide, so it stays open under both kerfs tried below.
  FlatPartPtr part = makePart("p", Region{rectRing(100, 50), {slot(40, 20, 2)}});
  KerfOutcomePtr first = memo.outcome(part, 0.2);
  // Equal pointers show that the outcome was reused and not computed again. Since first is held
  // throughout, its address cannot be taken by a later outcome, which makes the inequalities below
  // meaningful.
  EXPECT_EQ(memo.outcome(part, 0.2), first);
  EXPECT_NE(memo.outcome(part, 0.3), first);
  // The same outline in another record is another part: records are what the memo knows.
  EXPECT_NE(memo.outcome(makePart("p", part->nominal), 0.2), first);
  // Going through the memo must not change the result, so the same part is compensated with and
  // without it.
  Toolpath remembered = compensatePart(part, material("ply-3", 0.2), &memo);
  Toolpath fresh = compensatePart(part, material("ply-3", 0.2));
  EXPECT_EQ(remembered.cut[0].outer, fresh.cut[0].outer);
  EXPECT_EQ(remembered.cut[0].holes, fresh.cut[0].holes);
}

TEST(Toolpath, APartCutInPiecesNamesHowMany) {
  // A growing outline cannot split a sound part; a hole drawn across the whole plate can. Clipper
  // also leaves slivers where that hole's corners stick out, so the count is read, not assumed.
  Region nominal{rectRing(100, 50), {rectRing(120, 10, -10, 20)}};
  const size_t pieces = kerfOffset(nominal, 0.2).size();
  // With fewer than two pieces compensatePart would not reach the message about splitting, and the
  // comparison below would mean nothing.
  ASSERT_GE(pieces, 2u);
  EXPECT_EQ(failureOf(makePart("p", nominal), material("ply-3", 0.2)),
            "la pieza p se parte en " + jsNumber(static_cast<double>(pieces)) +
                " pedazos al compensar el kerf");
}

TEST(ToolpathStats, PlateOfOneHundredByFifty) {
  FlatPartPtr part = makePart("p", makeRegion(rectRing(100, 50)));
  // The perimeter of 300 mm at 20 mm/s takes 15 s. A speed of zero or less gives zero seconds
  // instead of an infinite or negative time.
  for (auto [speed, seconds] : {std::pair{20.0, 15.0}, {0.0, 0.0}, {-5.0, 0.0}}) {
    SCOPED_TRACE(speed);
    MaterialInfo m = material("ply-3", 0, speed);
    CutStats stats = cutStats({compensatePart(part, m)}, m);
    EXPECT_DOUBLE_EQ(stats.length, 300);
    EXPECT_DOUBLE_EQ(stats.area, 5000);
    EXPECT_DOUBLE_EQ(stats.seconds, seconds);
    EXPECT_EQ(stats.pieces, 1);
  }
}

TEST(ToolpathStats, HolesAndOpenCutsAreCutEngravingIsNot) {
  // The open cut is an L of 10 + 20 mm; closing it would add another 22.36 mm.
  Polyline open{{10, 10}, {20, 10}, {20, 30}};
  auto part = std::make_shared<FlatPart>(
      *makePart("p", Region{rectRing(100, 50), {rectRing(10, 10, 60, 20)}}, "ply-3", 3, {open}));
  // Counting this engraving would add 50 mm to each part's length.
  part->engrave = {{{0, 0}, {50, 0}}};
  MaterialInfo m = material("ply-3", 0, 10);
  // The same part passed twice is two pieces. Without a kerf each contributes its nominal 300 mm
  // outline, 40 mm hole and 30 mm open cut: 740 mm together, or 74 s at 10 mm/s.
  CutStats stats = cutStats({compensatePart(part, m), compensatePart(part, m)}, m);
  EXPECT_DOUBLE_EQ(stats.length, 2 * (300 + 40 + 30));
  EXPECT_DOUBLE_EQ(stats.area, 2 * (5000 - 100));
  EXPECT_DOUBLE_EQ(stats.seconds, stats.length / 10);
  EXPECT_EQ(stats.pieces, 2);
}

TEST(ToolpathStats, EmptyListCountsNothing) {
  CutStats stats = cutStats({}, material("ply-3", 0.2));
  EXPECT_EQ(stats.length, 0);
  EXPECT_EQ(stats.area, 0);
  EXPECT_EQ(stats.seconds, 0);
  EXPECT_EQ(stats.pieces, 0);
}

TEST(ToolpathStats, ModelSumsEveryMaterialWithItsOwnKerfAndSpeed) {
  // Main material ply-3 (kerf 0.15, 20 mm/s); a shape cut from mdf-3 (kerf 0.2, 18 mm/s).
  Document doc = newDocument(materialPreset("ply-3"), defaultFit(), "Modelo");
  doc = registerMaterial(doc, materialPreset("mdf-3"));
  Json source{{"kind", "polygon"}, {"outer", toJson(rectRing(40, 40))}, {"holes", Json::array()}};
  // The node puts mdf-3 in use. Registering a material alone is not what the test relies on.
  doc = addChild(doc, doc->rootId(), makeShapeNode("Tapa", source)->with("materialId", "mdf-3"));

  FlatPartPtr ply = makePart("a/pieza", makeRegion(rectRing(100, 50)), "ply-3");
  FlatPartPtr mdf = makePart("b/pieza", makeRegion(rectRing(40, 40)), "mdf-3");
  // No shape uses acr-3, so this part is passed over: it adds nothing to the sums and is not
  // reported as failed either.
  FlatPartPtr unused = makePart("c/pieza", makeRegion(rectRing(10, 10)), "acr-3");
  FlatPartPtr broken = makePart("d/pieza", Region{rectRing(100, 50), {slot(40, 20)}}, "ply-3");
  std::vector<FlatPartPtr> failed;
  // The ply part is listed twice and must be counted twice.
  CutStats stats = documentCutStats(doc, {ply, mdf, unused, ply, broken}, &failed);

  // Each ply plate travels 300.6 mm and the mdf one 160.8 mm, 762 mm in all. The time is 601.2 /
  // 20 + 160.8 / 18, about 38.99 s, which a single speed for the whole model would miss.
  const double plyLength = 2 * (100.15 + 50.15), mdfLength = 4 * 40.2;
  EXPECT_NEAR(stats.length, 2 * plyLength + mdfLength, 1e-4);
  EXPECT_NEAR(stats.area, 2 * 100.15 * 50.15 + 40.2 * 40.2, 1e-3);
  EXPECT_NEAR(stats.seconds, 2 * plyLength / 20 + mdfLength / 18, 1e-5);
  EXPECT_EQ(stats.pieces, 3);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], broken);
}

TEST(ToolpathStats, ModelWithoutPartsIsZero) {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit(), "Modelo");
  CutStats stats = documentCutStats(doc, {});
  EXPECT_EQ(stats.pieces, 0);
  EXPECT_EQ(stats.length, 0);
  EXPECT_EQ(stats.seconds, 0);
}

}  // namespace
}  // namespace varkel
