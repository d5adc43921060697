// The box generator: four walls and a base joined by finger combs, a lid in one of its styles,
// and dividers that slot into the walls, the base and each other.
#include "generators/box.h"

#include <algorithm>
#include <cmath>

#include "generators/hinged_lid.h"
#include "generators/pivot_lid.h"
#include "generators/sliding_lid.h"
#include "joinery/finger_joints.h"
#include "joinery/pivots.h"
#include "model/document.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Dividers a box takes at most each way, as many as its panel offers.
constexpr int kMaxDividers = 8;

// Turns box sizes and lid options into the flat parts of a finger-jointed box. buildBox is the
// generator's entry and box the checked core: boxProblems must come back empty before BoxBuilder
// runs. The builder first lays out the lid, since that decides how high the walls are jointed,
// then collects panels as outlines with a queue of additions and cuts. Slots, combs and corner
// cuts are queued before a panel is finished, and pivot holes are drilled afterwards in the
// finished parts. A tray lid is a second box made by the same code without a lid.
struct BoxParams {
  double width, depth, height, fingerWidth;
  std::string requestedLid;  // "none" or the style asked for
  double dividersX, dividersY;
  double dividerHeight;
};

// A count parameter: absent reads 0, anything but a number fails the whole-number check.
double countParam(const Json& params, std::string_view key) {
  const Json* value = member(params, key);
  if (!value) return 0;
  return value->is_number() ? value->get<double>() : NAN;
}

// Only reads and fills in defaults; the values are judged in boxProblems.
BoxParams readBox(const Json& params) {
  BoxParams p;
  p.width = numberParam(params, "width", 180);
  p.depth = numberParam(params, "depth", 110);
  p.height = numberParam(params, "height", 70);
  p.fingerWidth = numberParam(params, "fingerWidth", kBoxFingerWidth);
  std::string style = "fixed";
  if (const Json* s = member(params, "lidStyle"); s && s->is_string()) {
    const std::string& text = s->get_ref<const std::string&>();
    // An unknown style is not an error: the box gets the fixed lid.
    if (text == "sliding" || text == "hinged" || text == "tray" || text == "pivot") style = text;
  }
  // Switching the lid off wins over whatever style is given.
  p.requestedLid = boolOr(member(params, "lid"), true) ? style : "none";
  p.dividersX = countParam(params, "dividersX");
  p.dividersY = countParam(params, "dividersY");
  p.dividerHeight = numberParam(params, "dividerHeight", 0);
  return p;
}

// The finiteness test comes first because infinity equals its own floor. 0 and 2 pass; 2.5, -1 and
// NaN do not.
bool isCount(double n) { return std::isfinite(n) && n >= 0 && n == std::floor(n); }

// The height limit, the checks and the build all take their sliding lid settings from here, so
// they agree on one layout.
BoxSlidingSettings slidingSettings(const Json& params, const BoxParams& p, double t,
                                   const FitSettings& fit) {
  return boxSlidingSettings(params, p.width, p.depth, p.height, t, p.fingerWidth, fit);
}

// The lowest point the pivoting lid's tail sweeps while it opens: the corner of its back edge
// turning about the axle.
double pivotSweepBottom(const PivotLidLayout& l, double t) {
  // The axle lies at half the lid's thickness and the corner turns on a radius of hypot(brazo, t /
  // 2). With the lid's bottom at 60, t = 3 and a brazo of 4 the radius is about 4.27, so the sweep
  // reaches down to about 57.23.
  return l.lidBottom + t / 2 - std::hypot(l.brazo, t / 2);
}

// The inner height dividers may fill, up from z = 0: below the sliding lid's support, below a
// lid panel, below the swing of a turning lid's tail, or up to the wall tops.
double usableHeight(const Json& params, const BoxParams& p, double t, const FitSettings& fit) {
  const std::string& lid = p.requestedLid;
  // A 70 mm box in 3 mm sheet with a play of 0.2 leaves 63.8 mm.
  if (lid == "sliding") return p.height - 2 * t - slidingSettings(params, p, t, fit).play;
  if (lid == "pivot") return pivotSweepBottom(pivotLidLayout(params, t, fit), t);
  if (lid == "hinged") return hingedLidSweepBottom(params, t, fit);
  if (lid == "fixed") return p.height - t;
  // Reached by a box without a lid and by the tray lid, which sits over the walls and takes no
  // inner height.
  return p.height;
}

