// Guides: mitred offsets, walking by arc length, checks, slit zones, radii, insetting and the
// file reader; bent surfaces: checks, unrolled lengths against the bent curve, facets.
#include "kernel/guides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/bend_surface.h"
#include "kernel/geometry_json.h"
#include "kernel/kernel_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

constexpr double kPi = std::numbers::pi;

Guide square(double side, bool ccw = true) {
  Guide g{{{0, 0}, {side, 0}, {side, side}, {0, side}}, true};
  if (!ccw) g.points = {{0, 0}, {0, side}, {side, side}, {side, 0}};
  return g;
}

// A closed rounded rectangle sampled as a polygon: the arcs in `perQuarter` segments.
Guide roundedRect(double w, double h, double r, int perQuarter) {
  Guide g;
  g.closed = true;
  const Vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i <= perQuarter; ++i) {
      const double a = -kPi / 2 + c * kPi / 2 + kPi / 2 * i / perQuarter;
      g.points.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
  return g;
}

void expectPoints(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST(Guides, SquareOffsetsAreExactMitres) {
  // Counter-clockwise, the left side is inside.
  expectPoints(offsetGuide(square(100), 3), {{3, 3}, {97, 3}, {97, 97}, {3, 97}});
  expectPoints(offsetGuide(square(100), -3), {{-3, -3}, {103, -3}, {103, 103}, {-3, 103}});
  EXPECT_EQ(offsetGuide(square(100), 0), square(100).points);
  EXPECT_DOUBLE_EQ(guideLength(offsetGuide(square(100), 3), true), 4 * 94);
  // A full reversal has no mitre: the point moves along the incoming normal.
  expectPoints(guideNormals(Guide{{{0, 0}, {10, 0}, {0, 0}}, false}), {{0, 1}, {0, 1}, {0, -1}});
  EXPECT_THROW(guideNormals(Guide{{{1, 1}}, false}), SpineError);
}

TEST(Guides, WalkingByArcLength) {
  const std::vector<Vec2> p{{0, 0}, {10, 0}, {10, 0}, {10, 5}};
  struct Case {
    double s;
    int index;
    double t;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, 0}, {4, 0, 0.4}, {10, 0, 1}, {12, 2, 0.4}, {20, 2, 2}, {-2, 0, -0.2}}) {
    SCOPED_TRACE(c.s);
    const GuideLocation at = locateOnGuide(p, false, c.s);
    EXPECT_EQ(at.index, c.index);
    EXPECT_NEAR(at.t, c.t, 1e-12);
  }
  EXPECT_EQ(pointOnGuide(p, false, 2, 0.4), (Vec2{10, 2}));
  EXPECT_EQ(locateOnGuide({}, false, 5).index, 0);
}

