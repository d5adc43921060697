// The tray: an open box whose walls carry tabs up through a rim frame; inner walls stand on the
// base and hang from the rim's inner edge, their corners tabbed through each other; without a
// bottom the base is cut down to a ring.
#include "generators/tray.h"

#include <algorithm>
#include <cmath>

#include "generators/box.h"
#include "generators/param_read.h"
#include "joinery/finger_joints.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

struct TrayParams {
  double width, depth, height, rimWidth, fingerWidth;
  bool bottom, innerWalls;
};

TrayParams readTray(const Json& params) {
  TrayParams p;
  p.width = paramNumber(params, "width", 180);
  p.depth = paramNumber(params, "depth", 110);
  p.height = paramNumber(params, "height", 35);
  p.rimWidth = paramNumber(params, "rimWidth", 18);
  p.fingerWidth = paramNumber(params, "fingerWidth", kTrayFingerWidth);
  p.bottom = boolOr(member(params, "bottom"), true);
  p.innerWalls = boolOr(member(params, "innerWalls"), true);
  return p;
}

double leastRim(const TrayParams& p, double t) { return p.innerWalls ? 3 * t : t; }
double mostRim(const TrayParams& p, double t) {
  return (std::min(p.width, p.depth) - 2 * t) / 2 - t;
}

// Intervals reflected within [0, length]: a band seen from the other end of its edge.
std::vector<Interval> mirrored(const std::vector<Interval>& bands, double length) {
  std::vector<Interval> out;
  for (auto [a, b] : bands) out.push_back({length - b, length - a});
  return out;
}

std::vector<Interval> shifted(const std::vector<Interval>& bands, double by) {
  std::vector<Interval> out;
  for (auto [a, b] : bands) out.push_back({a + by, b + by});
  return out;
}

// One region out of a cut, or the tray's message for a split part.
Region onePiece(std::vector<Region> regions, const char* message) {
  if (regions.size() != 1) throw TrayError(message);
  return std::move(regions.front());
}

FlatPartPtr withRegion(const FlatPart& part, Region region, const char* label = nullptr) {
  auto changed = std::make_shared<FlatPart>(part);
  changed->nominal = std::move(region);
  if (label) changed->label = label;
  return changed;
}

class TrayBuilder {
 public:
  TrayBuilder(const TrayParams& p, double rim, const MaterialInfo& material, const FitSettings& fit)
      : p_(p), r_(rim), material_(material), c_(fit.clearance), t_(material.thickness) {
    const double W = p_.width, D = p_.depth, t = t_, r = r_, f = p_.fingerWidth;
    g_ = alternateBands(t, W - t, f, true);
    h_ = alternateBands(t, D - t, f, true);
    v_ = alternateBands(r, W - r, f, true);
    y_ = alternateBands(r + t, D - r - t, f, true);
    // A wall too low to hold them meets the others without corner tabs.
    if (p_.height - 2 * t > t) k_ = alternateBands(t, p_.height - 2 * t, f, true);
  }

  GeneratorResult build(const FitSettings& fit) {
    const double W = p_.width, D = p_.depth, H = p_.height, t = t_;
    const Json boxParams{
        {"width", W}, {"depth", D}, {"height", H}, {"lid", false}, {"fingerWidth", p_.fingerWidth}};
    GeneratorResult result{"bandeja", "Bandeja abierta", {}, {W, D, H + t}};
    for (const FlatPartPtr& part : box(boxParams, material_, fit).parts) {
      result.parts.push_back(part->id == "base" ? cutBase(*part) : tabWall(*part));
    }
    result.parts.push_back(rimFrame());
    if (p_.innerWalls) {
      for (FlatPartPtr& wall : innerWalls()) result.parts.push_back(std::move(wall));
    }
    return result;
  }

 private:
  const TrayParams& p_;
  const double r_;
  const MaterialInfo& material_;
  const double c_;
  const double t_;
  // Tab rows: outer walls along the width (g) and the depth (h), inner walls along the width (v)
  // and the depth (y), and the inner walls' corners up their height (k).
  std::vector<Interval> g_, h_, v_, y_, k_;

