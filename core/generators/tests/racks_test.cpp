// Storage racks and drawer units: their parts, shelf tabs held in the sides' slots, drawers that
// slide out of the front without touching the rack, the warning and the validation.
#include "generators/racks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::expectPlay;
using testing::movedBy;
using testing::partById;
using testing::plywood;
using testing::sharedPairs;

std::vector<std::string> idsAndLabels(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> out;
  for (const FlatPartPtr& p : parts) out.push_back(p->id + " " + p->label);
  return out;
}

template <typename Error, typename Make>
std::string errorOf(Make make) {
  try {
    make();
  } catch (const Error& e) {
    return e.what();
  }
  return "(built)";
}

TEST(Rack, DefaultRackHasTwoSidesAndFourShelves) {
  GeneratorResult r = rack(Json::object(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "estante");
  EXPECT_EQ(r.label, "Estante para cajas");
  EXPECT_EQ(idsAndLabels(r.parts),
            (std::vector<std::string>{"lat-izq LATERAL I", "lat-der LATERAL D", "estante-1 PISO",
                                      "estante-2 ESTANTE 1", "estante-3 ESTANTE 2",
                                      "estante-4 ESTANTE 3"}));
  // Outer width 160 + 6, height 4 × 3 + 3 × 70.
  EXPECT_EQ(r.size, (Vec3{166, 120, 222}));
  EXPECT_EQ(partById(r.parts, "estante-4").frame.origin, (Vec3{0, 0, 219}));
  for (const FlatPartPtr& p : r.parts) EXPECT_TRUE(isOrthonormalFrame(p->frame)) << p->id;
  // Every side carries one slot per tab and shelf: 120 mm at 15 gives 4 tabs an end.
  EXPECT_EQ(partById(r.parts, "lat-der").nominal.holes.size(), 2u * 4);
}

TEST(Rack, ShelvesHeldInTheSidesWithThePlay) {
  const Vec3 y{0, 1, 0}, z{0, 0, 1};
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      GeneratorResult r = rack(Json{{"levels", 2}}, plywood(t), {clearance, {}});
      EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
      for (const char* shelf : {"estante-1", "estante-2", "estante-3"}) {
        for (const char* side : {"lat-izq", "lat-der"}) {
          expectPlay(r.parts, shelf, side, y, clearance / 2);
          // The bottom and top shelves sit in notches open below and above.
          if (std::string(shelf) == "estante-2") expectPlay(r.parts, shelf, side, z, clearance / 2);
        }
      }
      if (clearance > 0) continue;
      // Pressed, the tabs fill their slots: the parts fill the two sides and the shelves.
      const double U = 160 + 2 * t, D = 120, Ht = 3 * t + 2 * 70;
      EXPECT_NEAR(checkAssembly(r.parts).totalVolume, t * (2 * D * Ht + 3 * D * (U - 2 * t)), 1e-3);
    }
  }
}

TEST(Rack, TallNarrowRackWarns) {
  EXPECT_EQ(rackWarnings(Json{{"levels", 12}, {"depth", 40}}, 3),
            std::vector<std::string>{"879 mm de alto con 40 de fondo no para en pie: sin trasera, "
                                     "el fondo es lo unico que lo sostiene"});
  EXPECT_TRUE(rackWarnings(Json::object(), 3).empty());
  EXPECT_TRUE(rackWarnings(Json{{"levels", 2.5}, {"depth", 10}}, 3).empty());
}

TEST(Rack, Validation) {
  struct Case {
    Json params;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {Json{{"levels", 0}}, "un estante necesita al menos un nivel, y en numero entero"},
           {Json{{"levels", 2.5},
                 {"innerWidth", 6},
                 {"depth", "hondo"},
                 {"levelHeight", 3},
                 {"fingerWidth", 0}},
            "un estante necesita al menos un nivel, y en numero entero; el ancho interior (6) no "
            "supera dos espesores (6); la profundidad (NaN) no supera dos espesores (6); la altura "
            "de nivel (3) no deja hueco: no supera un espesor; el ancho de diente debe ser mayor "
            "que cero"},
           {Json{{"levelHeight", 3.1}}, "(built)"},
       }) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(errorOf<RackError>([&] { rack(c.params, plywood(3), {0, {}}); }), c.message);
  }
  // A file may ask for more levels than the panel offers: the rack takes twelve.
  EXPECT_EQ(rack(Json{{"levels", 1e9}}, plywood(3), {0, {}}).parts.size(), 2u + 13);
}

