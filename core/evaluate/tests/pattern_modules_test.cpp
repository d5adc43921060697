// Making pattern modules out of a model: arc modules, path modules sized to their curve, plates
// along a path, and the curves offered as paths.
#include "evaluate/pattern_modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/path_layout.h"
#include "evaluate/patterns.h"
#include "evaluate/tests/eval_fixtures.h"
#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::evaluate;
using testing::Evaluated;
using testing::Model;
using testing::rect;
using testing::sharedPairs;
using testing::sketchOf;

// The reference points into the source held by the document's node, so callers keep the document
// in a variable for as long as they read the parameters.
const Json& paramsOf(const Document& doc, const std::string& id) {
  return (*getNode(doc, id)->source())["params"];
}

// Runs a call that is expected to be refused and returns the text of its DocumentError. An empty
// result means nothing was refused; an exception of another type is not caught here and fails the
// test.
std::string refusalOf(const std::function<void()>& make) {
  try {
    make();
  } catch (const DocumentError& e) {
    return e.what();
  }
  return "";
}

// Tells copies from originals by the '#' that a pattern puts in the ids of what it repeats, and
// keeps the assembly's order.
std::vector<FlatPartPtr> copiesOf(const Assembly& a) {
  std::vector<FlatPartPtr> out;
  for (const FlatPartPtr& p : a.parts) {
    if (p->id.find('#') != std::string::npos) out.push_back(p);
  }
  return out;
}

TEST(PatternModules, AnArcModuleRingsItsNodeEdgeToEdge) {
  Model m;
  std::string group = m.add(makeGroupNode("Grupo"));
  std::string plate = m.add(makeShapeNode("Placa", rect(30, 50)), group);
  MadeModule arc = createArcModule(m.doc, plate);
  // The module goes in beside its source, in the same group and right after it, so the order of
  // the children is checked along with their number.
  EXPECT_EQ(childrenOf(arc.doc, group), (std::vector<std::string>{plate, arc.id}));
  EXPECT_EQ(getNode(arc.doc, arc.id)->name(), "Placa · arco");
  const Json& p = paramsOf(arc.doc, arc.id);
  EXPECT_EQ(p["mode"], "circular");
  EXPECT_EQ(p["count"], 8);
  // The end is included, yet the step below is 360 / 8 = 45 degrees and not 360 / 7: on a full
  // turn the end falls on the start, so the turn is divided by the count.
  EXPECT_EQ(p["includeEnd"], true);
  EXPECT_NEAR(p["moduleArc"]["width"].get<double>(), 30, 1e-9);
  // The anchor is the middle of the 30 by 50 plate in x and y, and its lowest z.
  EXPECT_NEAR(p["moduleArc"]["anchor"]["x"].get<double>(), 15, 1e-9);
  EXPECT_NEAR(p["moduleArc"]["anchor"]["y"].get<double>(), 25, 1e-9);
  EXPECT_NEAR(p["moduleArc"]["anchor"]["z"].get<double>(), 0, 1e-9);
  std::optional<PatternReadout> read = patternReadout(arc.doc, arc.id);
  ASSERT_TRUE(read && read->radius);
  // Eight modules 30 wide form an octagon, whose inner radius is half a side over the tangent of
  // half a step: 15 / tan(22.5°), about 36.2.
  EXPECT_NEAR(*read->radius, 15 / std::tan(3.14159265358979323846 / 8), 1e-9);
  EXPECT_NEAR(*read->stepDegrees, 45, 1e-9);
  Evaluated e = evaluate(arc.doc);
  EXPECT_EQ(e.problems, std::vector<std::string>{});
  // The original plate is the first of the eight, so the pattern adds only seven copies.
  ASSERT_EQ(e.assembly.parts.size(), 8u);
  EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
}

