// Sliding lids: the lid with its finger pull, the rails inside a box and the standalone rails.
#include "generators/sliding_lid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/document.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Works out the flat outlines and placements of a lid that slides out through the front (y = 0)
// and of the rails that hold it, either inside a box or standing alone. Each variant first reads
// its parameters into a settings struct, lists what is wrong with them in a problems function, and
// then stacks support, lid and optional upper guide along z with the play left above the lid. The
// standalone builder runs its own checks and throws. The box builder refuses only a rail cut into
// pieces, so slidingLidInBoxProblems has to be consulted before it.
constexpr double kMinPlay = 0.2;
constexpr double kMaxPlay = 6;
// The least rail that still holds the lid: 1.5 mm, with a hair of tolerance for typed values.
constexpr double kHold = 1.499999;

std::string playProblem() {
  return "la holgura de deslizamiento tiene que estar entre " + jsNumber(kMinPlay) + " y " +
         jsNumber(kMaxPlay) + " mm";
}

// The distance is negative because the lid leaves towards y = 0, and its own full length takes it
// clear of the rails.
Json slideRecord(double length) { return Json{{"axis", "v"}, {"distance", -length}}; }

Frame flatAt(double x, double y, double z) { return makeFrame({x, y, z}, {1, 0, 0}, {0, 0, 1}); }

// The generator part is copied into a new FlatPart so that the slide record can be set on it.
FlatPartPtr lidPart(const MaterialInfo& material, double width, double length, const Frame& frame) {
  auto part = std::make_shared<FlatPart>(*makeGeneratorPart(
      "tapa", "TAPA DESLIZANTE", material, makeRegion(lidWithPull(width, length)), frame));
  part->slide = slideRecord(length);
  return part;
}

// The single region a rail piece must stay.
Region onePiece(const std::string& id, std::vector<Region> regions) {
  // An empty result is refused too, which keeps front() below valid.
  if (regions.size() != 1) {
    throw BoxError("la pieza " + id + " quedo partida en " +
                   jsNumber(static_cast<double>(regions.size())) +
                   " pedazos: las uniones se comen la pieza");
  }
  return std::move(regions.front());
}

// Tabs spread evenly along a span: their count, width and centres.
struct TabRow {
  double width = 0;
  std::vector<double> centres;
};

// At least two tabs are made, and the width is capped at the centre spacing so that neighbours
// cannot overlap. With span 94 and fingerWidth 10, m = floor(94 / 20) = 4, the spacing is 94 / 5 =
// 18.8 and the tabs stay 10 wide. The fingerWidth must be above zero, since it divides the span.
TabRow tabRow(double start, double span, double fingerWidth) {
  const int m = std::max(2, static_cast<int>(std::floor(span / (2 * fingerWidth))));
  TabRow row;
  row.width = std::min(fingerWidth, span / (m + 1));
  for (int k = 1; k <= m; ++k) row.centres.push_back(start + k * span / (m + 1));
  return row;
}

struct StandaloneSettings {
  double openingWidth, openingDepth, play, rail, overhang;
  bool uRail, upperGuide;
};

StandaloneSettings standaloneSettings(const Json& params, const MaterialInfo& material,
                                      const FitSettings& fit) {
  StandaloneSettings s;
  s.openingWidth = numberParam(params, "openingWidth", 150);
  s.openingDepth = numberParam(params, "openingDepth", 100);
  s.play = slidePlayFor(params, fit);
  const double guide = numberParam(params, "guideWidth", 0);
  // The lid is p/2 short of the opening on each side, so a rail has to cover that gap before it
  // covers 1.5 mm of lid.
  const double hold = s.play / 2 + 1.5;
  // A given guide narrower than `hold` is widened to it; zero or less means the default. With
  // thickness 3, play 0.2 gives max(3, 1.6) = 3 and play 4 gives max(3, 3.5) = 3.5.
  s.rail = std::max(guide > 0 ? guide : std::max(material.thickness, hold), hold);
  s.overhang = numberParam(params, "lidOverhang", 0);
  const Json* rail = member(params, "rail");
  // Anything but "sides", a missing value included, gives the U rail.
  s.uRail = !(rail && *rail == "sides");
  s.upperGuide = boolOr(member(params, "upperGuide"), true);
  return s;
}

}  // namespace