// A panel still being worked on. The outline stays as drawn while ops gathers the changes in
// order; finish and finishDivider apply them in one go.
struct Panel {
  std::string id, label;
  Ring outline;
  Frame frame;
  std::vector<Feature> ops;
};

// Good for one build: it fills panels_ and moves features out of them. It keeps references to its
// arguments, so they must outlive it, and it counts on them having passed boxProblems.
class BoxBuilder {
 public:
  BoxBuilder(const Json& params, const BoxParams& p, const MaterialInfo& material,
             const FitSettings& fit)
      : params_(params), p_(p), material_(material), fit_(fit), t_(material.thickness) {}

  GeneratorResult build() {
    const double W = p_.width, D = p_.depth, H = p_.height, t = t_;
    std::optional<SlidingLidInBox> sliding;
    if (p_.requestedLid == "sliding") {
      sliding = slidingLidInBox(slidingSettings(params_, p_, t, fit_), material_);
    }
    std::optional<HingedLid> hinged;
    if (p_.requestedLid == "hinged") {
      hinged = hingedLid(params_, t, fit_, material_);
      // Has to be set before joinCorners, which ends the combs of the back corners at this height.
      rear_ = hinged->rearJointTop;
    }
    std::optional<PivotLidLayout> pivot;
    std::optional<LockTab> tab;
    if (p_.requestedLid == "pivot") {
      pivot = pivotLidLayout(params_, t, fit_);
      // Has to be set before the front's outline is drawn and before joinCorners, both of which
      // stop at this height.
      front_ = pivot->lidBottom;
      if (!pivot->lock.empty()) tab = lockTab(W, t, params_, pivot->tabHeight);
    }

    add("frente", "FRENTE", pivot ? pivotFrontOutline(W, front_, tab) : rectRing(W, H),
        makeFrame({0, t, 0}, {1, 0, 0}, {0, -1, 0}));
    // The back is drawn seen from behind, so its x runs against the box's x. That is why a divider
    // at p has its slot at W - p in this panel.
    add("fondo", "FONDO", rectRing(W, H), makeFrame({W, D - t, 0}, {-1, 0, 0}, {0, 1, 0}));
    const bool wrapped = hinged && hinged->sideRing;
    // On the left side x runs from back to front and on the right side from front to back, so the
    // front edge is at x = D here and at x = 0 on the right.
    add("lat-izq", "LATERAL I", wrapped ? hinged->sideRing->first : rectRing(D, H),
        makeFrame({t, D, 0}, {0, -1, 0}, {-1, 0, 0}));
    add("lat-der", "LATERAL D", wrapped ? hinged->sideRing->second : rectRing(D, H),
        makeFrame({W - t, 0, 0}, {0, 1, 0}, {1, 0, 0}));
    // The origin is the inner corner, one sheet in from the outer one. A box position (X, Y) is
    // therefore (X - t, Y - t) in the lid, and (W - t - X, Y - t) in the base, whose x is
    // reversed.
    const Ring footprint = rectRingCorners(-t, -t, W - t, D - t);
    add("base", "BASE", footprint, makeFrame({W - t, t, t}, {-1, 0, 0}, {0, 0, -1}));
    // Taken before the fixed lid is added, so that the dividers can be put between the base and
    // the lid in the result.
    const size_t walls = panels_.size();
    if (p_.requestedLid == "fixed") {
      add("tapa", "TAPA", footprint, makeFrame({t, t, H - t}, {1, 0, 0}, {0, 0, 1}));
    }

    for (const char* side : {"lat-izq", "lat-der"}) {
      // The little cube where three panels meet belongs to the front or back wall, so the sides
      // give up their corners here and the base and fixed lid give up theirs below.
      std::vector<Ring> squares{rectRingCorners(0, 0, t, t), rectRingCorners(D - t, 0, D, t)};
      // Over a lowered front wall the sides keep their top front corner, beside a lowered back
      // their top rear one.
      const bool left = std::string(side) == "lat-izq";
      // This corner is at the front on the left side and at the back on the right side. So the
      // left keeps it under a pivoting lid, whose front wall is lowered, and the right under a
      // hinged one.
      if (!(pivot && left) && !(hinged && !left)) {
        squares.push_back(rectRingCorners(D - t, H - t, D, H));
      }
      // The same rule for the opposite end, with the sides exchanged.
      if (!(pivot && !left) && !(hinged && left))
        squares.push_back(rectRingCorners(0, H - t, t, H));
      subtract(side, std::move(squares));
    }
    if (hinged) {
      if (!hinged->ears.empty()) {
        // The ears come in the order left, right.
        panel("lat-izq").ops.push_back({"add", {hinged->ears[0]}, {}});
        panel("lat-der").ops.push_back({"add", {hinged->ears[1]}, {}});
      }
      subtract("fondo", hinged->backRelief);
    }
    if (pivot && pivot->lock == "candado") {
      // The hole's centre is 7.5 mm below the top of the tab, so it moves with both the lowered
      // front and the tab's height.
      subtract("frente", {pivotHoleRing({W / 2, front_ + tab->height - 4 - 3.5}, 7)});
    }
    const std::vector<Ring> footCorners{rectRingCorners(-t, -t, 0, 0),
                                        rectRingCorners(W - 2 * t, -t, W - t, 0),
                                        rectRingCorners(W - 2 * t, D - 2 * t, W - t, D - t),
                                        rectRingCorners(-t, D - 2 * t, 0, D - t)};
    subtract("base", footCorners);
    if (p_.requestedLid == "fixed") subtract("tapa", footCorners);
    if (sliding) {
      // The sliding lid's layout decides which walls change; its features are only queued here,
      // together with the box's own.
      for (auto& [wall, features] : sliding->walls) {
        for (Feature& f : features) panel(wall).ops.push_back(std::move(f));
      }
    }
    // Dividers queue slots in the walls and the base, so this must run before those panels are
    // finished below. The dividers are returned apart and never enter panels_.
    std::vector<Panel> dividers = buildDividers(usable());
    joinCorners();

    GeneratorResult result{"caja", "Caja con uniones de dedos", {}, {W, D, H}};
    for (size_t i = 0; i < walls; ++i) result.parts.push_back(finish(panels_[i]));
    for (Panel& d : dividers) result.parts.push_back(finishDivider(d));
    // The fixed lid was the last panel added, so it is the one at the back.
    if (p_.requestedLid == "fixed") result.parts.push_back(finish(panels_.back()));
    if (sliding) {
      for (FlatPartPtr& part : sliding->parts) result.parts.push_back(std::move(part));
      // The lid can end at another height than the walls, so the reported size follows its top.
      result.size.z = sliding->top;
    }
    if (p_.requestedLid == "tray") {
      appendTrayLid(result);
      result.size.z = H + t;
    }
    if (hinged) {
      // The lid and its lip go in before the drilling, because the holes are worked out from the
      // parts in the result.
      result.parts.push_back(hinged->lid);
      if (hinged->lip) result.parts.push_back(hinged->lip);
      result.size.z = hinged->top;
      drillLidPivots(result.parts);
    }
    if (pivot) {
      for (FlatPartPtr& part : pivotLidParts(params_, *pivot, material_, fit_)) {
        result.parts.push_back(std::move(part));
      }
      drillLidPivots(result.parts);
    }
    return result;
  }

