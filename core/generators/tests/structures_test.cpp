// Ribs, waffles and panel tubes: their parts, their problems and refusals, the waffle's slots
// interlocking through the volume oracle, and the tube's panels closing the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "generators/panel_tube.h"
#include "generators/rib.h"
#include "generators/tests/box_fixtures.h"
#include "generators/waffle.h"
#include "joinery/crossings.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::partById;
using testing::plywood;
using testing::sharedPairs;
constexpr double kPi = std::numbers::pi;

// Spreads the fins evenly over a full turn, in radians. The default slots run from 12 to 12 + 26 =
// 38 mm from the centre, inside the 45 mm disc. Zero fins still gives an empty array rather than a
// missing key.
Json ribParams(int fins = 6, double slotStart = 12, double slotLength = 26) {
  Json list = Json::array();
  for (int k = 0; k < fins; ++k) list.push_back(Json{{"angle", k * 2 * kPi / fins}});
  return Json{{"radius", 45},
              {"bore", 3},
              {"fins", list},
              {"slotStart", slotStart},
              {"slotLength", slotLength}};
}

// Puts the error's class before its text, so a case fails if the right message comes from the
// wrong kind of error.
std::string ribError(const Json& params, double clearance = 0.1) {
  try {
    ribComponent(params, plywood(3), {clearance, {}});
  } catch (const VarkelError& e) {
    return e.errorClass() + ": " + e.what();
  }
  return "(built)";
}