TEST(PatternModules, ModulesNeedGeometryAndAGuideOfTheirOwn) {
  Model m;
  std::string empty = m.add(makeGroupNode("Vacío"));
  std::string plate = m.add(makeShapeNode("Placa", rect(30, 50)));
  std::string open = m.add(makeShapeNode(
      "Curva", Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {100, 0}}, false)}}));
  // A single point makes a sketch that is valid as a node but has no length to lay modules along.
  std::string dot = m.add(
      makeShapeNode("Punto", Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}}, false)}}));
  const std::string noGeometry = "Seleccioná una pieza o grupo con geometría.";
  const std::string noPath = "Elegí un boceto con al menos dos puntos como trazo.";
  // moduleBounds hands its refusal back in a field, while the create functions below throw it. The
  // root of the document and an id that names no node get the same text as an empty group.
  EXPECT_EQ(moduleBounds(m.doc, m.doc->rootId()).refusal, noGeometry);
  EXPECT_EQ(moduleBounds(m.doc, "s404").refusal, noGeometry);
  EXPECT_EQ(refusalOf([&] { createArcModule(m.doc, empty); }), noGeometry);
  EXPECT_EQ(refusalOf([&] { createPathModule(m.doc, plate, dot, false); }), noPath);
  // A plate is a shape too, but it is not accepted as a path.
  EXPECT_EQ(refusalOf([&] { createPathModule(m.doc, plate, plate, false); }), noPath);
  // The count is left to the layout and figure 3 is asked for; this sketch has a single figure, so
  // the index points past its end.
  EXPECT_EQ(refusalOf([&] { createPathModule(m.doc, plate, open, false, std::nullopt, 3); }),
            noPath);
  // Using one node as both module and path has a message of its own, so the user learns which of
  // the two choices to change.
  EXPECT_EQ(refusalOf([&] { createPathModule(m.doc, open, open, false); }),
            "El módulo y el trazo tienen que ser distintos.");
  // Here the path is good and the module is empty, so the text is the one about geometry and not
  // the one about the path.
  EXPECT_EQ(refusalOf([&] { createPathModule(m.doc, empty, open, false); }), noGeometry);
  EXPECT_EQ(refusalOf([&] { createPlatesOnPath(m.doc, plate, {}); }), noPath);
}

// On a closed square of side 100, modules 30 wide start at 13 and are lowered until they fit
// apart; the closed sketch stays in sight as a part of its own.
TEST(PatternModules, APathModuleTakesTheMostModulesThatFitApart) {
  Model m;
  std::vector<Vec2> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  std::string guide = m.add(
      makeShapeNode("Cuadrado", Json{{"kind", "sketch"}, {"sketch", sketchOf(square, true)}}));
  std::string plate = m.add(makeShapeNode("Placa", rect(30, 50)));
  MadeModule made = createPathModule(m.doc, plate, guide, false);
  const Json& p = paramsOf(made.doc, made.id);
  EXPECT_EQ(getNode(made.doc, made.id)->name(), "Placa · trazo");
  EXPECT_EQ(getNode(made.doc, made.id)->stringField("guideId"), guide);
  EXPECT_TRUE(getNode(made.doc, guide)->visible());
  EXPECT_EQ(p["mode"], "trazo");
  // The plate flag is set only when the plate was made for the path, as createPlatesOnPath does; a
  // module built from an existing node goes without it.
  EXPECT_FALSE(p["moduleTrace"].contains("plate"));
  EXPECT_NEAR(p["moduleTrace"]["width"].get<double>(), 30, 1e-9);
  EXPECT_NEAR(p["moduleTrace"]["depth"].get<double>(), 3, 1e-9);
  EXPECT_NEAR(p["moduleTrace"]["anchor"]["x"].get<double>(), 15, 1e-9);
  // The anchor's z is 3, equal to the depth, so it lies on the far face of the plate; an arc
  // module anchors at the lowest z instead.
  EXPECT_NEAR(p["moduleTrace"]["anchor"]["z"].get<double>(), 3, 1e-9);
  const double count = p["count"].get<double>();
  // Runs the layout again from the raw points, independently of the module made. Fitting is not
  // enough: the gap must also reach the minimum that the corners ask for, within 1e-6.
  auto apart = [&](double n) {
    PathLayout l = pathLayout(square, true, n, 30, 3);
    return l.fits && l.gap >= l.minGap - 1e-6;
  };
  // The 400 mm perimeter holds 400 / 30 = 13 whole widths, but 13 leaves too little room at the
  // corners, so the chosen count has to be lower.
  EXPECT_LT(count, 13);
  EXPECT_TRUE(apart(count));
  // Each larger count up to 13 must fail, which proves the choice is the largest that works and
  // not merely one that works.
  for (double more = count + 1; more <= 13; ++more) EXPECT_FALSE(apart(more)) << more;
  Evaluated e = evaluate(made.doc);
  EXPECT_EQ(e.problems, std::vector<std::string>{});
  std::vector<FlatPartPtr> modules = copiesOf(e.assembly);
  // On a path the first module is a copy as well, so the copies alone match the count.
  EXPECT_EQ(modules.size(), static_cast<size_t>(count));
  EXPECT_EQ(e.assembly.parts.size(), modules.size() + 1);  // the square itself
  EXPECT_EQ(sharedPairs(modules), std::vector<std::string>{});
  std::optional<PatternReadout> read = patternReadout(made.doc, made.id);
  ASSERT_TRUE(read);
  // The readout must agree with the evaluation above: the guide is found, nothing overlaps, and as
  // many modules are placed as were requested.
  EXPECT_FALSE(read->guideGone);
  EXPECT_FALSE(read->overlaps);
  EXPECT_EQ(read->placed, static_cast<int>(count));
  EXPECT_EQ(read->requested, static_cast<int>(count));
  EXPECT_GE(read->gap, read->minGap - 1e-6);
  // Asking for 13 leaves them too tight on the corners, or not all in.
  Document thirteen = updateNode(made.doc, made.id, [](const NodePtr& n) {
    Json source = *n->source();
    // The source is copied, changed and put back through with, so the document in made keeps its
    // own count for the checks that follow.
    source["params"]["count"] = 13;
    return n->with("source", source);
  });
  read = patternReadout(thirteen, made.id);
  EXPECT_TRUE(read->overlaps || read->placed < 13);
  // Deleting the guide leaves the module without its path.
  read = patternReadout(deleteNode(made.doc, guide), made.id);
  EXPECT_TRUE(read->guideGone);
  // The plate is not a pattern, so there is no readout for it at all.
  EXPECT_FALSE(patternReadout(made.doc, plate));
  // A count given replaces the layout's choice, rounded.
  MadeModule five = createPathModule(m.doc, plate, guide, false, 4.6);
  // 4.6 is rounded to the nearest whole number, 5, and not cut down to 4.
  EXPECT_EQ(paramsOf(five.doc, five.id)["count"], 5);
}

