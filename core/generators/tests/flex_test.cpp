// Living hinges: column layout, the cuts of each family, their checks against the panel and the
// material, the bend radius estimate, and the flex panel built on cylinders, cones and guides.
#include "generators/flex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "kernel/region_ops.h"
#include "kernel/sketch_json.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::plywood;
// Checks living hinges in two stages: first the slit patterns alone, on a flat rectangle of given
// length and width, then flexPanel, which turns a surface, a width and a pattern into one flat
// part with its cuts, bend and hinge record. In the flat, x runs along the strip from column to
// column, and y across it, along the slits. Many expected numbers rest on the straight pattern's
// defaults: pitch 4, bridge 3, three slits per column, margin 4. Refusals are compared as text.
constexpr double kPi = std::numbers::pi;

// A bendK of 0.5 puts the neutral line at half the thickness, so a 3 mm strip bent round an inner
// radius of 30 develops at 31.5.
MaterialInfo ply(double t = 3, double kerf = 0.15) {
  MaterialInfo m = plywood(t);
  m.id = "ply-3";
  m.kerf = kerf;
  m.bendK = 0.5;
  return m;
}

HingePattern family(const std::string& name) {
  // The reader takes a pointer to a record. The temporary Json lives until the end of the full
  // expression, so it is still there while it is read, and the pattern comes back by value.
  return hingePatternFromJson(std::make_unique<Json>(Json{{"family", name}}).get());
}

// Gives the class and message of a refusal, or "(built)". Catching the base VarkelError lets one
// helper tell a HingeError from a FlexError.
std::string errorOf(const Json& params, const MaterialInfo& m = ply()) {
  try {
    flexPanel(params, m, {});
  } catch (const VarkelError& e) {
    return e.errorClass() + ": " + e.what();
  }
  return "(built)";
}

Json cylinderPanel(double radius = 30, double angle = kPi, double width = 50) {
  return Json{{"surface", {{"kind", "cylinder"}, {"radius", radius}, {"angle", angle}}},
              {"width", width}};
}

TEST(HingePattern, ColumnsNeverWiderThanAsked) {
  HingePattern p = family("recta");
  // Columns stand between the margins: 100 − 2 × 4 = 92 mm at 4 mm gives 23 gaps and 24 columns,
  // from 4 to 96.
  std::vector<double> xs = hingeColumns({100, 50}, p);
  ASSERT_EQ(xs.size(), 24u);
  EXPECT_DOUBLE_EQ(xs.front(), 4);
  EXPECT_DOUBLE_EQ(xs.back(), 96);
  EXPECT_NEAR(xs[1] - xs[0], 4, 1e-12);
  // 92 / 4.1 is 22.4 gaps, rounded up to 23, so the spacing is 4 again. Rounding down would set
  // the columns wider apart than asked.
  p.pitch = 4.1;
  xs = hingeColumns({100, 50}, p);
  ASSERT_EQ(xs.size(), 24u);
  EXPECT_NEAR(xs[1] - xs[0], 4, 1e-12);
  // Two margins of 50 use up the whole 100 mm, and the answer is an empty list.
  p.margin = 50;
  EXPECT_TRUE(hingeColumns({100, 50}, p).empty());
}

TEST(HingePattern, StraightSlitsAlternate) {
  // The margins leave 0.5 mm, far less than the pitch, yet both ends still get a column. The 0.15
  // is how far cuts run past the panel's edges.
  const PatternCuts cuts = patternCuts({8.5, 50}, family("recta"), {0.15, {0, 0}});
  // Two columns: at 4 (even) and 4.5 (odd).
  std::vector<std::pair<double, double>> even, odd;
  for (const Polyline& line : cuts.open) {
    ASSERT_EQ(line.size(), 2u);
    (line[0].x == 4 ? even : odd).push_back({line[0].y, line[1].y});
  }
  // An even column holds three whole slits. The period is (50 − 3) / 3 ≈ 15.67, of which 3 is
  // bridge and 12.67 slit, so material stays at both edges too.
  ASSERT_EQ(even.size(), 3u);
  EXPECT_NEAR(even[0].first, 3, 1e-9);
  EXPECT_NEAR(even[0].second, 47.0 / 3, 1e-9);
  EXPECT_NEAR(even[1].first, 3 + 47.0 / 3, 1e-9);
  EXPECT_NEAR(even[1].second, 2 * 47.0 / 3, 1e-9);
  EXPECT_NEAR(even[2].first, 3 + 2 * 47.0 / 3, 1e-9);
  EXPECT_NEAR(even[2].second, 47, 1e-9);
  // Odd columns are shifted by half a period, about 7.83, which sets their slits beside the even
  // columns' bridges. The edges cut two of them short, hence four pieces.
  ASSERT_EQ(odd.size(), 4u);
  EXPECT_DOUBLE_EQ(odd.front().first, -0.15);  // runs out of the lower edge
  EXPECT_DOUBLE_EQ(odd.back().second, 50.15);  // and out of the upper one
}