TEST(Rib, SixFinsSlotted) {
  // Six fins 60° apart at 90°, 3 mm with clearance 0.1: slots 3.1 wide, 8.9 mm left between.
  EXPECT_TRUE(ribProblems(ribParams(), plywood(3), {0.1, {}}).empty());
  const GeneratorResult r = ribComponent(ribParams(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "costilla");
  EXPECT_EQ(r.label, "Costilla de 6 aletas");
  EXPECT_EQ(r.size, (Vec3{90, 90, 3}));
  ASSERT_EQ(r.parts.size(), 1u);
  const FlatPart& rib = *r.parts[0];
  EXPECT_EQ(rib.id + " " + rib.label, "costilla COSTILLA");
  // Six slots and the bore, which is itself a hole in the region.
  ASSERT_EQ(rib.nominal.holes.size(), 7u);
  // The disc within its chord tolerance, six holes of 26 × 3.1 and the bore.
  EXPECT_NEAR(std::fabs(signedArea(rib.nominal.outer)), kPi * 45 * 45, 0.05 * 2 * kPi * 45);
  int slots = 0;
  // Slots are told from the bore by area: 26 × 3.1 = 80.6 mm², against about 28 for a bore of
  // radius 3. The absolute value makes the count independent of the direction in which a hole is
  // wound.
  for (const Ring& h : rib.nominal.holes)
    slots += std::fabs(std::fabs(signedArea(h)) - 80.6) < 1e-3;
  EXPECT_EQ(slots, 6);
  // Along a fin, 3.1 wide: inside the slot at 1.5 off its line, material at 1.6.
  EXPECT_FALSE(pointInRing(rib.nominal.outer, {50, 0}));
  bool inSlot = false;
  // The first fin lies along x, so y is the distance from its line. Half of 3.1 is 1.55, which
  // falls between the two probes at 1.5 and 1.6.
  for (const Ring& h : rib.nominal.holes) inSlot = inSlot || pointInRing(h, {20, 1.5});
  EXPECT_TRUE(inSlot);
  for (const Ring& h : rib.nominal.holes) EXPECT_FALSE(pointInRing(h, {20, 1.6}));
}

TEST(Rib, ProblemsAndRefusals) {
  Json tilted = ribParams();
  // Dihedral is the angle between fin and rib. At 0 the plates lie on each other and at a half
  // turn they continue each other, so neither one makes a slot.
  tilted["fins"][0]["dihedral"] = 0;
  Json parallel = ribParams();
  parallel["fins"][1]["dihedral"] = kPi;
  Json crowded = ribParams(6, 3.5, 26);
  crowded["bore"] = 1;
  Json textAngle = ribParams();
  textAngle["fins"][2]["angle"] = "norte";
  struct Case {
    const char* name;
    Json params;
    std::string error;
  };
  // Limits are refused when they are just met: a bore of 12 against slots starting at 12, and
  // slots ending at 12 + 33 = 45 on a disc of 45. Forty fins stand 9° apart, less than 2 mm at the
  // slots' start, so slots 3.1 wide overlap. Keys left out of a case take the generator's
  // defaults.
  for (const Case& c : std::vector<Case>{
           {"no fins", ribParams(0), "RibError: una costilla sin aletas es un disco"},
           {"no radius", Json{{"radius", 0}, {"fins", ribParams()["fins"]}},
            "RibError: el radio tiene que ser mayor que cero"},
           {"bore reaches", Json{{"bore", 12}, {"fins", ribParams()["fins"]}},
            "RibError: las ranuras arrancan en 12 mm y el agujero llega a 12: se juntan"},
           {"past the rim", ribParams(6, 12, 33),
            "RibError: las ranuras llegan a 45.0 mm y el disco mide 45: salen por el borde"},
           {"overlapping", ribParams(40),
            "RibError: las aletas a 0 y 9 grados tienen las ranuras superpuestas: la costilla se "
            "parte"},
           {"flat fin", tilted,
            "RibError: la aleta a 0 grados: un angulo de cero grados significa dos piezas "
            "superpuestas"},
           {"parallel fin", parallel,
            "RibError: la aleta a 60 grados: un angulo de 180 grados significa dos piezas "
            "alineadas: no se cruzan"},
           {"angle of text", textAngle,
            "RibError: cada aleta tiene que decir su angulo con un numero"},
           {"huge", Json{{"radius", 1e300}, {"fins", ribParams()["fins"]}},
            "RibError: las medidas de la costilla tienen que ser numeros de hasta 1000000 mm"},
           {"thin but whole", crowded, "(built)"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ribError(c.params), c.error);
  }
  // Thin material between the slots is told, and does not stop the rib.
  EXPECT_EQ(ribProblems(crowded, plywood(3), {0.1, {}}).front(),
            "entre las aletas a 0 y 60 grados quedan 0.40 mm de material, menos de dos espesores");
}

// A fin plate standing in the rib's slot at that angle: its mid-plane through the fin's line at
// the rib's mid-plane, as the slot width assumes.
FlatPartPtr finPlate(double angle, double dihedral, double t, double from, double to) {
  // Direction of the fin's line in the rib's plane; it becomes the plate's u axis, so from and to
  // are distances from the rib's centre.
  const Vec3 f{std::cos(angle), std::sin(angle), 0};
  const Vec3 side{-std::sin(angle), std::cos(angle), 0};
  // Turns from the sideways direction up towards z by the dihedral: at 90° it is straight up, at
  // 60° it leans half a unit sideways for each unit of length.
  const Vec3 rise = add3(scale3(side, std::cos(dihedral)), Vec3{0, 0, std::sin(dihedral)});
  const Vec3 n = normalize3(cross3(f, rise));
  // A plate's material starts at its frame's origin and grows along n, so the origin steps back
  // half a thickness to put the mid-plane on the fin's line. For an upright fin at 90° and t = 3
  // the origin is (-1.5, 0, 1.5).
  const Vec3 origin = sub3(Vec3{0, 0, t / 2}, scale3(n, t / 2));
  auto fin = std::make_shared<FlatPart>();
  fin->id = "aleta";
  fin->thickness = t;
  // The plate reaches 15 mm to each side of the rib's mid-plane, enough to pass right through a
  // rib of 3 or 6 mm even when tilted.
  fin->nominal = makeRegion(rectRingCorners(from, -15, to, 15));
  fin->frame = makeFrame(origin, f, n);
  return fin;
}

TEST(Rib, FinsSitInTheirSlots) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      for (double dihedral : {kPi / 2, kPi / 3}) {
        SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance) +
                     ", dihedral " + std::to_string(dihedral));
        // The slots run from 14 to 34 and the plate from 14.5 to 33.5. The half millimetre free at
        // each end means that only the slot's long sides can touch the fin.
        Json params = ribParams(4, 14, 20);
        for (Json& fin : params["fins"]) fin["dihedral"] = dihedral;
        // Keeps the part through its own pointer, since the result it came in is a temporary that
        // ends with this statement.
        const FlatPartPtr rib = ribComponent(params, plywood(t), {clearance, {}}).parts[0];
        // Four fins put one exactly at 90°, so this plate runs along y and sideways is the world's
        // x.
        const FlatPartPtr fin = finPlate(kPi / 2, dihedral, t, 14.5, 33.5);
        const std::vector<FlatPartPtr> parts{rib, fin};
        EXPECT_EQ(sharedPairs(parts), std::vector<std::string>{});
        // Sideways in the rib's plane the fin has half the clearance each way. A tilted fin only
        // touches along its edges, so it is pushed a little further to be felt.
        if (dihedral == kPi / 2) {
          testing::expectPlay(parts, "aleta", "costilla", {1, 0, 0}, clearance / 2);
        } else {
          for (double sign : {-1.0, 1.0}) {
            // Goes 0.1 mm past the nominal half clearance to each side. Only the collision is
            // checked for tilted fins; the rest position is covered by the shared-pairs check
            // above.
            const double push = sign * (clearance / 2 + 0.1);
            EXPECT_GT(sharedVolume(testing::movedBy(*fin, {push, 0, 0}), *rib),
                      kSharedVolumeTolerance);
          }
        }
      }
    }
  }
}