 private:
  const Json& params_;
  const BoxParams& p_;
  const MaterialInfo& material_;
  const FitSettings& fit_;
  const double t_;
  // Starts at the full height and is changed by build only for a pivoting lid; joinCorners
  // compares it with the full height.
  double front_ = p_.height;  // the front wall's height: lower under a pivoting lid
  double rear_ = p_.height;   // how high the back corners are jointed: lower under a hinged lid
  std::vector<Panel> panels_;

  double usable() const { return usableHeight(params_, p_, t_, fit_); }

  void add(std::string id, std::string label, Ring outline, Frame frame) {
    panels_.push_back({std::move(id), std::move(label), std::move(outline), frame, {}});
  }

  // The id must be one already added, as there is no check for a miss. The reference holds only
  // until the next add, which may move the vector's storage.
  Panel& panel(const std::string& id) {
    return *std::find_if(panels_.begin(), panels_.end(),
                         [&](const Panel& p) { return p.id == id; });
  }

  // Nothing is cut yet: the rings wait in the panel's queue.
  void subtract(const std::string& id, std::vector<Ring> rings) {
    panel(id).ops.push_back({"subtract", std::move(rings), {}});
  }

  // The combs of every edge where two panels meet; the first-named panel keeps both end fingers.
  void joinCorners() {
    const double W = p_.width, D = p_.depth, H = p_.height, t = t_, f = p_.fingerWidth;
    // The combs of the base and lid run between the inner wall faces. A box of 180 by 110 in 3 mm
    // sheet has 174 and 104 mm for them.
    const double x = W - 2 * t, y = D - 2 * t;
    const double C = fingerCountFor(x, f), Cy = fingerCountFor(y, f), Ch = fingerCountFor(H, f);
    // A wall of full height reuses the count for H; a lowered one gets its own count for the
    // shorter edge.
    const double O = front_, Co = O == H ? Ch : fingerCountFor(O, f);
    const double A = rear_, Ca = A == H ? Ch : fingerCountFor(A, f);
    // An edge in its own panel's coordinates, running counter-clockwise round that panel's
    // outline. At the front left corner this makes the front's edge run down and the side's edge
    // run up. A new joint has to keep that direction.
    struct Edge {
      const char* panel;
      Vec2 from, to;
    };
    // The order of a and b matters, since a is the panel that keeps the end fingers. One finger
    // count serves both sides, so that the combs mesh.
    struct Joint {
      Edge a, b;
      double fingers;
    };
    std::vector<Joint> joints{
        {{"frente", {0, O}, {0, 0}}, {"lat-izq", {D, 0}, {D, O}}, Co},
        {{"frente", {W, 0}, {W, O}}, {"lat-der", {0, O}, {0, 0}}, Co},
        {{"fondo", {0, A}, {0, 0}}, {"lat-der", {D, 0}, {D, A}}, Ca},
        {{"fondo", {W, 0}, {W, A}}, {"lat-izq", {0, A}, {0, 0}}, Ca},
        {{"frente", {t, 0}, {W - t, 0}}, {"base", {0, -t}, {x, -t}}, C},
        {{"fondo", {t, 0}, {W - t, 0}}, {"base", {x, D - t}, {0, D - t}}, C},
        {{"lat-izq", {t, 0}, {D - t, 0}}, {"base", {W - t, 0}, {W - t, y}}, Cy},
        {{"lat-der", {t, 0}, {D - t, 0}}, {"base", {-t, y}, {-t, 0}}, Cy},
    };
    if (p_.requestedLid == "fixed") {
      joints.push_back({{"frente", {W - t, H}, {t, H}}, {"tapa", {0, -t}, {x, -t}}, C});
      joints.push_back({{"fondo", {W - t, H}, {t, H}}, {"tapa", {x, D - t}, {0, D - t}}, C});
      joints.push_back({{"lat-izq", {D - t, H}, {t, H}}, {"tapa", {W - t, 0}, {W - t, y}}, Cy});
      joints.push_back({{"lat-der", {D - t, H}, {t, H}}, {"tapa", {-t, y}, {-t, 0}}, Cy});
    }
    const JointContext context{t, fit_.clearance, std::nullopt, std::nullopt, std::nullopt};
    for (const Joint& j : joints) {
      FingerJointRequest request;
      request.a = {j.a.panel, j.a.from, j.a.to};
      request.b = {j.b.panel, j.b.from, j.b.to};
      request.fingers = j.fingers;
      JointFeatures features;
      // A joint that cannot be made becomes a BoxError, so callers of box meet the same kind of
      // error as for wrong sizes, with the joint's own reason kept in the text.
      try {
        features = fingerJointFeatures(request, context);
      } catch (const JointError& e) {
        throw BoxError(std::string("no se puede armar la union: ") + e.what());
      }
      for (Feature& f : features.a) panel(j.a.panel).ops.push_back(std::move(f));
      for (Feature& f : features.b) panel(j.b.panel).ops.push_back(std::move(f));
    }
  }

