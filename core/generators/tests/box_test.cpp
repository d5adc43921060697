// The box: its parts and frames, the fit of every joint through the assembly oracle, the lid
// styles, the dividers and the validation.
#include "generators/box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::expectPlay;
using testing::partById;
using testing::plywood;
using testing::sharedPairs;

// Builds boxes from JSON parameters, a plywood sheet and a fit, and checks them against
// hand-worked numbers. A test calls box(), picks panels out of the result by id, and either
// measures their flat outlines or places them in the world through their frames, with the box's
// corner at the origin and z up. Joints are judged by solid volume: parts that fit share none, and
// a part nudged past its play must cut into its neighbour. Refused parameters are compared as
// text. Tests share no state.
std::vector<std::string> idsOf(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> ids;
  for (const FlatPartPtr& p : parts) ids.push_back(p->id);
  return ids;
}

// Returns the refusal as text, or "(built)" when box() returns normally, so one string comparison
// covers both outcomes. Only BoxError is caught: another exception escapes and fails the test.
std::string boxError(const Json& params, double thickness = 3, double clearance = 0) {
  try {
    box(params, plywood(thickness), {clearance, {}});
  } catch (const BoxError& e) {
    return e.what();
  }
  return "(built)";
}

// Stretches of the outline lying on the horizontal line y = at: the fingers standing on it.
int runsOnLine(const Ring& ring, bool horizontal, double at) {
  int runs = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    const double pa = horizontal ? a.y : a.x, pb = horizontal ? b.y : b.x;
    // An edge counts only with both ends on the line, which leaves out finger flanks that merely
    // touch it. Edges are not merged, so a vertex halfway along a fingertip would count it twice.
    if (std::fabs(pa - at) < 1e-9 && std::fabs(pb - at) < 1e-9) ++runs;
  }
  return runs;
}

// Volume of a box open at the top: the outer block less its cavity, which loses two walls each way
// but only the floor in height. For 180 × 110 × 70 in 3 mm: 1386000 − 174 × 104 × 67 = 173568 mm³.
double openShell(double w, double d, double h, double t) {
  return w * d * h - (w - 2 * t) * (d - 2 * t) * (h - t);
}