TEST(HingePattern, ClosedCutsAndTheirLigament) {
  EXPECT_NEAR(closedMinLigament({100, 50}, family("rombo")), 1.21, 0.01);
  EXPECT_NEAR(closedMinLigament({100, 50}, family("elipse")), 1.90, 0.01);
  for (const char* name : {"rombo", "elipse"}) {
    SCOPED_TRACE(name);
    const PatternCuts cuts = patternCuts({100, 50}, family(name));
    // These families cut closed loops and leave the list of open lines empty.
    EXPECT_TRUE(cuts.open.empty());
    ASSERT_FALSE(cuts.closed.empty());
    EXPECT_EQ(cuts.closed.front().size(), std::string(name) == "rombo" ? 6u : 20u);
    // Closed cuts are counter-clockwise, no wider than the cut width.
    for (const Ring& ring : cuts.closed) {
      EXPECT_GT(signedArea(ring), 0);
      const Bounds2 b = ringBounds(ring);
      EXPECT_LE(b.maxX - b.minX, family(name).cutWidth + 1e-9);
    }
  }
}

TEST(HingePattern, WaveAndSerpentine) {
  const HingePattern wave = family("onda");
  for (const Polyline& line : patternCuts({20, 50}, wave).open) {
    EXPECT_GT(line.size(), 3u);
    // At 20 mm the columns stand at 4, 8, 12 and 16, so the distance to the nearest multiple of 4
    // is the wave's swing about its own column. The check works only while the columns stay on
    // those multiples.
    for (Vec2 p : line) EXPECT_LE(std::fabs(p.x - std::round(p.x / 4) * 4), 0.8 + 1e-9);
  }
  const PatternCuts zigzag = patternCuts({20, 50}, family("serpentina"), {0.2, {0, 0}});
  ASSERT_GE(zigzag.open.size(), 2u);
  // Each cut runs out of one edge by the 0.2 overrun and stops 3.5 mm short of the other. The next
  // does the opposite, which leaves a ribbon folding back and forth.
  EXPECT_EQ(zigzag.open[0], (Polyline{{4, -0.2}, {4, 46.5}}));
  EXPECT_EQ(zigzag.open[1].front().y, 3.5);
  EXPECT_EQ(zigzag.open[1].back().y, 50.2);
  // The serpentine always warns that it is not stiff.
  EXPECT_FALSE(patternMaterialProblems({20, 50}, family("serpentina"), ply()).empty());
}