  Ring slot(double x0, double y0, double x1, double y1) const {
    return grownRect(x0, y0, x1, y1, c_);
  }

  // The outer walls' tops rise through the rim on their bands.
  FlatPartPtr tabWall(const FlatPart& wall) const {
    const double W = p_.width, D = p_.depth, H = p_.height, t = t_;
    std::vector<Interval> bands = wall.id == "frente"    ? g_
                                  : wall.id == "fondo"   ? mirrored(g_, W)
                                  : wall.id == "lat-izq" ? mirrored(h_, D)
                                                         : h_;
    Feature tabs{"add", {}, {}};
    for (auto [x0, x1] : bands) tabs.rings.push_back(rectRingCorners(x0, H - t, x1, H + t));
    return withRegion(wall, onePiece(applyFeatures(wall.nominal, {tabs}),
                                     "una pieza de la bandeja quedó partida: revisá el diente"));
  }

  // The base, as a ring without a bottom, and with the mortises of the inner walls' feet.
  FlatPartPtr cutBase(const FlatPart& base) const {
    const double W = p_.width, D = p_.depth, t = t_, r = r_;
    Region region = base.nominal;
    const char* label = nullptr;
    if (!p_.bottom) {
      Feature opening{"subtract", {rectRingCorners(r - t, r - t, W - r - t, D - r - t)}, {}};
      region = onePiece(applyFeatures(region, {opening}),
                        "el aro de abajo quedó partido: achicá el borde");
      label = "BANDEJA · BORDE";
    }
    if (p_.innerWalls) {
      // In box coordinates; the base's own x runs from the right wall leftwards.
      auto mortise = [&](double x0, double y0, double x1, double y1) {
        return slot(W - t - x1, y0 - t, W - t - x0, y1 - t);
      };
      Feature mortises{"subtract", {}, {}};
      for (auto [e0, e1] : v_) {
        mortises.rings.push_back(mortise(e0, r - t, e1, r));
        mortises.rings.push_back(mortise(e0, D - r, e1, D - r + t));
      }
      for (auto [e0, e1] : y_) {
        mortises.rings.push_back(mortise(r - t, e0, r, e1));
        mortises.rings.push_back(mortise(W - r, e0, W - r + t, e1));
      }
      region = onePiece(applyFeatures(region, {mortises}),
                        "el fondo quedó partido: revisá el diente o el borde");
    }
    return withRegion(base, std::move(region), label);
  }

  // The rim frame on the wall tops, slotted for every tab that rises through it.
  FlatPartPtr rimFrame() const {
    const double W = p_.width, D = p_.depth, H = p_.height, t = t_, r = r_;
    Feature cuts{"subtract", {rectRingCorners(r, r, W - r, D - r)}, {}};
    for (auto [x0, x1] : g_) {
      cuts.rings.push_back(slot(x0, 0, x1, t));
      cuts.rings.push_back(slot(x0, D - t, x1, D));
    }
    for (auto [y0, y1] : h_) {
      cuts.rings.push_back(slot(0, y0, t, y1));
      cuts.rings.push_back(slot(W - t, y0, W, y1));
    }
    if (p_.innerWalls) {
      for (auto [x0, x1] : v_) {
        cuts.rings.push_back(slot(x0, r - t, x1, r));
        cuts.rings.push_back(slot(x0, D - r, x1, D - r + t));
      }
      for (auto [y0, y1] : y_) {
        cuts.rings.push_back(slot(r - t, y0, r, y1));
        cuts.rings.push_back(slot(W - r, y0, W - r + t, y1));
      }
    }
    Region rim = onePiece(cutPanel(rectRing(W, D), {cuts}),
                          "el aro quedó partido: achicá el diente o agrandá el borde");
    return makeGeneratorPart("marco", "BANDEJA · BORDE", material_, std::move(rim),
                             makeFrame({0, 0, H}, {1, 0, 0}, {0, 0, 1}));
  }

