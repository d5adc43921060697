// The laminated wheel: its normalisation, its layers in order with holes through the whole stack,
// and its refusals.
#include "generators/laminated_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "kernel/region_ops.h"
#include "model/materials.h"
#include "support/errors.h"

namespace varkel {
namespace {

MaterialInfo plywood(double thickness, double kerf = 0.15) {
  MaterialInfo m = readMaterial(materialPreset("ply-3"));
  m.thickness = thickness;
  m.kerf = kerf;
  return m;
}

LaminatedWheelParams catalogueWheel() {
  return laminatedWheelParamsOf(Json::parse(R"({"diameter": 100, "layers": 5, "lugs": 16,
      "tread": 2, "bore": 5, "alignmentDiameter": 3, "rimHoles": 8, "stagger": 0.5})"));
}

LaminatedWheel build(const LaminatedWheelParams& p, const MaterialInfo& m) {
  return laminatedWheel(laminatedWheelParams(p, m.thickness, m.kerf), m);
}

double xorArea(const Region& a, const Region& b) {
  double area = 0;
  for (const Region& r : exclusiveOr({a}, {b})) area += regionArea(r);
  return area;
}

Region turned(const Region& r, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  auto turn = [&](const Ring& ring) {
    Ring out;
    for (Vec2 p : ring) out.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
    return out;
  };
  Region out{turn(r.outer), {}};
  for (const Ring& h : r.holes) out.holes.push_back(turn(h));
  return out;
}

TEST(LaminatedWheel, NormalisedToTheMaterial) {
  LaminatedWheelParams on3 = laminatedWheelParams(catalogueWheel(), 3, 0.15);
  EXPECT_EQ(on3.lugs, 16);
  EXPECT_EQ(on3.tread, 2);
  EXPECT_EQ(on3.alignmentDiameter, 3);
  EXPECT_EQ(on3.rimHoles, 8);
  EXPECT_EQ(on3.rimHoleDiameter, 8);
  EXPECT_FALSE(on3.rimDiameter);
  // Twice as thick, twice the web: fewer lugs and no room left for pins or rim holes.
  LaminatedWheelParams on6 = laminatedWheelParams(catalogueWheel(), 6, 0.15);
  EXPECT_EQ(on6.lugs, 12);
  EXPECT_EQ(on6.alignmentDiameter, 0);
  EXPECT_EQ(on6.rimHoles, 0);

  LaminatedWheelParams wild = catalogueWheel();
  wild.diameter = 400;
  wild.layers = 40;
  wild.lugs = 1e9;
  wild.tread = 50;
  wild.rimHoles = 1e9;
  wild.rimDiameter = 1000;
  LaminatedWheelParams held = laminatedWheelParams(wild, 3, 0.15);
  EXPECT_EQ(held.layers, 15);
  EXPECT_EQ(held.lugs, 48);
  EXPECT_EQ(held.tread, 3);
  EXPECT_EQ(held.rimHoles, 16);
  EXPECT_EQ(*held.rimDiameter, 2 * (200 - 3));
  EXPECT_EQ(laminatedWheelParams(LaminatedWheelParams{.diameter = 10}, 3, 0.15).diameter, 24);
  EXPECT_EQ(laminatedWheelParams(LaminatedWheelParams{.layers = 1}, 3, 0.15).layers, 3);
}

TEST(LaminatedWheel, LayersAlternateAndHolesRunThrough) {
  for (double t : {3.0, 6.0}) {
    SCOPED_TRACE(t);
    LaminatedWheel wheel = build(catalogueWheel(), plywood(t));
    EXPECT_EQ(wheel.id, "rueda-laminada");
    EXPECT_EQ(wheel.label, "Rueda laminada");
    EXPECT_EQ(wheel.size, (Vec3{100, 100, 5 * t}));
    ASSERT_EQ(wheel.parts.size(), 5u);
    for (int n = 0; n < 5; ++n) {
      const FlatPart& part = *wheel.parts[n];
      EXPECT_EQ(part.id, "capa-" + std::to_string(n + 1));
      EXPECT_EQ(part.label, n == 0 || n == 4 ? "RUEDA \u00B7 LATERAL" : "RUEDA \u00B7 BANDA");
      EXPECT_EQ(part.thickness, t);
      EXPECT_EQ(part.frame.origin.z, (n - 2.5) * t);
      EXPECT_EQ(part.frame.n, (Vec3{0, 0, 1}));
      // Every layer has the same holes: the bore, plus pins and rim holes where they fit.
      EXPECT_EQ(part.nominal.holes.size(), t == 3 ? 12u : 1u);
    }
    // Side, band, turned band, band, side; the turned band is the band turned half a lug pitch.
    const Region &side = wheel.parts[0]->nominal, &band = wheel.parts[1]->nominal,
                 &middle = wheel.parts[2]->nominal;
    EXPECT_EQ(wheel.parts[3]->nominal.outer, band.outer);
    EXPECT_EQ(wheel.parts[4]->nominal.outer, side.outer);
    EXPECT_LT(regionArea(side), regionArea(band));
    const double lugs = t == 3 ? 16 : 12;
    EXPECT_GT(xorArea(middle, band), 1);
    Region bandOutline{band.outer, {}}, middleOutline{middle.outer, {}};
    EXPECT_LT(xorArea(Region{turned(bandOutline, 0.5 * 2 * std::numbers::pi / lugs).outer, {}},
                      middleOutline),
              0.05);
    // The holes line up through the stack: the layers' holes are the same rings.
    EXPECT_LT(xorArea(Region{rectRing(200, 200, -100, -100), side.holes},
                      Region{rectRing(200, 200, -100, -100), middle.holes}),
              1e-9);
  }
  // Without stagger every band is the same.
  LaminatedWheelParams straight = catalogueWheel();
  straight.stagger = 0;
  LaminatedWheel wheel = build(straight, plywood(3));
  EXPECT_EQ(wheel.parts[1]->nominal.outer, wheel.parts[2]->nominal.outer);
}

TEST(LaminatedWheel, RefusalsSayWhatIsWrong) {
  auto message = [](const std::function<void()>& action) -> std::string {
    try {
      action();
    } catch (const VarkelError& e) {
      EXPECT_EQ(e.errorClass(), "Error");
      return e.what();
    }
    return "(no error)";
  };
  LaminatedWheelParams p = laminatedWheelParams(catalogueWheel(), 3, 0.15);
  LaminatedWheelParams bad = p;
  bad.layers = 2;
  EXPECT_EQ(message([&] { laminatedWheel(bad, plywood(3)); }),
            "Rueda laminada inválida: 3–15 capas, 6–48 tacos y relieve bajo (máximo espesor o 8% "
            "del radio).");
  bad = p;
  bad.stagger = 1.5;
  EXPECT_EQ(message([&] { laminatedWheel(bad, plywood(3)); }),
            "Rin inválido: diámetro menor o igual al fondo de banda, 0 o 3–16 perforaciones y "
            "desfase 0–100%.");
  // Normalised for thin material, then cut from thick material: the webs are too thin.
  EXPECT_EQ(message([&] { laminatedWheel(p, plywood(5)); }),
            "No queda material suficiente: aumentá el diámetro o reducí tacos y perforaciones.");
  bad = p;
  bad.rimHoleDiameter = 15;
  EXPECT_EQ(message([&] { laminatedWheel(bad, plywood(3)); }),
            "Las perforaciones del rin dejan material insuficiente: reducí diámetro o cantidad, o "
            "aumentá el rin.");
  // A value that is not a number is refused, never drawn.
  Json text = Json::parse(R"({"diameter": "grande"})");
  EXPECT_EQ(message([&] {
              laminatedWheel(laminatedWheelParams(laminatedWheelParamsOf(text), 3, 0.15),
                             plywood(3));
            }),
            "Rueda laminada inválida: 3–15 capas, 6–48 tacos y relieve bajo (máximo espesor o 8% "
            "del radio).");
}

}  // namespace
}  // namespace varkel