TEST(Box, DefaultBoxHasSixPanelsWithTheirCombs) {
  GeneratorResult r = box(Json::object(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "caja");
  EXPECT_EQ(r.label, "Caja con uniones de dedos");
  EXPECT_EQ(idsOf(r.parts),
            (std::vector<std::string>{"frente", "fondo", "lat-izq", "lat-der", "base", "tapa"}));
  std::vector<std::string> labels;
  for (const FlatPartPtr& p : r.parts) labels.push_back(p->label);
  EXPECT_EQ(labels, (std::vector<std::string>{"FRENTE", "FONDO", "LATERAL I", "LATERAL D", "BASE",
                                              "TAPA"}));
  EXPECT_EQ(r.size, (Vec3{180, 110, 70}));
  for (const FlatPartPtr& p : r.parts) {
    EXPECT_EQ(p->materialId, "ply");
    EXPECT_EQ(p->thickness, 3);
    EXPECT_TRUE(isOrthonormalFrame(p->frame)) << p->id;
    EXPECT_TRUE(p->nominal.holes.empty()) << p->id;
  }
  // The base keeps the odd bands of each comb: 5 fingers along the long edges (174 mm at 15),
  // 3 along the short ones (104 mm); a side keeps 2 of the 5 bands of each 70 mm corner.
  const Ring& base = partById(r.parts, "base").nominal.outer;
  // The base's coordinates start at its inner corner, so the finger tips lie one thickness out: at
  // −3 and 104 + 3 = 107 in y, at −3 and 174 + 3 = 177 in x.
  EXPECT_EQ(runsOnLine(base, true, -3), 5);
  EXPECT_EQ(runsOnLine(base, true, 107), 5);
  EXPECT_EQ(runsOnLine(base, false, -3), 3);
  EXPECT_EQ(runsOnLine(base, false, 177), 3);
  // The side's 2 fingers and the front's 3 add up to the corner's 5 bands: each fills the gaps of
  // the other.
  EXPECT_EQ(runsOnLine(partById(r.parts, "lat-izq").nominal.outer, false, 110), 2);
  EXPECT_EQ(runsOnLine(partById(r.parts, "frente").nominal.outer, false, 0), 3);
}

TEST(Box, EveryPanelSitsInTheShell) {
  GeneratorResult r = box(Json{{"lidStyle", "fixed"}}, plywood(3), {0, {}});
  for (const FlatPartPtr& p : r.parts) {
    for (Vec2 q : p->nominal.outer) {
      // A panel is its outline extruded through the thickness, so its extremes lie at outline
      // vertices on one of the two faces. Testing those bounds the whole solid.
      for (double depth : {0.0, p->thickness}) {
        Vec3 w = frameToWorld(p->frame, q, depth);
        EXPECT_TRUE(w.x > -1e-4 && w.x < 180 + 1e-4 && w.y > -1e-4 && w.y < 110 + 1e-4 &&
                    w.z > -1e-4 && w.z < 70 + 1e-4)
            << p->id << " reaches " << w.x << ", " << w.y << ", " << w.z;
      }
    }
  }
}

// Each lid style with dividers 0, 2 and 3 each way, in 3 and 6 mm, pressed and loose: no two
// parts share volume.
TEST(Box, NoTwoPartsShareVolume) {
  for (const char* lid : {"none", "fixed", "tray", "sliding"}) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        for (int nx : {0, 2, 3}) {
          for (int ny : {0, 2, 3}) {
            SCOPED_TRACE(std::string(lid) + " " + std::to_string(t) + " mm, clearance " +
                         std::to_string(clearance) + ", dividers " + std::to_string(nx) + "x" +
                         std::to_string(ny));
            Json params{{"dividersX", nx}, {"dividersY", ny}};
            if (std::string(lid) == "none") {
              params["lid"] = false;
            } else {
              params["lidStyle"] = lid;
            }
            GeneratorResult r = box(params, plywood(t), {clearance, {}});
            // Five panels make the open box. A fixed lid adds one, the tray five because it is a
            // box of its own, the sliding lid three, and each divider one more: sliding with 3 × 3
            // dividers gives 8 + 6 = 14.
            EXPECT_EQ(r.parts.size(), (std::string(lid) == "none"    ? 5u
                                       : std::string(lid) == "fixed" ? 6u
                                       : std::string(lid) == "tray"  ? 10u
                                                                     : 8u) +
                                          nx + ny);
            EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
          }
        }
      }
    }
  }
}

// With no clearance the panel volumes must add up to the solid shell. A gap lowers the sum, so
// this catches missing material that an overlap test cannot see.
TEST(Box, PressedPanelsFillTheShellExactly) {
  for (double t : {3.0, 6.0}) {
    SCOPED_TRACE(std::to_string(t) + " mm");
    const double W = 180, D = 110, H = 70;
    AssemblyCheck none = checkAssembly(box(Json{{"lid", false}}, plywood(t), {0, {}}).parts);
    EXPECT_NEAR(none.totalVolume, openShell(W, D, H, t), 1e-3);
    AssemblyCheck fixed = checkAssembly(box(Json::object(), plywood(t), {0, {}}).parts);
    EXPECT_NEAR(fixed.totalVolume, W * D * H - (W - 2 * t) * (D - 2 * t) * (H - 2 * t), 1e-3);
    // The tray lid is a second open box, r = 2 × 0.2 wider and deeper inside than the first.
    GeneratorResult tray = box(Json{{"lidStyle", "tray"}}, plywood(t), {0, {}});
    const double r = 0.4, a = std::max(3 * t, 23.0);
    EXPECT_NEAR(checkAssembly(tray.parts).totalVolume,
                openShell(W, D, H, t) + openShell(W + r + 2 * t, D + r + 2 * t, a, t), 1e-3);
  }
}

