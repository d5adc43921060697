// The rib: problems of its fins and slots, then the slotted disc.
#include "generators/rib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generators/param_read.h"
#include "joinery/finger_joints.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Builds a rib: a disc with a centre bore and one radial slot per fin. The parameters are read and
// bounded first, then a single list of problems is made that mixes fatal ones with mere advice.
// Building throws on the first fatal one, cuts the bore and slots from the disc, and refuses a
// result that is empty or in pieces. After a successful build the problems are listed again, and
// what is left goes out as notices.
constexpr double kTwoPi = 2 * std::numbers::pi;
// The furthest, in mm, that a circle's straight segments may stray from the true arc.
constexpr double kChordTolerance = 0.05;
// Largest measure a rib file may give, mm.
constexpr double kMaxRibLength = 1e6;

// Both angles are in radians; `angle` is the fin's direction from the disc's centre.
struct Fin {
  double angle = 0;
  double dihedral = std::numbers::pi / 2;
};

// `bore` is a radius, like `slotStart`: both are distances from the centre and are compared
// directly.
struct RibParams {
  double radius, bore, slotStart, slotLength;
  std::vector<Fin> fins;
};

// Values that are not numbers would only give a disc without meaning: refused before anything.
RibParams readRib(const Json& params) {
  RibParams p;
  p.radius = paramNumber(params, "radius", 45);
  p.bore = paramNumber(params, "bore", 3);
  p.slotStart = paramNumber(params, "slotStart", 12);
  p.slotLength = paramNumber(params, "slotLength", 26);
  for (double x : {p.radius, p.bore, p.slotStart, p.slotLength}) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(std::fabs(x) <= kMaxRibLength)) {
      throw RibError("las medidas de la costilla tienen que ser numeros de hasta " +
                     jsNumber(kMaxRibLength) + " mm");
    }
  }
  const Json* fins = member(params, "fins");
  if (fins && !fins->is_array()) throw RibError("las aletas de la costilla no son una lista");
  if (fins) {
    for (const Json& f : *fins) {
      Fin fin;
      // The NaN fallback makes a fin without an angle an error, while a missing dihedral simply
      // means a right angle.
      fin.angle = paramNumber(f, "angle", std::nan(""));
      fin.dihedral = paramNumber(f, "dihedral", std::numbers::pi / 2);
      if (!std::isfinite(fin.angle) || !(std::fabs(fin.angle) <= 1e6)) {
        throw RibError("cada aleta tiene que decir su angulo con un numero");
      }
      p.fins.push_back(fin);
    }
  }
  return p;
}

std::string degrees(double radians) { return jsNumber(jsRound(radians * 180 / std::numbers::pi)); }

