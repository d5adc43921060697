// The pivoting lid of a box: how far it drops, where its axle sits, how its tail clears the back
// wall and how far forward the lock slot must start for the lid to open past the tab.
#include "generators/pivot_lid.h"

#include <algorithm>
#include <cmath>

#include "generators/t_lid.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// The padlock tab: at least this much above the lid (2 mm of air, a 7 mm hole, 4 mm above it).
constexpr double kPadlockTab = 13;
// How far the lock slot may be set forward at most while looking for a clear swing.
constexpr double kMaxSetback = 60;

double boxNumber(const Json& params, std::string_view key, double fallback) {
  return numberParam(params, key, fallback);
}

std::string lockOf(const Json& params) {
  const Json* lock = member(params, "lidLock");
  if (lock && lock->is_string() && (*lock == "pestana" || *lock == "candado")) {
    return lock->get<std::string>();
  }
  return "";
}

double pivotPlay(const FitSettings& fit) { return std::max(0.0, fit.movingPlay()); }

// Radius the arm's section sweeps, plus one thickness of wall above it.
double swingRadius(double t, double p) { return (std::hypot(1.5 * t, t) + p) / 2 + t; }

double minimumDrop(double t, double p) {
  return std::ceil((swingRadius(t, p) - t / 2) * 10 - 1e-9) / 10;
}

}  // namespace

PivotLidDrop pivotLidDrop(const Json& params, double t, const FitSettings& fit) {
  const double H = boxNumber(params, "height", 70), p = pivotPlay(fit);
  const double dmin = minimumDrop(t, p);
  const double dmax = std::max(dmin, H - 3 * t);
  const double asked = boxNumber(params, "lidDrop", 0);
  const double requested = asked > 0 ? asked : std::max(2 * t + 0.5, dmin);
  PivotLidDrop out;
  out.drop = std::min(std::max(requested, dmin), dmax);
  if (asked > 0 && std::fabs(asked - out.drop) > 1e-9) {
    out.warnings.push_back("el rebaje de la tapa va de " + jsNumber(dmin) + " a " +
                           jsToFixed(dmax, 1) + " mm en esta caja: quedó en " +
                           jsToFixed(out.drop, 1));
  }
  const std::string lock = lockOf(params);
  const double height = boxNumber(params, "lockHeight", 0);
  out.tabHeight = height > 0 ? height : lock == "candado" ? kPadlockTab : 2;
  if (lock == "candado" && out.tabHeight < kPadlockTab) {
    out.tabHeight = kPadlockTab;
    out.warnings.push_back("para candado la pestaña asoma al menos " + jsNumber(kPadlockTab) +
                           " mm: quedó en " + jsNumber(kPadlockTab));
  }
  return out;
}

PivotLidSettings pivotLidSettings(const Json& params, double t, const FitSettings& fit) {
  PivotLidSettings s;
  s.drop = pivotLidDrop(params, t, fit).drop;
  // Without an asked reach the arm crosses the side wall and stands 2 mm out of it, however
  // thick the material.
  const double asked = boxNumber(params, "pivotReach", 0);
  s.reach = asked > 0 ? asked : std::max(8.0, t + 2);
  s.arm = 1.5 * t;
  return s;
}

LockTab lockTab(double W, double t, const Json& params, double tabHeight) {
  const double wt = lockOf(params) == "candado" ? std::min(24.0, W / 3) : std::min(30.0, W / 4);
  return {W / 2 - wt / 2, W / 2 + wt / 2, t + tabHeight};
}

Ring pivotFrontOutline(double W, double O, const std::optional<LockTab>& tab) {
  if (!tab) return rectRing(W, O);
  return {{0, 0},
          {W, 0},
          {W, O},
          {tab->x1, O},
          {tab->x1, O + tab->height},
          {tab->x0, O + tab->height},
          {tab->x0, O},
          {0, O}};
}

std::optional<double> lockSetback(double axleY, double lidBottom, double t, double tabHeight,
                                  double clearance) {
  const double axleZ = lidBottom + t / 2, tabTop = lidBottom + t + tabHeight;
  const double pi = std::acos(-1.0);
  auto clear = [&](double setback) {
    for (int step = 0; step <= 450; ++step) {
      const double angle = step * 0.2 * pi / 180, c = std::cos(angle), s = std::sin(angle);
      // Opening turns the front upwards and back towards the axle.
      auto turned = [&](double z) {
        const double dy = -setback - axleY, dz = z - axleZ;
        return Vec2{axleY + dy * c + dz * s, axleZ - dy * s + dz * c};
      };
      const Vec2 a = turned(lidBottom), b = turned(lidBottom + t);
      double reach = -1e300;
      for (Vec2 q : {a, b}) {
        if (q.y <= tabTop) reach = std::max(reach, q.x);
      }
      if ((a.y - tabTop) * (b.y - tabTop) < 0) {
        const double k = (tabTop - a.y) / (b.y - a.y);
        reach = std::max(reach, a.x + k * (b.x - a.x));
      }
      if (reach > -0.05) return false;
    }
    return true;
  };
  for (int k = 0;; ++k) {
    const double setback = clearance / 2 + 0.05 * k;
    if (setback > kMaxSetback + 1e-9) return std::nullopt;
    if (clear(setback)) return std::round(setback * 100) / 100;
  }
}

