// The hinged lid of a box: the ear circle around its axle, where the axle sits, how much the back
// wall gives way for the lid's tail, the ears or the wrapped side outlines, and the lip.
#include "generators/hinged_lid.h"

#include <algorithm>
#include <cmath>

#include "joinery/finger_joints.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct HingedGeometry {
  bool back = false;  // ears wrapped behind the back wall
  double W, D, H, t, p, c;
  double R, a, m, g;
};

HingedGeometry geometryOf(const Json& params, double t, const FitSettings& fit) {
  HingedGeometry h;
  const Json* ears = member(params, "lidEars");
  h.back = ears && ears->is_string() && *ears == "atras";
  h.W = numberParam(params, "width", 180);
  h.D = numberParam(params, "depth", 110);
  h.H = numberParam(params, "height", 70);
  h.t = t;
  h.p = fit.movingPlay();
  h.c = fit.clearance;
  // Half the diagonal of the arm's section plus play, and the ring of material around it.
  h.R = (t * std::sqrt(2.0) + h.p) / 2 + 1.5 * t;
  h.a = h.back ? -2 * t : h.R + t + 1.5 * t;
  h.m = h.back ? 0 : std::hypot(h.a, t / 2) - t / 2 + h.c;
  h.g = std::max(3 * t, 8.0);
  return h;
}

bool withLip(const Json& params) { return boolOr(member(params, "lidLip"), false); }

std::string mm(double v) { return jsToFixed(v, 1); }