double normalised(double angle) {
  // fmod keeps the sign of its input, so −90 degrees stays negative and needs a full turn added to
  // become 270.
  double a = std::fmod(angle, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// The slot a fin needs, or nothing when its dihedral is not an angle two plates can meet at.
std::optional<double> slotWidth(const Fin& fin, double t, double clearance) {
  if (checkAngle(fin.dihedral)) return std::nullopt;
  return crossSlotWidth(t, t, fin.dihedral) + clearance;
}

int circleSegments(double r) {
  // A chord spanning twice `half` strays r(1 − cos half) from the arc, solved here for the
  // tolerance. Radius 45 gives about 0.0471, hence 67 segments; radius 3 gives 18. The clamp keeps
  // acos defined for radii below 0.025.
  const double half = std::acos(std::clamp(1 - kChordTolerance / r, -1.0, 1.0));
  if (!(half > 0)) return 100000;
  return std::clamp(static_cast<int>(std::ceil(kTwoPi / (2 * half))), 4, 100000);
}

Ring circle(double r) {
  const int n = circleSegments(r);
  Ring ring;
  for (int k = 0; k < n; ++k) {
    ring.push_back({r * std::cos(kTwoPi * k / n), r * std::sin(kTwoPi * k / n)});
  }
  return ring;
}

// Fatal problems are recognised by fragments of their text, so rewording a message in problemsOf
// can change whether it stops the build. The thin-material message matches none of them and stays
// advice.
bool stopsTheBuild(const std::string& problem) {
  for (const char* key :
       {"superpuestas", "salen por el borde", "se juntan", "sin aletas", "radio"}) {
    if (problem.find(key) != std::string::npos) return true;
  }
  // A fin at no angle has no slot to cut.
  return problem.rfind("la aleta a ", 0) == 0;
}

std::vector<std::string> problemsOf(const RibParams& p, double t, double clearance) {
  if (p.fins.empty()) return {"una costilla sin aletas es un disco"};
  if (!(p.radius > 0)) return {"el radio tiene que ser mayor que cero"};
  std::vector<std::string> out;
  if (p.slotStart <= p.bore) {
    out.push_back("las ranuras arrancan en " + jsNumber(p.slotStart) + " mm y el agujero llega a " +
                  jsNumber(p.bore) + ": se juntan");
  }
  if (p.slotStart + p.slotLength >= p.radius) {
    out.push_back("las ranuras llegan a " + jsToFixed(p.slotStart + p.slotLength, 1) +
                  " mm y el disco mide " + jsNumber(p.radius) + ": salen por el borde");
  }
  for (const Fin& fin : p.fins) {
    if (auto problem = checkAngle(fin.dihedral)) {
      out.push_back("la aleta a " + degrees(fin.angle) + " grados: " + *problem);
    }
  }
  // Sorted by direction so that neighbours in the list are neighbours on the disc, whatever order
  // the file gives.
  std::vector<Fin> sorted = p.fins;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Fin& a, const Fin& b) {
    return normalised(a.angle) < normalised(b.angle);
  });
  for (size_t i = 0; i < sorted.size(); ++i) {
    const Fin& a = sorted[i];
    const Fin& b = sorted[(i + 1) % sorted.size()];
    double gap = normalised(b.angle) - normalised(a.angle);
    // The step from the last fin back to the first comes out negative: from 300 to 60 degrees is
    // −240, which becomes 120. A lone fin is paired with itself and gets a full turn.
    if (gap <= 0) gap += kTwoPi;
    const auto wa = slotWidth(a, t, clearance), wb = slotWidth(b, t, clearance);
    // A fin without a valid dihedral has no width to compare and was already reported above.
    if (!wa || !wb) continue;
    // Radial slots are closest at their inner ends, so the chord there is measured, less half of
    // each width. With slotStart 12 and 3.2 mm slots, 60 degrees leaves 12 − 3.2 = 8.8 mm; 30
    // degrees leaves about 3.01, which in 3 mm material draws the notice.
    const double left =
        2 * p.slotStart * std::sin(std::min(gap, std::numbers::pi) / 2) - (*wa + *wb) / 2;
    if (left <= 0) {
      out.push_back("las aletas a " + degrees(a.angle) + " y " + degrees(b.angle) +
                    " grados tienen las ranuras superpuestas: la costilla se parte");
    } else if (left < 2 * t) {
      out.push_back("entre las aletas a " + degrees(a.angle) + " y " + degrees(b.angle) +
                    " grados quedan " + jsToFixed(left, 2) +
                    " mm de material, menos de dos espesores");
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> ribProblems(const Json& params, const MaterialInfo& material,
                                     const FitSettings& fit) {
  return problemsOf(readRib(params), material.thickness, fit.clearance);
}

GeneratorResult ribComponent(const Json& params, const MaterialInfo& material,
                             const FitSettings& fit) {
  const RibParams p = readRib(params);
  const double t = material.thickness;
  for (const std::string& problem : problemsOf(p, t, fit.clearance)) {
    if (stopsTheBuild(problem)) throw RibError(problem);
  }
  Feature holes{"subtract", {}, std::nullopt};
  if (p.bore > 0) holes.rings.push_back(orientRing(circle(p.bore), true));
  for (const Fin& fin : p.fins) {
    // The dereference relies on the loop above, which has already thrown for a fin whose dihedral
    // gives no width.
    const double w = *slotWidth(fin, t, fit.clearance);
    const Vec2 f{std::cos(fin.angle), std::sin(fin.angle)};
    // Half the slot's width, at right angles to the fin. At angle 0 with w = 3.2, start 12 and
    // length 26, the corners are (12, −1.6), (38, −1.6), (38, 1.6) and (12, 1.6).
    const Vec2 side{-f.y * w / 2, f.x * w / 2};
    const Vec2 a = scale2(f, p.slotStart), b = scale2(f, p.slotStart + p.slotLength);
    holes.rings.push_back({sub2(a, side), sub2(b, side), add2(b, side), add2(a, side)});
  }
  std::vector<Region> regions = cutPanel(circle(p.radius), {holes});
  double area = 0;
  for (const Region& r : regions) area += regionArea(r);
  if (regions.empty() || !(area > 0)) throw RibError("la costilla quedo sin material");
  if (regions.size() > 1) {
    throw RibError("las ranuras parten la costilla en " + jsNumber(double(regions.size())) +
                   " pedazos");
  }
  GeneratorResult result{"costilla",
                         "Costilla de " + jsNumber(double(p.fins.size())) + " aletas",
                         {},
                         {2 * p.radius, 2 * p.radius, t}};
  result.parts.push_back(makeGeneratorPart("costilla", "COSTILLA", material,
                                           std::move(regions.front()), IDENTITY_FRAME));
  return result;
}

std::vector<FlatPartPtr> buildRib(const GeneratorInput& input) {
  const FitSettings fit = readFit(input.fit);
  // Built before the notices are sent, so a fatal problem throws and those reported below are
  // advice.
  GeneratorResult result = ribComponent(input.params, input.material, fit);
  for (const std::string& problem : ribProblems(input.params, input.material, fit)) {
    input.notice(problem);
  }
  return std::move(result.parts);
}

}  // namespace varkel