Ring lidWithPull(double width, double length) {
  // The pull shrinks with narrow lids: a width of 80 gives a radius of 10, and from 112 upwards it
  // stays at 14.
  const double radius = std::min(14.0, width / 8);
  Ring ring{{0, 0}};
  // Nine points from angle π to 2π, where the sine is not positive, so the arc runs left to right
  // below y = 0 and continues the edge begun at (0, 0).
  for (int k = 0; k <= 8; ++k) {
    const double angle = std::numbers::pi + k * std::numbers::pi / 8;
    ring.push_back({width / 2 + radius * std::cos(angle), radius * std::sin(angle)});
  }
  ring.push_back({width, 0});
  ring.push_back({width, length});
  ring.push_back({0, length});
  return ring;
}

// A numeric parameter is returned as it stands, even out of range; the problems functions are what
// reject it. Only the play taken from the fit is raised to at least 0.2.
double slidePlayFor(const Json& params, const FitSettings& fit) {
  if (const Json* play = member(params, "slidePlay"); play && play->is_number()) {
    return play->get<double>();
  }
  return std::max(0.2, fit.movingPlay());
}

BoxSlidingSettings boxSlidingSettings(const Json& params, double width, double depth, double height,
                                      double thickness, double fingerWidth,
                                      const FitSettings& fit) {
  BoxSlidingSettings s;
  s.width = width;
  s.depth = depth;
  s.height = height;
  s.thickness = thickness;
  s.clearance = fit.clearance;
  s.play = slidePlayFor(params, fit);
  // Guide widths are measured from the outside of the box, so they include the wall thickness
  // under them. With thickness 3, play 0.2 gives max(6, 4.6) = 6 and play 4 gives max(6, 6.5) =
  // 6.5. Unlike the standalone rail, a given width is not widened here, only checked later.
  const double standard = std::max(2 * thickness, thickness + s.play / 2 + 1.5);
  s.guideWidth = numberParam(params, "guideWidth", standard);
  s.guideBackWidth = numberParam(params, "guideBackWidth", standard);
  s.fingerWidth = fingerWidth;
  s.upperGuide = boolOr(member(params, "upperGuide"), true);
  return s;
}

std::vector<std::string> slidingLidInBoxProblems(const BoxSlidingSettings& s) {
  const double t = s.thickness, p = s.play, g = s.guideWidth, gb = s.guideBackWidth;
  std::vector<std::string> problems;
  if (p < kMinPlay || p > kMaxPlay) problems.push_back(playProblem());
  // A guide no wider than the wall would not reach past it, and two guides of half the box width
  // would close the opening.
  if (g <= t || 2 * g >= s.width) problems.push_back("el ancho de guía no deja paso para la tapa");
  if (gb <= t || gb >= s.depth - t) {
    problems.push_back("el soporte trasero no deja paso para la tapa");
  }
  // The lid's edge lies at t + p/2 and the guide reaches g, so the difference is the overlap that
  // retains the lid: t = 3, p = 0.4 and g = 6 leave 2.8.
  if (g - t - p / 2 < kHold) problems.push_back("la guía lateral no alcanza a retener la tapa");
  if (gb - t - p / 2 < kHold) problems.push_back("la guía trasera no alcanza a retener la tapa");
  // The left side is the height of the support's underside, which has to stay above one thickness.
  if (s.height - 2 * t - p <= t) {
    problems.push_back("el alto no deja lugar para el carril de la tapa");
  }
  return problems;
}