TEST(HingePattern, ProblemsBeforeCutting) {
  // Lays the given fields over the bare family. Going through the JSON reader, rather than setting
  // members, lets wrong values such as text reach the checks.
  auto with = [](const char* name, const Json& changes) {
    Json record{{"family", name}};
    for (auto it = changes.begin(); it != changes.end(); ++it) record[it.key()] = it.value();
    return hingePatternFromJson(&record);
  };
  struct Case {
    HingePattern pattern;
    HingePanel panel;
    std::string problem;
  };
  // Several rows sit exactly on a limit, which is refused: four bridges of 12.5 make the whole 50
  // mm, a serpentine turn of 25 is half the width, and a wave of 4 equals the margin. In the last
  // row, 992 mm at a pitch of 0.001 gives 992001 columns, and five cuts for each make 4960005.
  for (const Case& c : std::vector<Case>{
           {family("recta"), {100, 50}, ""},
           {family("recta"), {0, 50}, "el panel tiene que tener largo y ancho"},
           {with("recta", {{"slits", 2.5}}),
            {100, 50},
            "las hendiduras por columna tienen que ser un entero de al menos 1"},
           {with("recta", {{"pitch", "cuatro"}}),
            {100, 50},
            "el paso entre columnas tiene que ser mayor que cero"},
           {with("recta", {{"bridge", 0}}), {100, 50}, "el ligamento tiene que ser mayor que cero"},
           {with("recta", {{"margin", -1}}), {100, 50}, "el margen no puede ser negativo"},
           {with("recta", {{"margin", 50}}),
            {100, 50},
            "los margenes (100.0 mm) se comen el panel entero (100.0 mm)"},
           {with("recta", {{"bridge", 12.5}}),
            {100, 50},
            "3 hendiduras necesitan 4 ligamentos de 12.5 mm y el panel mide 50 mm de ancho: "
            "reduci el ligamento o las hendiduras por columna"},
           {with("rombo", {{"cutWidth", 0}}),
            {100, 50},
            "el ancho del corte tiene que ser mayor que cero"},
           {with("rombo", {{"cutWidth", 5}}),
            {100, 50},
            "con cortes de 5 mm de ancho y columnas a 2.2 mm, los cortes se pisan: separa las "
            "columnas o angosta el corte"},
           {with("onda", {{"amplitude", -1}}),
            {100, 50},
            "la amplitud de la onda no puede ser negativa"},
           {with("onda", {{"wavelength", 0}}),
            {100, 50},
            "el largo de onda tiene que ser mayor que cero"},
           {with("onda", {{"amplitude", 4}}),
            {100, 50},
            "la amplitud (4 mm) no puede llegar al margen (4 mm): la onda se come el tramo macizo"},
           {with("serpentina", {{"bridge", 0}}),
            {100, 50},
            "la vuelta tiene que ser mayor que cero"},
           {with("serpentina", {{"bridge", 25}}),
            {100, 50},
            "la vuelta (25 mm) tiene que ser menor que la mitad del ancho (25 mm)"},
           {with("recta", {{"pitch", 0.001}}),
            {1000, 50},
            "el patron pide 4960005 cortes y una pieza admite hasta 100000: agranda el paso entre "
            "columnas"},
       }) {
    SCOPED_TRACE(c.problem);
    // No problem comes back as an empty optional, matched here with the accepted row's empty
    // string.
    EXPECT_EQ(patternProblem(c.panel, c.pattern).value_or(""), c.problem);
  }
  // Slits from a file are held to the form's largest.
  EXPECT_EQ(with("recta", {{"slits", 1e9}}).slits, kMaxHingeSlits);
}

TEST(HingePattern, MaterialProblemsAndBendRadius) {
  // The straight defaults on a 50 mm strip of 3 mm plywood: slits 12.67 long, R ≈ 37.9.
  EXPECT_NEAR(bendRadiusEstimate({100, 50}, family("recta"), ply()), 4 * 40 * 3 / (47.0 / 3 - 3),
              1e-9);
  // Worked out: 4 × 40 × 3 / 12.67 ≈ 37.9, pitch by twist by thickness over slit length, so closer
  // columns or longer slits bend tighter.
  EXPECT_NEAR(bendRadiusEstimate({100, 50}, family("recta"), ply()), 37.9, 0.05);
  MaterialInfo stiff = ply();
  stiff.hingeTwist = 80;
  EXPECT_NEAR(bendRadiusEstimate({100, 50}, family("recta"), stiff), 75.8, 0.05);
  // A 5 mm kerf is wider than the 3 mm bridge: nothing is left to twist, so the radius is
  // infinite.
  EXPECT_TRUE(std::isinf(bendRadiusEstimate({100, 50}, family("recta"), ply(3, 5))));

  EXPECT_EQ(patternMaterialProblems({100, 50}, family("recta"), ply(3, 3.5)),
            (std::vector<std::string>{
                "el ligamento dibujado (3 mm) no supera el kerf (3.5 mm): las hendiduras se tocan "
                "y la columna corta el panel de lado a lado"}));
  // At 6 mm both findings come, the bridge first: 3 − 0.15 = 2.85 is under the thickness, and a
  // 12.67 mm slit is only about twice it.
  EXPECT_EQ(patternMaterialProblems({100, 50}, family("recta"), ply(6, 0.15)),
            (std::vector<std::string>{
                "del ligamento quedan 2.85 mm despues del kerf, menos que el espesor (6 mm): "
                "tiende a partirse en vez de retorcerse",
                "las hendiduras miden 12.7 mm y el material tiene 6 mm: hendiduras cortas dan una "
                "bisagra rigida"}));

  // A graded pitch reaches the radius asked, no wider than the pattern's.
  const auto pitch = gradedPitch(20, {100, 50}, family("recta"), ply());
  ASSERT_TRUE(pitch);
  EXPECT_LT(*pitch, 4);
  HingePattern graded = family("recta");
  graded.pitch = *pitch;
  // The estimate grows in proportion to the pitch, so a radius of 20 asks for about 4 × 20 / 37.9
  // ≈ 2.11 mm, and putting that back gives 20.
  EXPECT_NEAR(bendRadiusEstimate({100, 50}, graded, ply()), 20, 1e-6);
  // A radius of 1 would need columns about 0.1 mm apart and gets no pitch. A radius of 100 is
  // gentler than the pattern's own 37.9, so the pitch stays at 4 instead of widening.
  EXPECT_FALSE(gradedPitch(1, {100, 50}, family("recta"), ply()));
  EXPECT_EQ(gradedPitch(100, {100, 50}, family("recta"), ply()), 4);
}