// Each pair is pushed only along directions in which its joint holds. With clearance 0.2 the play
// is 0.1, so expectPlay wants no contact at 0.08 and a collision at 0.12; pressed, it wants only
// the collision at 0.02.
TEST(Box, FingersSitInTheirNotchesWithThePlay) {
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      GeneratorResult r =
          box(Json{{"dividersX", 2}, {"dividersY", 2}}, plywood(t), {clearance, {}});
      // Each finger narrows and each notch widens by a quarter of the clearance per flank.
      const double play = clearance / 2;
      // A comb locks along the edge it runs on: the corners stack their fingers in z, while front
      // and back meet the base and lid along x.
      for (const char* wall : {"frente", "fondo"}) {
        for (const char* side : {"lat-izq", "lat-der"}) expectPlay(r.parts, wall, side, z, play);
        expectPlay(r.parts, wall, "base", x, play);
        expectPlay(r.parts, wall, "tapa", x, play);
      }
      for (const char* side : {"lat-izq", "lat-der"}) {
        expectPlay(r.parts, side, "base", y, play);
        expectPlay(r.parts, side, "tapa", y, play);
      }
      // Tenons in their mortises and the half-laps take half the clearance each side.
      for (Vec3 dir : {x, z}) expectPlay(r.parts, "div-x-1", "frente", dir, play);
      // The direction left out is the one the tenon enters by: y into the front, z into the base,
      // x into the side. Pushing that way meets no tenon flank.
      for (Vec3 dir : {x, y}) expectPlay(r.parts, "div-x-2", "base", dir, play);
      for (Vec3 dir : {y, z}) expectPlay(r.parts, "div-y-1", "lat-der", dir, play);
      for (Vec3 dir : {x, y}) expectPlay(r.parts, "div-x-1", "div-y-2", dir, play);
    }
  }
}

TEST(Box, WithoutLidFivePanelsAndOpenTop) {
  GeneratorResult r = box(Json{{"lid", false}, {"lidStyle", "fixed"}}, plywood(3), {0.1, {}});
  EXPECT_EQ(idsOf(r.parts),
            (std::vector<std::string>{"frente", "fondo", "lat-izq", "lat-der", "base"}));
  EXPECT_EQ(r.size.z, 70);
  // The side's top edge is straight between its cut corner squares.
  const Ring& side = partById(r.parts, "lat-izq").nominal.outer;
  EXPECT_EQ(runsOnLine(side, true, 70), 1);
}