// A silhouette of 200 × 100 mm extruded over the width. The along plates repeat the silhouette
// through the width, and the across plates cut it at stations along x.
Json rectangleWaffle(int along, int across, double width = 60) {
  Json profile = Json::array();
  for (auto [x, y] : {std::pair{0, 0}, {200, 0}, {200, 100}, {0, 100}}) {
    profile.push_back(Json{{"x", x}, {"y", y}});
  }
  return Json{{"profile", profile}, {"width", width}, {"along", along}, {"across", across}};
}

TEST(Waffle, GridOfProfilesAndSections) {
  const WaffleResult r = waffleParts(rectangleWaffle(2, 3), plywood(3), {0.1, {}});
  // The message after << is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  ASSERT_EQ(r.parts.size(), 5u);
  EXPECT_EQ(partById(r.parts, "perfil1").label, "P1");
  // Plates divide the span evenly and are centred on their stations: 60 / 3 puts the two profiles
  // at 20 and 40, and the frame's origin lies half a thickness lower.
  EXPECT_NEAR(partById(r.parts, "perfil1").frame.origin.z, 20 - 1.5, 1e-9);
  EXPECT_NEAR(partById(r.parts, "perfil2").frame.origin.z, 40 - 1.5, 1e-9);
  for (auto [id, x] : {std::pair{"seccion1", 50.0}, {"seccion2", 100.0}, {"seccion3", 150.0}}) {
    const FlatPart& s = partById(r.parts, id);
    // Sections are checked at their mid-plane, 1.5 mm along the normal, so the test does not
    // depend on which way each one faces. Three of them divide 200 mm at 50, 100 and 150.
    EXPECT_NEAR(frameToWorld(s.frame, {0, 0}, 1.5).x, x, 1e-9) << id;
    // A notch opens onto the edge, so it adds points to the outline instead of making a hole.
    EXPECT_EQ(s.nominal.holes.size(), 0u);
    // Slotted by both profiles: its outline has gained the notches.
    EXPECT_GT(s.nominal.outer.size(), 4u) << id;
  }
  EXPECT_GT(partById(r.parts, "perfil1").nominal.outer.size(), 4u);
}

TEST(Waffle, SlotsInterlockThroughTheOracle) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      const WaffleResult r = waffleParts(rectangleWaffle(2, 3), plywood(t), {clearance, {}});
      EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
      // Each crossing's two slots meet at the middle of the common length: one half each.
      const FlatPart& p = partById(r.parts, "perfil1");
      // The second section is centred on x = 100, so the line where it crosses the first profile
      // is sampled at that x and at the profile's mid-thickness.
      const FlatPart& s = partById(r.parts, "seccion2");
      const double total = 100;  // the section's height, all of it inside the profile
      double cutP = 0, cutS = 0;
      // One sample per millimetre, taken at half millimetres to stay off the edges: 100 samples
      // from 0.5 to 99.5. Each plate counts those where it has no material.
      for (double y = 0.5; y < total; y += 1) {
        const Vec3 at{100, y, p.frame.origin.z + t / 2};
        const LocalPoint lp = worldToFrame(p.frame, at), ls = worldToFrame(s.frame, at);
        if (!pointInRing(p.nominal.outer, {lp.x, lp.y})) ++cutP;
        if (!pointInRing(s.nominal.outer, {ls.x, ls.y})) ++cutS;
      }
      // Half of the samples each, 50, give or take the one that may fall beside the slots' meeting
      // point.
      EXPECT_NEAR(cutP, total / 2, 1.01);
      EXPECT_NEAR(cutS, total / 2, 1.01);
      // The sum catches what the halves alone would let through: both slots a little short, or
      // both a little long.
      EXPECT_NEAR(cutP + cutS, total, 1.01);
    }
  }
}

