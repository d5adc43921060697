// The tray: its parts, the rim clamp, the fit of every tab in its slot through the assembly
// oracle, the bottomless ring and the validation.
#include "generators/tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::expectPlay;
using testing::partById;
using testing::plywood;
using testing::sharedPairs;

std::vector<std::string> idsAndLabels(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> out;
  for (const FlatPartPtr& p : parts) out.push_back(p->id + " " + p->label);
  return out;
}

std::string trayError(const Json& params, double thickness = 3) {
  try {
    tray(params, plywood(thickness), {0, {}});
  } catch (const TrayError& e) {
    return std::string("TrayError: ") + e.what();
  } catch (const BoxError& e) {
    return std::string("BoxError: ") + e.what();
  }
  return "(built)";
}

double openShell(double w, double d, double h, double t) {
  return w * d * h - (w - 2 * t) * (d - 2 * t) * (h - t);
}

TEST(Tray, DefaultTrayHasTenParts) {
  GeneratorResult r = tray(Json::object(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "bandeja");
  EXPECT_EQ(r.label, "Bandeja abierta");
  EXPECT_EQ(
      idsAndLabels(r.parts),
      (std::vector<std::string>{"frente FRENTE", "fondo FONDO", "lat-izq LATERAL I",
                                "lat-der LATERAL D", "base BASE", "marco BANDEJA · BORDE",
                                "int-frente BANDEJA · INTERIOR", "int-fondo BANDEJA · INTERIOR",
                                "int-izq BANDEJA · INTERIOR", "int-der BANDEJA · INTERIOR"}));
  EXPECT_EQ(r.size, (Vec3{180, 110, 38}));
  for (const FlatPartPtr& p : r.parts) EXPECT_TRUE(isOrthonormalFrame(p->frame)) << p->id;
  // The rim frame is the 18 mm border of the footprint, lying on the wall tops.
  const FlatPart& rim = partById(r.parts, "marco");
  EXPECT_EQ(rim.frame.origin, (Vec3{0, 0, 35}));
  ASSERT_EQ(rim.nominal.holes.size(), 1u);
  EXPECT_TRUE(pointInRing(rim.nominal.outer, {9, 9}));
  EXPECT_FALSE(pointInRing(rim.nominal.holes[0], {17.9, 50}));
  EXPECT_TRUE(pointInRing(rim.nominal.holes[0], {18.1 + 0.05, 50}));
}

TEST(Tray, WithoutInnerWallsSixParts) {
  GeneratorResult r = tray(Json{{"innerWalls", false}}, plywood(3), {0.1, {}});
  EXPECT_EQ(r.parts.size(), 6u);
  EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
  // The rim may come down to one thickness; it then builds once it clears the walls' slots.
  EXPECT_TRUE(trayRim(Json{{"innerWalls", false}, {"rimWidth", 3}}, 3).warnings.empty());
  EXPECT_EQ(tray(Json{{"innerWalls", false}, {"rimWidth", 4}}, plywood(3), {0.2, {}}).parts.size(),
            6u);
}

TEST(Tray, RimIsClampedWithItsWarning) {
  struct Case {
    Json params;
    double rim;
    std::vector<std::string> warnings;
  };
  for (const Case& c : std::vector<Case>{
           {Json::object(), 18, {}},
           {Json{{"rimWidth", 60}},
            49,
            {"el borde va de 9 a 49.0 mm en esta bandeja: quedó en 49.0"}},
           {Json{{"rimWidth", 4}}, 9, {"el borde va de 9 a 49.0 mm en esta bandeja: quedó en 9.0"}},
           {Json{{"rimWidth", 2}, {"innerWalls", false}},
            3,
            {"el borde va de 3 a 49.0 mm en esta bandeja: quedó en 3.0"}},
           {Json{{"rimWidth", 49.0000000001}}, 49, {}},
       }) {
    SCOPED_TRACE(c.params.dump());
    TrayRim rim = trayRim(c.params, 3);
    EXPECT_DOUBLE_EQ(rim.rim, c.rim);
    EXPECT_EQ(rim.warnings, c.warnings);
  }
  // The clamped rim is the one built: the widest leaves the inner walls 4t apart.
  GeneratorResult r = tray(Json{{"rimWidth", 60}}, plywood(3), {0.2, {}});
  EXPECT_EQ(partById(r.parts, "int-frente").frame.origin, (Vec3{46, 49, 3}));
  EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
}

// Every variant in 3 and 6 mm, pressed and loose: no two parts share volume; pressed, the parts
// fill exactly the open box, the rim and the inner walls, so every tab fills its slot.
TEST(Tray, NoTwoPartsShareVolumeAndPressedTabsFillTheirSlots) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      for (bool bottom : {true, false}) {
        for (bool inner : {true, false}) {
          // A wall under three thicknesses has no room for the inner walls' corner tabs.
          for (double height : {2.6 * t, 35.0, 80.0}) {
            SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance) +
                         (bottom ? "" : ", no bottom") + (inner ? "" : ", no inner walls") +
                         ", height " + std::to_string(height));
            const double W = 180, D = 110, H = height, r = 24;
            Json params{{"height", H}, {"rimWidth", r}, {"bottom", bottom}};
            if (!inner) params["innerWalls"] = false;
            GeneratorResult g = tray(params, plywood(t), {clearance, {}});
            EXPECT_EQ(g.parts.size(), inner ? 10u : 6u);
            EXPECT_EQ(sharedPairs(g.parts), std::vector<std::string>{});
            // In a wall this low the box's corner squares take slivers off the sides' fingers.
            if (clearance > 0 || height < 3 * t) continue;
            double volume = openShell(W, D, H, t) + t * (W * D - (W - 2 * r) * (D - 2 * r));
            if (!bottom) volume -= t * (W - 2 * r) * (D - 2 * r);
            if (inner) volume += 2 * t * (H - t) * (W - 2 * r + 2 * t + D - 2 * r);
            EXPECT_NEAR(checkAssembly(g.parts).totalVolume, volume, 1e-3);
          }
        }
      }
    }
  }
}