// Points of the arc around c of radius r from angle a0 to a1 (radians), both ends included.
void arc(Ring& ring, Vec2 c, double r, double a0, double a1, int segments, bool ends = true) {
  for (int i = ends ? 0 : 1; i <= (ends ? segments : segments - 1); ++i) {
    const double a = a0 + (a1 - a0) * i / segments;
    ring.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

double towards(Vec2 from, Vec2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The ring without points repeated one after the other, where an arc starts on the last corner.
Ring withoutRepeats(const Ring& ring) {
  Ring out;
  for (Vec2 q : ring) {
    if (out.empty() || std::hypot(q.x - out.back().x, q.y - out.back().y) > 1e-9) out.push_back(q);
  }
  while (out.size() > 1 &&
         std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) <= 1e-9) {
    out.pop_back();
  }
  return out;
}

Ring mirrored(const Ring& ring, double D) {
  Ring out;
  for (auto it = ring.rbegin(); it != ring.rend(); ++it) out.push_back({D - it->x, it->y});
  return out;
}

// The ear rising from the side's top around the axle, merged into the wall by two fillets.
Ring earRing(const HingedGeometry& h) {
  const double t = h.t, H = h.H, a = h.a;
  const double k = std::sqrt(std::max(0.0, (h.R + t) * (h.R + t) - t * t / 4));
  const Vec2 axle{a, H + t / 2}, right{a + k, H + t}, left{a - k, H + t};
  Ring ring{{a - k, H - t / 2}, {a + k, H - t / 2}};
  arc(ring, right, t, -kPi / 2, towards(right, axle), 8);
  double from = towards(axle, right), to = towards(axle, left);
  if (to < from) to += 2 * kPi;
  arc(ring, axle, h.R, from, to, 20);
  arc(ring, left, t, towards(left, axle), -kPi / 2, 8);
  return withoutRepeats(ring);
}

// The side wrapping the axle 2t behind the back wall.
Ring backEarSide(const HingedGeometry& h) {
  const double t = h.t, H = h.H, D = h.D, R = h.R, c3 = 3 * t;
  Ring ring{{0, 0}, {D, 0}, {D, H}, {c3 + t, H}};
  arc(ring, {c3 + t, H + t}, t, -kPi / 2, -kPi, 6);
  ring.push_back({c3, H + t / 2 + R - t});
  arc(ring, {c3 - t, H + t / 2 + R - t}, t, 0, kPi / 2, 6);
  ring.push_back({-2 * t, H + t / 2 + R});
  arc(ring, {-2 * t, H + t / 2}, R, kPi / 2, 3 * kPi / 2, 24, false);
  ring.push_back({-2 * t, H + t / 2 - R});
  ring.push_back({-t, H + t / 2 - R});
  arc(ring, {-t, H + t / 2 - R - t}, t, kPi / 2, 0, 6);
  return withoutRepeats(ring);
}

}  // namespace

std::vector<std::string> hingedLidProblems(const Json& params, double t, const FitSettings& fit) {
  const HingedGeometry h = geometryOf(params, t, fit);
  std::vector<std::string> problems;
  if (h.W - 2 * t - 2 * h.p <= 0) {
    problems.push_back(
        "la tapa batiente no entra entre los laterales: la caja es demasiado angosta");
  }
  if (h.back) {
    const double k2 = h.R + t;
    if (h.H - k2 <= 2 * t) {
      problems.push_back("la oreja de atras le pide " + mm(k2) + " mm del rincon trasero, y con " +
                         jsNumber(h.H) + " de alto no queda encastre debajo");
    }
    if (h.D <= 6 * t) {
      problems.push_back("la oreja de atras necesita al menos " + mm(6 * t) +
                         " mm de fondo donde anclarse");
    }
  } else {
    const double need = h.a + h.R + t;
    if (h.D <= need + t) {
      problems.push_back("una tapa batiente necesita al menos " + mm(need + t) +
                         " mm de fondo para la oreja del eje");
    }
    if (h.H - h.m <= 2 * t) {
      problems.push_back("el fondo se queda sin pared: la cola de la tapa le pide " + mm(h.m) +
                         " mm de los " + jsNumber(h.H));
    }
  }
  if (withLip(params) && h.g >= h.H) {
    problems.push_back("el labio es mas largo que el alto de la caja");
  }
  return problems;
}

double hingedLidSweepBottom(const Json& params, double t, const FitSettings& fit) {
  const HingedGeometry h = geometryOf(params, t, fit);
  // Behind the back wall the tail meets nothing; above the ears it lowers the back wall by m.
  return h.back ? h.H : h.H - h.m;
}

HingedLid hingedLid(const Json& params, double t, const FitSettings& fit,
                    const MaterialInfo& material) {
  const HingedGeometry h = geometryOf(params, t, fit);
  const double W = h.W, D = h.D, H = h.H, p = h.p, a = h.a;
  const double w = W - 2 * t - p, r = t + p / 2;
  const double L0 = h.back ? D + 2 * t + t / 2 : D;
  const bool lip = withLip(params);
  const double L = lip ? L0 + t : L0;
  const double y0 = h.back ? 0 : a - t / 2;
  const Ring outline{{-r, y0},        {-r, y0 + t}, {0, y0 + t}, {0, L}, {w, L}, {w, y0 + t},
                     {w + r, y0 + t}, {w + r, y0},  {w, y0},     {w, 0}, {0, 0}, {0, y0}};

  HingedLid out;
  std::vector<Feature> lidCuts, lipCuts;
  if (lip) {
    FingerJointRequest request;
    // Each edge with its plate on the left: the lid's front edge and the lip's top edge.
    request.a = {"tapa-batiente", {w, L}, {0, L}};
    request.b = {"labio", {w, h.g}, {0, h.g}};
    request.fingers = fingerCountFor(w, numberParam(params, "fingerWidth", 15));
    const JointContext context{t, h.c, std::nullopt, std::nullopt, std::nullopt};
    try {
      JointFeatures features = fingerJointFeatures(request, context);
      lidCuts = std::move(features.a);
      lipCuts = std::move(features.b);
    } catch (const JointError& e) {
      throw BoxError(std::string("no se puede armar la union: ") + e.what());
    }
  }
  auto cut = [](const std::string& id, const Ring& ring, const std::vector<Feature>& ops) {
    std::vector<Region> regions = cutPanel(ring, ops);
    if (regions.size() != 1) {
      throw BoxError("la pieza " + id + " quedo partida en " +
                     jsNumber(static_cast<double>(regions.size())) +
                     " pedazos: las uniones se comen la pieza");
    }
    return std::move(regions.front());
  };
  auto lid = std::make_shared<FlatPart>(
      *makeGeneratorPart("tapa-batiente", "TAPA", material, cut("tapa-batiente", outline, lidCuts),
                         makeFrame({W - t - p / 2, L0, H}, {-1, 0, 0}, {0, 0, 1})));
  lid->lidPivot = Json{{"width", w}, {"reach", r}, {"armDepth", t}, {"offset", y0}};
  out.lid = lid;
  if (lip) {
    out.lip = makeGeneratorPart("labio", "LABIO", material, cut("labio", rectRing(w, h.g), lipCuts),
                                makeFrame({t + p / 2, 0, H + t - h.g}, {1, 0, 0}, {0, -1, 0}));
  }
  if (h.back) {
    const Ring left = backEarSide(h);
    out.sideRing = std::make_pair(left, mirrored(left, D));
    const double k2 = h.R + t;
    out.backRelief = {rectRingCorners(0, H - k2, t, H + t),
                      rectRingCorners(W - t, H - k2, W, H + t)};
    out.rearJointTop = H - k2;
  } else {
    const Ring ear = earRing(h);
    out.ears = {ear, mirrored(ear, D)};
    out.backRelief = {rectRingCorners(0, H - h.m, W, H + t)};
    out.rearJointTop = H - h.m;
  }
  out.keepRearCorner = true;
  out.axisInset = a;
  out.backDrop = h.m;
  out.top = H + t;
  return out;
}

}  // namespace varkel