  // Dividers on an even grid: tenons into the walls and the base, half-laps where they cross.
  std::vector<Panel> buildDividers(double usableTop) {
    // The counts were checked to be whole and not negative, so the conversion loses nothing.
    const int nx = std::min(kMaxDividers, static_cast<int>(p_.dividersX));
    const int ny = std::min(kMaxDividers, static_cast<int>(p_.dividersY));
    std::vector<Panel> dividers;
    if (nx <= 0 && ny <= 0) return dividers;
    const double W = p_.width, D = p_.depth, t = t_, c = fit_.clearance, f = p_.fingerWidth;
    // The asked height is measured from the top of the base and L from the bottom of the box,
    // hence the added thickness: 40 mm in 3 mm sheet gives 43. Zero means as high as the lid
    // allows.
    const double L = p_.dividerHeight > 0 ? std::min(usableTop, t + p_.dividerHeight) : usableTop;
    std::vector<double> ps, qs;
    // Spaces the centres evenly between the inner faces: two dividers in a 180 mm box of 3 mm
    // sheet stand at 61 and 119.
    for (int k = 1; k <= nx; ++k) ps.push_back(t + k * (W - 2 * t) / (nx + 1));
    for (int k = 1; k <= ny; ++k) qs.push_back(t + k * (D - 2 * t) / (ny + 1));
    // The two pick complementary bands of the same stretch. A divider is cut back on the even
    // bands, which leaves tenons on the odd ones, and the walls and base get slots on those same
    // odd bands. Changing the stretch or finger width on one side alone would break the match.
    auto odd = [&](double a, double b) { return alternateBands(a, b, f, true); };
    auto even = [&](double a, double b) { return alternateBands(a, b, f, false); };
    auto slot = [&](double x0, double y0, double x1, double y1) {
      return grownRect(x0, y0, x1, y1, c);
    };
    // The half-lap notches are as wide as the sheet plus the clearance and meet halfway up: with t
    // = 3 and L = 67 that is at 35.
    const double lap = (t + c) / 2, middle = (t + L) / 2;

    for (size_t k = 0; k < ps.size(); ++k) {
      const double p = ps[k];
      // The divider is drawn as deep as the whole box, so its outer strips of one thickness are
      // what becomes the tenons. Its bottom corners would run into the walls' and base's shared
      // edge and are removed.
      std::vector<Ring> cuts{rectRingCorners(0, 0, t, t), rectRingCorners(D - t, 0, D, t)};
      for (auto [e0, e1] : even(t, L)) {
        cuts.push_back(rectRingCorners(0, e0, t, e1));
        cuts.push_back(rectRingCorners(D - t, e0, D, e1));
      }
      for (auto [e0, e1] : even(t, D - t)) cuts.push_back(rectRingCorners(e0, 0, e1, t));
      // Dividers across the width are notched from above. The cut goes past the top edge so that
      // no thin skin is left there.
      for (double q : qs) cuts.push_back(rectRingCorners(q - lap, middle, q + lap, L + t));
      const std::string n = jsNumber(static_cast<double>(k + 1));
      dividers.push_back({"div-x-" + n,
                          "DIVISIÓN X" + n,
                          rectRing(D, L),
                          makeFrame({p - t / 2, 0, 0}, {0, 1, 0}, {1, 0, 0}),
                          {{"subtract", std::move(cuts), {}}}});
      std::vector<Ring> front, back, base;
      for (auto [e0, e1] : odd(t, L)) {
        front.push_back(slot(p - t / 2, e0, p + t / 2, e1));
        back.push_back(slot(W - p - t / 2, e0, W - p + t / 2, e1));
      }
      for (auto [e0, e1] : odd(t, D - t)) {
        // The base is drawn with x reversed and its origin one sheet in, so a divider at 61 in a
        // 180 mm box of 3 mm sheet lands at 116.
        base.push_back(slot(W - t - p - t / 2, e0 - t, W - t - p + t / 2, e1 - t));
      }
      subtract("frente", std::move(front));
      subtract("fondo", std::move(back));
      subtract("base", std::move(base));
    }

    // Tells whether a band along the base touches the notch of a crossing divider. This second set
    // is notched from below, so a tenon there would lose its material and its slot would run into
    // the other divider's place.
    auto collides = [&](double e0, double e1) {
      return std::any_of(ps.begin(), ps.end(),
                         [&](double p) { return e1 > p - lap && e0 < p + lap; });
    };
    for (size_t k = 0; k < qs.size(); ++k) {
      const double q = qs[k];
      std::vector<Ring> cuts{rectRingCorners(0, 0, t, t), rectRingCorners(W - t, 0, W, t)};
      for (auto [e0, e1] : even(t, L)) {
        cuts.push_back(rectRingCorners(0, e0, t, e1));
        cuts.push_back(rectRingCorners(W - t, e0, W, e1));
      }
      for (auto [e0, e1] : even(t, W - t)) cuts.push_back(rectRingCorners(e0, 0, e1, t));
      std::vector<Ring> base;
      for (auto [e0, e1] : odd(t, W - t)) {
        if (collides(e0, e1)) {
          // Drops the whole tenon and opens no slot for it in the base.
          cuts.push_back(rectRingCorners(e0, 0, e1, t));
        } else {
          // Reversing x swaps the ends of the band, so e1 comes first to keep the smaller
          // coordinate in front.
          base.push_back(slot(W - t - e1, q - t / 2 - t, W - t - e0, q + t / 2 - t));
        }
      }
      // The other half of the lap, open at the bottom, so that this divider slides down over those
      // already placed.
      for (double p : ps) cuts.push_back(rectRingCorners(p - lap, -t, p + lap, middle));
      const std::string n = jsNumber(static_cast<double>(k + 1));
      dividers.push_back({"div-y-" + n,
                          "DIVISIÓN Y" + n,
                          rectRing(W, L),
                          makeFrame({0, q + t / 2, 0}, {1, 0, 0}, {0, -1, 0}),
                          {{"subtract", std::move(cuts), {}}}});
      std::vector<Ring> left, right;
      for (auto [e0, e1] : odd(t, L)) {
        // The left side is drawn from back to front, so the position is counted from D; on the
        // right side it is q itself.
        left.push_back(slot(D - q - t / 2, e0, D - q + t / 2, e1));
        right.push_back(slot(q - t / 2, e0, q + t / 2, e1));
      }
      subtract("lat-izq", std::move(left));
      subtract("lat-der", std::move(right));
      subtract("base", std::move(base));
    }
    return dividers;
  }

