// The storage rack, whose shelves pass their end tabs through slots in two sides, and the drawer
// unit: the rack that fits its drawers, with one open box per level that slides out the front.
#include "generators/racks.h"

#include <algorithm>
#include <cmath>

#include "generators/box.h"
#include "generators/param_read.h"
#include "joinery/finger_joints.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Builds an open rack from two slotted sides and a stack of identical shelves, and a drawer unit
// made of that rack plus one lidless box per level. Both collect their validation messages and
// throw them joined before any geometry is made. The drawer unit turns its drawer measures into
// rack parameters, so the rack's checks, warnings and construction serve both. X runs across the
// rack, Y from front to back and Z upward, and drawers slide out toward negative Y.
struct RackParams {
  double innerWidth, depth, levels, levelHeight, fingerWidth;
};

RackParams readRack(const Json& params) {
  return {paramNumber(params, "innerWidth", 160), paramNumber(params, "depth", 120),
          paramNumber(params, "levels", 3), paramNumber(params, "levelHeight", 70),
          paramNumber(params, "fingerWidth", kRackFingerWidth)};
}

struct DrawerParams {
  double drawerWidth, drawerDepth, drawers, drawerHeight, sideClearance, fingerWidth;
};

DrawerParams readDrawers(const Json& params) {
  return {paramNumber(params, "drawerWidth", 150),
          paramNumber(params, "drawerDepth", 120),
          paramNumber(params, "drawers", 3),
          paramNumber(params, "drawerHeight", 60),
          paramNumber(params, "sideClearance", 0.5),
          paramNumber(params, "fingerWidth", kRackFingerWidth)};
}

bool isWholeAtLeastOne(double n) { return std::isfinite(n) && n >= 1 && n == std::floor(n); }

// The levels built: a file may ask for more than the panel offers.
int levelCount(double levels) {
  // Capped while still a double, so a huge count cannot overflow the int. Callers check first that
  // it is whole and at least one.
  return static_cast<int>(std::min(levels, static_cast<double>(kMaxRackLevels)));
}

double rackHeight(const RackParams& p, double t) {
  // n levels need n + 1 plates, floor and top included: 3 levels of 70 in 3 mm material give 12 +
  // 210 = 222.
  const int n = levelCount(p.levels);
  return (n + 1) * t + n * p.levelHeight;
}

Region onePiece(std::vector<Region> regions, const std::string& what) {
  // A cut that leaves nothing is refused as well as a split one, so front() below has an element
  // to move.
  if (regions.size() != 1) {
    throw RackError(what + " quedo partido en " + jsNumber(static_cast<double>(regions.size())) +
                    " pedazos");
  }
  return std::move(regions.front());
}

// The frame axis that runs most along Y, and the drawer's way out along it.
Json slideOutOfTheFront(const Frame& frame, double depth) {
  const std::pair<const char*, Vec3> axes[] = {{"u", frame.u}, {"v", frame.v}, {"n", frame.n}};
  const auto* best = std::max_element(std::begin(axes), std::end(axes), [](auto& a, auto& b) {
    return std::fabs(a.second.y) < std::fabs(b.second.y);
  });
  if (std::fabs(best->second.y) < 0.5) return nullptr;
  // The sign cancels the axis's own direction, so the drawer moves toward −Y whichever way the
  // part faces: at depth 120 an axis along +Y gets −84 and one along −Y gets +84.
  const double sign = best->second.y > 0 ? 1 : -1;
  return Json{{"axis", best->first}, {"distance", -sign * 0.7 * depth}};
}

}  // namespace

std::vector<std::string> rackProblems(const Json& params, double thickness) {
  const RackParams p = readRack(params);
  const double t = thickness;
  const std::string twoT = jsNumber(2 * t);
  std::vector<std::string> problems;
  if (!isWholeAtLeastOne(p.levels)) {
    problems.push_back("un estante necesita al menos un nivel, y en numero entero");
  }
  // The negated comparisons make NaN fail the tests, and the messages are gathered rather than
  // stopping at the first.
  if (!(p.innerWidth > 2 * t)) {
    problems.push_back("el ancho interior (" + jsNumber(p.innerWidth) +
                       ") no supera dos espesores (" + twoT + ")");
  }
  if (!(p.depth > 2 * t)) {
    problems.push_back("la profundidad (" + jsNumber(p.depth) + ") no supera dos espesores (" +
                       twoT + ")");
  }
  if (!(p.levelHeight > t)) {
    problems.push_back("la altura de nivel (" + jsNumber(p.levelHeight) +
                       ") no deja hueco: no supera un espesor");
  }
  if (!(p.fingerWidth > 0)) problems.push_back("el ancho de diente debe ser mayor que cero");
  return problems;
}