TEST(DrawerRack, DefaultUnitHoldsThreeSlidingDrawers) {
  GeneratorResult r = drawerRack(Json::object(), plywood(3), {0.1, {}});
  EXPECT_EQ(r.id, "cajonera");
  EXPECT_EQ(r.label, "Cajonera");
  ASSERT_EQ(r.parts.size(), 6u + 15);
  EXPECT_EQ(r.parts[6]->id, "cajon-1-frente");
  EXPECT_EQ(r.parts[6]->label, "CAJÓN 1 · FRENTE");
  EXPECT_EQ(r.parts[20]->id, "cajon-3-base");
  EXPECT_EQ(r.parts[20]->label, "CAJÓN 3 · BASE");
  // Inner width 150 + 6 + 1, level height 60 + 6 + 0.5.
  EXPECT_EQ(r.size, (Vec3{163, 120, 4 * 3 + 3 * 66.5}));
  EXPECT_EQ(drawerRackAsRack(Json::object(), plywood(3)), (Json{{"innerWidth", 157},
                                                                {"depth", 120},
                                                                {"levels", 3},
                                                                {"levelHeight", 66.5},
                                                                {"fingerWidth", 15}}));
  // Drawer 2 stands on the second shelf, 0.5 mm from the left side, flush with the front.
  EXPECT_EQ(partById(r.parts, "cajon-2-frente").frame.origin, (Vec3{3.5, 3, 72.5}));
  // Every drawer part slides 84 mm out of the front.
  for (size_t i = 6; i < r.parts.size(); ++i) {
    const FlatPart& p = *r.parts[i];
    SCOPED_TRACE(p.id);
    ASSERT_TRUE(p.slide.is_object());
    const std::string axis = p.slide["axis"].get<std::string>();
    const Vec3 dir = axis == "u" ? p.frame.u : axis == "v" ? p.frame.v : p.frame.n;
    EXPECT_EQ(scale3(dir, p.slide["distance"].get<double>()), (Vec3{0, -84, 0}));
  }
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(r.parts[i]->slide.is_null()) << r.parts[i]->id;
}

// Each drawer slides all the way out along its parts' slides without touching the rack, the
// other drawers, or itself moved as one; the rack and drawers share no volume at rest.
TEST(DrawerRack, DrawersSlideOutWithoutTouchingTheRack) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      for (double sc : {0.0, 0.5}) {
        SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance) +
                     ", side clearance " + std::to_string(sc));
        GeneratorResult r =
            drawerRack(Json{{"drawers", 2}, {"sideClearance", sc}}, plywood(t), {clearance, {}});
        ASSERT_EQ(r.parts.size(), 5u + 10);
        EXPECT_EQ(sharedPairs(r.parts), std::vector<std::string>{});
        for (double fraction : {0.25, 0.5, 1.0}) {
          std::vector<FlatPartPtr> moved(r.parts.begin(), r.parts.begin() + 5);
          for (size_t i = 5; i < r.parts.size(); ++i) {
            const FlatPart& p = *r.parts[i];
            const double distance = p.slide["distance"].get<double>() * fraction;
            const std::string axis = p.slide["axis"].get<std::string>();
            const Vec3 dir = axis == "u" ? p.frame.u : axis == "v" ? p.frame.v : p.frame.n;
            // The lower drawer goes out, the upper one stays.
            const bool lower = p.id.rfind("cajon-1-", 0) == 0;
            moved.push_back(
                std::make_shared<FlatPart>(lower ? movedBy(p, scale3(dir, distance)) : p));
          }
          EXPECT_EQ(sharedPairs(moved), std::vector<std::string>{}) << fraction;
        }
      }
    }
  }
}

TEST(DrawerRack, DrawersSitWithTheSideClearance) {
  GeneratorResult r = drawerRack(Json{{"drawers", 2}}, plywood(3), {0.1, {}});
  // 0.5 mm to each side and under the shelf above: the drawer meets the rack a little further.
  auto clear = [&](const char* drawerPart, const char* rackPart, Vec3 dir) {
    SCOPED_TRACE(std::string(drawerPart) + " towards " + rackPart);
    const FlatPart& a = partById(r.parts, drawerPart);
    const FlatPart& b = partById(r.parts, rackPart);
    EXPECT_LE(sharedVolume(movedBy(a, scale3(dir, 0.48)), b), kSharedVolumeTolerance);
    EXPECT_GT(sharedVolume(movedBy(a, scale3(dir, 0.52)), b), kSharedVolumeTolerance);
  };
  clear("cajon-1-lat-izq", "lat-izq", {-1, 0, 0});
  clear("cajon-1-lat-der", "lat-der", {1, 0, 0});
  clear("cajon-1-frente", "estante-2", {0, 0, 1});
  clear("cajon-2-fondo", "estante-3", {0, 0, 1});
}

TEST(DrawerRack, ValidationInOrder) {
  struct Case {
    Json params;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {Json{{"sideClearance", 6}}, "6 mm de holgura por lado no es un ajuste: el cajon baila"},
           {Json{{"drawers", 2.5}}, "una cajonera necesita al menos un cajon, y en numero entero"},
           {Json{{"drawers", 0},
                 {"sideClearance", -1},
                 {"drawerWidth", 6},
                 {"drawerDepth", 6},
                 {"drawerHeight", 5},
                 {"fingerWidth", -2}},
            "una cajonera necesita al menos un cajon, y en numero entero; la holgura no puede ser "
            "negativa; el ancho del cajon (6) no supera dos espesores (6); la profundidad (6) no "
            "supera dos espesores (6); el alto del cajon (5) no supera dos espesores (6); el ancho "
            "de diente debe ser mayor que cero"},
           {Json{{"sideClearance", 5}}, "(built)"},
       }) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(errorOf<DrawerRackError>([&] {
                drawerRack(c.params, plywood(3), {0, {}});
              }),
              c.message);
  }
  // The unit warns as its rack does.
  EXPECT_EQ(drawerRackWarnings(Json{{"drawers", 12}, {"drawerDepth", 40}}, plywood(3)),
            std::vector<std::string>{"837 mm de alto con 40 de fondo no para en pie: sin trasera, "
                                     "el fondo es lo unico que lo sostiene"});
}

}  // namespace
}  // namespace varkel