  // The holes the lid's arms turn in, drilled in the walls they pass through.
  void drillLidPivots(std::vector<FlatPartPtr>& parts) const {
    // The holes are worked out once, from the parts as they were before drilling. A part not named
    // by any hole is left as it is.
    for (const PivotHole& hole : autoLidHoles(parts, fit_.movingPlay())) {
      for (FlatPartPtr& wall : parts) {
        if (wall->id != hole.partId) continue;
        std::vector<Feature> ops;
        // The lug goes on before the hole is cut, or its material would fill the hole again.
        if (hole.lug) ops.push_back({"add", {*hole.lug}, {}});
        ops.push_back({"subtract", {hole.ring}, {}});
        std::vector<Region> regions = applyFeatures(wall->nominal, ops);
        if (regions.size() != 1) {
          throw BoxError("el agujero del eje parte la pieza " + wall->id);
        }
        // The wall is replaced by a changed copy, so a second hole in the same wall starts from
        // the outline that already has the first.
        auto drilled = std::make_shared<FlatPart>(*wall);
        drilled->nominal = std::move(regions.front());
        wall = std::move(drilled);
      }
    }
  }

  FlatPartPtr part(const Panel& p, Region region) const {
    return makeGeneratorPart(p.id, p.label, material_, std::move(region), p.frame);
  }