TEST(Tray, TabsSitInTheirSlotsWithThePlay) {
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      GeneratorResult r = tray(Json{{"rimWidth", 24}}, plywood(t), {clearance, {}});
      const double play = clearance / 2;
      // The rim's slots open on its edges: the walls are held along their length.
      for (const char* wall : {"frente", "fondo", "int-frente", "int-fondo"}) {
        expectPlay(r.parts, wall, "marco", x, play);
      }
      for (const char* wall : {"lat-izq", "lat-der", "int-izq", "int-der"}) {
        expectPlay(r.parts, wall, "marco", y, play);
      }
      // The inner walls' feet are held both ways in the base's closed mortises.
      for (const char* wall : {"int-frente", "int-fondo", "int-izq", "int-der"}) {
        for (Vec3 dir : {x, y}) expectPlay(r.parts, wall, "base", dir, play);
      }
      // The side inner walls' corner tabs in the front and back inner walls.
      for (const char* side : {"int-izq", "int-der"}) {
        for (const char* end : {"int-frente", "int-fondo"}) expectPlay(r.parts, side, end, z, play);
      }
    }
  }
}

TEST(Tray, WithoutBottomTheBaseIsARing) {
  GeneratorResult r = tray(Json{{"bottom", false}}, plywood(3), {0.1, {}});
  const FlatPart& base = partById(r.parts, "base");
  EXPECT_EQ(base.label, "BANDEJA · BORDE");
  ASSERT_EQ(base.nominal.holes.size(), 1u);
  // The opening is the rim's (18 mm in from the outside); the inner walls' mortises open onto it.
  auto inBase = [&](double X, double Y) {
    const Vec2 local{180 - 3 - X, Y - 3};
    return pointInRing(base.nominal.outer, local) && !pointInRing(base.nominal.holes[0], local);
  };
  EXPECT_TRUE(inBase(14.5, 55));
  EXPECT_TRUE(inBase(17.5, 55));
  EXPECT_FALSE(inBase(18.5, 55));
  EXPECT_FALSE(inBase(16.5, 40));  // the left inner wall's foot stands here
  EXPECT_TRUE(inBase(90, 17.5));
  EXPECT_FALSE(inBase(90, 18.5));
  EXPECT_EQ(partById(tray(Json::object(), plywood(3), {0.1, {}}).parts, "base").label, "BASE");
}

TEST(Tray, ValidationAndSplitParts) {
  struct Case {
    Json params;
    std::string message;
    double thickness = 3;
  };
  for (const Case& c : std::vector<Case>{
           {Json{{"width", "ancho"}, {"height", 2}},
            "TrayError: la bandeja necesita medidas finitas"},
           {Json{{"height", 6}}, "TrayError: un alto de 6 mm no deja bandeja"},
           {Json{{"depth", 29}, {"height", 5}},
            "TrayError: un alto de 5 mm no deja bandeja; la bandeja es muy chica para su borde: "
            "agrandala o sacá los laterales interiores"},
           {Json{{"depth", 29}, {"innerWalls", false}}, "(built)"},
           {Json{{"depth", 17}, {"innerWalls", false}},
            "TrayError: la bandeja es muy chica para su borde: agrandala o sacá los laterales "
            "interiores"},
           {Json{{"fingerWidth", 0}}, "BoxError: el ancho de diente debe ser mayor que cero"},
           // A rim one wall thick is all slot: it comes apart.
           {Json{{"innerWalls", false}, {"rimWidth", 3}},
            "TrayError: el aro quedó partido: achicá el diente o agrandá el borde"},
           // A rim no wider than the wall leaves the bottomless base in pieces.
           {Json{{"bottom", false}, {"innerWalls", false}, {"rimWidth", 3}},
            "TrayError: el aro de abajo quedó partido: achicá el borde"},
       }) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(trayError(c.params, c.thickness), c.message);
  }
}

}  // namespace
}  // namespace varkel
