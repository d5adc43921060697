// Making arc modules, path modules and plates along a path out of what the model already holds.
#include "evaluate/pattern_modules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "evaluate/evaluation.h"
#include "evaluate/path_layout.h"
#include "evaluate/patterns.h"
#include "kernel/geometry_json.h"
#include "model/part_paths.h"
#include "model/tree_ops.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Creates pattern nodes that repeat an existing node around an arc or along a sketched curve, and
// reads such patterns back for display. The makers measure the module with moduleBounds, throw
// DocumentError when it is refused, and store the measured width and an anchor point in the
// pattern's params. createPlatesOnPath first adds a rectangular plate and then hands it to
// createPathModule as the module. Because the params hold their own copy of the width,
// resizePathPlates changes the plate and the pattern together. Edits come back as a new Document.
constexpr const char* kNoGeometry = "Seleccioná una pieza o grupo con geometría.";
constexpr const char* kNoPath = "Elegí un boceto con al menos dos puntos como trazo.";

// Scans the nodes for one that lists id as a child; an id that no node lists, the root's included,
// yields the root.
std::string parentOf(const Document& doc, std::string_view id) {
  for (const NodePtr& n : doc->nodes().ordered()) {
    const std::vector<std::string>& children = n->children();
    if (std::find(children.begin(), children.end(), id) != children.end()) return n->id();
  }
  return doc->rootId();
}

std::string nameOr(const Node& node, const char* fallback) {
  return node.name().empty() ? std::string(fallback) : node.name();
}

Json rectangleSketch(double width, double height) {
  Json nodes = Json::array();
  for (Vec2 p : {Vec2{0, 0}, Vec2{width, 0}, Vec2{width, height}, Vec2{0, height}}) {
    nodes.push_back(Json{{"at", toJson(p)}, {"kind", "corner"}});
  }
  return Json{{"nodes", std::move(nodes)}, {"closed", true}};
}

// Matches the figure's own index rather than its place in the list, the same index pathCandidates
// hands out.
std::optional<SketchFigure> figureOf(const Document& doc, std::string_view guideId, int figure) {
  const NodePtr* guide = doc->findNode(guideId);
  if (!guide) return std::nullopt;
  for (SketchFigure& f : sketchFigures(**guide)) {
    if (f.index == figure) return std::move(f);
  }
  return std::nullopt;
}

// Looks only at the source's main `sketch` record. A missing record or a `closed` that is not a
// boolean counts as open.
bool mainSketchClosed(const Node& node) {
  const Json* sketch = node.source() ? member(*node.source(), "sketch") : nullptr;
  const Json* closed = sketch ? member(*sketch, "closed") : nullptr;
  return closed && closed->is_boolean() && closed->get<bool>();
}

// Takes a fraction of the box on each axis, 0 for the low side and 1 for the high: x from 10 to 50
// at 0.5 gives 30. It dereferences min and max, so call it only after checking that the bounds
// were not refused.
Vec3 boxBounds(const ModuleBounds& b, double x, double y, double z) {
  return Vec3{b.min->x + (b.max->x - b.min->x) * x, b.min->y + (b.max->y - b.min->y) * y,
              b.min->z + (b.max->z - b.min->z) * z};
}

}  // namespace