  // Applies the queued features and insists on exactly one piece: none means the cuts consumed the
  // panel, several that they cut through it.
  FlatPartPtr finish(const Panel& p) const {
    std::vector<Region> regions = cutPanel(p.outline, p.ops);
    if (regions.size() != 1) {
      throw BoxError("la pieza " + p.id + " quedo partida en " +
                     jsNumber(static_cast<double>(regions.size())) +
                     " pedazos: las uniones se comen la pieza");
    }
    return part(p, std::move(regions.front()));
  }

  // As for the walls, but the message points at the tenons, the usual cuts in a divider.
  FlatPartPtr finishDivider(const Panel& p) const {
    std::vector<Region> regions = cutPanel(p.outline, p.ops);
    if (regions.size() != 1) {
      throw BoxError("el tabique " + p.id + " quedo partido: las espigas no entran");
    }
    return part(p, std::move(regions.front()));
  }

  // A second, open box turned upside down over this one, r/2 clear of the walls all round.
  void appendTrayLid(GeneratorResult& result) const {
    const double W = p_.width, D = p_.depth, H = p_.height, t = t_;
    const double r = trayLidPlay(params_, fit_);
    // The inside of this box is the outside of the lower one plus r, which leaves r / 2 on each
    // side. The lid is switched off so that the call does not go on making lids for lids.
    Json lidParams{{"width", W + r + 2 * t},
                   {"depth", D + r + 2 * t},
                   {"height", trayLidSkirt(params_, t)},
                   {"lid", false},
                   {"fingerWidth", p_.fingerWidth}};
    // Turning over makes y negative, so the shift brings it back. With D = 110, t = 3 and r = 0.4
    // the lid is 116.4 deep and ends up from -3.2 to 113.2, one sheet and half the play beyond the
    // walls at both ends.
    const Vec3 shift{-(r / 2 + t), D + r / 2 + t, H + t};
    // Half a turn about the x axis, not a mirror image, so each panel keeps its outline and the
    // same face outwards.
    auto turn = [](Vec3 v) { return Vec3{v.x, -v.y, -v.z}; };
    for (const FlatPartPtr& lidPart : box(lidParams, material_, fit_).parts) {
      auto turned = std::make_shared<FlatPart>(*lidPart);
      // The prefix keeps the lid's ids apart from those of the box, whose panels have the same
      // names.
      turned->id = "tapa-" + lidPart->id;
      turned->label = "TAPA · " + lidPart->label;
      const Frame& f = lidPart->frame;
      turned->frame = Frame{add3(turn(f.origin), shift), turn(f.u), turn(f.v), turn(f.n)};
      result.parts.push_back(std::move(turned));
    }
  }
};

}  // namespace