TEST(Waffle, ProblemsAndRefusals) {
  // A plate with a window: the section through the window comes out in two, lettered.
  Json framed = rectangleWaffle(1, 1);
  // The holes are a list of rings, so the single window is wrapped in an outer array. It leaves
  // bands of 20 mm above and below.
  framed["holes"] = Json::array(
      {Json::parse(R"([{"x":20,"y":20},{"x":180,"y":20},{"x":180,"y":80},{"x":20,"y":80}])")});
  const WaffleResult split = waffleParts(framed, plywood(3), {0.1, {}});
  EXPECT_TRUE(split.problems.empty()) << split.problems.front();
  // One profile plus the two pieces of the single section.
  ASSERT_EQ(split.parts.size(), 3u);
  EXPECT_EQ(partById(split.parts, "seccion1a").label, "S1a");
  EXPECT_EQ(partById(split.parts, "seccion1b").label, "S1b");
  // Letters go from the bottom up: piece a is the lower band, from 0 to 20.
  EXPECT_NEAR(regionBounds(partById(split.parts, "seccion1a").nominal).maxY, 20, 1e-9);
  // The slots go only partway through the bands; one that cut right through would open the window
  // to the outside and the hole would be gone.
  EXPECT_EQ(partById(split.parts, "perfil1").nominal.holes.size(), 1u);
  EXPECT_EQ(sharedPairs(split.parts), std::vector<std::string>{});
  // A U: the section crosses both arms at the same height, each its own piece.
  Json u = rectangleWaffle(2, 3);
  u["profile"] = Json::array();
  // Two arms 30 mm wide and 60 high, joined by a base 20 mm high.
  for (auto [x, y] :
       {std::pair{0, 0}, {90, 0}, {90, 60}, {60, 60}, {60, 20}, {30, 20}, {30, 60}, {0, 60}}) {
    u["profile"].push_back(Json{{"x", x}, {"y", y}});
  }
  const WaffleResult arms = waffleParts(u, plywood(3), {0.2, {}});
  EXPECT_TRUE(arms.problems.empty()) << arms.problems.front();
  EXPECT_EQ(sharedPairs(arms.parts), std::vector<std::string>{});
  // A silhouette too narrow for the sections: nothing to cross.
  Json narrow = rectangleWaffle(1, 1);
  // Only 3 mm high, no more than the sheet is thick. The waffle reports this as problems in its
  // result instead of throwing, and the profile left without a section is named as loose.
  narrow["profile"] = Json::parse(R"([{"x":0,"y":0},{"x":10,"y":0},{"x":10,"y":3},{"x":0,"y":3}])");
  const WaffleResult loose = waffleParts(narrow, plywood(3), {0.1, {}});
  EXPECT_EQ(loose.problems,
            (std::vector<std::string>{"la sección 1 cae donde la silueta no tiene material",
                                      "«P1» no se cruza con ninguna otra: quedaría suelta"}));
  struct Case {
    Json params;
    std::string error;
  };
  Json junk = rectangleWaffle(1, 1);
  junk["profile"][1]["x"] = "lejos";
  // These inputs are refused by throwing, unlike the problems above. A width equal to the
  // thickness is already too small.
  for (const Case& c : std::vector<Case>{
           {Json{{"width", 60}, {"along", 1}, {"across", 1}}, "la silueta no tiene contorno"},
           {rectangleWaffle(1, 1, 3), "el ancho tiene que superar el espesor (3 mm)"},
           {rectangleWaffle(0, 1), "hace falta al menos una costilla de cada lado"},
           {junk, "la silueta tiene un punto que no es un par de numeros"},
       }) {
    SCOPED_TRACE(c.error);
    try {
      waffleParts(c.params, plywood(3), {});
      // Reached only if nothing was thrown; without it a case that builds by mistake would pass
      // unnoticed.
      ADD_FAILURE() << "built";
    } catch (const WaffleError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  // Counts from a file are held to the form's largest.
  const WaffleResult many = waffleParts(rectangleWaffle(1000000, 1000000, 400), plywood(3), {});
  EXPECT_EQ(many.parts.size(), size_t(kMaxWaffleAlong + kMaxWaffleAcross));
}

// Returns the message alone, without the class that ribError adds, or a marker when the tube is
// built.
std::string tubeError(const Json& params, double t = 3) {
  try {
    panelTube(params, plywood(t));
  } catch (const VarkelError& e) {
    return e.what();
  }
  return "(built)";
}

TEST(PanelTube, PanelsCloseTheRing) {
  const std::vector<FlatPartPtr> parts = panelTube(
      Json{{"length", 200}, {"diameter", 100}, {"count", 12}, {"angle", 360}, {"axis", "x"}},
      plywood(3));
  ASSERT_EQ(parts.size(), 12u);
  // The panels touch along their inner faces, at a radius of 50 - 3 = 47. Each one spans 30°, so
  // its width is twice 47 × tan(15°), or 25.19 mm.
  const double w = 2 * 47 * std::tan(kPi / 12);
  EXPECT_NEAR(w, 25.19, 0.01);
  EXPECT_EQ(parts[0]->id + " " + parts[0]->label, "panel-1 TUBO · PANEL 1");
  EXPECT_EQ(sharedPairs(parts), std::vector<std::string>{});
  for (size_t k = 0; k < parts.size(); ++k) {
    const FlatPart& a = *parts[k];
    // The index wraps round, so the last panel is also checked against the first; that is the
    // joint which closes the ring.
    const FlatPart& b = *parts[(k + 1) % parts.size()];
    EXPECT_TRUE(isOrthonormalFrame(a.frame));
    // The list of active edges has to be present and empty. A missing list fails too, and testing
    // it first keeps the dereference valid.
    EXPECT_TRUE(a.activeEdges && a.activeEdges->empty());
    EXPECT_NEAR(regionBounds(a.nominal).maxY - regionBounds(a.nominal).minY, w, 1e-9);
    // Each panel's inner edge meets the next one's: the ring closes.
    const Vec3 end = frameToWorld(a.frame, {0, -w / 2});
    const Vec3 start = frameToWorld(b.frame, {0, w / 2});
    EXPECT_NEAR(length3(sub3(end, start)), 0, 1e-9) << k;
    // Panels start at x = 0 and run along the tube's axis from there.
    EXPECT_NEAR(end.x, 0, 1e-9);
  }
  // Half a turn: six panels. Axis z: panels run along z.
  EXPECT_EQ(panelTube(Json{{"angle", 180}}, plywood(3)).size(), 6u);
  const std::vector<FlatPartPtr> z = panelTube(Json{{"axis", "z"}, {"count", 3}}, plywood(3));
  EXPECT_EQ(z[0]->frame.u, (Vec3{0, 0, 1}));
}

TEST(PanelTube, Refusals) {
  const std::string invalid = "Dimensiones de tubo inválidas.";
  // Counts of 2 and 61 lie just outside the accepted range; 60 passes this check in the case
  // below. A diameter of 6 is two thicknesses of 3, which leaves no inner radius. Numbers given as
  // text and an axis given as a number get the same message.
  for (const Json& params :
       {Json{{"count", 2}}, Json{{"count", 61}}, Json{{"count", 12.5}}, Json{{"count", 1e9}},
        Json{{"angle", 0}}, Json{{"angle", 361}}, Json{{"axis", "w"}}, Json{{"axis", 3}},
        Json{{"diameter", 6}}, Json{{"length", "largo"}}, Json{{"length", 1e300}}}) {
    EXPECT_EQ(tubeError(params), invalid) << params.dump();
  }
  // Valid measures can still give facets too narrow to cut: 2 × (5 - 3) × tan(3°) = 0.21 mm. This
  // has its own message, with both widths in it.
  EXPECT_EQ(tubeError(Json{{"diameter", 10}, {"count", 60}}),
            "Cada faceta mide 0.21 mm; el mínimo fabricable es 1.50 mm. Aumentá el diámetro o "
            "reducí la cantidad de facetas.");
}

}  // namespace
}  // namespace varkel