TEST(PatternModules, PlatesAlongAnOpenCurveHideItAndResize) {
  Model m;
  std::string group = m.add(makeGroupNode("Grupo"));
  std::string guide = m.add(
      makeShapeNode("Curva", Json{{"kind", "sketch"},
                                  {"sketch", sketchOf({{0, 0}, {300, 0}, {300, 200}}, false)}}),
      group);
  // Sizes for a plate that createPlatesOnPath makes itself, so no module node is passed to it.
  PlateSize size;
  size.width = 0;  // not positive: the default plate
  size.height = 80;
  size.total = 6;
  MadeModule made = createPlatesOnPath(m.doc, guide, size);
  // Both new nodes follow the guide within its group, the plate first and then the module that
  // repeats it.
  EXPECT_EQ(childrenOf(made.doc, group), (std::vector<std::string>{guide, made.plateId, made.id}));
  EXPECT_EQ(getNode(made.doc, made.id)->name(), "Placas · Curva");
  EXPECT_FALSE(getNode(made.doc, guide)->visible());
  const Json& p = paramsOf(made.doc, made.id);
  EXPECT_EQ(p["count"], 6);
  EXPECT_EQ(p["moduleTrace"]["plate"], true);
  // The refused width of 0 was replaced by the default of 40, while the total of 6 was taken as
  // given.
  EXPECT_NEAR(p["moduleTrace"]["width"].get<double>(), 40, 1e-9);
  Evaluated e = evaluate(made.doc);
  EXPECT_EQ(e.problems, std::vector<std::string>{});
  // Only the modules: the plate is drawn by its pattern, the open curve is hidden.
  ASSERT_EQ(e.assembly.parts.size(), 6u);
  EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});

  // Resizing returns a new document and keeps the node ids, so made.id still finds the module in
  // it.
  Document resized = resizePathPlates(made.doc, made.id, 50, 70);
  const Json& q = paramsOf(resized, made.id);
  EXPECT_EQ(q["moduleTrace"]["width"], 50);
  // The anchor follows the new width, 50 / 2 = 25; left at 20, the modules would sit off the
  // middle of their chords.
  EXPECT_EQ(q["moduleTrace"]["anchor"]["x"], 25);
  Evaluated r = evaluate(resized);
  // The count stays at 6, since six plates of 50 take 300 of the curve's 500 mm.
  ASSERT_EQ(r.assembly.parts.size(), 6u);
  // Measures the outline actually evaluated, so the plate node itself must have been resized and
  // not only the pattern's parameters.
  Bounds2 b = ringBounds(r.assembly.parts[0]->nominal.outer);
  EXPECT_NEAR(b.maxX - b.minX, 50, 1e-9);
  EXPECT_NEAR(b.maxY - b.minY, 70, 1e-9);
  // The guide is a plain sketch, so the resize is refused by name and no document is returned.
  EXPECT_EQ(refusalOf([&] { resizePathPlates(made.doc, guide, 50, 70); }),
            "ese nodo no reparte placas sobre un trazo");

  // Deleting the module takes its plate and its hidden curve with it.
  Document gone = deleteNode(made.doc, made.id);
  EXPECT_EQ(childrenOf(gone, group), std::vector<std::string>{});
}