// Gathers messages instead of stopping at the first, so that the user can correct several values
// at once. An empty list is what box requires before building. When no fit is given, the lid
// checks run with a default one.
std::vector<std::string> boxProblems(const Json& params, const MaterialInfo& material,
                                     const std::optional<FitSettings>& fit) {
  const BoxParams p = readBox(params);
  const double t = material.thickness;
  const std::string twoT = jsNumber(2 * t);
  std::vector<std::string> problems;
  if (p.width <= 2 * t) {
    problems.push_back("el ancho (" + jsNumber(p.width) + ") no supera dos espesores (" + twoT +
                       ")");
  }
  if (p.depth <= 2 * t) {
    problems.push_back("el fondo (" + jsNumber(p.depth) + ") no supera dos espesores (" + twoT +
                       ")");
  }
  if (p.height <= 2 * t) {
    problems.push_back("el alto (" + jsNumber(p.height) + ") no supera dos espesores (" + twoT +
                       ")");
  }
  if (!(p.fingerWidth > 0)) problems.push_back("el ancho de diente debe ser mayor que cero");
  for (double n : {p.dividersX, p.dividersY}) {
    if (!isCount(n))
      problems.push_back("las divisiones tienen que ser un numero entero de tabiques");
  }
  const double nx = p.dividersX, ny = p.dividersY;
  // The compartments must be wider than the sheet. Eight dividers of 3 mm in a 50 mm box leave (44
  // - 24) / 9, about 2.2 mm each, and are refused; in a 60 mm box they leave about 3.3 mm and
  // pass. A NaN count fails the comparison and has already been reported above.
  if (nx > 0 && (p.width - 2 * t - nx * t) / (nx + 1) <= t) {
    problems.push_back(jsNumber(nx) +
                       " tabiques no entran a lo ancho: los compartimentos quedan mas finos que la "
                       "chapa");
  }
  if (ny > 0 && (p.depth - 2 * t - ny * t) / (ny + 1) <= t) {
    problems.push_back(jsNumber(ny) +
                       " tabiques no entran a lo largo: los compartimentos quedan mas finos que la "
                       "chapa");
  }
  if (p.dividerHeight < 0 || !std::isfinite(p.dividerHeight)) {
    problems.push_back("el alto de las divisiones no puede ser negativo");
  }
  // Zero is left out because it asks for the full height and not for a divider without any.
  if (p.dividerHeight > 0 && p.dividerHeight < 2 * t) {
    problems.push_back("las divisiones de " + jsNumber(p.dividerHeight) +
                       " mm no tienen donde sujetarse: pedí al menos " + twoT + " mm");
  }
  if (p.requestedLid == "hinged") {
    for (std::string& m : hingedLidProblems(params, t, fit.value_or(FitSettings{0, 0.2}))) {
      problems.push_back(std::move(m));
    }
  }
  if (p.requestedLid == "pivot") {
    for (std::string& m : pivotLidProblems(params, t, fit.value_or(FitSettings{0, 0.2}))) {
      problems.push_back(std::move(m));
    }
  }
  if (p.requestedLid == "sliding") {
    const FitSettings settings = fit.value_or(FitSettings{0, 0.2});
    for (std::string& m : slidingLidInBoxProblems(slidingSettings(params, p, t, settings))) {
      problems.push_back(std::move(m));
    }
  }
  return problems;
}