PivotLidLayout pivotLidLayout(const Json& params, double t, const FitSettings& fit) {
  const double D = boxNumber(params, "depth", 110), H = boxNumber(params, "height", 70);
  const double p = pivotPlay(fit);
  PivotLidLayout l;
  l.settings = pivotLidSettings(params, t, fit);
  l.tabHeight = pivotLidDrop(params, t, fit).tabHeight;
  l.lock = lockOf(params);
  // The tail behind the axle must clear the back wall all through the swing.
  const double total = swingRadius(t, p) + 0.5;
  double gap = p;
  for (int i = 0; i < 4; ++i) {
    const double d = total - gap;
    gap = std::max(p, p + std::hypot(d, t / 2) - d);
  }
  l.luz = gap;
  l.brazo = total - gap;
  l.lidBottom = H - l.settings.drop - t;
  l.setback = 0.0;
  if (!l.lock.empty()) {
    l.setback = lockSetback(D - t - l.luz - l.brazo, l.lidBottom, t, l.tabHeight, fit.clearance);
  }
  return l;
}

std::vector<std::string> pivotLidProblems(const Json& params, double t, const FitSettings& fit) {
  const double H = boxNumber(params, "height", 70);
  std::vector<std::string> problems;
  if (H - minimumDrop(t, pivotPlay(fit)) - t < 2 * t) {
    problems.push_back("la caja es muy baja para una tapa pivotante: subí el alto");
  }
  const PivotLidSettings s = pivotLidSettings(params, t, fit);
  if (s.reach < t) {
    problems.push_back("el brazo del eje (" + jsNumber(s.reach) +
                       " mm) no atraviesa el lateral de " + jsNumber(t) + " mm");
  }
  if (problems.empty() && !lockOf(params).empty() && !pivotLidLayout(params, t, fit).setback) {
    problems.push_back("la pestaña del seguro no deja abrir la tapa ni con la ranura " +
                       jsNumber(kMaxSetback) + " mm adelante: bajá la pestaña");
  }
  return problems;
}

std::vector<FlatPartPtr> pivotLidParts(const Json& params, const PivotLidLayout& layout,
                                       const MaterialInfo& material, const FitSettings& fit) {
  const double W = boxNumber(params, "width", 180), D = boxNumber(params, "depth", 110);
  const double t = material.thickness, c = fit.clearance;
  if (!layout.setback) throw BoxError("la pestaña del seguro no deja abrir la tapa");
  const double setback = *layout.setback;
  const double f = layout.lock.empty() ? 0 : std::max(t + 2, setback + 2);
  const double wide = W - 2 * t, deep = D - t - layout.luz + f;
  const double reach = layout.settings.reach, arm = layout.settings.arm;
  const double offset = layout.brazo - arm / 2;
  const Ring outline = tLidOutline(wide, deep, reach, arm, offset, pivotPlay(fit) / 2);
  std::vector<Feature> cuts;
  if (!layout.lock.empty()) {
    // The slot the tab rises through, from in front of the front wall to just behind it.
    const LockTab tab = lockTab(W, t, params, layout.tabHeight);
    const double back = D - t - layout.luz;
    // As the lid starts to open, the slot's back edge at the underside first swings forward
    // (it lies below the axle) before it rises: it stays that much further behind the tab.
    const double run = back - layout.brazo - t;
    const double swing = std::hypot(run, t / 2) - run;
    cuts.push_back({"subtract",
                    {rectRingCorners(W - t - (tab.x1 + c / 2), back - (t + c / 2 + swing),
                                     W - t - (tab.x0 - c / 2), back + setback)},
                    {}});
  }
  std::vector<Region> regions = cutPanel(outline, cuts);
  if (regions.size() != 1)
    throw BoxError("la tapa pivotante quedo partida por la ranura del seguro");
  auto lid = std::make_shared<FlatPart>(*makeGeneratorPart(
      "tapa", "TAPA", material, std::move(regions.front()),
      makeFrame({W - t, D - t - layout.luz, layout.lidBottom}, {-1, 0, 0}, {0, 0, 1})));
  lid->activeEdges = std::vector<Span>{};
  lid->lidPivot = Json{
      {"width", wide}, {"reach", reach}, {"armDepth", arm}, {"offset", offset}, {"sinOreja", true}};
  return {lid};
}

}  // namespace varkel