TEST(Box, TrayLidHangsUpsideDownOverTheWalls) {
  GeneratorResult r = box(Json{{"lidStyle", "tray"}}, plywood(3), {0.1, {}});
  // The ASSERT guards the indexing below: the lid's five panels follow the box's own five, at 5 to
  // 9.
  ASSERT_EQ(r.parts.size(), 10u);
  EXPECT_EQ(r.parts[5]->id, "tapa-frente");
  EXPECT_EQ(r.parts[5]->label, "TAPA · FRENTE");
  EXPECT_EQ(r.parts[9]->id, "tapa-base");
  EXPECT_EQ(r.size, (Vec3{180, 110, 73}));
  // Play r = 2 × (0.1 + 0.2); skirt max(9, round(70 / 3)) = 23 mm.
  EXPECT_NEAR(trayLidPlay(Json::object(), {0.1, {}}), 0.6, 1e-12);
  EXPECT_EQ(trayLidSkirt(Json::object(), 3), 23);
  // The skirt is held between three thicknesses and the box height: 100 comes back as 70, and 4 as
  // 9.
  EXPECT_EQ(trayLidSkirt(Json{{"lidSkirt", 100}}, 3), 70);
  EXPECT_EQ(trayLidSkirt(Json{{"lidSkirt", 4}}, 3), 9);
  EXPECT_NEAR(trayLidPlay(Json{{"lidPlay", 5}}, {0.1, {}}), 3, 1e-12);
  const FlatPart& lidBase = partById(r.parts, "tapa-base");
  EXPECT_NEAR(lidBase.frame.n.z, 1, 1e-12);  // its material grows up from the wall tops
  for (size_t i = 5; i < 10; ++i) {
    const FlatPart& p = *r.parts[i];
    for (Vec2 q : p.nominal.outer) {
      for (double depth : {0.0, p.thickness}) {
        Vec3 w = frameToWorld(p.frame, q, depth);
        EXPECT_GE(w.z, 73 - 23 - 1e-9) << p.id;
        EXPECT_LE(w.z, 73 + 1e-9) << p.id;
        // Sideways the lid reaches half the play plus its own wall past the box: 0.3 + 3 = 3.3 mm,
        // so from −3.3 to 183.3.
        EXPECT_GE(w.x, -3.3 - 1e-9) << p.id;
        EXPECT_LE(w.x, 183.3 + 1e-9) << p.id;
      }
    }
  }
  // Turned over about x, the lid's front hangs behind the back wall, r/2 clear of it.
  const FlatPart& lidFront = partById(r.parts, "tapa-frente");
  const FlatPart& back = partById(r.parts, "fondo");
  // Half the play is 0.3: pushed 0.28 towards the back wall the lid's front still clears it,
  // pushed 0.32 it cuts in.
  EXPECT_LE(sharedVolume(testing::movedBy(lidFront, {0, -0.28, 0}), back), kSharedVolumeTolerance);
  EXPECT_GT(sharedVolume(testing::movedBy(lidFront, {0, -0.32, 0}), back), kSharedVolumeTolerance);
}

TEST(Box, DividersCrossWithHalfLapsAndFillEveryMortise) {
  GeneratorResult r = box(Json{{"dividersX", 2}, {"dividersY", 2}}, plywood(3), {0.1, {}});
  EXPECT_EQ(idsOf(r.parts),
            (std::vector<std::string>{"frente", "fondo", "lat-izq", "lat-der", "base", "div-x-1",
                                      "div-x-2", "div-y-1", "div-y-2", "tapa"}));
  EXPECT_EQ(partById(r.parts, "div-x-1").label, "DIVISIÓN X1");
  EXPECT_EQ(partById(r.parts, "div-y-2").label, "DIVISIÓN Y2");
  // X dividers are slotted from the top, Y dividers from the bottom, at the crossings.
  const double L = 67, q = 3 + 104.0 / 3, p = 3 + 174.0 / 3;
  // Divider outlines run across the box in x and up from its underside in y. The crossings lie a
  // third of the way along each interior: q = 3 + 104 / 3 ≈ 37.67 on the X divider and p = 3 + 58
  // = 61 on the Y one. L = 67 is the top edge.
  const Ring& dx = partById(r.parts, "div-x-1").nominal.outer;
  const Ring& dy = partById(r.parts, "div-y-1").nominal.outer;
  // A point outside the ring lies in a slot. Just below the top the X divider is open and the Y
  // one solid; 10 mm up it is the other way round, so the two interlock.
  EXPECT_FALSE(pointInRing(dx, {q, L - 1}));
  EXPECT_TRUE(pointInRing(dx, {q, 10}));
  EXPECT_FALSE(pointInRing(dy, {p, 10}));
  EXPECT_TRUE(pointInRing(dy, {p, L - 1}));
  // Every mortise in the walls and the base holds a divider's tenon.
  std::vector<FlatPartPtr> dividers;
  for (const FlatPartPtr& part : r.parts) {
    if (part->id.rfind("div-", 0) == 0) dividers.push_back(part);
  }
  int mortises = 0;
  for (const char* id : {"frente", "fondo", "lat-izq", "lat-der", "base"}) {
    const FlatPart& panel = partById(r.parts, id);
    for (const Ring& hole : panel.nominal.holes) {
      ++mortises;
      const Bounds2 b = ringBounds(hole);
      const Vec3 centre =
          frameToWorld(panel.frame, {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2}, 1.5);
      // Taken into a divider's frame, the mortise's centre must fall strictly between the faces
      // and inside the outline: only then does that divider's material fill the hole.
      const bool held = std::any_of(dividers.begin(), dividers.end(), [&](const FlatPartPtr& d) {
        LocalPoint l = worldToFrame(d->frame, centre);
        return l.depth > 0 && l.depth < d->thickness && pointInRing(d->nominal.outer, {l.x, l.y});
      });
      EXPECT_TRUE(held) << "empty mortise in " << id << " at " << centre.x << ", " << centre.y
                        << ", " << centre.z;
    }
  }
  // With no mortises at all the loop above would pass without checking anything.
  EXPECT_GT(mortises, 8);
}