// The 3D view draws open figures of visible sketches and the guides of path modules, in world
// space 0.2 mm above their plane; closed figures and hidden sketches draw none.
TEST(PatternModules, GuideCurvesAreOpenFiguresAndPathGuidesInTheWorld) {
  Model m;
  // The group's plane is lifted to z = 10, so a curve returned in local coordinates would show up
  // as a wrong height below.
  Frame up = makeFrame({0, 0, 10}, {1, 0, 0}, {0, 0, 1});
  std::string group = m.add(makeGroupNode("Grupo", up));
  m.add(makeShapeNode("Abierta",
                      Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {100, 0}}, false)}}),
        group);
  m.add(makeShapeNode(
      "Cerrada", Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {9, 0}, {9, 9}}, true)}}));
  std::string guide = m.add(makeShapeNode(
      "Curva",
      Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {300, 0}, {300, 200}}, false)}}));
  // Guides are gathered only when the option asks for them, so each check goes through this
  // helper.
  auto guidesOf = [](const Document& doc) {
    EvaluateOptions options;
    options.guides = true;
    return evaluateDocument(doc, options).guides;
  };
  std::vector<std::vector<Vec3>> shown = guidesOf(m.doc);
  // Two of the three sketches count: the open one in the group and the open one at the root.
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[0].size(), 2u);
  EXPECT_NEAR(shown[0][1].x, 100, 1e-9);
  // The group's height of 10 plus the 0.2 lift gives 10.2.
  EXPECT_NEAR(shown[0][1].z, 10.2, 1e-9);
  EXPECT_NEAR(shown[1].back().y, 200, 1e-9);
  // With default options the list stays empty.
  EXPECT_TRUE(evaluateDocument(m.doc).guides.empty());

  // Plates along the curve hide it; the pattern still shows where it runs, once.
  MadeModule made = createPlatesOnPath(m.doc, guide, PlateSize{});
  shown = guidesOf(made.doc);
  // Still two: the sketch no longer draws its curve, being hidden, and the pattern draws it in its
  // place without adding a second one.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NEAR(shown[1].back().y, 200, 1e-9);
  EXPECT_NEAR(shown[1].back().z, 0.2, 1e-9);
}

TEST(PatternModules, PathCandidatesAreOpenFiguresOrTheKeptGuide) {
  Model m;
  // Figures are numbered across the base sketch and its operations: the base line is 0, the open
  // cut is 1 and the closed triangle is 2.
  Json withOps{
      {"kind", "sketch"},
      {"sketch", sketchOf({{0, 0}, {100, 0}}, false)},
      {"ops",
       Json::array({Json{{"op", "cut"}, {"sketch", sketchOf({{0, 0}, {5, 5}}, false)}},
                    Json{{"op", "cut"}, {"sketch", sketchOf({{0, 0}, {5, 0}, {5, 5}}, true)}}})}};
  std::string curves = m.add(makeShapeNode("Curvas", withOps));
  std::string closed = m.add(makeShapeNode(
      "Cerrado", Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {9, 0}, {9, 9}}, true)}}));
  std::string module = m.add(makeShapeNode(
      "Módulo", Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {9, 0}}, false)}}));
  m.add(makeShapeNode("Placa", rect(9, 9)));
  // Flattens each candidate to id:figure:label, so one comparison covers the choice, the order and
  // the text.
  auto listed = [&](const std::string& keep) {
    std::vector<std::string> out;
    for (const PathCandidate& c : pathCandidates(m.doc, module, keep)) {
      out.push_back(c.id + ":" + std::to_string(c.figure) + ":" + c.label);
    }
    return out;
  };
  // With no guide to keep, closed figures are left out, and so is the module's own sketch although
  // it is open. Labels count from 1 while figure indexes count from 0.
  EXPECT_EQ(listed(""),
            (std::vector<std::string>{curves + ":0:Curvas · 1", curves + ":1:Curvas · 2"}));
  // The guide in use is listed even though it is closed, so it can remain selected. A node with a
  // single figure is labelled by its name alone.
  EXPECT_EQ(listed(closed),
            (std::vector<std::string>{curves + ":0:Curvas · 1", curves + ":1:Curvas · 2",
                                      closed + ":0:Cerrado"}));
  // Keeping a node brings back its closed figure too, here the triangle at index 2.
  EXPECT_EQ(listed(curves),
            (std::vector<std::string>{curves + ":0:Curvas · 1", curves + ":1:Curvas · 2",
                                      curves + ":2:Curvas · 3"}));
}

}  // namespace
}  // namespace varkel