std::vector<std::string> rackWarnings(const Json& params, double thickness) {
  const RackParams p = readRack(params);
  if (!isWholeAtLeastOne(p.levels) || !(p.depth > 0)) return {};
  const double height = rackHeight(p, thickness);
  // At depth 120 the limit is 720 mm, so a 222 mm rack gives no notice; at depth 30 the limit is
  // 180 and it does.
  if (!(height > 6 * p.depth)) return {};
  return {jsNumber(jsRound(height)) + " mm de alto con " + jsNumber(p.depth) +
          " de fondo no para en pie: sin trasera, el fondo es lo unico que lo sostiene"};
}

GeneratorResult rack(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  std::vector<std::string> problems = rackProblems(params, material.thickness);
  if (!problems.empty()) throw RackError(joinMessages(problems));
  const RackParams p = readRack(params);
  const double t = material.thickness, c = fit.clearance, D = p.depth, f = p.fingerWidth;
  const double U = p.innerWidth + 2 * t, Ht = rackHeight(p, t);
  const int n = levelCount(p.levels);

  // The shelf spans the full outer width and is notched at both ends, so the tabs left between the
  // notches reach through the sides' thickness.
  Feature ends{"subtract", {}, {}};
  for (auto [e0, e1] : alternateBands(0, D, f, false)) {
    ends.rings.push_back(rectRingCorners(0, e0, t, e1));
    ends.rings.push_back(rectRingCorners(U - t, e0, U, e1));
  }
  const Region shelf = onePiece(cutPanel(rectRing(U, D), {ends}), "el estante");

  Feature right{"subtract", {}, {}}, left{"subtract", {}, {}};
  // Same range and finger width as the shelf's notches but the opposite phase, so the slots fall
  // where the shelf keeps its tabs. Change both calls together.
  const std::vector<Interval> tabs = alternateBands(0, D, f, true);
  for (int k = 0; k <= n; ++k) {
    // The pitch is one plate plus one opening: with t = 3 and 70 mm levels the slots start at 0,
    // 73, 146 and 219. The first and last lie along the panel's bottom and top edges.
    const double z = k * (t + p.levelHeight);
    for (auto [e0, e1] : tabs) {
      right.rings.push_back(grownRect(e0, z, e1, z + t, c));
      // The left side's local x runs from back to front, so its bands are mirrored: 15..30 on a
      // depth of 120 becomes 90..105. This must agree with the frame of lat-izq, which starts at y
      // = D and runs toward −Y.
      left.rings.push_back(grownRect(D - e1, z, D - e0, z + t, c));
    }
  }
  GeneratorResult result{"estante", "Estante para cajas", {}, {U, D, Ht}};
  result.parts.push_back(makeGeneratorPart(
      "lat-izq", "LATERAL I", material, onePiece(cutPanel(rectRing(D, Ht), {left}), "el lateral"),
      makeFrame({t, D, 0}, {0, -1, 0}, {-1, 0, 0})));
  result.parts.push_back(makeGeneratorPart(
      "lat-der", "LATERAL D", material, onePiece(cutPanel(rectRing(D, Ht), {right}), "el lateral"),
      makeFrame({U - t, 0, 0}, {0, 1, 0}, {1, 0, 0})));
  for (int k = 0; k <= n; ++k) {
    // Ids count from 1 but labels count from the floor, so estante-2 carries the label ESTANTE 1.
    const std::string number = jsNumber(k);
    result.parts.push_back(makeGeneratorPart(
        "estante-" + jsNumber(k + 1), k == 0 ? "PISO" : "ESTANTE " + number, material, shelf,
        makeFrame({0, 0, k * (t + p.levelHeight)}, {1, 0, 0}, {0, 0, 1})));
  }
  return result;
}

// The opening exceeds the drawer box by sc on both sides but by a single sc in height, since the
// drawer rests on its shelf. Drawers of 150 × 60 with t = 3 and sc = 0.5 give an opening of 157 ×
// 66.5 around a box of 156 × 66.
Json drawerRackAsRack(const Json& params, const MaterialInfo& material) {
  const DrawerParams p = readDrawers(params);
  const double t = material.thickness, sc = p.sideClearance;
  return Json{{"innerWidth", p.drawerWidth + 2 * t + 2 * sc},
              {"depth", p.drawerDepth},
              {"levels", p.drawers},
              {"levelHeight", p.drawerHeight + 2 * t + sc},
              {"fingerWidth", p.fingerWidth}};
}

