// Catalogue, form, bundle, library and preview queries of the page.
#include "session/page_queries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/node_parts.h"
#include "evaluate/pattern_modules.h"
#include "generators/flex.h"
#include "joinery/holes.h"
#include "kernel/bend_surface.h"
#include "kernel/geometry_json.h"
#include "kernel/perimeter.h"
#include "kernel/sketch_figures.h"
#include "kernel/sketch_json.h"
#include "model/bundle.h"
#include "model/catalogue.h"
#include "model/materials.h"
#include "model/param_forms.h"
#include "model/tree_ops.h"
#include "session/generator_readouts.h"
#include "support/errors.h"
#include "support/js_number.h"

namespace varkel {
namespace {

// Gives back a reference into `args`, so `args` must outlive the result. A key that holds JSON
// null counts as present here, while optionalArgument treats it as missing; an `args` that is not
// an object fails with the same error as a missing key.
const Json& argument(const Json& args, std::string_view key) {
  if (args.is_object()) {
    auto it = args.find(std::string(key));
    if (it != args.end()) return *it;
  }
  throw DocumentError("falta el argumento " + std::string(key));
}

// Folds three cases into one null pointer: `args` is not an object, the key is absent, or its
// value is JSON null. Otherwise the pointer aims into `args` and is valid as long as `args` is.
const Json* optionalArgument(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

// Builds on argument, so a missing key and a value of the wrong type give different errors. JSON
// null lands in the second case, since argument lets it through.
std::string textArgument(const Json& args, std::string_view key) {
  const Json& value = argument(args, key);
  if (!value.is_string()) throw DocumentError("el argumento " + std::string(key) + " no es texto");
  return value.get<std::string>();
}

Json catalogueJson() {
  Json groups = Json::array();
  for (const CatalogueGroup& g : catalogueGroups())
    groups.push_back({{"id", g.id}, {"title", g.title}});
  Json entries = Json::array();
  for (const CatalogueEntry& e : catalogue()) {
    Json entry{{"id", e.id}, {"name", e.name}, {"group", e.group}, {"about", e.about}};
    // The key "params" is written just for entries that have a list, so a reader can tell "no
    // parameters" from an empty list.
    if (e.params) {
      Json specs = Json::array();
      for (const ParamSpec& spec : *e.params) specs.push_back(toJson(spec));
      entry["params"] = specs;
    }
    entries.push_back(entry);
  }
  return {{"groups", groups}, {"entries", entries}};
}

const CatalogueEntry& entryArgument(const Json& args) {
  std::string id = textArgument(args, "entry");
  const CatalogueEntry* entry = findCatalogueEntry(id);
  if (!entry) throw DocumentError("no existe la entrada " + id);
  return *entry;
}

// A source without an adapter gives null here, so asking whether a form exists is not an error.
// writeForm throws for the same source, because there is nothing to write into.
Json formJson(const Json& source) {
  std::optional<FormAdapter> adapter = formAdapterFor(source);
  if (!adapter) return nullptr;
  Json specs = Json::array();
  for (const ParamSpec& spec : adapter->specs) specs.push_back(toJson(spec));
  return {{"specs", specs}, {"values", adapter->values}};
}

Json writeForm(const Json& source, const Json& values) {
  std::optional<FormAdapter> adapter = formAdapterFor(source);
  if (!adapter) throw DocumentError("esa pieza no tiene formulario");
  return adapter->write(values);
}

// --- Preview pictures -------------------------------------------------------------------------

constexpr double kBoxWidth = 100, kBoxHeight = 68, kMargin = 4;

// One flat polygon of the preview in world space. The first ring is the outline and further ones
// are holes; `normal` decides whether the face is drawn and how bright it is, and `depth` stays 0
// until drawFaces fills it.
struct Face {
  std::vector<std::vector<Vec3>> rings;
  Vec3 normal;
  double depth = 0;  // mean of the vertices along the view direction
};

// Takes a point given in the frame's own u and v, lifted by `depth` along n, to world space.
Vec3 worldOf(const Frame& f, Vec2 p, double depth) {
  return add3(f.origin, add3(add3(scale3(f.u, p.x), scale3(f.v, p.y)), scale3(f.n, depth)));
}

// Averages over the vertices of all rings together, so a ring with more points weighs more. No
// vertices gives 0 rather than a division by zero.
double meanAlong(const std::vector<std::vector<Vec3>>& rings, Vec3 dir) {
  double sum = 0;
  size_t count = 0;
  for (const auto& ring : rings) {
    for (const Vec3& p : ring) sum += dot3(p, dir);
    count += ring.size();
  }
  return count ? sum / static_cast<double>(count) : 0;
}

// Extrudes the part's nominal outline into one quad per edge plus a bottom and a cover. The bottom
// and cover carry every ring, so holes travel with them into a single path.
void addPartFaces(const FlatPart& part, std::vector<Face>& faces) {
  const Frame& f = part.frame;
  // A floor on the drawn thickness: a part of thickness 0 would otherwise put bottom and cover in
  // the same plane and give its sides no height.
  double top = std::max(part.thickness, 0.2);
  std::vector<const Ring*> rings{&part.nominal.outer};
  for (const Ring& hole : part.nominal.holes) rings.push_back(&hole);
  Face bottom{{}, scale3(f.n, -1)}, cover{{}, f.n};
  for (const Ring* ring : rings) {
    std::vector<Vec3> low, high;
    for (Vec2 p : *ring) {
      low.push_back(worldOf(f, p, 0));
      high.push_back(worldOf(f, p, top));
    }
    for (size_t i = 0; i < ring->size(); ++i) {
      size_t j = (i + 1) % ring->size();
      Vec3 edge = sub3(low[j], low[i]);
      // Repeated points, such as a closing point equal to the first, give an edge with no
      // direction, and normalising its cross product would divide by zero.
      if (length3(edge) < 1e-9) continue;
      // Edge times n points out of the material when the outer ring runs counterclockwise and the
      // holes clockwise: with the edge along +u and the material on its +v side, the result is -v.
      // A ring wound the other way would have its visible sides culled in drawFaces.
      faces.push_back(Face{{{low[i], low[j], high[j], high[i]}}, normalize3(cross3(edge, f.n))});
    }
    bottom.rings.push_back(std::move(low));
    cover.rings.push_back(std::move(high));
  }
  faces.push_back(std::move(bottom));
  faces.push_back(std::move(cover));
}

// The bend of a part laid on a spine surface, if it is one.
std::optional<BendSpec> spineOf(const FlatPart& part) {
  // Any reason not to treat the part as a strip ends in nullopt: no bend record, one that cannot
  // be read, another surface kind, or a surface that checkSurface objects to. previewPicture then
  // draws the part from its flat outline.
  if (!part.bend.is_object()) return std::nullopt;
  try {
    BendSpec bend = bendFromJson(part.bend);
    if (bend.surface.kind != "spine" || checkSurface(bend)) return std::nullopt;
    return bend;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A strip on a guide: equal segments along its flat length, each with its top, bottom and two
// sides carried through the bend, every normal turned away from the strip's inside.
void addSpineFaces(const FlatPart& part, const BendSpec& bend, std::vector<Face>& faces) {
  constexpr int kSegments = 72;
  const double length = developedLength(bend), width = bend.width;
  const double top = std::max(part.thickness, 0.2);
  std::vector<Vec2> flat;
  // The loop includes both ends, so 72 segments need 73 stations. Each station adds two points, y
  // = 0 at index 2i and y = width at 2i + 1, and the quads below depend on that order.
  for (int i = 0; i <= kSegments; ++i) {
    // `length` is a double and is multiplied first, so the division is not an integer one: for a
    // length of 144, station 1 lies at 2 and station 72 at exactly 144.
    double x = length * i / kSegments;
    flat.push_back({x, 0});
    flat.push_back({x, width});
  }
  // The bent points are still in the part's own space, with z along the frame's n; this carries
  // them to world space without changing their order.
  auto place = [&](const std::vector<Vec3>& local) {
    std::vector<Vec3> out;
    for (const Vec3& p : local) {
      out.push_back(
          add3(part.frame.origin, add3(add3(scale3(part.frame.u, p.x), scale3(part.frame.v, p.y)),
                                       scale3(part.frame.n, p.z))));
    }
    return out;
  };
  const std::vector<Vec3> low = place(bendPoints(bend, flat, 0));
  const std::vector<Vec3> high = place(bendPoints(bend, flat, top));
  auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
    // The cross product of the two diagonals gives a usable normal even when the four corners are
    // not in one plane, as happens where the strip twists.
    Vec3 normal = normalize3(cross3(sub3(c, a), sub3(d, b)));
    Vec3 centre = scale3(add3(add3(a, b), add3(c, d)), 0.25);
    // Corner order differs between the four calls below, so the sign of the cross product means
    // nothing by itself. The normal is flipped when it points towards `inside`, which lets
    // drawFaces cull by it.
    if (dot3(normal, sub3(centre, inside)) < 0) normal = scale3(normal, -1);
    faces.push_back(Face{{{a, b, c, d}}, normal});
  };
  for (int i = 0; i < kSegments; ++i) {
    // Corners of segment i: bottom/top faces at y = 0 (index 2i) and y = width (2i + 1).
    size_t a = 2 * i, b = 2 * i + 2, c = 2 * i + 3, d = 2 * i + 1;
    // The mean of two opposite corners on both layers, a point within the segment's thickness. It
    // is taken per segment because a single centre for a curved strip could lie outside the
    // material.
    Vec3 inside = scale3(add3(add3(low[a], low[c]), add3(high[a], high[c])), 0.25);
    quad(low[a], low[b], low[c], low[d], inside);
    quad(high[a], high[b], high[c], high[d], inside);
    quad(low[a], low[b], high[b], high[a], inside);
    quad(low[d], low[c], high[c], high[d], inside);
  }
}

std::string fixed2(double x) { return jsToFixed(x, 2); }

// Paints by depth: drops faces turned away, sorts the rest from far to near, then fits them into
// the box. `faces` is taken by value because it is filtered and reordered here.
Json drawFaces(std::vector<Face> faces) {
  // `view` points from the object towards the viewer. Hence a face is visible when its normal has
  // a positive component along it, and a larger depth means nearer.
  const Vec3 view = normalize3(vec3(320, -420, 260));
  const Vec3 light = normalize3(vec3(0.5, -1, 1.4));
  // World z crossed with `view` gives a horizontal screen axis, so vertical edges stay vertical in
  // the picture. `up` needs no normalising, being the cross product of two perpendicular unit
  // vectors.
  const Vec3 right = normalize3(cross3(vec3(0, 0, 1), view));
  const Vec3 up = cross3(view, right);
  // The small threshold also removes faces seen edge on, which would project to slivers. Since
  // this comes before the bounds are measured, hidden faces do not affect the scale.
  std::erase_if(faces, [&](const Face& face) { return dot3(face.normal, view) <= 0.001; });
  if (faces.empty()) return nullptr;
  for (Face& face : faces) face.depth = meanAlong(face.rings, view);
  // Ascending depth puts the farthest face first, so nearer ones are painted over it. The stable
  // sort keeps faces of equal depth in the order they were added, which makes the picture
  // repeatable.
  std::stable_sort(faces.begin(), faces.end(),
                   [](const Face& a, const Face& b) { return a.depth < b.depth; });
  double inf = std::numeric_limits<double>::infinity();
  double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  // The vertical coordinate is negated because y grows downwards in SVG.
  auto screen = [&](Vec3 p) { return Vec2{dot3(p, right), -dot3(p, up)}; };
  for (const Face& face : faces) {
    for (const auto& ring : face.rings) {
      for (const Vec3& p : ring) {
        Vec2 s = screen(p);
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
      }
    }
  }
  // Keeps the scale below finite when the drawing has no width or no height.
  double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
  // One scale for both axes keeps the proportions. The margins leave 92 x 60: a drawing 200 wide
  // and 60 high gets min(0.46, 1) = 0.46.
  double k = std::min((kBoxWidth - 2 * kMargin) / w, (kBoxHeight - 2 * kMargin) / h);
  // Centres the drawing and cancels its minimum. For that 200 x 60 drawing the left edge lands at
  // (100 - 92) / 2 = 4 and the top at (68 - 27.6) / 2 = 20.2.
  double dx = (kBoxWidth - w * k) / 2 - minX * k, dy = (kBoxHeight - h * k) / 2 - minY * k;
  Json out = Json::array();
  for (const Face& face : faces) {
    std::string d;
    for (const auto& ring : face.rings) {
      for (size_t i = 0; i < ring.size(); ++i) {
        Vec2 s = screen(ring[i]);
        // Each ring opens its own subpath in the same `d`, so a face and its holes are one path
        // element. The leading space is left out just for the first "M".
        d += (i == 0 ? (d.empty() ? "M" : " M") : " L") + fixed2(s.x * k + dx) + " " +
             fixed2(s.y * k + dy);
      }
      d += " Z";
    }
    // A face square to the light gets b = 1 and shade 100. One turned away from it gets 0.42, so
    // 60 + 16.8 rounds to 77, the darkest value possible.
    double b = 0.42 + 0.58 * std::max(0.0, dot3(face.normal, light));
    out.push_back({{"d", d}, {"shade", jsRound(60 + 40 * b)}});
  }
  return {{"faces", out}};
}

// --- Pattern read-outs -------------------------------------------------------------------------

Json patternReadoutJson(const Document& doc, const std::string& id) {
  std::optional<PatternReadout> readout = patternReadout(doc, id);
  if (!readout) return nullptr;
  Json out{{"guideGone", readout->guideGone}, {"gap", readout->gap},
           {"minGap", readout->minGap},       {"overlaps", readout->overlaps},
           {"requested", readout->requested}, {"placed", readout->placed}};
  // JSON has no infinity or NaN, so a radius or step that is not finite is left out instead of
  // being written as a broken value.
  if (readout->radius && std::isfinite(*readout->radius)) out["radius"] = *readout->radius;
  if (readout->stepDegrees && std::isfinite(*readout->stepDegrees)) {
    out["stepDegrees"] = *readout->stepDegrees;
  }
  return out;
}

// The node's box along its own axes, and with `axesOf` also the extent of that box along the
// axes of another node (a pattern measuring its original in its own space).
Json moduleBoundsJson(const Document& doc, const std::string& id, const std::string& axesOf) {
  ModuleBounds box = moduleBounds(doc, id);
  // A box that cannot be measured comes back as an answer with the reason, not as an error. A
  // reader must look for "refusal" before using "min" and "max".
  if (!box.min) return {{"refusal", box.refusal}};
  Json out{{"min", {{"x", box.min->x}, {"y", box.min->y}, {"z", box.min->z}}},
           {"max", {{"x", box.max->x}, {"y", box.max->y}, {"z", box.max->z}}}};
  // An empty or unknown `axesOf` drops "extent" without complaint; the box itself is still
  // returned.
  if (!axesOf.empty() && doc->findNode(axesOf)) {
    const Frame own = worldFrameOf(doc, id);
    const Frame other = worldFrameOf(doc, axesOf);
    double inf = std::numeric_limits<double>::infinity();
    Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    // Eight corners are needed because the two frames may be turned against each other: a 10 x 10
    // square at 45 degrees measures about 14.14 along each of the other axes. Two opposite corners
    // would not be enough.
    for (double x : {box.min->x, box.max->x}) {
      for (double y : {box.min->y, box.max->y}) {
        for (double z : {box.min->z, box.max->z}) {
          const LocalPoint l = worldToFrame(other, frameToWorld(own, Vec2{x, y}, z));
          lo = Vec3{std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.depth)};
          hi = Vec3{std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.depth)};
        }
      }
    }
    // These are differences, so the distance between the two nodes cancels out and just their
    // relative turn matters.
    out["extent"] = {{"x", hi.x - lo.x}, {"y", hi.y - lo.y}, {"z", hi.z - lo.z}};
  }
  return out;
}

// --- Living-hinge read-outs ---------------------------------------------------------------------

// The surface and hinge read-outs of a flex node in its material: each left out when it cannot
// be computed, the generator's warnings for its parameters.
Json flexReadoutJson(const Document& doc, const std::string& id) {
  const NodePtr* node = doc->findNode(id);
  // Null means there is no such flex node. Later failures return an object with fewer keys
  // instead.
  if (!node || (*node)->sourceKind() != "flex") return nullptr;
  const Json* stored = member(*(*node)->source(), "params");
  const Json params = stored ? *stored : Json::object();
  const MaterialInfo material = readMaterial(materialOf(doc, **node));
  Json out{{"warnings", Json::array()}};
  // This block has its own catch so that a pattern that cannot be read does not stop the surface
  // from being tried. If flexWarnings is what throws, "pattern" has already been stored and stays.
  try {
    // The pattern as the generator reads it: what the panel shows for numbers left unset.
    const HingePattern p = hingePatternFromJson(member(params, "pattern"));
    out["pattern"] = {{"family", p.family},       {"pitch", p.pitch},
                      {"bridge", p.bridge},       {"slits", p.slits},
                      {"margin", p.margin},       {"cutWidth", p.cutWidth},
                      {"amplitude", p.amplitude}, {"wavelength", p.wavelength}};
    for (const std::string& w : flexWarnings(params, material)) out["warnings"].push_back(w);
  } catch (const std::exception&) {
  }
  FlexSetup setup;
  try {
    setup = readFlexSetup(params, material);
    // A surface that is refused ends the read-out here, with the warnings and whatever was read of
    // the pattern.
    if (checkSurface(setup.bend)) return out;
  } catch (const std::exception&) {
    return out;
  }
  const BendSpec& bend = setup.bend;
  const double length = developedLength(bend);
  out["developed"] = length;
  out["width"] = bend.width;
  out["neutral"] = bend.neutral();
  // The thickness is added to the radius to reach the outer face. A cone reports its tighter end:
  // radii 40 and 25 with thickness 3 give 28. Other surface kinds have no "outerRadius".
  if (bend.surface.kind == "cylinder") {
    out["outerRadius"] = bend.surface.radius + bend.thickness;
  } else if (bend.surface.kind == "cone") {
    out["outerRadius"] = std::min(bend.surface.radius0, bend.surface.radius1) + bend.thickness;
  }
  // A solid sheet has no cuts to measure, so "hinge" is absent from the answer.
  if (setup.solid) return out;
  try {
    const HingePanel panel{length, bend.width};
    const PatternMetrics metrics = patternMetrics(panel, setup.pattern);
    // `hinge` is filled locally and attached to `out` at the end of the block, so an exception in
    // any step leaves the whole entry out rather than half of it. The slit length is divided by
    // 1000: 2500 becomes 2.5.
    Json hinge{{"columns", metrics.columns},
               {"pitch", metrics.actualPitch},
               {"slits", metrics.slits},
               {"cutMetres", metrics.slitLength / 1000}};
    const std::string& family = setup.pattern.family;
    const bool closed = family == "rombo" || family == "elipse";
    // For families other than these two the kerf is taken off the ligament: 2 wide with a kerf of
    // 0.15 leaves 1.85. For the two closed families the measured ligament is reported as it is.
    hinge["ligament"] = metrics.minLigament - (closed ? 0 : material.kerf);
    const double radius = bendRadiusEstimate(panel, setup.pattern, material);
    if (std::isfinite(radius)) hinge["minRadius"] = radius;
    // The cuts are laid out just when the setup limits them to the curves, as the zones are of no
    // use otherwise.
    if (setup.curvesOnly) hinge["zones"] = layFlexCuts(setup, material).zones;
    out["hinge"] = hinge;
  } catch (const std::exception&) {
  }
  return out;
}

// --- Corners and figures of plates and sketches ------------------------------------------------

// The outline of a polygon or sketch source before its corners are treated, normalised; the
// largest piece when a sketch traces into several.
std::optional<Region> baseRegion(const Json& source) {
  const Json* kind = member(source, "kind");
  if (!kind || !kind->is_string()) return std::nullopt;
  // A kind that is neither polygon nor sketch leaves this list empty and ends in nullopt.
  // Malformed points or a failed trace may throw instead, which is why the callers wrap this
  // function in a try.
  std::vector<Region> regions;
  if (*kind == "polygon") {
    const Json* outer = member(source, "outer");
    if (!outer) return std::nullopt;
    Region region{pointsFromJson(*outer), {}};
    if (const Json* holes = member(source, "holes"); holes && holes->is_array()) {
      for (const Json& h : *holes) region.holes.push_back(pointsFromJson(h));
    }
    regions.push_back(std::move(region));
  } else if (*kind == "sketch") {
    regions = traceSketchSource(source, numberOr(member(source, "tolerance"), 0.05)).regions;
  }
  std::optional<Region> best;
  double bestArea = 0;
  for (Region& r : regions) {
    if (r.outer.size() < 3) continue;
    // The absolute value makes the comparison independent of winding, and holes are not
    // subtracted. With areas 50, -120 and 120 the second piece wins, since an equal one later does
    // not replace it.
    const double area = std::abs(signedArea(r.outer));
    if (!best || area > bestArea) best = normalizeRegion(r), bestArea = area;
  }
  return best;
}

// Every corner of the outer ring with where it sits, whether it is convex and the largest size
// it takes with the neighbours as the corner record asks; how many corners stay sharp.
Json cornerInfoJson(const Json& source) {
  std::optional<Region> region;
  try {
    region = baseRegion(source);
  } catch (const VarkelError&) {
    return nullptr;
  }
  if (!region) return nullptr;
  const Json* record = member(source, "corner");
  // Without a corner record the default spec is used, so positions and limits are still reported
  // for a plate whose corners have not been treated.
  CornerSpec spec;
  if (record && record->is_object()) spec = cornerSpecFromJson(*record);
  const Ring& ring = region->outer;
  const std::vector<double> params = vertexParameters(ring);
  const double perimeter = ringPerimeter(ring);
  // Each vertex starts with the common size, and the exceptions below overwrite single entries.
  // The vector is indexed like the ring, which cornerRadiusLimits relies on through its callback.
  std::vector<double> sizes(ring.size(), spec.size);
  if (spec.except) {
    for (const CornerException& e : *spec.except) {
      size_t best = 0;
      for (size_t v = 1; v < params.size(); ++v) {
        if (circularDistance(e.at, params[v]) < circularDistance(e.at, params[best])) best = v;
      }
      // An exception is stored as a position round the outline, not as a vertex index, so it goes
      // to the nearest vertex within 2 units of length. With a perimeter of 400, 0.253 against a
      // vertex at 0.25 is 1.2 away and applies; 0.26 is 4 away and is ignored. The size check
      // covers an empty ring.
      if (best < sizes.size() && circularDistance(e.at, params[best]) * perimeter <= 2) {
        sizes[best] = e.size;
      }
    }
  }
  // The limits are computed with all the sizes known, because neighbouring corners share the edge
  // between them.
  const std::vector<double> radii = cornerRadiusLimits(ring, [&](int i) { return sizes[i]; });
  const int n = static_cast<int>(ring.size());
  Json corners = Json::array();
  int convex = 0;
  for (const CornerInfo& c : analyseCorners(ring)) {
    if (!c.isCorner) continue;
    const bool left = isLeftTurn(ring, c.index);
    convex += left ? 1 : 0;
    const Vec2 p = ring[c.index];
    // Adding n before subtracting 1 keeps the index from going negative: vertex 0 takes vertex n -
    // 1 as its predecessor.
    const double back = length2(sub2(p, ring[(c.index + n - 1) % n]));
    const double fwd = length2(sub2(ring[(c.index + 1) % n], p));
    corners.push_back({{"index", c.index},
                       {"at", params[c.index]},
                       {"convex", left},
                       {"bevel", std::min(back, fwd) / 2},
                       {"radius", radii[c.index]}});
  }
  int sharp = 0;
  // The treatment is run just to count the corners it skipped; its outline is not returned. With
  // no size and no exceptions nothing is asked for, so the count stays 0.
  if (spec.size > 0 || (spec.except && !spec.except->empty())) {
    sharp = applyCornersToRegion(region->outer, region->holes, spec).skipped;
  }
  return {{"corners", corners}, {"convex", convex}, {"sharp", sharp}};
}

// The straight stretches of a plate's outline, as it is cut, long enough to take a joint.
Json straightSpansJson(const Json& source, double thickness) {
  std::optional<Region> region;
  try {
    region = baseRegion(source);
  } catch (const VarkelError&) {
    // An outline that cannot be read gives an empty list, the same answer as one without long
    // enough stretches, so the reader has one shape to handle.
    return Json::array();
  }
  Json out = Json::array();
  if (!region) return out;
  // The corners are treated before the runs are measured, since rounding or bevelling shortens the
  // straight stretch next to them.
  if (const Json* corner = member(source, "corner"); corner && corner->is_object()) {
    region = applyCornerTreatment(*region, *corner);
  }
  StraightRunOptions options;
  // Three thicknesses, but at least 8: thickness 3 asks for 9, while thickness 2 would give 6 and
  // is raised to 8.
  options.minLength = std::max(3 * thickness, 8.0);
  for (const Span& s : straightRuns(region->outer, options)) {
    out.push_back({{"from", s.from}, {"to", s.to}});
  }
  return out;
}

Json sketchFigureJson(const Json& source) {
  try {
    const Json* stored = member(source, "sketch");
    if (!stored) return nullptr;
    const Sketch sketch = sketchFromJson(*stored);
    const Json* storedOps = member(source, "ops");
    const std::vector<SketchOp> ops = sketchOpsFromJson(storedOps ? *storedOps : Json(nullptr));
    // Straight figures are looked for just in a sketch without operations; round ones are tried
    // with or without them. rebuildFigure tests in the same order, so both settle on the same
    // figure, and the two must change together.
    if (ops.empty()) {
      if (std::optional<StraightFigure> f = recognizeStraightFigure(sketch)) {
        FigureLabels labels = straightFigureLabels(*f);
        Json sizes = Json::array({Json{{"key", "a"}, {"label", labels.a}, {"value", f->a}},
                                  Json{{"key", "b"}, {"label", labels.b}, {"value", f->b}}});
        if (labels.c)
          sizes.push_back({{"key", "c"}, {"label", *labels.c}, {"value", f->c.value_or(1)}});
        return {{"round", false}, {"kind", f->kind}, {"name", labels.name}, {"sizes", sizes}};
      }
    }
    if (std::optional<RoundFigure> f = recognizeRoundFigure(sketch, ops)) {
      Json out{{"round", true}, {"kind", f->kind}, {"r", f->r}, {"points", f->points}};
      if (f->inner) out["inner"] = *f->inner;
      return out;
    }
  } catch (const VarkelError&) {
  }
  return nullptr;
}

// The source with its figure rebuilt at new sizes; the error of the builder when it cannot be.
Json rebuildFigure(const Json& source, const Json& sizes) {
  const Sketch sketch = sketchFromJson(argument(source, "sketch"));
  const Json* storedOps = member(source, "ops");
  const std::vector<SketchOp> ops = sketchOpsFromJson(storedOps ? *storedOps : Json(nullptr));
  // Starting from a copy keeps the source's other fields, such as its corner record; just the
  // sketch and its operations are replaced.
  Json out = source;
  if (std::optional<StraightFigure> f =
          ops.empty() ? recognizeStraightFigure(sketch) : std::nullopt) {
    // A size that is missing or not a number keeps the value recognised in the sketch, so the page
    // may send a single changed size.
    f->a = numberOr(member(sizes, "a"), f->a);
    f->b = numberOr(member(sizes, "b"), f->b);
    if (f->c) f->c = numberOr(member(sizes, "c"), *f->c);
    out["sketch"] = toJson(rebuildStraightFigure(*f, sketch));
    return out;
  }
  std::optional<RoundFigure> round = recognizeRoundFigure(sketch, ops);
  if (!round) throw DocumentError("el boceto ya no es una figura conocida");
  round->r = numberOr(member(sizes, "r"), round->r);
  round->points = numberOr(member(sizes, "points"), round->points);
  if (round->inner) round->inner = numberOr(member(sizes, "inner"), *round->inner);
  SketchShape shape = rebuildRoundFigure(*round);
  out["sketch"] = toJson(shape.sketch);
  if (shape.ops.empty()) {
    // The old operations belong to the old sketch. Left in place they would be applied to the new
    // one.
    out.erase("ops");
  } else {
    Json list = Json::array();
    for (const SketchOp& op : shape.ops) list.push_back(toJson(op));
    out["ops"] = list;
  }
  return out;
}

}  // namespace

// Evaluates the piece in a throwaway document, so the user's own is untouched. `source` wins when
// both pointers are given, and any exception on the way becomes null.
Json previewPicture(const Json* source, const Json* bundle, const Json& material, const Json& fit) {
  try {
    Document doc = newDocument(material, fit, "vista");
    if (source) {
      doc = addChild(doc, doc->rootId(), makeShapeNode("vista", *source));
    } else if (bundle) {
      doc = pasteBundle(doc, doc->rootId(), *bundle).doc;
    } else {
      return nullptr;
    }
    Assembly assembly = evaluateDocument(doc);
    if (assembly.parts.empty()) return nullptr;
    std::vector<Face> faces;
    for (const FlatPartPtr& part : assembly.parts) {
      if (std::optional<BendSpec> spine = spineOf(*part)) {
        addSpineFaces(*part, *spine, faces);
      } else {
        addPartFaces(*part, faces);
      }
    }
    return drawFaces(std::move(faces));
  } catch (const std::exception&) {
    return nullptr;
  }
}

Json runPageQuery(std::string_view op, const Json& args) {
  if (op == "catalogue") return catalogueJson();
  if (op == "materialPresets") return Json(materialPresets());
  if (op == "screwCatalogue") {
    Json sizes = Json::array();
    for (const ScrewSize& size : screwCatalogue()) {
      sizes.push_back({{"id", size.id}, {"name", size.name}, {"d", size.d}});
    }
    return sizes;
  }
  if (op == "holeSizeText") {
    const Json& d = argument(args, "d");
    return holeSizeText(d.is_number() ? d.get<double>() : 0);
  }
  if (op == "makeSource") {
    const CatalogueEntry& entry = entryArgument(args);
    // Absent values reach the maker as a null pointer, the same call "preview" uses to draw an
    // entry.
    return entry.make(optionalArgument(args, "values"));
  }
  if (op == "form") return formJson(argument(args, "source"));
  if (op == "writeForm") return writeForm(argument(args, "source"), argument(args, "values"));
  if (op == "cornerInfo") return cornerInfoJson(argument(args, "source"));
  if (op == "straightSpans") {
    const Json& t = argument(args, "thickness");
    // The key must be present, but a thickness that is not a number counts as 3.
    return straightSpansJson(argument(args, "source"), t.is_number() ? t.get<double>() : 3);
  }
  if (op == "sketchFigure") return sketchFigureJson(argument(args, "source"));
  if (op == "rebuildFigure")
    return rebuildFigure(argument(args, "source"), argument(args, "sizes"));
  if (op == "bundleCounts") {
    BundleCounts counts = bundleCounts(argument(args, "bundle"));
    return {{"nodes", counts.nodes}, {"joints", counts.joints}};
  }
  if (op == "partFile") {
    const Json& bundle = argument(args, "bundle");
    const Json* now = optionalArgument(args, "nowMs");
    // The time comes from the caller and no clock is read here, so the same arguments give the
    // same text. Without it the time is 0.
    double nowMs = now && now->is_number() ? now->get<double>() : 0;
    return {{"name", partFileName(bundle)}, {"text", serializePartFile(bundle, nowMs)}};
  }
  if (op == "parsePartFile") return parsePartFile(textArgument(args, "text"));
  if (op == "parseLibrary") return Json(parseLibrary(textArgument(args, "text")));
  if (op == "serializeLibrary") {
    const Json& list = argument(args, "bundles");
    std::vector<Json> bundles;
    if (list.is_array()) bundles.assign(list.begin(), list.end());
    return serializeLibrary(bundles);
  }
  if (op == "preview") {
    const Json* source = nullptr;
    // `made` lives outside the inner block because `source` points at it until previewPicture has
    // run.
    Json made;
    if (optionalArgument(args, "entry")) {
      try {
        made = entryArgument(args).make(nullptr);
        source = &made;
      } catch (const std::exception&) {
        // An unknown entry, or one whose maker throws, gives null like any other picture that
        // cannot be built. A missing "material" or "fit" below still throws.
        return nullptr;
      }
    }
    return previewPicture(source, optionalArgument(args, "bundle"), argument(args, "material"),
                          argument(args, "fit"));
  }
  throw DocumentError("no existe la consulta " + std::string(op));
}

// Tries the names that need the document and hands the rest to runPageQuery, which also raises the
// error for an unknown name. A caller holding a document can therefore send both sorts here.
Json runDocumentQuery(const Document& doc, std::string_view op, const Json& args) {
  if (op == "patternReadout") return patternReadoutJson(doc, textArgument(args, "id"));
  if (op == "moduleBounds") {
    const Json* axes = optionalArgument(args, "axesOf");
    // A missing or non-text "axesOf" becomes an empty string, which moduleBoundsJson takes as no
    // request for an extent.
    return moduleBoundsJson(doc, textArgument(args, "id"),
                            axes && axes->is_string() ? axes->get<std::string>() : "");
  }
  if (op == "flexReadout") return flexReadoutJson(doc, textArgument(args, "id"));
  if (op == "pathCandidates") {
    const Json* exclude = optionalArgument(args, "excludeId");
    const Json* keep = optionalArgument(args, "keepId");
    Json out = Json::array();
    for (const PathCandidate& c :
         pathCandidates(doc, exclude && exclude->is_string() ? exclude->get<std::string>() : "",
                        keep && keep->is_string() ? keep->get<std::string>() : "")) {
      out.push_back({{"id", c.id}, {"figure", c.figure}, {"label", c.label}});
    }
    return out;
  }
  if (op == "extractBundle") {
    std::string id = textArgument(args, "id");
    std::optional<std::string> name;
    if (const Json* given = optionalArgument(args, "name"); given && given->is_string()) {
      name = given->get<std::string>();
    }
    const Json* metadata = optionalArgument(args, "metadata");
    // The name goes in as a null pointer when it was not given as text, which keeps "no name"
    // apart from an empty one. Metadata that is not an object is replaced by an empty object.
    return extractBundle(doc, id, name ? &*name : nullptr,
                         metadata && metadata->is_object() ? *metadata : Json::object());
  }
  if (op == "generatorReadouts") return generatorReadouts(doc, textArgument(args, "id"));
  if (op == "checkSource") {
    return checkGeneratorSource(doc, textArgument(args, "id"), argument(args, "source"));
  }
  return runPageQuery(op, args);
}

}  // namespace varkel