TEST(Box, DividerHeightAndUsableHeight) {
  const MaterialInfo m = plywood(3);
  const FitSettings fit{0.1, {}};
  // Usable height is 70 less the floor and what the lid takes: 70 − 3 − 3 = 64 under a fixed lid,
  // 67 with none, and 67 under a tray, whose plate lies above the walls.
  EXPECT_EQ(boxUsableHeight(Json::object(), m, fit), 64);
  EXPECT_EQ(boxUsableHeight(Json{{"lid", false}}, m, fit), 67);
  EXPECT_EQ(boxUsableHeight(Json{{"lidStyle", "tray"}}, m, fit), 67);
  EXPECT_NEAR(boxUsableHeight(Json{{"lidStyle", "sliding"}}, m, fit), 70 - 6 - 0.3 - 3, 1e-12);
  GeneratorResult low = box(Json{{"dividersX", 1}, {"dividerHeight", 20}}, m, fit);
  EXPECT_EQ(ringBounds(partById(low.parts, "div-x-1").nominal.outer).maxY, 23);
  // Outlines count from the box's underside, so the 20 mm divider ends at 3 + 20 = 23. One of 200
  // is cut down to the usable 64 and stops at 67, right under the lid.
  GeneratorResult high = box(Json{{"dividersX", 1}, {"dividerHeight", 200}}, m, fit);
  EXPECT_EQ(ringBounds(partById(high.parts, "div-x-1").nominal.outer).maxY, 67);
  EXPECT_EQ(sharedPairs(high.parts), std::vector<std::string>{});
  // A file may ask for more dividers than the panel offers: the box takes eight.
  GeneratorResult many = box(Json{{"width", 600}, {"dividersX", 12}}, m, fit);
  EXPECT_EQ(many.parts.size(), 6u + 8u);
}

TEST(Box, TurningLidsComeLast) {
  for (const char* style : {"hinged", "pivot"}) {
    GeneratorResult r = box(Json{{"lidStyle", style}, {"dividersX", 1}}, plywood(3), {0.1, {}});
    EXPECT_EQ(idsOf(r.parts), (std::vector<std::string>{
                                  "frente", "fondo", "lat-izq", "lat-der", "base", "div-x-1",
                                  std::string(style) == "hinged" ? "tapa-batiente" : "tapa"}));
  }
  GeneratorResult lipped =
      box(Json{{"lidStyle", "hinged"}, {"lidLip", true}}, plywood(3), {0.1, {}});
  EXPECT_EQ(lipped.parts.back()->id, "labio");
  EXPECT_EQ(lipped.parts.back()->label, "LABIO");
  EXPECT_EQ(lipped.size, (Vec3{180, 110, 73}));
}

