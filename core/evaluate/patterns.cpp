// Pattern modules: copy frames of rows, circular patterns, arc modules and path modules.
#include "evaluate/patterns.h"

#include <algorithm>
#include <cmath>

#include "kernel/sketch_json.h"
#include "model/tree_ops.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns a pattern node's stored JSON into the frames at which its repeated node is visited again.
// patternCopies drives the work: it reads the parameters, then branches on the mode. Rows and
// circular patterns take patternFrames, whose frames are relative to the pattern, while "trazo"
// goes through tracePattern, which flattens a guide sketch and lays modules along it in world
// space. Both branches end as parent frames, so the repeated node's own placement still applies on
// top of them.
constexpr double kTwoPi = 2 * 3.14159265358979323846;

Vec3 vecOr(const Json* value, Vec3 fallback) {
  if (!value || !value->is_object()) return fallback;
  return Vec3{numberOr(member(*value, "x"), fallback.x), numberOr(member(*value, "y"), fallback.y),
              numberOr(member(*value, "z"), fallback.z)};
}

std::string textOr(const Json* value, const std::string& fallback) {
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

// Stored flags may be written as anything JavaScript reads as true.
bool truthy(const Json* value) {
  if (!value || value->is_null()) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  // Only the empty string is false, so "0" and "false" both read as true.
  if (value->is_string()) return !value->get_ref<const std::string&>().empty();
  return true;
}

ModuleTrace readModuleTrace(const Json& t) {
  ModuleTrace m;
  m.guide = textOr(member(t, "guide"), "");
  double figure = numberOr(member(t, "figure"), 0);
  // The range test comes before the cast because converting a double that does not fit an int is
  // undefined. 2.9 gives 2; anything below 1 gives 0, the main sketch.
  m.figure = figure >= 1 && figure <= 1e9 ? static_cast<int>(std::floor(figure)) : 0;
  m.width = numberOr(member(t, "width"), 0);
  m.depth = numberOr(member(t, "depth"), 0);
  m.anchor = vecOr(member(t, "anchor"), m.anchor);
  m.plate = truthy(member(t, "plate"));
  m.flipHeight = truthy(member(t, "flipHeight"));
  m.flipOut = truthy(member(t, "flipOut"));
  return m;
}

// The origin is chosen so that `center` maps to itself. For a quarter turn about z and center (10,
// 0, 0), `turned` is (0, 10, 0) and the origin (10, -10, 0).
Frame rotationAbout(const Vec3& center, const Frame& rotation) {
  Frame f = rotation;
  const Vec3 turned = add3(add3(scale3(rotation.u, center.x), scale3(rotation.v, center.y)),
                           scale3(rotation.n, center.z));
  f.origin = sub3(center, turned);
  return f;
}

bool finite3(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A copy lands within reach of `from`, on finite axes.
bool withinCopyReach(const Frame& f, const Vec3& from) {
  const Vec3 o = sub3(f.origin, from);
  return finite3(o) && finite3(f.u) && finite3(f.v) && finite3(f.n) &&
         std::abs(o.x) <= kMaxCopyReach && std::abs(o.y) <= kMaxCopyReach &&
         std::abs(o.z) <= kMaxCopyReach;
}

std::string outOfReach() { return "las copias quedan a más de " + jsNumber(kMaxCopyReach) + " mm"; }

}  // namespace

PatternParams readPatternParams(const Json& params) {
  PatternParams p;
  p.of = textOr(member(params, "of"), "");
  std::string mode = textOr(member(params, "mode"), "linear");
  if (mode == "circular" || mode == "trazo") p.mode = mode;
  p.count = numberOr(member(params, "count"), p.count);
  p.step = vecOr(member(params, "step"), p.step);
  p.toLast = textOr(member(params, "moveTo"), "second") == "last";
  std::string axis = textOr(member(params, "axis"), "z");
  if (axis == "x" || axis == "y") p.axis = axis;
  p.center = vecOr(member(params, "center"), p.center);
  p.angle = numberOr(member(params, "angle"), p.angle);
  p.includeEnd = truthy(member(params, "includeEnd"));
  if (const Json* arc = member(params, "moduleArc"); arc && arc->is_object()) {
    ModuleArc a;
    // A missing width becomes NaN so that patternFrames refuses the arc instead of laying modules
    // of a default size.
    a.width = numberOr(member(*arc, "width"), std::nan(""));
    a.gap = numberOr(member(*arc, "gap"), 0);
    a.anchor = vecOr(member(*arc, "anchor"), a.anchor);
    p.moduleArc = a;
  }
  if (const Json* trace = member(params, "moduleTrace"); trace && trace->is_object()) {
    p.moduleTrace = readModuleTrace(*trace);
  }
  // A file may ask for any count: it is held to what the panels offer.
  const double most = p.mode == "circular" ? kMaxCircularCount : kMaxRowCount;
  // The cap depends on the mode, so the mode must be read first. A NaN count compares false and
  // passes through; patternFrames takes it as 0.
  if (p.count > most) p.count = most;
  return p;
}

Frame axisRotation(std::string_view axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Frame f;
  if (axis == "x") {
    f.v = {0, c, s};
    f.n = {0, -s, c};
  } else if (axis == "y") {
    f.u = {c, 0, -s};
    f.n = {s, 0, c};
  } else {
    f.u = {c, s, 0};
    f.v = {-s, c, 0};
  }
  return f;
}

Frame rotationAboutVector(Vec3 v, double angle) {
  const Vec3 k = normalize3(v);
  Frame f;
  f.u = rotateAboutAxis({1, 0, 0}, k, angle);
  f.v = rotateAboutAxis({0, 1, 0}, k, angle);
  f.n = rotateAboutAxis({0, 0, 1}, k, angle);
  return f;
}

std::string copySuffix(int k) { return "#" + std::to_string(k); }

std::vector<Frame> patternFrames(const PatternParams& params, const Frame& repeatedPlacement) {
  std::vector<Frame> frames;
  if (params.mode == "trazo") return frames;
  const double whole = std::isfinite(params.count) ? std::floor(params.count) : 0;
  // The repeated node is itself the first instance, so a count of 3.7 floors to 3 and gives 2
  // copies; a count of 1 or less gives none.
  const int copies = static_cast<int>(std::max(0.0, whole - 1));
  const bool fullTurn = std::abs(std::abs(params.angle) - kTwoPi) < 1e-8;
  // With includeEnd the last instance sits at the end of the angle: 3 instances over 180° step by
  // 90°, against 60° without it. On a full turn the end is the start, so the flag is ignored
  // there; otherwise the last copy would cover the first instance.
  const double divisions = params.includeEnd && !fullTurn ? whole - 1 : whole;
  const double turns = std::max(1.0, divisions);
  const bool arc = params.mode == "circular" && params.moduleArc;
  Vec3 center = params.center;
  if (arc) {
    const ModuleArc& m = *params.moduleArc;
    const double step = params.angle / turns;
    // The tests are negated so that NaN fails them too. A step of half a turn or more is refused,
    // as with two modules over a full turn, and so is a negative angle.
    if (!(std::isfinite(m.width) && m.width > 0) || !(std::isfinite(m.gap) && m.gap >= 0) ||
        !(std::isfinite(step) && step > 0 && step < kTwoPi / 2)) {
      throw SolveError("Arco inválido: aumentá la cantidad o reducí el recorrido.");
    }
    // The modules are sides of a polygon, and this is the distance from its centre to a side:
    // width 40, gap 0 and 4 modules over a full turn give 40 / (2 tan 45°) = 20. The centre lies
    // that far below the anchor along the module's n.
    const double radius = (m.width + m.gap) / (2 * std::tan(step / 2));
    const Frame& p = repeatedPlacement;
    center = add3(add3(add3(p.origin, scale3(p.u, m.anchor.x)), scale3(p.v, m.anchor.y)),
                  scale3(p.n, m.anchor.z - radius));
  }
  frames.reserve(copies);
  for (int k = 1; k <= copies; ++k) {
    if (params.mode == "linear") {
      // With toLast, `step` spans the whole row: 4 copies and a step of 100 land at 25, 50, 75 and
      // 100.
      const double f = params.toLast ? 1.0 / std::max(1, copies) : 1.0;
      Frame copy;
      copy.origin = scale3(params.step, k * f);
      frames.push_back(copy);
      continue;
    }
    const double theta = params.angle * k / turns;
    const Frame rotation =
        arc ? rotationAboutVector(repeatedPlacement.v, theta) : axisRotation(params.axis, theta);
    frames.push_back(rotationAbout(center, rotation));
  }
  return frames;
}

std::vector<SketchFigure> sketchFigures(const Node& node) {
  std::vector<SketchFigure> figures;
  const Json* source = node.source();
  if (!source || node.sourceKind() != "sketch") return figures;
  // The main sketch and the operations are read in separate try blocks, so one that cannot be read
  // does not lose the figures of the other.
  try {
    const Json* main = member(*source, "sketch");
    Sketch sketch = sketchFromJson(main ? *main : Json(nullptr));
    if (sketch.nodes.size() >= 2) figures.push_back({0, std::move(sketch)});
  } catch (const VarkelError&) {
  }
  try {
    const Json* ops = member(*source, "ops");
    std::vector<SketchOp> operations = sketchOpsFromJson(ops ? *ops : Json(nullptr));
    for (size_t k = 0; k < operations.size(); ++k) {
      if (operations[k].sketch.nodes.size() < 2) continue;
      // The index is the operation's place in the stored list, not in `figures`, so skipping a
      // short sketch does not renumber the ones after it.
      figures.push_back({static_cast<int>(k) + 1, std::move(operations[k].sketch)});
    }
  } catch (const VarkelError&) {
  }
  return figures;
}

namespace {

// A sketch node's figures are flattened with the node's own tolerance.
SampleOptions sampleOptionsOf(const Node& node) {
  SampleOptions options;
  if (node.source()) {
    options.tolerance = numberOr(member(*node.source(), "tolerance"), options.tolerance);
  }
  return options;
}

}  // namespace

std::vector<Vec3> figureInWorld(const Node& node, const Sketch& figure, const Frame& world,
                                double lift) {
  const SampleOptions options = sampleOptionsOf(node);
  std::vector<Vec3> out;
  try {
    SketchPolyline curve = sketchPolyline(figure, options);
    out.reserve(curve.points.size() + 1);
    for (Vec2 p : curve.points) out.push_back(frameToWorld(world, p, lift));
    if (curve.closed && !out.empty()) out.push_back(out.front());
  } catch (const VarkelError&) {
    out.clear();
  }
  return out;
}

std::optional<TracedPattern> tracePattern(const Document& doc, const PatternParams& params,
                                          const WorldFrameLookup& worldFrame) {
  if (!params.moduleTrace) return std::nullopt;
  const ModuleTrace& trace = *params.moduleTrace;
  const NodePtr* guide = doc->findNode(trace.guide);
  if (!guide || (*guide)->sourceKind() != "sketch") return std::nullopt;
  const Sketch* figure = nullptr;
  // `figure` will point into this vector, so the vector must outlive the sketchPolyline call
  // below.
  std::vector<SketchFigure> figures = sketchFigures(**guide);
  for (const SketchFigure& f : figures) {
    if (f.index == trace.figure) figure = &f.sketch;
  }
  if (!figure) return std::nullopt;
  // Errors from here on are not caught: patternCopies turns a VarkelError into its problem text,
  // while a lost guide returns nothing.
  SketchPolyline curve = sketchPolyline(*figure, sampleOptionsOf(**guide));
  TracedPattern out;
  out.layout = pathLayout(curve.points, curve.closed, params.count, trace.width, trace.depth);
  out.guide = worldFrame ? worldFrame(trace.guide) : worldFrameOf(doc, trace.guide);
  out.frames = layoutFrames(out.layout, out.guide, trace.anchor, {trace.flipHeight, trace.flipOut});
  return out;
}

PatternCopies patternCopies(const Document& doc, const Node& pattern, const Frame& patternFrame,
                            const WorldFrameLookup& worldFrame) {
  PatternCopies out;
  const Json* stored = pattern.source() ? member(*pattern.source(), "params") : nullptr;
  const PatternParams params = readPatternParams(stored ? *stored : Json::object());
  const NodePtr* repeated = doc->findNode(params.of);
  const Frame placement = repeated ? (*repeated)->placementOr() : IDENTITY_FRAME;
  try {
    if (params.mode == "trazo") {
      std::optional<TracedPattern> traced = tracePattern(doc, params, worldFrame);
      if (!traced) {
        out.problem = "el trazo guía ya no está";
        return out;
      }
      // The layout gives each module's final world frame, but a parent frame is composed with the
      // repeated node's placement. Undoing that placement in advance makes the two cancel, and
      // patternFrame plays no part.
      const Frame back = invertFrame(placement);
      for (const Frame& w : traced->frames) {
        if (!withinCopyReach(w, traced->guide.origin)) {
          out.parentFrames.clear();
          out.problem = outOfReach();
          return out;
        }
        out.parentFrames.push_back(composeFrames(w, back));
      }
    } else {
      for (const Frame& f : patternFrames(params, placement)) {
        if (!withinCopyReach(f, Vec3{0, 0, 0})) {
          out.parentFrames.clear();
          out.problem = outOfReach();
          return out;
        }
        out.parentFrames.push_back(composeFrames(patternFrame, f));
      }
    }
  } catch (const VarkelError& e) {
    // Frames gathered before the error are dropped, so a problem does not come with a partial set
    // of copies.
    out.parentFrames.clear();
    out.problem = e.what();
  }
  return out;
}

}  // namespace varkel