// Heights are counted down from the wall top H. With H = 60, t = 3 and p = 0.4 the support fills
// 53.6 to 56.6, the lid 56.6 to 59.6, and the upper guide starts at 60. The wall features and the
// rail tabs share the same two tab rows, so a change to one side of a joint has to be made on the
// other.
SlidingLidInBox slidingLidInBox(const BoxSlidingSettings& s, const MaterialInfo& material) {
  const double W = s.width, D = s.depth, H = s.height, t = s.thickness;
  const double c = s.clearance, p = s.play, g = s.guideWidth, gb = s.guideBackWidth;
  const TabRow along = tabRow(t, D - 2 * t, s.fingerWidth);   // tabs into the side walls
  const TabRow across = tabRow(t, W - 2 * t, s.fingerWidth);  // tabs into the back wall
  const double gD = along.width, gW = across.width;
  // The slots take the support's thickness plus the clearance, half of it above and half below.
  const double z0 = H - 2 * t - p - c / 2, z1 = H - t - p + c / 2;

  SlidingLidInBox out;
  // The front stops below the lid between the side walls: the lid leaves through there.
  out.walls["frente"].push_back({"subtract", {rectRingCorners(t, H - t - p, W - t, H + t)}, {}});
  // A mirrored wall measures its x from the opposite end, hence D - y. The row is symmetrical
  // about the middle of the depth, so the positions come out the same in reverse order.
  auto sideWall = [&](const std::string& id, bool mirrored) {
    Feature tabs{"add", {}, {}}, slots{"subtract", {}, {}};
    for (double y : along.centres) {
      const double x = mirrored ? D - y : y;
      // Tabs keep their nominal width and rise one thickness above the wall; the clearance goes
      // into the slots and mortises that receive them.
      if (s.upperGuide) tabs.rings.push_back(rectRingCorners(x - gD / 2, H, x + gD / 2, H + t));
      slots.rings.push_back(rectRingCorners(x - (gD + c) / 2, z0, x + (gD + c) / 2, z1));
    }
    out.walls[id].push_back(std::move(tabs));
    out.walls[id].push_back(std::move(slots));
  };
  sideWall("lat-izq", true);
  sideWall("lat-der", false);
  Feature backTabs{"add", {}, {}}, backSlots{"subtract", {}, {}};
  for (double xk : across.centres) {
    const double x = W - xk;
    if (s.upperGuide) backTabs.rings.push_back(rectRingCorners(x - gW / 2, H, x + gW / 2, H + t));
    backSlots.rings.push_back(rectRingCorners(x - (gW + c) / 2, z0, x + (gW + c) / 2, z1));
  }
  out.walls["fondo"].push_back(std::move(backTabs));
  out.walls["fondo"].push_back(std::move(backSlots));

  // The lid starts at the front face and stops p/2 before the inner face of the back wall.
  const double lidLength = D - t - p / 2;
  out.parts.push_back(lidPart(material, W - 2 * t - p, lidLength, flatAt(t + p / 2, 0, H - t - p)));

  if (s.upperGuide) {
    // The U is open at y = 0, with side arms g wide and a back gb deep.
    Ring u{{0, 0}, {g, 0}, {g, D - gb}, {W - g, D - gb}, {W - g, 0}, {W, 0}, {W, D}, {0, D}};
    Feature mortises{"subtract", {}, {}};
    // The mortises are open at the outer edge and reach t + c inwards, so the wall tabs can enter
    // with clearance on their inner side.
    for (double y : along.centres) {
      mortises.rings.push_back(rectRingCorners(0, y - (gD + c) / 2, t + c, y + (gD + c) / 2));
      mortises.rings.push_back(rectRingCorners(W - t - c, y - (gD + c) / 2, W, y + (gD + c) / 2));
    }
    for (double x : across.centres) {
      mortises.rings.push_back(rectRingCorners(x - (gW + c) / 2, D - t - c, x + (gW + c) / 2, D));
    }
    out.parts.push_back(makeGeneratorPart("guia-superior", "GUÍA SUPERIOR U", material,
                                          onePiece("guia-superior", cutPanel(u, {mortises})),
                                          flatAt(0, 0, H)));
  }

  // The support lies between the walls, and its arms begin at y = t because the front wall still
  // stands at this height.
  Ring inner{{t, t},     {g, t},     {g, D - gb},    {W - g, D - gb},
             {W - g, t}, {W - t, t}, {W - t, D - t}, {t, D - t}};
  Feature tabs{"add", {}, {}};
  // Each tab runs from the outer face of the box across the full arm, so that adding it overlaps
  // the U and leaves one region.
  for (double y : along.centres) {
    tabs.rings.push_back(rectRingCorners(0, y - gD / 2, g, y + gD / 2));
    tabs.rings.push_back(rectRingCorners(W - g, y - gD / 2, W, y + gD / 2));
  }
  for (double x : across.centres) {
    tabs.rings.push_back(rectRingCorners(x - gW / 2, D - gb, x + gW / 2, D));
  }
  out.floor = H - 2 * t - p;
  out.parts.push_back(makeGeneratorPart("soporte-inferior", "SOPORTE INFERIOR U", material,
                                        onePiece("soporte-inferior", cutPanel(inner, {tabs})),
                                        flatAt(0, 0, out.floor)));
  // With the guide, the wall tabs end level with its upper face.
  out.top = s.upperGuide ? H + t : H;
  return out;
}

