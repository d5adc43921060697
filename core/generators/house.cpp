// The house: gables whose sloped edges carry tabs up through slots in the roof panels, a floor
// tabbed into all four walls, corners closed by complementary combs, and the door and windows cut
// as holes.
#include "generators/house.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "generators/param_read.h"
#include "joinery/finger_joints.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns the parameters into the flat parts of a gabled house, each placed in space by its own
// frame. house, houseProblems, houseOpenings and houseSummary all start from readHouse; house then
// clamps the openings, refuses bad sizes, lays out the edge profiles, cuts each outline and places
// the parts. Edges that mate take the same finger count, worked out once, so changing one side of
// a joint means changing the other. houseOpenings and houseSummary go through the same openingsFor
// and roofProfile as house, which keeps what they report in step with what is cut.
struct HouseParams {
  double width, depth, wallHeight, roofRise, overhang, fingerWidth;
  bool door;
  double doorWidth, doorHeight;
  double windowsPerSide, windowWidth, windowHeight;
};

// The result is not validated yet: an outer size that is present but not a number stays in the
// struct as NaN until houseProblems refuses it.
HouseParams readHouse(const Json& params) {
  HouseParams p;
  p.width = paramNumber(params, "width", 140);
  p.depth = paramNumber(params, "depth", 100);
  p.wallHeight = paramNumber(params, "wallHeight", 80);
  p.roofRise = paramNumber(params, "roofRise", 45);
  p.overhang = paramNumber(params, "overhang", 6);
  p.fingerWidth = paramNumber(params, "fingerWidth", kHouseFingerWidth);
  // An absent door is the default one; a door set to nothing is no door.
  const Json* door = member(params, "door");
  // Empty, so every size looked up in it takes its default. It has to outlive doorSize and
  // windowSize, which are references.
  const Json noSize = Json::object();
  p.door = !door || door->is_object();
  const Json& doorSize = door && door->is_object() ? *door : noSize;
  p.doorWidth = numberParam(doorSize, "width", 26);
  p.doorHeight = numberParam(doorSize, "height", 42);
  p.windowsPerSide = paramNumber(params, "windowsPerSide", 2);
  const Json* window = member(params, "window");
  // Unlike the door, a window that is not an object only loses its sizes to the defaults;
  // windowsPerSide alone decides whether there are windows.
  const Json& windowSize = window && window->is_object() ? *window : noSize;
  p.windowWidth = numberParam(windowSize, "width", 22);
  p.windowHeight = numberParam(windowSize, "height", 20);
  return p;
}

struct Openings {
  std::optional<Vec2> door;  // width, height
  int windows = 0;
  double windowWidth = 0, windowHeight = 0;
};

// The widest of k windows centred at D/(k + 1) apart that leaves a thickness of wall between
// neighbours and between the end windows and the gables' inner faces.
double widestWindow(int k, double depth, double t) {
  const double spacing = depth / (k + 1);
  // An end window is centred one spacing from the wall's end, where the gable takes t and another
  // t of wall must remain, so half a window may reach spacing - 2t. With depth 100, t = 3 and k =
  // 2 the spacing is 33.33: this gives 54.67, the neighbours allow 30.33, and the result is 29.83.
  const double fromWalls = 2 * (spacing - 2 * t);
  const double limit = k > 1 ? std::min(spacing - t, fromWalls) : fromWalls;
  return limit - 0.5;
}