GeneratorResult box(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  std::vector<std::string> problems = boxProblems(params, material, fit);
  if (!problems.empty()) throw BoxError(joinMessages(problems));
  const BoxParams p = readBox(params);
  return BoxBuilder(params, p, material, fit).build();
}

// usableHeight counts from the bottom of the box and this from the top of the base: a fixed lid on
// a 70 mm box of 3 mm sheet gives 67 - 3 = 64.
double boxUsableHeight(const Json& params, const MaterialInfo& material, const FitSettings& fit) {
  return usableHeight(params, readBox(params), material.thickness, fit) - material.thickness;
}

double trayLidPlay(const Json& params, const FitSettings& fit) {
  const double asked = numberParam(params, "lidPlay", 0);
  // Without a positive request the play is twice the moving play, and either way it is held
  // between 0.1 and 3 mm. A moving play of 0.2 gives 0.4.
  return std::min(std::max(asked > 0 ? asked : 2 * fit.movingPlay(), 0.1), 3.0);
}

double trayLidSkirt(const Json& params, double thickness) {
  const double height = numberParam(params, "height", 70);
  const double asked = numberParam(params, "lidSkirt", 0);
  // By default a third of the box's height: 23 mm for a box of 70 mm in 3 mm sheet.
  const double skirt = asked > 0 ? asked : std::max(3 * thickness, jsRound(height / 3));
  // At least three thicknesses, which clears the two that boxProblems demands of the lid as a box
  // of its own. The box's height is applied last, so it wins when the two limits conflict.
  return std::min(std::max(skirt, 3 * thickness), height);
}

std::vector<FlatPartPtr> buildBox(const GeneratorInput& input) {
  const FitSettings fit = readFit(input.fit);
  const BoxParams p = readBox(input.params);
  if (p.requestedLid == "pivot") {
    for (const std::string& w :
         pivotLidDrop(input.params, input.material.thickness, fit).warnings) {
      input.notice(w);
    }
  }
  if ((p.dividersX > 0 || p.dividersY > 0) && p.dividerHeight > 0) {
    const double most = boxUsableHeight(input.params, input.material, fit);
    // The dividers are shortened without an error in buildDividers, so the user is told here.
    // Asking for 80 mm where 64 fit gives this notice; the margin ignores rounding differences.
    if (p.dividerHeight > most + 1e-6) {
      input.notice("las divisiones llegan hasta " + jsToFixed(most, 1) +
                   " mm con esta tapa; pediste " + jsNumber(p.dividerHeight) + " mm");
    }
  }
  return box(input.params, input.material, fit).parts;
}

}  // namespace varkel