std::vector<std::string> slidingLidProblems(const Json& params, const MaterialInfo& material,
                                            const FitSettings& fit) {
  const StandaloneSettings s = standaloneSettings(params, material, fit);
  std::vector<std::string> problems;
  if (s.play < kMinPlay || s.play > kMaxPlay) problems.push_back(playProblem());
  // Written as a negated comparison so that NaN is refused as well.
  if (!(s.openingWidth > 0)) {
    problems.push_back("el ancho de apertura tiene que ser mayor que cero");
  }
  if (!(s.openingDepth > 0)) {
    problems.push_back("el fondo de apertura tiene que ser mayor que cero");
  }
  if (s.rail - s.play / 2 < kHold) problems.push_back("el carril no alcanza a retener la tapa");
  if (2 * s.rail >= s.openingWidth) {
    problems.push_back("los carriles tapan la apertura: no queda paso");
  }
  if (s.uRail && s.rail >= s.openingDepth) problems.push_back("el tramo trasero tapa la apertura");
  if (s.overhang < 0) problems.push_back("el frente sobresaliente no puede ser negativo");
  return problems;
}

GeneratorResult slidingLid(const Json& params, const MaterialInfo& material,
                           const FitSettings& fit) {
  // Every problem found is reported in one exception, and nothing is built before the list is
  // empty.
  std::vector<std::string> problems = slidingLidProblems(params, material, fit);
  if (!problems.empty()) throw SlidingLidError(joinMessages(problems));
  const StandaloneSettings s = standaloneSettings(params, material, fit);
  const double t = material.thickness, p = s.play, r = s.rail;
  const double Wo = s.openingWidth, Do = s.openingDepth;

  GeneratorResult result{"tapa-deslizante", "Tapa deslizante", {}, {}};
  // The overhang lengthens the lid and the frame moves forward by the same amount, so the back
  // edge stays put. With a U rail, Do = 100, p = 0.4 and an overhang of 10, the lid is 109.8 long
  // and runs from y = -10 to 99.8.
  const double lidLength = (s.uRail ? Do - p / 2 : Do) + s.overhang;
  result.parts.push_back(lidPart(material, Wo - p, lidLength, flatAt(p / 2, -s.overhang, t)));

  // The rails stop 1 mm short of the front.
  auto rails = [&](double z, const std::string& uId, const std::string& uName,
                   const std::string& sideId, const std::string& sideName) {
    const Frame frame = flatAt(0, 0, z);
    if (s.uRail) {
      Ring u{{0, 1},      {r, 1},  {r, Do - r}, {Wo - r, Do - r},
             {Wo - r, 1}, {Wo, 1}, {Wo, Do},    {0, Do}};
      result.parts.push_back(makeGeneratorPart(uId, uName + " U", material, makeRegion(u), frame));
      return;
    }
    result.parts.push_back(makeGeneratorPart(sideId + "-izq", sideName + " I", material,
                                             makeRegion(rectRingCorners(0, 1, r, Do)), frame));
    result.parts.push_back(makeGeneratorPart(sideId + "-der", sideName + " D", material,
                                             makeRegion(rectRingCorners(Wo - r, 1, Wo, Do)),
                                             frame));
  };
  // The guide's underside is the support, the lid and the play added up: 2t + p.
  if (s.upperGuide) rails(2 * t + p, "guia-superior", "GUÍA SUPERIOR", "guia", "GUÍA");
  rails(0, "soporte-inferior", "SOPORTE INFERIOR", "soporte", "SOPORTE");
  result.size = {Wo, Do, s.upperGuide ? 3 * t + p : 2 * t};
  return result;
}

std::vector<FlatPartPtr> buildSlidingLid(const GeneratorInput& input) {
  return slidingLid(input.params, input.material, readFit(input.fit)).parts;
}

}  // namespace varkel