// Oversized openings are shrunk here rather than refused, which is why houseProblems has no
// message about them. No opening gets narrower or lower than one thickness.
Openings openingsFor(const HouseParams& p, double t) {
  Openings o;
  if (p.door) {
    // The width limit leaves a little over 2t of gable on each side. The height limit counts on
    // house cutting the door from 2t upwards, so a little over t remains below the eaves line.
    o.door = Vec2{std::max(t, std::min(p.doorWidth, p.width - 4 * t - 0.5)),
                  std::max(t, std::min(p.doorHeight, p.wallHeight - 3 * t - 0.5))};
  }
  o.windowWidth = p.windowWidth;
  o.windowHeight = p.windowHeight;
  if (p.windowsPerSide > 0) {
    int k = static_cast<int>(
        std::min<double>(kMaxWindowsPerSide, std::max(0.0, jsRound(p.windowsPerSide))));
    // Windows are dropped one at a time until the rest can be at least t wide. With depth 30, t =
    // 3 and five asked, the widest comes to -2.5, -0.5 and 2.5 for five, four and three, then 6.5
    // for two, so two remain.
    if (k > 0) {
      while (k > 1 && widestWindow(k, p.depth, t) < t) --k;
      const double widest = widestWindow(k, p.depth, t);
      o.windowWidth = std::max(t, std::min(p.windowWidth, widest));
      // Even a single window may not fit, and then the wall stays whole. The negated test also
      // catches NaN.
      if (!(widest >= t)) k = 0;
    }
    // house centres the windows vertically, so this keeps more than 2t of wall above and below
    // them.
    o.windowHeight = std::max(t, std::min(p.windowHeight, p.wallHeight - 4 * t - 0.5));
    o.windows = k;
  }
  return o;
}

// The roof's tab profile along one slope: a target 60 % wider than the walls' fingers.
FingerProfile roofProfile(const HouseParams& p, const ProfileContext& context, double slope) {
  const double t = context.thickness;
  // The margin keeps tabs away from the eave and the ridge: on a slope of 83.2 with t = 3 it is
  // the larger of 9 and 8.32.
  return tabProfileShiftedWithMargin(context, fingerCountFor(slope, 1.6 * p.fingerWidth),
                                     std::max(3 * t, 0.1 * slope));
}

// Openings that split a panel, or leave nothing of it, raise HouseError instead of yielding loose
// pieces.
Region onePiece(const char* id, const Ring& outline, std::vector<Ring> holes) {
  std::vector<Region> regions =
      cutPanel(simplifyRing(outline), {{"subtract", std::move(holes), {}}});
  if (regions.size() != 1) {
    throw HouseError(std::string("la pieza ") + id + " quedó partida en " +
                     jsNumber(static_cast<double>(regions.size())) + " pedazos");
  }
  return std::move(regions.front());
}

}  // namespace

// Keys that are not clamped pass through unchanged. A default door that the parameters left out is
// written explicitly, while a disabled door or a window count of zero or less leaves its entries
// as they came.
Json houseOpenings(const Json& params, double thickness) {
  const HouseParams p = readHouse(params);
  const Openings o = openingsFor(p, thickness);
  Json out = params.is_object() ? params : Json::object();
  if (o.door) out["door"] = Json{{"width", o.door->x}, {"height", o.door->y}};
  if (p.windowsPerSide > 0) {
    out["windowsPerSide"] = o.windows;
    out["window"] = Json{{"width", o.windowWidth}, {"height", o.windowHeight}};
  }
  return out;
}

std::vector<std::string> houseProblems(const Json& params, double thickness) {
  const HouseParams p = readHouse(params);
  const double t = thickness;
  const std::string tText = jsNumber(t);
  std::vector<std::string> problems;
  // The checks are written as negated comparisons so that NaN, which fails every comparison, is
  // reported like a size that is too small.
  if (!(p.width > 4 * t)) {
    problems.push_back("el ancho (" + jsNumber(p.width) + ") es muy chico para " + tText +
                       " mm de espesor");
  }
  if (!(p.depth > 4 * t)) {
    problems.push_back("el fondo (" + jsNumber(p.depth) + ") es muy chico para " + tText +
                       " mm de espesor");
  }
  if (!(p.wallHeight > 3 * t)) {
    problems.push_back("la pared (" + jsNumber(p.wallHeight) + ") es muy baja para " + tText +
                       " mm de espesor");
  }
  if (!(p.roofRise > 2 * t)) {
    problems.push_back("la cumbrera sube muy poco (" + jsNumber(p.roofRise) +
                       "); el techo queda casi plano y las lengüetas no agarran");
  }
  if (!(p.overhang >= 1)) {
    problems.push_back(
        "el vuelo tiene que ser de 1 mm o más, o el agujero del techo se sale del panel");
  }
  if (!(p.fingerWidth > 0)) problems.push_back("el ancho de diente debe ser mayor que cero");
  return problems;
}