TEST(FlexPanel, CylinderPanelIsOneSlitPart) {
  GeneratorResult r = flexPanel(cylinderPanel(), ply(), {});
  EXPECT_EQ(r.id, "flex");
  EXPECT_EQ(r.label, "Panel flexible");
  ASSERT_EQ(r.parts.size(), 1u);
  const FlatPart& part = *r.parts[0];
  EXPECT_EQ(part.id, "flex");
  EXPECT_EQ(part.label, "FLEX");
  // Developed length of a half turn on the neutral line: (30 + 3 / 2) × π ≈ 98.96 mm.
  const double L = 31.5 * kPi;
  const Bounds2 b = regionBounds(part.nominal);
  EXPECT_NEAR(b.maxX, L, 1e-9);
  EXPECT_NEAR(b.maxY, 50, 1e-9);
  EXPECT_FALSE(part.openCuts.empty());
  EXPECT_EQ(part.bend["surface"]["kind"], "cylinder");
  EXPECT_EQ(part.hinge["length"], L);
  // The slit layout the 3D view draws from lands on every cut: each one in its column, within its
  // slit of the column's period (cuts run past the edges by the overrun).
  const Json& slits = part.hinge["slits"];
  const double start = slits["start"], step = slits["step"], period = slits["period"];
  const double bridge = slits["bridge"];
  for (const Polyline& cut : part.openCuts) {
    ASSERT_GE(cut.size(), 2u);
    const double column = std::round((cut.front().x - start) / step);
    EXPECT_NEAR(cut.front().x, start + column * step, 1e-9);
    EXPECT_GE(column, 0);
    EXPECT_LT(column, slits["count"].get<double>());
    const double shift = std::fmod(column, 2) == 1 ? period / 2 : 0;
    // Clipping to the 50 mm width removes the overrun, so what is compared is the slit as it lies
    // in the panel.
    const double lo = std::max(0.0, std::min(cut.front().y, cut.back().y));
    const double hi = std::min(50.0, std::max(cut.front().y, cut.back().y));
    // Index of the slit in its column; the 1e-6 keeps rounding from dropping a start into the slit
    // before. An odd column's first piece has lo = 0, so floor(−10.83 / 15.67) = −1: that slit
    // would start at −4.83, is held to 0, and ends at 7.83.
    const double k = std::floor((lo - shift - bridge + 1e-6) / period);
    EXPECT_NEAR(std::max(0.0, k * period + shift + bridge), lo, 1e-6);
    EXPECT_NEAR(std::min(50.0, (k + 1) * period + shift), hi, 1e-6);
  }
  // A half cylinder of radius 30, 3 thick: 33 to one side of its axis, 66 across.
  EXPECT_NEAR(r.size.x, 33, 0.1);
  EXPECT_NEAR(r.size.y, 50, 1e-9);
  EXPECT_NEAR(r.size.z, 66, 0.1);

  Json solid = cylinderPanel();
  solid["solid"] = true;
  EXPECT_TRUE(flexPanel(solid, ply(), {}).parts[0]->openCuts.empty());
}

TEST(FlexPanel, ConeAndClosedCuts) {
  Json params{{"surface", {{"kind", "cone"}, {"radius0", 25}, {"radius1", 45}, {"angle", kPi}}},
              {"width", 50},
              {"pattern", {{"family", "rombo"}}}};
  // Closed cuts become holes of the outline, so this part has neither open cuts nor a hinge
  // record. The straight family on the same cone brings the record back.
  GeneratorResult r = flexPanel(params, ply(), {});
  const FlatPart& part = *r.parts[0];
  EXPECT_TRUE(part.openCuts.empty());
  EXPECT_FALSE(part.nominal.holes.empty());
  EXPECT_TRUE(part.hinge.is_null());
  params["pattern"] = Json{{"family", "recta"}};
  const Json hinge = flexPanel(params, ply(), {}).parts[0]->hinge;
  EXPECT_TRUE(hinge["sector"].contains("inner"));
}

