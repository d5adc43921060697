// Axles and locking pins: their parts, sizes and refusals, and the fit through the assembly
// oracle, alone and passing the holes the plates they cross receive.
#include "generators/axle_pin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "generators/tests/box_fixtures.h"
#include "joinery/axles.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::partById;
using testing::plywood;
using testing::sharedPairs;

// Checks axles and pins in two ways: by comparing ids, labels, sizes and error messages with
// worked values, and by asking sharedPairs which parts occupy the same space. For the second way,
// helpers put the parts in a node of their own, add a stack of plates across them and cut the
// holes that axleHoles reports. The stack has to be added before drilling, since the holes are
// worked out from the whole list.
std::vector<std::string> labelsOf(const std::vector<FlatPartPtr>& parts) {
  std::vector<std::string> out;
  for (const FlatPartPtr& p : parts) out.push_back(p->label);
  return out;
}

// Catches only the requested type, so an exception of an unrelated type escapes and fails the
// test. A call that does not throw yields a text that matches no expected message.
template <typename Error, typename F>
std::string errorOf(F f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Layers of 80 × 80 stacked from z = 0 up to `height`, from another node than the member.
std::vector<FlatPartPtr> stack(double t, double height) {
  std::vector<FlatPartPtr> out;
  // The small margin keeps rounding from adding a layer when the height is a multiple of t: height
  // 36 gives 12 layers of 3 or 6 layers of 6.
  for (int k = 0; k * t < height - 1e-9; ++k) {
    auto p = std::make_shared<FlatPart>();
    p->id = "capas/capa" + std::to_string(k);
    p->label = "CAPA";
    p->thickness = t;
    p->nominal = makeRegion(rectRingCorners(-40, -40, 40, 40));
    p->frame = IDENTITY_FRAME;
    p->frame.origin.z = k * t;
    out.push_back(p);
  }
  return out;
}

std::vector<FlatPartPtr> inNode(const std::string& node, const std::vector<FlatPartPtr>& parts) {
  std::vector<FlatPartPtr> out;
  for (const FlatPartPtr& p : parts) {
    // Parts are held by shared pointers, so the id is changed on a copy and the caller's part
    // keeps its own.
    auto copy = std::make_shared<FlatPart>(*p);
    copy->id = node + "/" + p->id;
    out.push_back(copy);
  }
  return out;
}

// The parts with their axle holes cut.
std::vector<FlatPartPtr> drilled(const std::vector<FlatPartPtr>& parts, double play) {
  std::vector<FlatPartPtr> out;
  // Holes are worked out once from the uncut parts, then matched to each plate by id.
  const std::vector<AxleHole> holes = axleHoles(parts, play);
  for (const FlatPartPtr& p : parts) {
    Region region = p->nominal;
    for (const AxleHole& h : holes) {
      // Each cut starts from the result of the one before, so several holes in one plate add up.
      // Only the first region is kept, which suits holes that leave the plate whole.
      if (h.partId == p->id) region = difference({region}, {makeRegion(h.ring)}).front();
    }
    auto cut = std::make_shared<FlatPart>(*p);
    cut->nominal = region;
    out.push_back(cut);
  }
  return out;
}

TEST(Axle, CutAsDiscsOrBought) {
  AxleParams params;
  params.cut = true;
  std::vector<FlatPartPtr> cut = axle(params, plywood(3), 0.1);
  // A length of 40 in layers of 3 needs 14 discs, since 13 reach only 39; the two stops make 16
  // parts.
  ASSERT_EQ(cut.size(), 16u);
  EXPECT_EQ(cut[0]->id, "disco1");
  EXPECT_EQ(cut[0]->label, "EJE 1/14");
  EXPECT_EQ(cut[13]->label, "EJE 14/14");
  EXPECT_EQ(cut[13]->frame.origin.z, 39);
  EXPECT_EQ(cut[14]->id, "tope1");
  EXPECT_EQ(cut[15]->label, "TOPE 2");
  // The lower stop lies one thickness below z = 0 and the upper one starts at the axle's length,
  // 40, not at the top of the last disc.
  EXPECT_EQ(cut[14]->frame.origin.z, -3);
  EXPECT_EQ(cut[15]->frame.origin.z, 40);
  for (const FlatPartPtr& p : cut) {
    EXPECT_EQ(p->axis, (Json{{"diameter", 3}, {"length", 40}, {"profile", "round"}}));
    EXPECT_FALSE(isBoughtPart(*p));
  }
  // Stops of max(3 + 4, 1.8 · 3) = 7 mm around a hole of 3 + clearance.
  const Region& stop = cut[14]->nominal;
  EXPECT_NEAR(ringBounds(stop.outer).maxX, 3.5, 1e-12);
  ASSERT_EQ(stop.holes.size(), 1u);
  // Half of 3 + 0.1: the clearance widens the hole, not the disc.
  EXPECT_NEAR(ringBounds(stop.holes[0]).maxX, 1.55, 1e-12);

  params.cut = false;
  std::vector<FlatPartPtr> bought = axle(params, plywood(3), 0.1);
  EXPECT_EQ(labelsOf(bought), (std::vector<std::string>{"EJE (comprado)", "TOPE 1", "TOPE 2"}));
  EXPECT_EQ(bought[0]->id, "varilla");
  EXPECT_TRUE(isBoughtPart(*bought[0]));
  EXPECT_FALSE(isBoughtPart(*bought[1]));

  params.stops = false;
  params.cut = true;
  // An axle shorter than one layer is still one disc, and a single disc carries no count in its
  // label.
  params.length = 2;
  EXPECT_EQ(labelsOf(axle(params, plywood(3), 0)), std::vector<std::string>{"EJE"});
}

TEST(Axle, SquareSectionStopsAndRefusals) {
  AxleParams params = axleParamsOf(Json{{"profile", "square"}, {"diameter", 4}, {"cut", true}});
  std::vector<FlatPartPtr> parts = axle(params, plywood(3), 0.2);
  EXPECT_EQ(parts[0]->nominal.outer.size(), 4u);
  // max(4√2 + 4, 7.2) around a square hole of 4.2.
  EXPECT_NEAR(ringBounds(parts.back()->nominal.outer).maxX, (4 * std::sqrt(2) + 4) / 2, 1e-9);
  EXPECT_NEAR(ringBounds(parts.back()->nominal.holes[0]).maxX, 2.1, 1e-12);
  // A given stop diameter replaces the computed one, so the half-width is 20 / 2.
  params.stopDiameter = 20;
  EXPECT_NEAR(ringBounds(axle(params, plywood(3), 0).back()->nominal.outer).maxX, 10, 1e-12);
  EXPECT_EQ(errorOf<AxleError>([] {
              axle(axleParamsOf(Json{{"diameter", 0}}), plywood(3), 0);
            }),
            "el eje necesita diametro, y llego 0");
  // Both problems come in one message, and a length that is not a number is reported as NaN.
  EXPECT_EQ(errorOf<AxleError>([] {
              axle(axleParamsOf(Json{{"diameter", -1}, {"length", "x"}}), plywood(3), 0);
            }),
            "el eje necesita diametro, y llego -1; el eje necesita largo, y llego NaN");
}

// The axle's own parts share nothing, and it passes the plates it crosses once they are drilled.
TEST(Axle, PassesThePlatesItCrosses) {
  for (const char* profile : {"round", "square"}) {
    for (bool cut : {true, false}) {
      for (double t : {3.0, 6.0}) {
        for (double clearance : {0.0, 0.2}) {
          SCOPED_TRACE(std::string(profile) + (cut ? " cut, " : " bought, ") + std::to_string(t) +
                       " mm, clearance " + std::to_string(clearance));
          AxleParams params;
          params.profile = profile;
          params.cut = cut;
          params.length = 40;
          std::vector<FlatPartPtr> parts = inNode("eje", axle(params, plywood(t), clearance));
          if (!cut) {
            // The bought rod stands for its whole length.
            auto rod = std::make_shared<FlatPart>(*parts[0]);
            rod->thickness = 40;
            parts[0] = rod;
          }
          // Three steps: the axle's own parts do not collide, the undrilled plates do, and the
          // drilled ones do not. The middle step shows that the check really sees the crossing,
          // without which the last would prove nothing.
          EXPECT_EQ(sharedPairs(parts), std::vector<std::string>{});
          // The stack stops at 36, short of the axle's 40, so the plates stay clear of the upper
          // stop.
          for (const FlatPartPtr& layer : stack(t, 36)) parts.push_back(layer);
          EXPECT_FALSE(sharedPairs(parts).empty());
          // The extra 0.2 keeps some play in the holes even when the clearance is zero.
          EXPECT_EQ(sharedPairs(drilled(parts, clearance + 0.2)), std::vector<std::string>{});
        }
      }
    }
  }
}

TEST(Pin, LengthWithAndWithoutLockAndRefusals) {
  PinParams params;
  std::vector<FlatPartPtr> locked = pin(params, plywood(3), 0.1);
  ASSERT_EQ(locked.size(), 2u);
  EXPECT_EQ(locked[0]->id, "pasador");
  EXPECT_EQ(locked[0]->label, "PASADOR");
  EXPECT_EQ(locked[1]->id, "traba");
  EXPECT_EQ(locked[1]->label, "TRABA");
  // The lock adds 3 + 0.1 + 1.5 = 4.6 to the plain pin's 3 + 12 = 15, giving 19.6.
  const double total = 3 + 12 + 3 + 0.1 + 1.5;
  EXPECT_NEAR(ringBounds(locked[0]->nominal.outer).maxX, total, 1e-12);
  EXPECT_NEAR(locked[0]->axis["length"].get<double>(), total, 1e-12);
  EXPECT_EQ(locked[0]->axis["along"], "u");
  EXPECT_EQ(locked[0]->axis["profile"], "square");
  params.lock = false;
  std::vector<FlatPartPtr> plain = pin(params, plywood(3), 0.1);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NEAR(ringBounds(plain[0]->nominal.outer).maxX, 15, 1e-12);
  // Head 3t wide by default, body t: 3 × 6 + 12 × 3.
  EXPECT_NEAR(regionArea(plain[0]->nominal), 3 * 6 + 12 * 3, 1e-9);

  // A head exactly as wide as the body is refused too, and the three problems are joined in a
  // fixed order.
  EXPECT_EQ(errorOf<PinError>([] {
              pin(pinParamsOf(Json{{"length", 0}, {"width", 2}, {"headWidth", 2}}), plywood(3), 0);
            }),
            "el pasador necesita largo, y llego 0; el cuerpo no puede ser mas angosto que el "
            "espesor (3 mm); la cabeza tiene que ser mas ancha que el cuerpo (2 mm) o no hace de "
            "tope");
}

// The pin with its lock shares nothing; through a stack of layers drilled for it, it passes,
// also when its body is wider than the material.
TEST(Pin, PassesItsHolesAndLocks) {
  for (double width : {0.0, 2.0}) {  // times the thickness; 0 keeps the default
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        SCOPED_TRACE("width " + std::to_string(width) + "t, " + std::to_string(t) +
                     " mm, clearance " + std::to_string(clearance));
        PinParams params;
        // The stack below has the same height, 4t, so the plates fill the whole length between
        // head and lock.
        params.length = 4 * t;
        if (width > 0) params.width = width * t;
        std::vector<FlatPartPtr> parts = inNode("pasador", pin(params, plywood(t), clearance));
        EXPECT_EQ(sharedPairs(parts), std::vector<std::string>{});
        for (const FlatPartPtr& layer : stack(t, 4 * t)) parts.push_back(layer);
        std::vector<FlatPartPtr> cut = drilled(parts, clearance + 0.2);
        EXPECT_EQ(sharedPairs(cut), std::vector<std::string>{});
        // Holes for a square of the thickness would not let a wider body through.
        if (width > 0) {
          std::vector<FlatPartPtr> narrow;
          // The width is erased on copies, so `parts` stays as it was, and parts without an axis
          // record pass through unchanged.
          for (const FlatPartPtr& p : parts) {
            auto q = std::make_shared<FlatPart>(*p);
            if (!q->axis.is_null()) q->axis.erase("width");
            narrow.push_back(q);
          }
          // A collision is expected here, which proves that the holes above follow the pin's
          // recorded width.
          EXPECT_FALSE(sharedPairs(drilled(narrow, clearance + 0.2)).empty());
        }
      }
    }
  }
}

}  // namespace
}  // namespace varkel