GeneratorResult house(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  const HouseParams p = readHouse(params);
  const double t = material.thickness, c = fit.clearance;
  const Openings openings = openingsFor(p, t);
  std::vector<std::string> problems = houseProblems(params, t);
  if (!problems.empty()) throw HouseError(joinMessages(problems));

  const double W = p.width, D = p.depth, Hw = p.wallHeight, R = p.roofRise, ov = p.overhang;
  const double f = p.fingerWidth, v = W / 2, y = std::hypot(v, R);
  const double g = W - 2 * t, h = D - 2 * t;
  // b and x are counted on the floor's own edges, the inner width and depth, and reused for the
  // wall bottoms that receive its tabs. s serves both halves of each corner comb.
  const double b = fingerCountFor(g, f), x = fingerCountFor(h, f), s = fingerCountFor(Hw, f);
  const ProfileContext context{t, c, std::nullopt};

  FingerProfile roof;
  Ring gable, side, floor;
  try {
    roof = roofProfile(p, context, y);
    // The edges run from the bottom anticlockwise: floor notches, corner comb, two slopes, corner
    // comb. The margin of t on the bottom skips the corners, so the b notches span the floor's
    // width g.
    gable = panelWithEdges(
        {{0, 0}, {W, 0}, {W, Hw}, {v, Hw + R}, {0, Hw}},
        {EdgeSpec{notchProfileWithMargin(context, b, t)}, EdgeSpec{notchProfile(context, s)},
         EdgeSpec{roof}, EdgeSpec{roof}, EdgeSpec{notchProfile(context, s)}});
    // The shifted profile on the upright edges is the complement of the gable's; using the same
    // one on both would make the fingers collide. The top edge stays plain because only the gables
    // carry roof tabs.
    side =
        rectPanelWithEdges(D, Hw,
                           {EdgeSpec{notchProfileWithMargin(context, x, 0), t, t},
                            EdgeSpec{notchProfileShifted(context, s)}, EdgeSpec{std::nullopt, t, t},
                            EdgeSpec{notchProfileShifted(context, s)}});
    floor =
        rectPanelWithEdges(g, h,
                           {EdgeSpec{tabProfile(context, b)}, EdgeSpec{tabProfile(context, x)},
                            EdgeSpec{tabProfile(context, b)}, EdgeSpec{tabProfile(context, x)}});
  } catch (const JointError& e) {
    throw HouseError(std::string("no se puede armar la unión: ") + e.what());
  }

  // One set of slots serves both roof panels: the tabs lie symmetric about the slope's middle.
  const std::vector<Interval> tabs = deviatedSegments(y, roof);
  // Without tabs there would be no slots either, and nothing would hold the roof panels.
  if (tabs.empty()) {
    throw HouseError("el faldón quedó sin lengüetas: agrandá la casa o achicá el diente");
  }
  std::vector<Ring> slots;
  for (auto [a0, a1] : tabs) {
    for (double across : {ov, ov + D - t}) {
      // Slot positions are measured from the panel's eave corner, hence the ov added to both
      // directions. Each slot is c wider than the gable's thickness and c / 2 longer than its tab:
      // with t = 3 and c = 0.2, 3.2 wide and 0.1 longer.
      slots.push_back(
          rectRingCorners(ov + a0 - c / 4, across - c / 2, ov + a1 + c / 4, across + t + c / 2));
    }
  }
  std::vector<Ring> door;
  if (openings.door) {
    const double dw = openings.door->x, dh = openings.door->y;
    door.push_back(rectRingCorners((W - dw) / 2, 2 * t, (W + dw) / 2, 2 * t + dh));
  }
  std::vector<Ring> windows;
  // With no windows this is just D, and the loop below does not run. For D = 100 and two windows
  // 22 wide, the cuts span 22.33 to 44.33 and 55.67 to 77.67, mirror images, so one outline fits
  // both side walls.
  const double spacing = D / (openings.windows + 1);
  const double ww = openings.windowWidth, wh = openings.windowHeight;
  for (int j = 1; j <= openings.windows; ++j) {
    windows.push_back(
        rectRingCorners(j * spacing - ww / 2, (Hw - wh) / 2, j * spacing + ww / 2, (Hw + wh) / 2));
  }

  const Region roofPanel = onePiece("techo", rectRing(y + ov, D + 2 * ov), slots);
  const Region sideWall = onePiece("pared", side, windows);
  // Unit direction up the slope. For a width of 140 and a rise of 45 it is (0.841, 0.541), so an
  // overhang of 6 sets the eave 5.05 outwards and 3.24 down, which is where the roof frames start.
  const double cx = v / y, cz = R / y;
  GeneratorResult result{"casa", "Casa a dos aguas", {}, {W + 2 * cx * ov, D + 2 * ov, Hw + R}};
  auto add = [&](const char* id, const char* label, Region region, const Frame& frame) {
    result.parts.push_back(makeGeneratorPart(id, label, material, std::move(region), frame));
  };
  add("frente", "FRENTE", onePiece("frente", gable, door),
      makeFrame({0, t, 0}, {1, 0, 0}, {0, -1, 0}));
  add("fondo", "FONDO", onePiece("fondo", gable, {}),
      makeFrame({W, D - t, 0}, {-1, 0, 0}, {0, 1, 0}));
  add("pared-izq", "PARED I", sideWall, makeFrame({t, D, 0}, {0, -1, 0}, {-1, 0, 0}));
  add("pared-der", "PARED D", sideWall, makeFrame({W - t, 0, 0}, {0, 1, 0}, {1, 0, 0}));
  add("piso", "PISO", onePiece("piso", floor, {}),
      makeFrame({W - t, t, t}, {-1, 0, 0}, {0, 0, -1}));
  add("techo-der", "TECHO D", roofPanel,
      makeFrame({W + cx * ov, D + ov, Hw - cz * ov}, {-cx, 0, cz}, {cz, 0, cx}));
  add("techo-izq", "TECHO I", roofPanel,
      makeFrame({-cx * ov, -ov, Hw - cz * ov}, {cx, 0, cz}, {-cz, 0, cx}));
  return result;
}

// Clearance is zero here, but the tab count and margin come from roofProfile as in house. A width
// of 140 with a rise of 45 gives a slope of 83.2 and a pitch of 32.7 degrees.
HouseSummary houseSummary(const Json& params, const MaterialInfo& material) {
  const HouseParams p = readHouse(params);
  const double v = p.width / 2, y = std::hypot(v, p.roofRise);
  const FingerProfile roof = roofProfile(p, {material.thickness, 0, std::nullopt}, y);
  HouseSummary summary;
  summary.slope = y;
  summary.pitchDeg = std::atan2(p.roofRise, v) * 180 / std::numbers::pi;
  summary.roofTabs = static_cast<int>(deviatedSegments(y, roof).size());
  summary.tabWidth = segmentWidth(y, roof.fingers, roof.margin);
  summary.ridgeHeight = p.wallHeight + p.roofRise;
  return summary;
}

std::vector<FlatPartPtr> buildHouse(const GeneratorInput& input) {
  return house(input.params, input.material, readFit(input.fit)).parts;
}

}  // namespace varkel