TEST(Guides, ProblemsFirstFailingCheck) {
  struct Case {
    const char* name;
    Guide guide;
    double t;
    std::string problem;
  };
  for (const Case& c : std::vector<Case>{
           {"one point", {{{0, 0}}, false}, 3, "una guia necesita al menos dos puntos"},
           {"closed pair",
            {{{0, 0}, {5, 0}}, true},
            3,
            "una guia cerrada necesita al menos tres puntos"},
           {"repeated",
            {{{0, 0}, {5, 0}, {5, 0}, {9, 9}}, false},
            3,
            "la guia tiene dos puntos repetidos en la posicion 1"},
           {"folds", square(5), 3,
            "la guia se cierra demasiado cerca del tramo 0 para un espesor de 3 mm: la cara "
            "externa se pliega sobre si misma"},
           {"fine", square(100), 3, ""},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> problems = guideProblems(c.guide, c.t);
    EXPECT_EQ(problems.empty() ? "" : problems.front(), c.problem);
    EXPECT_LE(problems.size(), 1u);
  }
  // The same square run clockwise grows outward: fine.
  EXPECT_TRUE(guideProblems(square(5, false), 3).empty());
}

TEST(Guides, SlitZonesAroundCorners) {
  // An open two-point guide has no vertex: no zones and no radius.
  const Guide line{{{0, 0}, {100, 0}}, false};
  EXPECT_TRUE(slitZones(line, 0, {4, 0, 9}).empty());
  EXPECT_FALSE(guideMinRadius(line));
  EXPECT_TRUE(std::isinf(tightestRadius(line, 0, {0, 100}, 9)));

  // A square's corners turn 90°: half extent θ·R/2 plus the pitch each side. The corner at the
  // start wraps past the end into the beginning.
  const std::vector<ArcInterval> zones = slitZones(square(100), 0, {4, 0, 10});
  const double e = kPi / 2 * 10 / 2 + 4;
  ASSERT_EQ(zones.size(), 5u);
  EXPECT_NEAR(zones[0].a, 0, 1e-9);
  EXPECT_NEAR(zones[0].b, e, 1e-9);
  EXPECT_NEAR(zones[1].a, 100 - e, 1e-9);
  EXPECT_NEAR(zones[4].a, 400 - e, 1e-9);
  EXPECT_NEAR(zones[4].b, 400, 1e-9);
  // The margin clips the ends away.
  const std::vector<ArcInterval> clipped = slitZones(square(100), 0, {4, 20, 10});
  ASSERT_EQ(clipped.size(), 3u);
  EXPECT_NEAR(clipped[0].a, 100 - e, 1e-9);

  // A sampled rounded rectangle: one zone per corner, each covering its arc, tightest radius
  // close to the arc's.
  const Guide rounded = roundedRect(200, 100, 20, 8);
  const std::vector<ArcInterval> corners = slitZones(rounded, 0, {4, 0, 9});
  EXPECT_EQ(corners.size(), 5u);  // the first corner's zone wraps around the seam
  auto radius = guideMinRadius(rounded);
  ASSERT_TRUE(radius);
  EXPECT_FALSE(radius->sharp);
  EXPECT_NEAR(radius->radius, 20, 0.2);
  EXPECT_TRUE(guideMinRadius(square(100))->sharp);
  EXPECT_NEAR(tightestRadius(rounded, 0, corners[1], 9), 20, 0.2);
  EXPECT_EQ(tightestRadius(square(100), 0, {90, 110}, 9), 9);
}

TEST(Guides, InsetTurnsClockwiseAndDropsFolds) {
  const Guide inset = insetGuide(square(100), 3);
  EXPECT_LT(signedArea(inset.points), 0);
  EXPECT_NEAR(std::fabs(signedArea(inset.points)), 94 * 94, 1e-9);
  // A tab narrower than twice the inset folds: its points go, and the rest stays a loop.
  Guide notched{{{0, 0}, {100, 0}, {100, 50}, {51, 50}, {51, 60}, {49, 60}, {49, 50}, {0, 50}},
                true};
  const Guide cleaned = insetGuide(notched, 3);
  EXPECT_LT(cleaned.points.size(), notched.points.size());
  EXPECT_TRUE(guideProblems(Guide{cleaned.points, true}, 0.1).empty());
  for (Vec2 p : cleaned.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  // A comb of thousands of thin teeth is refused instead of dropping them one pass at a time.
  Guide comb{{}, true};
  for (int k = 0; k < 2100; ++k) {
    comb.points.insert(comb.points.end(),
                       {{4.0 * k, 0}, {4.0 * k, 10}, {4.0 * k + 1, 10}, {4.0 * k + 1, 0}});
  }
  comb.points.push_back({4.0 * 2100, -20});
  comb.points.push_back({0, -20});
  EXPECT_THROW(insetGuide(comb, 3), SpineError);
  // Nothing to inset: only turned.
  EXPECT_LT(signedArea(insetGuide(square(10), 0).points), 0);
}

TEST(Guides, ReaderRefusesWhatIsNotAGuide) {
  for (const char* text :
       {R"(null)", R"({"points": 5})", R"({"points": [{"x": 0, "y": "a"}]})",
        R"({"points": [{"x": 0, "y": 2e6}]})", R"({"points": [{"x": 0}], "closed": 1})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(guideFromJson(Json::parse(text)), SpineError);
  }
  Json many{{"points", Json::array()}};
  for (size_t i = 0; i <= kMaxGuidePoints; ++i) many["points"].push_back({{"x", 0}, {"y", 0}});
  EXPECT_THROW(guideFromJson(many), SpineError);
  const Guide g = guideFromJson(toJson(square(10)));
  EXPECT_EQ(g.points, square(10).points);
  EXPECT_TRUE(g.closed);
}

BendSpec cylinder(double radius, double angle, double width = 50, double t = 3) {
  BendSpec b;
  b.surface.kind = "cylinder";
  b.surface.radius = radius;
  b.surface.angle = angle;
  b.width = width;
  b.thickness = t;
  b.k = 0.5;
  return b;
}

BendSpec cone(double r0, double r1, double angle, double width = 50) {
  BendSpec b = cylinder(0, angle, width);
  b.surface.kind = "cone";
  b.surface.radius0 = r0;
  b.surface.radius1 = r1;
  return b;
}

double bentLength(const BendSpec& b, const std::vector<Vec2>& flat, double depth) {
  const std::vector<Vec3> bent = bendPoints(b, flat, depth);
  double total = 0;
  for (size_t i = 1; i < bent.size(); ++i) total += length3(sub3(bent[i], bent[i - 1]));
  return total;
}

std::vector<Vec2> along(double x0, double x1, double y, int steps) {
  std::vector<Vec2> out;
  for (int i = 0; i <= steps; ++i) out.push_back({x0 + (x1 - x0) * i / steps, y});
  return out;
}

TEST(BendSurface, UnrolledLengthsMatchTheBentCurves) {
  // Cylinder: the blank is as long as the neutral arc, and bent back it walks that arc.
  const BendSpec cyl = cylinder(30, kPi);
  const double L = developedLength(cyl);
  EXPECT_DOUBLE_EQ(L, 31.5 * kPi);
  EXPECT_EQ(ringBounds(flatBlank(cyl)).maxX, L);
  EXPECT_NEAR(bentLength(cyl, along(0, L, 10, 2000), 1.5), L, 1e-3);
  EXPECT_NEAR(bentLength(cyl, along(0, L, 10, 2000), 0), 30 * kPi, 1e-3);

  // Cone: both arcs of the sector bend onto the two neutral circles.
  const BendSpec con = cone(25, 45, kPi);
  const ConeSector sector = coneSector(con);
  const double c = std::sqrt(1 - 0.4 * 0.4);
  EXPECT_NEAR(sector.outer - sector.inner, 50, 1e-9);
  for (auto [rho, radius] : {std::pair{sector.inner, 25 + 1.5 * c}, {sector.outer, 45 + 1.5 * c}}) {
    std::vector<Vec2> arc;
    for (int i = 0; i <= 4000; ++i) {
      const double a = sector.angle * i / 4000;
      arc.push_back({rho * std::cos(a), rho * std::sin(a)});
    }
    EXPECT_NEAR(bentLength(con, arc, 1.5), radius * kPi, 1e-3);
    EXPECT_NEAR(rho * sector.angle, radius * kPi, 1e-9);
  }
  const Bounds2 blank = ringBounds(flatBlank(con));
  EXPECT_NEAR(blank.maxX, sector.outer, 1e-9);

  // Guide: the neutral line walks the offset guide, as long as the blank.
  BendSpec spine = cylinder(0, 0);
  spine.surface.kind = "spine";
  spine.surface.guide = roundedRect(200, 100, 20, 8);
  const double G = developedLength(spine);
  EXPECT_NEAR(G, guideLength(offsetGuide(spine.surface.guide, 1.5), true), 1e-9);
  const std::vector<Vec2> neutral = offsetGuide(spine.surface.guide, 1.5);
  std::vector<Vec2> atVertices{{0, 5}};
  for (size_t i = 0; i < neutral.size(); ++i) {
    atVertices.push_back(
        {atVertices.back().x + distance2(neutral[i], neutral[(i + 1) % neutral.size()]), 5});
  }
  EXPECT_NEAR(bentLength(spine, atVertices, 1.5), G, 1e-9);
  EXPECT_NEAR(ringBounds(flatBlank(spine)).maxX, G, 1e-9);
}

TEST(BendSurface, SurfaceChecks) {
  BendSpec sphere = cylinder(30, 1);
  sphere.surface.kind = "sphere";
  BendSpec other = cylinder(30, 1);
  other.surface.kind = "toro";
  BendSpec badK = cylinder(30, 1);
  badK.k = 1.5;
  BendSpec nanWidth = cylinder(30, 1, std::nan(""));
  struct Case {
    const char* name;
    BendSpec bend;
    std::string problem;
  };
  for (const Case& c : std::vector<Case>{
           {"fine cylinder", cylinder(30, kPi), ""},
           {"no width", nanWidth, "el ancho tiene que ser mayor que cero"},
           {"neutral fibre", badK, "la fibra neutra va de 0 a 1 y llego 1.5"},
           {"zero radius", cylinder(0, 1), "el radio tiene que ser mayor que cero"},
           {"no angle", cylinder(30, std::nan("")), "el angulo tiene que ser mayor que cero"},
           {"over a turn", cylinder(30, 7),
            "un cilindro no puede barrer mas de una vuelta: se pisaria a si mismo"},
           {"fine cone", cone(25, 45, kPi), ""},
           {"negative", cone(-1, 45, kPi), "los radios no pueden ser negativos"},
           {"zero radii", cone(0, 0, kPi), "los dos radios son cero: no hay superficie"},
           {"equal radii", cone(30, 30, kPi),
            "los dos radios son iguales: eso es un cilindro, no un cono. Usa kind cylinder"},
           {"slant", cone(10, 60, kPi),
            "la generatriz (50 mm) tiene que ser mayor que la diferencia de radios (50.00 mm)"},
           {"sector", cone(0, 45, 4 * kPi),
            "el sector desplegado da mas de una vuelta: se pisaria a si mismo"},
           {"nearly equal", cone(30, 30.00001, kPi),
            "los dos radios son casi iguales: el cono desplegado pasa de 1000000 mm. Usa kind "
            "cylinder"},
           {"huge", cylinder(1e300, 1),
            "la superficie pasa de 1000000 mm: no hay plancha que la corte"},
           {"sphere", sphere,
            "una esfera no es desarrollable: su curvatura gaussiana no es cero, asi que no hay "
            "forma de aplanarla sin estirar el material. Aproximarla daria una pieza que no "
            "cierra. Usa un cilindro o un cono."},
           {"other", other, "superficie no desarrollable"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkSurface(c.bend).value_or(""), c.problem);
  }
}

TEST(BendSurface, FacetsStandWhereTheSurfaceIs) {
  // On a guide each facet is one segment placed rigidly: its neutral line is the bent one.
  BendSpec spine = cylinder(0, 0);
  spine.surface.kind = "spine";
  spine.surface.guide = square(100, false);
  const std::vector<BendFacet> facets = bendFacets(spine, 4);
  ASSERT_EQ(facets.size(), 4u);
  for (double x : {5.0, 150.0, 399.0}) {
    const Vec3 rigid = facetPoint(spine, {x, 7}, 1.5);
    const Vec3 bent = bendPoint(spine, {x, 7}, 1.5);
    EXPECT_NEAR(length3(sub3(rigid, bent)), 0, 1e-9) << x;
  }
  // Across the thickness the rigid wall stays square to its face.
  const Vec3 in = facetPoint(spine, {50, 0}, 0), out = facetPoint(spine, {50, 0}, 3);
  EXPECT_NEAR(in.x - out.x, 3, 1e-9);
  EXPECT_NEAR(out.z - in.z, 0, 1e-9);
  // On a cylinder and a cone the facets touch the surface at their middles.
  for (const BendSpec& b : {cylinder(30, kPi), cone(25, 45, kPi)}) {
    for (const BendFacet& f : bendFacets(b, 4)) EXPECT_TRUE(isOrthonormalFrame(f.frame, 1e-6));
    const Vec2 p = b.surface.kind == "cone" ? Vec2{coneSector(b).inner + 20, 5} : Vec2{20, 5};
    EXPECT_NEAR(length3(sub3(facetPoint(b, p, 0), bendPoint(b, p, 0))), 0, 1e-6);
    EXPECT_NEAR(length3(sub3(facetPoint(b, p, 3), bendPoint(b, p, 3))), 0, 1e-6);
  }
}

TEST(BendSurface, RecordRoundTripsAndRefusesJunk) {
  BendSpec spine = cylinder(0, 0);
  spine.surface.kind = "spine";
  spine.surface.guide = square(100, false);
  for (const BendSpec& b : {cylinder(30, kPi), cone(25, 45, kPi), spine}) {
    const BendSpec back = bendFromJson(toJson(b));
    EXPECT_EQ(toJson(back), toJson(b));
  }
  EXPECT_THROW(bendFromJson(Json{{"width", 50}}), HingeError);
  Json bad = toJson(cylinder(30, kPi));
  bad["surface"]["radius"] = "treinta";
  EXPECT_THROW(bendFromJson(bad), HingeError);
}

// The page bends a part's solid through the kernel: each point at its own depth, in one call.
TEST(BendSurface, KernelOpCarriesPointsAtTheirDepths) {
  const BendSpec b = cylinder(30, kPi);
  Json points = Json::array();
  const Vec3 flat[] = {{0, 0, 0}, {10, 5, 3}, {20, 50, 0}, {40, 0, 1.5}};
  for (const Vec3& p : flat) points.push_back(toJson(p));
  const Json bent = runKernelOp("bentPoints", Json{{"bend", toJson(b)}, {"points", points}});
  ASSERT_EQ(bent.size(), std::size(flat));
  for (size_t i = 0; i < std::size(flat); ++i) {
    const Vec3 got = vec3FromJson(bent[i]);
    const Vec3 want = bendPoint(b, {flat[i].x, flat[i].y}, flat[i].z);
    EXPECT_NEAR(got.x, want.x, 1e-12) << i;
    EXPECT_NEAR(got.y, want.y, 1e-12) << i;
    EXPECT_NEAR(got.z, want.z, 1e-12) << i;
    // On the cylinder's axis (0, y, −R): the radius grows with the depth.
    EXPECT_NEAR(std::hypot(got.x, got.z + 30), 30 + flat[i].z, 1e-9) << i;
  }
  Json junk = toJson(b);
  junk["surface"]["kind"] = "esfera";
  EXPECT_THROW(runKernelOp("bentPoints", Json{{"bend", junk}, {"points", points}}), GeometryError);
  Json nan = Json::array({Json{{"x", 1}, {"y", 1}, {"z", "a"}}});
  EXPECT_THROW(runKernelOp("bentPoints", Json{{"bend", toJson(b)}, {"points", nan}}),
               GeometryError);
}

}  // namespace
}  // namespace varkel