// Measures the node's parts, including those of its descendants, in the node's own frame. On
// failure min and max stay unset and refusal holds the message; an evaluation error is reported
// the same way instead of being thrown.
ModuleBounds moduleBounds(const Document& doc, std::string_view nodeId) {
  ModuleBounds out;
  if (!doc->findNode(nodeId) || nodeId == doc->rootId()) {
    out.refusal = kNoGeometry;
    return out;
  }
  std::vector<FlatPartPtr> parts;
  try {
    EvaluateOptions options;
    options.rawOnly = true;
    parts = evaluateDocument(doc, options).parts;
  } catch (const VarkelError& e) {
    out.refusal = e.what();
    return out;
  }
  const Frame own = worldFrameOf(doc, nodeId);
  // The box starts inside out, so the first point sets both corners.
  Vec3 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::infinity()};
  Vec3 hi = scale3(lo, -1);
  bool any = false;
  for (const FlatPartPtr& p : parts) {
    // The node's own parts, not the copies patterns make of them.
    if (p->id.find('#') != std::string::npos) continue;
    std::vector<std::string> path = ancestorPath(p->id);
    if (std::find(path.begin(), path.end(), nodeId) == path.end()) continue;
    for (Vec2 q : p->nominal.outer) {
      // Both faces of the sheet are measured, so the box covers the thickness even when the part
      // is tilted in the node's frame. Holes are skipped because they lie within the outer ring.
      for (double depth : {0.0, p->thickness}) {
        const LocalPoint l = worldToFrame(own, frameToWorld(p->frame, q, depth));
        lo = Vec3{std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.depth)};
        hi = Vec3{std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.depth)};
        any = true;
      }
    }
  }
  if (!any) {
    out.refusal = kNoGeometry;
  } else if (hi.x - lo.x < 0.01) {
    out.refusal = "El módulo debe tener ancho en su eje local X.";
  } else {
    out.min = lo;
    out.max = hi;
  }
  return out;
}

// Starts with eight copies over a full turn and no gap, 45 degrees apart. The anchor is the middle
// of the box in x and y, at its lowest z.
MadeModule createArcModule(const Document& doc, std::string_view nodeId) {
  ModuleBounds box = moduleBounds(doc, nodeId);
  if (!box.min) throw DocumentError(box.refusal);
  const NodePtr& node = *doc->findNode(nodeId);
  Json params{{"of", node->id()},
              {"mode", "circular"},
              {"count", 8},
              {"step", toJson(Vec3{50, 0, 0})},
              {"axis", "z"},
              {"center", toJson(Vec3{0, 0, 0})},
              {"angle", 2 * 3.14159265358979323846},
              {"includeEnd", true},
              {"moduleArc",
               {{"width", box.max->x - box.min->x},
                {"gap", 0},
                {"anchor", toJson(boxBounds(box, 0.5, 0.5, 0))}}}};
  NodePtr arc = makeShapeNode(nameOr(*node, "Módulo") + " · arco",
                              Json{{"kind", "pattern"}, {"params", std::move(params)}});
  return {addChild(doc, parentOf(doc, nodeId), arc), arc->id(), ""};
}

MadeModule createPathModule(const Document& doc, std::string_view moduleId,
                            std::string_view guideId, bool plate, std::optional<double> count,
                            int figure) {
  std::optional<SketchFigure> curveFigure = figureOf(doc, guideId, figure);
  if (!curveFigure) throw DocumentError(kNoPath);
  if (guideId == moduleId) throw DocumentError("El módulo y el trazo tienen que ser distintos.");
  ModuleBounds box = moduleBounds(doc, moduleId);
  if (!box.min) throw DocumentError(box.refusal);
  const NodePtr& guide = *doc->findNode(guideId);
  const NodePtr& module = *doc->findNode(moduleId);
  const double width = box.max->x - box.min->x;
  const double depth = box.max->z - box.min->z;

  SampleOptions options;
  options.tolerance = numberOr(member(*guide->source(), "tolerance"), options.tolerance);
  const SketchPolyline curve = sketchPolyline(curveFigure->sketch, options);
  double modules = 0;
  // A missing, non-finite or below-one count falls through to the automatic choice; a given one is
  // rounded and capped but not checked for fit.
  if (count && std::isfinite(*count) && *count >= 1) {
    modules = std::min(jsRound(*count), kMaxRowCount);
  } else {
    // The most modules the curve takes whole, lowered until they fit apart on its turns; never
    // more than the panels offer, so a long curve and a narrow module cannot make this loop long.
    const double length = ArcLengthPath(curve.points, curve.closed).length();
    // A curve 200 long and a module 40 wide start the search at 5. A single module is accepted
    // without a layout check.
    modules = std::clamp(std::floor(length / width), 1.0, kMaxRowCount);
    while (modules > 1) {
      PathLayout layout = pathLayout(curve.points, curve.closed, modules, width, depth);
      // The slack absorbs the rounding of the gap search, which approaches the widest gap from
      // below.
      if (layout.fits && layout.gap >= layout.minGap - 1e-6) break;
      modules -= 1;
    }
  }

  // The anchor is the middle of the width, the lowest y and the highest z. Under layoutFrames that
  // stands the module on the sketch plane with its front face on the chord and its depth running
  // inward.
  Json trace{{"guide", guide->id()},
             {"width", width},
             {"depth", depth},
             {"anchor", toJson(boxBounds(box, 0.5, 0, 1))}};
  if (figure != 0) trace["figure"] = figure;
  if (plate) trace["plate"] = true;
  Json params{{"of", module->id()}, {"mode", "trazo"}, {"count", modules}, {"moduleTrace", trace}};
  const std::string name =
      plate ? "Placas · " + guide->displayName() : nameOr(*module, "Módulo") + " · trazo";
  NodePtr made = makeShapeNode(name, Json{{"kind", "pattern"}, {"params", std::move(params)}})
                     ->with("guideId", guide->id());
  // The pattern is added beside the module, under the same parent.
  Document out = addChild(doc, parentOf(doc, moduleId), made);
  // A closed sketch is a part of its own and stays in sight; an open curve only guides.
  if (!mainSketchClosed(*guide)) {
    out = updateNode(out, guide->id(), [](const NodePtr& n) { return n->with("visible", false); });
  }
  return {out, made->id(), ""};
}