TEST(Box, ValidationCollectsEveryMessageInOrder) {
  struct Case {
    Json params;
    std::string message;
    double thickness = 3;
  };
  // Findings are joined by "; " in the order of the checks, not stopped at the first. A width of 6
  // is refused because it must exceed two thicknesses, not equal them. Thirty dividers leave (174
  // − 90) / 31 ≈ 2.7 mm per compartment, less than the sheet. Forty fingers need 81 bands of 70 /
  // 81 ≈ 0.86 mm, while 22 make 45 bands of 1.5 mm, 67.5 mm in all.
  for (const Case& c : std::vector<Case>{
           {Json{{"width", 6}}, "el ancho (6) no supera dos espesores (6)"},
           {Json{{"width", 5}, {"depth", 6}, {"height", 4}, {"fingerWidth", 0}},
            "el ancho (5) no supera dos espesores (6); el fondo (6) no supera dos espesores (6); "
            "el alto (4) no supera dos espesores (6); el ancho de diente debe ser mayor que cero"},
           {Json{{"dividersX", 1.5}, {"dividersY", "dos"}},
            "las divisiones tienen que ser un numero entero de tabiques; las divisiones tienen "
            "que ser un numero entero de tabiques"},
           {Json{{"dividersX", 30}, {"dividersY", 20}},
            "30 tabiques no entran a lo ancho: los compartimentos quedan mas finos que la chapa; "
            "20 tabiques no entran a lo largo: los compartimentos quedan mas finos que la chapa"},
           {Json{{"dividersX", 1}, {"dividerHeight", -1}},
            "el alto de las divisiones no puede ser negativo"},
           {Json{{"dividersX", 1}, {"dividerHeight", 5}},
            "las divisiones de 5 mm no tienen donde sujetarse: pedí al menos 6 mm"},
           {Json{{"lidStyle", "sliding"}, {"slidePlay", 0.1}},
            "la holgura de deslizamiento tiene que estar entre 0.2 y 6 mm"},
           {Json{{"lidStyle", "sliding"}, {"guideWidth", 3}, {"guideBackWidth", 110}},
            "el ancho de guía no deja paso para la tapa; el soporte trasero no deja paso para la "
            "tapa; la guía lateral no alcanza a retener la tapa"},
           {Json{{"lidStyle", "sliding"}, {"guideBackWidth", 4.5}},
            "la guía trasera no alcanza a retener la tapa"},
           {Json{{"lidStyle", "sliding"}, {"height", 9}},
            "el alto no deja lugar para el carril de la tapa"},
           {Json{{"fingerWidth", 0.1}},
            "no se puede armar la union: esta unión pide 40 dientes, pero en 70.0 mm sólo caben "
            "22 con el ancho mínimo fabricable de 1.5 mm (saldrían de 0.86 mm). Bajá la cantidad "
            "de dientes o alargá el borde"},
       }) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(boxError(c.params, c.thickness), c.message);
  }
  // The sliding lid's messages follow the box's own, and a guide just wide enough is taken.
  EXPECT_EQ(boxError(Json{{"lidStyle", "sliding"}, {"width", 6}, {"slidePlay", 7}}),
            "el ancho (6) no supera dos espesores (6); la holgura de deslizamiento tiene que "
            "estar entre 0.2 y 6 mm; el ancho de guía no deja paso para la tapa");
  // Both accepted widths equal one and a half thicknesses, 4.5 mm, plus half the sliding play:
  // 4.65 for a play of 0.3, and 4.6 for the 0.2 below.
  EXPECT_EQ(boxError(Json{{"lidStyle", "sliding"}, {"guideWidth", 4.65}, {"slidePlay", 0.3}}),
            "(built)");
  // Without a fit the sliding play is 0.2: a 4.6 mm guide holds, a 4.59 mm one does not.
  EXPECT_TRUE(boxProblems(Json{{"lidStyle", "sliding"}, {"guideWidth", 4.6}}, plywood(3)).empty());
  EXPECT_EQ(boxProblems(Json{{"lidStyle", "sliding"}, {"guideWidth", 4.59}}, plywood(3)),
            std::vector<std::string>{"la guía lateral no alcanza a retener la tapa"});
}

}  // namespace
}  // namespace varkel