std::vector<std::string> drawerRackProblems(const Json& params, const MaterialInfo& material) {
  const DrawerParams p = readDrawers(params);
  const double t = material.thickness, sc = p.sideClearance;
  const std::string twoT = jsNumber(2 * t);
  std::vector<std::string> problems;
  if (!isWholeAtLeastOne(p.drawers)) {
    problems.push_back("una cajonera necesita al menos un cajon, y en numero entero");
  }
  if (!(sc >= 0)) problems.push_back("la holgura no puede ser negativa");
  if (sc > 5) {
    problems.push_back(jsNumber(sc) + " mm de holgura por lado no es un ajuste: el cajon baila");
  }
  if (!(p.drawerWidth > 2 * t)) {
    problems.push_back("el ancho del cajon (" + jsNumber(p.drawerWidth) +
                       ") no supera dos espesores (" + twoT + ")");
  }
  if (!(p.drawerDepth > 2 * t)) {
    problems.push_back("la profundidad (" + jsNumber(p.drawerDepth) +
                       ") no supera dos espesores (" + twoT + ")");
  }
  if (!(p.drawerHeight > 2 * t)) {
    problems.push_back("el alto del cajon (" + jsNumber(p.drawerHeight) +
                       ") no supera dos espesores (" + twoT + ")");
  }
  if (!(p.fingerWidth > 0)) problems.push_back("el ancho de diente debe ser mayor que cero");
  // The derived rack is checked once the drawer's own measures pass, so one bad value is not
  // reported twice in different terms.
  if (!problems.empty()) return problems;
  return rackProblems(drawerRackAsRack(params, material), t);
}

std::vector<std::string> drawerRackWarnings(const Json& params, const MaterialInfo& material) {
  // The height judged is the derived rack's, with walls, shelves and clearance included.
  return rackWarnings(drawerRackAsRack(params, material), material.thickness);
}

GeneratorResult drawerRack(const Json& params, const MaterialInfo& material,
                           const FitSettings& fit) {
  std::vector<std::string> problems = drawerRackProblems(params, material);
  if (!problems.empty()) throw DrawerRackError(joinMessages(problems));
  const DrawerParams p = readDrawers(params);
  const double t = material.thickness, sc = p.sideClearance;
  const Json rackParams = drawerRackAsRack(params, material);
  // Read back from the rack's parameters so that drawers and shelves share one pitch.
  const double levelHeight = rackParams["levelHeight"].get<double>();

  GeneratorResult result = rack(rackParams, material, fit);
  result.id = "cajonera";
  result.label = "Cajonera";
  const Json drawerParams{{"width", p.drawerWidth + 2 * t},
                          {"depth", p.drawerDepth},
                          {"height", p.drawerHeight + 2 * t},
                          {"lid", false},
                          {"fingerWidth", p.fingerWidth}};
  const std::vector<FlatPartPtr> drawer = box(drawerParams, material, fit).parts;
  const int n = levelCount(p.drawers);
  for (int k = 0; k < n; ++k) {
    // The drawer stands on top of shelf k, one clearance in from the left side: for t = 3, sc =
    // 0.5 and 66.5 mm levels, k = 1 gives x = 3.5 and z = 72.5.
    const Vec3 at{t + sc, 0, k * (t + levelHeight) + t};
    const std::string number = jsNumber(k + 1);
    for (const FlatPartPtr& part : drawer) {
      // The box is built once, so each level takes its own copy; editing the original would carry
      // one level's id and position into the next.
      auto placed = std::make_shared<FlatPart>(*part);
      placed->id = "cajon-" + number + "-" + part->id;
      placed->label = "CAJÓN " + number + " · " + part->label;
      placed->frame.origin = add3(part->frame.origin, at);
      placed->slide = slideOutOfTheFront(placed->frame, p.drawerDepth);
      result.parts.push_back(std::move(placed));
    }
  }
  return result;
}

std::vector<FlatPartPtr> buildRack(const GeneratorInput& input) {
  // Building comes first, so a refused rack throws before any notice is sent.
  GeneratorResult result = rack(input.params, input.material, readFit(input.fit));
  for (const std::string& warning : rackWarnings(input.params, input.material.thickness)) {
    input.notice(warning);
  }
  return std::move(result.parts);
}

std::vector<FlatPartPtr> buildDrawerRack(const GeneratorInput& input) {
  GeneratorResult result = drawerRack(input.params, input.material, readFit(input.fit));
  for (const std::string& warning : drawerRackWarnings(input.params, input.material)) {
    input.notice(warning);
  }
  return std::move(result.parts);
}

}  // namespace varkel