// The figure is checked before the plate is added. A width or height that is not positive and
// finite falls back to 40 or 60.
MadeModule createPlatesOnPath(const Document& doc, std::string_view guideId, PlateSize size,
                              int figure) {
  if (!figureOf(doc, guideId, figure)) throw DocumentError(kNoPath);
  const double width = size.width > 0 && std::isfinite(size.width) ? size.width : 40;
  const double height = size.height > 0 && std::isfinite(size.height) ? size.height : 60;
  NodePtr plate =
      makeShapeNode("Placa", Json{{"kind", "sketch"}, {"sketch", rectangleSketch(width, height)}});
  // The plate must be in the document first, because createPathModule looks the module up by id
  // and evaluates the document to measure it.
  Document withPlate = addChild(doc, parentOf(doc, guideId), plate);
  MadeModule made = createPathModule(withPlate, plate->id(), guideId, true, size.total, figure);
  made.plateId = plate->id();
  return made;
}

// Accepts only a pattern with a moduleTrace record whose `of` names an existing sketch node;
// anything else throws before a change is made.
Document resizePathPlates(const Document& doc, std::string_view patternId, double width,
                          double height) {
  const NodePtr* pattern = doc->findNode(patternId);
  const Json* params =
      pattern && (*pattern)->source() ? member(*(*pattern)->source(), "params") : nullptr;
  const Json* trace = params ? member(*params, "moduleTrace") : nullptr;
  const Json* of = params ? member(*params, "of") : nullptr;
  const NodePtr* plate = of && of->is_string() ? doc->findNode(of->get<std::string>()) : nullptr;
  if (!trace || !trace->is_object() || !plate || (*plate)->sourceKind() != "sketch") {
    throw DocumentError("ese nodo no reparte placas sobre un trazo");
  }
  // Written with negated comparisons so that NaN is refused too.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
    throw DocumentError("la placa necesita ancho y alto mayores que cero");
  }
  // Copying the whole source keeps its other members; only the sketch is replaced.
  Json source = *(*plate)->source();
  source["sketch"] = rectangleSketch(width, height);
  Document out =
      updateNode(doc, (*plate)->id(), [&](const NodePtr& n) { return n->with("source", source); });
  Json patternSource = *(*pattern)->source();
  Json& newTrace = patternSource["params"]["moduleTrace"];
  newTrace["width"] = width;
  Json anchor = newTrace.contains("anchor") && newTrace["anchor"].is_object()
                    ? newTrace["anchor"]
                    : toJson(Vec3{0, 0, 0});
  // rectangleSketch starts at x = 0, so the middle of the new plate is half its width: 80 wide
  // puts the anchor at 40. The anchor's y and z are kept.
  anchor["x"] = width / 2;
  newTrace["anchor"] = std::move(anchor);
  // Builds on out, not doc, or the plate's new sketch would be lost.
  return updateNode(out, (*pattern)->id(),
                    [&](const NodePtr& n) { return n->with("source", patternSource); });
}