TEST(FlexPanel, RefusalsNeverBuildBrokenGeometry) {
  struct Case {
    const char* name;
    Json params;
    std::string error;
  };
  Json unknown = cylinderPanel();
  unknown["pattern"] = Json{{"family", "fractal"}};
  Json tooWide = cylinderPanel();
  tooWide["pattern"] = Json{{"bridge", 2}, {"pitch", 4}, {"slits", 3}};
  Json sphere{{"surface", {{"kind", "sphere"}}}, {"width", 50}};
  // An unknown family is refused as a HingeError, a bad surface or width as a FlexError. Values of
  // the wrong type, such as text for a radius or a number for a guide, must also end in one of
  // these messages rather than in a JSON exception.
  for (const Case& c : std::vector<Case>{
           {"unknown family", unknown,
            "HingeError: patrón flexible desconocido: «fractal». El archivo es de una versión más "
            "nueva"},
           {"radius of text",
            Json{{"surface", {{"kind", "cylinder"}, {"radius", "x"}, {"angle", 1}}}, {"width", 50}},
            "FlexError: el radio tiene que ser mayor que cero"},
           {"no width", Json{{"surface", {{"kind", "cylinder"}, {"radius", 30}, {"angle", 1}}}},
            "FlexError: el ancho tiene que ser mayor que cero"},
           {"equal radii",
            Json{{"surface", {{"kind", "cone"}, {"radius0", 30}, {"radius1", 30}, {"angle", 1}}},
                 {"width", 50}},
            "FlexError: los dos radios son iguales: eso es un cilindro, no un cono. Usa kind "
            "cylinder"},
           {"sphere", sphere,
            "FlexError: una esfera no es desarrollable: su curvatura gaussiana "
            "no es cero, asi que no hay forma de aplanarla sin estirar el "
            "material. Aproximarla daria una pieza que no cierra. Usa un "
            "cilindro o un cono."},
           {"guide of one point",
            Json{{"surface", {{"kind", "spine"}, {"guide", {{"points", {{{"x", 0}, {"y", 0}}}}}}}},
                 {"width", 50}},
            "FlexError: una guia necesita al menos dos puntos"},
           {"guide of junk", Json{{"surface", {{"kind", "spine"}, {"guide", 3}}}, {"width", 50}},
            "FlexError: la guia no es un registro de puntos"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(c.params), c.error);
  }
  // Drawn slits leave the strip whole, but widened by a thick beam they cut it apart.
  Json thin = cylinderPanel();
  // The bridge is only 0.5 mm. At a kerf of 0 the strip holds; at 0.6 the beam is wider than the
  // bridge and the columns cut right through.
  thin["pattern"] = Json{{"family", "recta"}, {"bridge", 0.5}};
  EXPECT_EQ(errorOf(thin, ply(3, 0)), "(built)");
  EXPECT_EQ(errorOf(thin, ply(3, 0.6)).rfind("FlexError: el patron parte el panel en ", 0), 0u);
  EXPECT_NE(errorOf(thin, ply(3, 0.6)).find("con un kerf de 0.6 mm"), std::string::npos);
}

// A closed 120 × 80 rectangle with corners of 20 mm, drawn on the wall's outer face. The first
// node lies in the middle of a side, so the seam falls on a straight run and splits no corner. The
// zones argument puts slits on the curves or all along.
Json drawnWall(const std::string& zones, bool graded = false) {
  Sketch sketch;
  sketch.closed = true;
  sketch.nodes = {smoothNode(60, 0, NodeKind::kCorner), smoothNode(0, 0, NodeKind::kCorner, 20),
                  smoothNode(0, 80, NodeKind::kCorner, 20),
                  smoothNode(120, 80, NodeKind::kCorner, 20),
                  smoothNode(120, 0, NodeKind::kCorner, 20)};
  Json pattern{{"family", "recta"}, {"pitch", 4}, {"bridge", 3}, {"slits", 3}, {"margin", 4}};
  if (graded) pattern["graded"] = true;
  return Json{{"surface", {{"kind", "sketch"}, {"sketch", toJson(sketch)}, {"face", "outer"}}},
              {"width", 60},
              {"pattern", pattern},
              {"slitZones", zones}};
}

TEST(FlexPanel, DrawnWallSlitOnlyOnItsCurves) {
  const MaterialInfo m = ply();
  const FlexSetup setup = readFlexSetup(drawnWall("curves"), m);
  // The sketch has become a spine by now, which is why the zones below are worked out on the
  // setup's guide.
  ASSERT_EQ(setup.bend.surface.kind, "spine");
  EXPECT_TRUE(setup.curvesOnly);
  const FlatPartPtr built = flexPanel(drawnWall("curves"), m, {}).parts[0];
  const FlatPart& part = *built;
  const std::vector<ArcInterval> zones = slitZones(setup.bend.surface.guide, 1.5, {4, 4, 9});
  ASSERT_EQ(zones.size(), 4u);  // the seam sits mid-side: four corners, none wrapping
  // Without cuts the loop below would check nothing.
  ASSERT_FALSE(part.openCuts.empty());
  for (const Polyline& line : part.openCuts) {
    // A straight slit keeps one x from end to end, so its first point places the whole cut.
    const double x = line.front().x;
    bool inside = false;
    for (const ArcInterval& z : zones) inside = inside || (x >= z.a - 1e-9 && x <= z.b + 1e-9);
    EXPECT_TRUE(inside) << x;
  }
  // The drawn line is the outer face: bent at the full thickness, the strip's edge runs on it.
  const BendSpec bend = bendFromJson(part.bend);
  const double L = developedLength(bend);
  for (double x = 0; x < L; x += 7) {
    const Vec3 q = bendPoint(bend, {x, 0}, 3);
    // How far the point lies outside the span between corner centres, 20 to 100 in x and 20 to 60
    // in z. If either value is zero it belongs to a straight side, and its error is the distance
    // to the nearest side line. Otherwise it belongs to a corner, where hypot(dx, dy) should be
    // 20. At x = 0, z = 40, dx is 20 and dy 0, so the error is |x| = 0.
    const double dx = std::max({20 - q.x, q.x - 100, 0.0}),
                 dy = std::max({20 - q.z, q.z - 60, 0.0});
    const bool straight = dx == 0 || dy == 0;
    const double off =
        straight
            ? std::min({std::fabs(q.x), std::fabs(q.x - 120), std::fabs(q.z), std::fabs(q.z - 80)})
            : std::fabs(std::hypot(dx, dy) - 20);
    EXPECT_LT(off, 0.06) << x;
  }
  // Slit all along: more cuts, and graded zones gather their columns at the tight corners.
  const size_t whole = flexPanel(drawnWall("all"), m, {}).parts[0]->openCuts.size();
  EXPECT_GT(whole, part.openCuts.size());
  const size_t graded = flexPanel(drawnWall("curves", true), m, {}).parts[0]->openCuts.size();
  EXPECT_GT(graded, part.openCuts.size());
}

TEST(FlexPanel, Warnings) {
  MaterialInfo small = ply();
  small.sheet = {200, 200, 5};
  // The outer face stretches by half the thickness over the neutral radius: 1.5 / (5 + 1.5) ≈
  // 23.1%. The radius is also under three thicknesses, 9 mm.
  std::vector<std::string> w = flexWarnings(cylinderPanel(5, kPi), small);
  ASSERT_GE(w.size(), 1u);
  EXPECT_EQ(w[0],
            "el radio interior (5 mm) es menor que tres espesores: la cara externa se estira 23.1% "
            "y tiende a rajarse");
  // A full turn develops to 31.5 × 2π ≈ 198 mm, more than the 200 − 2 × 5 = 190 the sheet offers.
  EXPECT_EQ(flexWarnings(cylinderPanel(30, 2 * kPi, 50), small).front(),
            "la tira mide 198 x 50 mm y la plancha util 190 x 190: no entra entera");
  // A cylinder tighter than the pattern allows is told so with the estimate.
  std::vector<std::string> tight = flexWarnings(cylinderPanel(20, kPi), ply());
  EXPECT_EQ(tight.back(),
            "el radio de 20.0 mm es más cerrado de lo que este patrón permite (≈37.9 mm, "
            "estimado): juntá las columnas, alargá las hendiduras o usá un patrón más flexible");
  // A drawn wall with a sharp corner.
  Json sharp = drawnWall("all");
  // Without a radius the nodes are bare corners, and the warning about them comes first in the
  // list.
  for (Json& node : sharp["surface"]["sketch"]["nodes"]) node.erase("radius");
  EXPECT_EQ(flexWarnings(sharp, ply()).front(),
            "la guia tiene una esquina viva: una tira no dobla en punta. Redondeala a por lo menos "
            "9 mm por dentro");
}

}  // namespace
}  // namespace varkel