  // One inner wall of that length: tabs up into the rim and down into the base on its bands;
  // the front and back walls take the side walls' corner tabs in slots, the side walls carry them.
  FlatPartPtr innerWall(const char* id, double length, const std::vector<Interval>& bands,
                        bool carriesCorners, const Frame& frame) const {
    const double hw = p_.height - t_, t = t_;
    Feature tabs{"add", {}, {}};
    for (auto [x0, x1] : bands) {
      tabs.rings.push_back(rectRingCorners(x0, hw - t, x1, hw + t));
      tabs.rings.push_back(rectRingCorners(x0, -t, x1, t));
    }
    Feature slots{"subtract", {}, {}};
    for (auto [y0, y1] : k_) {
      if (carriesCorners) {
        tabs.rings.push_back(rectRingCorners(-t, y0, t, y1));
        tabs.rings.push_back(rectRingCorners(length - t, y0, length + t, y1));
      } else {
        slots.rings.push_back(slot(0, y0, t, y1));
        slots.rings.push_back(slot(length - t, y0, length, y1));
      }
    }
    Region wall = onePiece(cutPanel(rectRing(length, hw), {tabs, slots}),
                           "un lateral interior quedó partido: revisá el diente");
    return makeGeneratorPart(id, "BANDEJA · INTERIOR", material_, std::move(wall), frame);
  }

  std::vector<FlatPartPtr> innerWalls() const {
    const double W = p_.width, D = p_.depth, t = t_, r = r_;
    const double across = W - 2 * r + 2 * t, along = D - 2 * r;
    return {
        innerWall("int-frente", across, shifted(v_, -(r - t)), false,
                  makeFrame({r - t, r, t}, {1, 0, 0}, {0, -1, 0})),
        innerWall("int-fondo", across, mirrored(shifted(v_, -(r - t)), across), false,
                  makeFrame({W - r + t, D - r, t}, {-1, 0, 0}, {0, 1, 0})),
        innerWall("int-izq", along, mirrored(shifted(y_, -r), along), true,
                  makeFrame({r, D - r, t}, {0, -1, 0}, {-1, 0, 0})),
        innerWall("int-der", along, shifted(y_, -r), true,
                  makeFrame({W - r, r, t}, {0, 1, 0}, {1, 0, 0})),
    };
  }
};

}  // namespace

TrayRim trayRim(const Json& params, double thickness) {
  const TrayParams p = readTray(params);
  const double least = leastRim(p, thickness), most = mostRim(p, thickness);
  TrayRim out;
  out.rim = std::min(std::max(p.rimWidth, least), most);
  if (std::fabs(out.rim - p.rimWidth) > 1e-9) {
    out.warnings.push_back("el borde va de " + jsNumber(least) + " a " + jsToFixed(most, 1) +
                           " mm en esta bandeja: quedó en " + jsToFixed(out.rim, 1));
  }
  return out;
}

std::vector<std::string> trayProblems(const Json& params, double thickness) {
  const TrayParams p = readTray(params);
  const double t = thickness;
  for (double x : {p.width, p.depth, p.height, p.rimWidth, p.fingerWidth}) {
    if (!std::isfinite(x)) return {"la bandeja necesita medidas finitas"};
  }
  std::vector<std::string> problems;
  if (p.height <= 2 * t)
    problems.push_back("un alto de " + jsNumber(p.height) + " mm no deja bandeja");
  if (mostRim(p, t) < leastRim(p, t)) {
    problems.push_back(
        "la bandeja es muy chica para su borde: agrandala o sacá los laterales interiores");
  }
  return problems;
}

GeneratorResult tray(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  std::vector<std::string> problems = trayProblems(params, material.thickness);
  if (!problems.empty()) throw TrayError(joinMessages(problems));
  const TrayParams p = readTray(params);
  return TrayBuilder(p, trayRim(params, material.thickness).rim, material, fit).build(fit);
}

std::vector<FlatPartPtr> buildTray(const GeneratorInput& input) {
  GeneratorResult result = tray(input.params, input.material, readFit(input.fit));
  for (const std::string& warning : trayRim(input.params, input.material.thickness).warnings) {
    input.notice(warning);
  }
  return std::move(result.parts);
}

}  // namespace varkel