// Gives nothing for a node that is not a pattern. Path patterns are laid out again through
// tracePattern, while circular ones are worked out from the params alone.
std::optional<PatternReadout> patternReadout(const Document& doc, std::string_view patternId) {
  const NodePtr* node = doc->findNode(patternId);
  if (!node || (*node)->sourceKind() != "pattern") return std::nullopt;
  const Json* stored = member(*(*node)->source(), "params");
  const PatternParams params = readPatternParams(stored ? *stored : Json::object());
  PatternReadout out;
  const double whole = std::isfinite(params.count) ? std::floor(params.count) : 0;
  if (params.mode == "trazo") {
    out.requested = static_cast<int>(std::max(1.0, whole));
    std::optional<TracedPattern> traced;
    try {
      traced = tracePattern(doc, params);
    } catch (const VarkelError&) {
    }
    if (!traced) {
      out.guideGone = true;
      return out;
    }
    out.gap = traced->layout.gap;
    out.minGap = traced->layout.minGap;
    out.overlaps = out.gap < out.minGap - 1e-6;
    // This can be lower than requested, since a layout that does not fit keeps only the modules
    // that do.
    out.placed = static_cast<int>(traced->layout.chords.size());
  } else if (params.mode == "circular") {
    const bool fullTurn = std::abs(std::abs(params.angle) - 2 * 3.14159265358979323846) < 1e-8;
    // With the end included, n copies on a partial arc span n - 1 steps: 5 copies over 180 degrees
    // are 45 apart. On a full turn the end meets the start, so 8 copies take 8 steps. The floor of
    // 1 prevents division by zero for a single copy.
    const double divisions = std::max(1.0, params.includeEnd && !fullTurn ? whole - 1 : whole);
    out.stepDegrees = params.angle / divisions * 180 / 3.14159265358979323846;
    if (params.moduleArc) {
      const ModuleArc& arc = *params.moduleArc;
      // Distance from the centre to the middle of a module's chord: width 40, gap 0 and 8
      // divisions of a full turn give 40 / (2 * tan(22.5°)), about 48.28.
      out.radius = (arc.width + arc.gap) / (2 * std::tan(params.angle / (2 * divisions)));
    }
  }
  return out;
}

// Offers open figures only, except on the keepId node, whose closed figures stay listed too.
// excludeId is tested first and wins if both name the same node.
std::vector<PathCandidate> pathCandidates(const Document& doc, std::string_view excludeId,
                                          std::string_view keepId) {
  std::vector<PathCandidate> out;
  for (const NodePtr& n : doc->nodes().ordered()) {
    if (n->id() == excludeId || n->sourceKind() != "sketch") continue;
    const bool kept = n->id() == keepId;
    // A closed main sketch rules out the whole node, even if it has other, open figures.
    if (mainSketchClosed(*n) && !kept) continue;
    std::vector<SketchFigure> figures = sketchFigures(*n);
    if (!kept) {
      std::erase_if(figures, [](const SketchFigure& f) { return f.sketch.closed; });
    }
    for (const SketchFigure& f : figures) {
      std::string label = n->displayName();
      // The number comes from the figure's index, so it does not shift when closed figures are
      // removed: figures 0 and 2 are labelled 1 and 3.
      if (figures.size() > 1) label += " · " + std::to_string(f.index + 1);
      out.push_back({n->id(), f.index, std::move(label)});
    }
  }
  return out;
}

}  // namespace varkel
