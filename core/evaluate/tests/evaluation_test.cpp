// The evaluation pipeline: placement, hiding, voids, failures kept local, caching and warnings.
#include "evaluate/evaluation.h"

#include <gtest/gtest.h>

#include <set>

#include "evaluate/tests/eval_fixtures.h"
#include "kernel/geometry_json.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "support/errors.h"
#include "support/text.h"

namespace varkel {
namespace {

using testing::Model;
using testing::rect;
using testing::sketchOf;

// Richer than the struct of the same name in the fixtures, since it also keeps the nodes behind
// each problem. problems and problemNodes are filled together, so index i of both speaks of the
// same report.
struct Evaluated {
  Assembly assembly;
  std::vector<std::string> problems;
  std::vector<std::vector<std::string>> problemNodes;  // the node ids each problem names
};

// Both pointers are optional: with no cache every node is built anew, and with no hidden set
// nothing is left out beyond what the document itself marks as not visible.
Evaluated evaluate(const Document& doc, EvaluationCache* cache = nullptr,
                   const HiddenSet* hidden = nullptr) {
  Evaluated out;
  EvaluateOptions options;
  options.cache = cache;
  options.hidden = hidden;
  options.onProblem = [&](const ProblemReport& p) {
    out.problems.push_back(p.text);
    out.problemNodes.push_back(p.nodeIds);
  };
  out.assembly = evaluateDocument(doc, options);
  return out;
}

// Follows a single 120 by 80 plate through the whole pipeline: id, label, material, outline,
// frame, numbering and overall size.
TEST(Evaluation, OnePlateBecomesOnePlacedPart) {
  Model m;
  Frame placement = makeFrame({10, 20, 30}, {0, 1, 0}, {0, 0, 1});
  std::string id = m.add(makeShapeNode("Base ñ", rect(120, 80), placement));
  Evaluated e = evaluate(m.doc);
  ASSERT_EQ(e.assembly.parts.size(), 1u);
  const FlatPart& p = *e.assembly.parts[0];
  EXPECT_EQ(p.id, id + "/pieza");
  // The ñ must become Ñ, which an ASCII-only conversion would leave in lower case.
  EXPECT_EQ(p.label, "BASE Ñ");
  EXPECT_EQ(p.materialId, "ply-3");
  EXPECT_EQ(p.thickness, 3);
  EXPECT_EQ(p.nominal.outer, rectRing(120, 80));
  EXPECT_TRUE(framesNearlyEqual(p.frame, placement));
  ASSERT_TRUE(p.number);
  EXPECT_EQ(p.number->n, 1);
  EXPECT_EQ(p.number->count, 1);
  // Turned a quarter about z, the 120 mm side runs along world y.
  EXPECT_NEAR(e.assembly.size.x, 80, 1e-9);
  EXPECT_NEAR(e.assembly.size.y, 120, 1e-9);
  EXPECT_NEAR(e.assembly.size.z, 3, 1e-9);
  EXPECT_EQ(e.assembly.id, m.doc->id());
  EXPECT_EQ(e.assembly.label, "Prueba");
  EXPECT_TRUE(e.problems.empty());
}

// A child's frame is relative to its group. Hiding a group removes what is inside it from the
// result.
TEST(Evaluation, GroupsComposePlacementsAndHidingLeavesTheDocument) {
  Model m;
  std::string group = m.add(makeGroupNode("Caja", makeFrame({100, 0, 0}, {1, 0, 0}, {0, 0, 1})));
  std::string inner = m.add(
      makeShapeNode("Frente", rect(50, 40), makeFrame({0, 5, 0}, {1, 0, 0}, {0, 0, 1})), group);
  std::string loose = m.add(makeShapeNode("Suelta", rect(10, 10)));
  Evaluated all = evaluate(m.doc);
  ASSERT_EQ(all.assembly.parts.size(), 2u);
  EXPECT_EQ(all.assembly.parts[0]->id, group + "/" + inner + "/pieza");
  // The group's x of 100 and the child's y of 5 add up to (100, 5, 0). The comparison can be exact
  // because these small whole numbers have no rounding.
  EXPECT_EQ(all.assembly.parts[0]->frame.origin, (Vec3{100, 5, 0}));

  Document before = m.doc;
  // Hiding is an option of one evaluation, so only the loose plate is left while the document
  // compares equal to the copy taken before.
  HiddenSet hidden{group};
  Evaluated some = evaluate(m.doc, nullptr, &hidden);
  ASSERT_EQ(some.assembly.parts.size(), 1u);
  EXPECT_EQ(some.assembly.parts[0]->id, loose + "/pieza");
  EXPECT_EQ(m.doc, before);

  // Here the same effect is stored in the document through the "visible" field, so no hidden set
  // is needed and one part remains.
  Document invisible =
      updateNode(m.doc, group, [](const NodePtr& n) { return n->with("visible", false); });
  EXPECT_EQ(evaluate(invisible).assembly.parts.size(), 1u);
}

// Each case lays one void slab parallel to a 100 by 100 plate that fills z from 0 to 3. Touching a
// face isn't cutting: slabs spanning 3 to 6 and -3 to 0 leave the plate whole. The slab from -1 to
// 2 overlaps only part of the thickness, yet the opening goes right through.
TEST(Evaluation, ParallelVoidsCutOnlyWhatTheyPassThrough) {
  struct Case {
    const char* name;
    double voidZ;     // the void slab spans [voidZ, voidZ + 3]
    double voidSize;  // square side, centred over the 100 x 100 plate
    // With "holes" the void's own hole spares the material under it; with "silhouette" only the
    // void's outer outline counts.
    const char* mode;
    size_t parts;
    // Sum over all resulting parts. For the ring void with its hole kept, that is 10000 - 1600 for
    // the plate plus 400 for the island left in the middle.
    double area;
    size_t holes;
  } cases[] = {
      {"above", 3, 20, "holes", 1, 10000, 0},
      {"below", -3, 20, "holes", 1, 10000, 0},
      {"through", -1, 20, "holes", 1, 10000 - 400, 1},
      {"covering", 0, 200, "holes", 0, 0, 0},
      {"ring void, holes kept", -1, 40, "holes", 2, 10000 - 1600 + 400, 1},
      {"ring void, silhouette", -1, 40, "silhouette", 1, 10000 - 1600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    std::string plate = m.add(makeShapeNode("Placa", rect(100, 100)));
    // Centres the void on the plate's midpoint at 50: a side of 40 starts at 30 and ends at 70,
    // and a side of 200 starts at -50 and covers the plate completely.
    double offset = 50 - c.voidSize / 2;
    Json source = rect(c.voidSize, c.voidSize, offset, offset);
    // The two ring cases are recognised by their name. Their 20 by 20 hole spans 40 to 60, in the
    // middle of the 40 by 40 void.
    if (std::string(c.name).rfind("ring", 0) == 0) {
      source["holes"] = Json::array({toJson(orientRing(rectRing(20, 20, 40, 40), false))});
    }
    m.add(makeShapeNode("Hueco", source, makeFrame({0, 0, c.voidZ}, {1, 0, 0}, {0, 0, 1}))
              ->with("role", "void")
              ->with("voidMode", c.mode));
    Evaluated e = evaluate(m.doc);
    // The void is listed in the assembly whether or not it cuts anything, even when it removes the
    // whole plate.
    EXPECT_EQ(e.assembly.voids.size(), 1u);
    ASSERT_EQ(e.assembly.parts.size(), c.parts);
    double area = 0;
    size_t holes = 0;
    for (const FlatPartPtr& p : e.assembly.parts) {
      area += regionArea(p->nominal);
      holes += p->nominal.holes.size();
    }
    EXPECT_NEAR(area, c.area, 1e-6);
    EXPECT_EQ(holes, c.holes);
    // When a cut splits a part, the second piece gets a numbered suffix, so the two ids stay
    // distinct.
    if (c.parts == 2) EXPECT_EQ(e.assembly.parts[1]->id, plate + "/pieza:fragment:1");
  }
}

// Two equal plates lie in the same place, one inside a group, and one void passes through both.
// Naming the group in voidSkip must spare the plate inside it and leave the other one cut.
TEST(Evaluation, VoidSkipSparesNamedPartsAndNodes) {
  Model m;
  std::string group = m.add(makeGroupNode("G"));
  std::string a = m.add(makeShapeNode("A", rect(100, 100)), group);
  std::string b = m.add(makeShapeNode("B", rect(100, 100)));
  m.add(makeShapeNode("Hueco", rect(10, 10, 40, 40), makeFrame({0, 0, -1}, {1, 0, 0}, {0, 0, 1}))
            ->with("role", "void")
            ->with("voidSkip", Json::array({group})));
  Evaluated e = evaluate(m.doc);
  ASSERT_EQ(e.assembly.parts.size(), 2u);
  EXPECT_EQ(e.assembly.parts[0]->nominal.holes.size(), 0u) << a;
  EXPECT_EQ(e.assembly.parts[1]->nominal.holes.size(), 1u) << b;
}

// The assembly lists a pair for each void and part that meet, including those voidSkip spares; the
// "active" flag tells the two apart. That way a skipped cut can still be found in the result.
TEST(Evaluation, VoidPairsNameEveryReachedPartAndWhetherItIsCut) {
  Model m;
  std::string group = m.add(makeGroupNode("G"));
  std::string a = m.add(makeShapeNode("A", rect(100, 100)), group);
  std::string b = m.add(makeShapeNode("B", rect(100, 100)));
  // Standing upright through both plates: reaches them by the carve of a crossing.
  std::string upright =
      m.add(makeShapeNode("Cuña", rect(20, 10, 40, -5), makeFrame({0, 50, 0}, {1, 0, 0}, {0, 1, 0}))
                ->with("role", "void")
                ->with("voidSkip", Json::array({group})));
  std::string flat = m.add(
      makeShapeNode("Hueco", rect(10, 10, 40, 40), makeFrame({0, 0, -1}, {1, 0, 0}, {0, 0, 1}))
          ->with("role", "void"));
  // At x = 500 it is far from both plates, so it must appear in no pair at all.
  std::string far =
      m.add(makeShapeNode("Lejos", rect(10, 10), makeFrame({500, 0, -1}, {1, 0, 0}, {0, 0, 1}))
                ->with("role", "void"));
  Evaluated e = evaluate(m.doc);
  std::set<std::string> seen;
  for (const Json& p : e.assembly.voidPairs) {
    std::string node = p["node"].get<std::string>();
    EXPECT_EQ(p["part"], node == a ? group + "/" + a + "/pieza" : b + "/pieza");
    // Each pair becomes a short text such as "id>A:off", so the expected result can be written as
    // a set that ignores the order of the pairs.
    seen.insert(p["void"].get<std::string>() + ">" + (node == a ? "A" : "B") + ":" +
                (p["active"].get<bool>() ? "on" : "off"));
  }
  EXPECT_EQ(seen, (std::set<std::string>{upright + ">A:off", upright + ">B:on", flat + ">A:on",
                                         flat + ">B:on"}))
      << far << " reaches nothing";
  // The set would swallow a repeated pair, so the raw count is checked as well.
  EXPECT_EQ(e.assembly.voidPairs.size(), 4u);
}

// Five nodes fail for different reasons: impossible measures, an unknown kind, a malformed
// outline, an open sketch and a reference to a missing node. The good plate comes last, so it only
// appears if the evaluation carries on after each failure.
TEST(Evaluation, OneBrokenNodeNeverStopsTheOthers) {
  Model m;
  std::vector<std::string> ids = {
      m.add(makeShapeNode("Caja", Json{{"kind", "box"}, {"params", Json{{"width", 5}}}})),
      m.add(makeShapeNode("Raro", Json{{"kind", "cosa"}})),
      m.add(makeShapeNode("Roto", Json{{"kind", "polygon"}, {"outer", "no"}})),
      m.add(makeShapeNode(
          "Abierto",
          Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {10, 0}, {10, 10}}, false)}})),
      m.add(makeShapeNode("Repite", Json{{"kind", "pattern"}, {"params", Json{{"of", "s404"}}}}))};
  std::string ok = m.add(makeShapeNode("Bien", rect(10, 10)));
  Evaluated e = evaluate(m.doc);
  ASSERT_EQ(e.assembly.parts.size(), 1u);
  EXPECT_EQ(e.assembly.parts[0]->id, ok + "/pieza");
  ASSERT_EQ(e.problems.size(), 5u);
  // Two walls of 3 mm take 6 mm, which a width of 5 can't hold.
  EXPECT_EQ(e.problems[0], "«Caja»: el ancho (5) no supera dos espesores (6)");
  EXPECT_EQ(e.problems[1], "«Raro»: no conozco el tipo de pieza cosa");
  // Only the start is compared for this malformed outline; the wording after the node's name is
  // left free.
  EXPECT_EQ(e.problems[2].rfind("«Roto»: ", 0), 0u) << e.problems[2];
  EXPECT_EQ(e.problems[3],
            "«Abierto»: el contorno no cierra. Un bucle abierto no encierra área, así que todavía "
            "no hay pieza: cerralo en el boceto —clic sobre el primer punto— y aparece en el "
            "ensamble.");
  EXPECT_EQ(e.problems[4], "«Repite»: repite a una pieza que ya no está");
  // Each problem carries the node it is about, so no reader has to find names in its text.
  for (size_t i = 0; i < ids.size(); ++i) {
    // The ids were collected in the order the nodes were added, and the problems arrive in that
    // same order, so one index serves both lists.
    EXPECT_EQ(e.problemNodes[i], std::vector<std::string>{ids[i]}) << e.problems[i];
  }
}

// Shortest distance from a point to the ring's boundary, edge by edge. The modulo closes the ring
// by joining the last point to the first.
double distanceToRing(const Ring& ring, Vec2 p) {
  double best = 1e300;
  for (size_t i = 0; i < ring.size(); ++i) {
    best = std::min(best, closestOnSegment(p, ring[i], ring[(i + 1) % ring.size()]).d);
  }
  return best;
}

// The smooth curve must pass through the drawn points themselves, not merely near them as it would
// if they were control points.
TEST(Evaluation, ClosedSketchBecomesAPartThroughItsPoints) {
  Model m;
  std::vector<Vec2> points{{0, 0}, {40, 0}, {10, 30}};
  Json smooth = sketchOf(points, true);
  // sketchOf makes corners, so each node is switched to smooth before the sketch is used.
  for (Json& n : smooth["nodes"]) n["kind"] = "smooth";
  std::string id = m.add(makeShapeNode("Gota", Json{{"kind", "sketch"}, {"sketch", smooth}}));
  Evaluated e = evaluate(m.doc);
  ASSERT_EQ(e.assembly.parts.size(), 1u) << (e.problems.empty() ? "" : e.problems[0]);
  const FlatPart& part = *e.assembly.parts[0];
  EXPECT_EQ(part.id, id + "/pieza");
  EXPECT_EQ(part.label, "GOTA");
  EXPECT_GT(part.nominal.outer.size(), 30u) << "a smooth outline is sampled, not a triangle";
  for (Vec2 p : points) EXPECT_LT(distanceToRing(part.nominal.outer, p), 1e-9);
  // The straight triangle measures 40 × 30 / 2 = 600, so a larger area proves that the sides curve
  // outwards.
  EXPECT_GT(regionArea(part.nominal), 600) << "the curve bulges out past the triangle";
}

// A sketch cut into separate pieces yields one problem and no part, while its neighbour is still
// built.
TEST(Evaluation, SketchLeftInTwoIslandsIsReportedWhileOthersEvaluate) {
  Model m;
  // The strip from x 45 to 55 runs 10 mm past the 30 mm tall plate on both sides, so it severs it
  // completely into two pieces 45 mm wide.
  Json cut = sketchOf({{45, -10}, {55, -10}, {55, 40}, {45, 40}}, true);
  m.add(makeShapeNode("Partida",
                      Json{{"kind", "sketch"},
                           {"sketch", sketchOf({{0, 0}, {100, 0}, {100, 30}, {0, 30}}, true)},
                           {"ops", Json::array({Json{{"sketch", cut}, {"op", "cut"}}})}}));
  std::string ok = m.add(makeShapeNode("Entera", rect(10, 10)));
  Evaluated e = evaluate(m.doc);
  ASSERT_EQ(e.assembly.parts.size(), 1u);
  EXPECT_EQ(e.assembly.parts[0]->id, ok + "/pieza");
  EXPECT_EQ(e.problems,
            std::vector<std::string>{
                "«Partida» quedo en 2 pedazos sueltos despues de las operaciones. Dos "
                "islas no son una pieza: son dos, y una plancha no las sostiene juntas."});
}

// A material chosen for one part is honoured only if the document has it registered and its
// thickness equals that of the document's material. Otherwise the part is still built in the
// document's material, and a problem explains why.
TEST(Evaluation, PartMaterialsNeedAnExistingMaterialOfTheSameThickness) {
  Model m;
  m.doc = registerMaterial(m.doc, materialPreset("acr-3"));
  m.doc = registerMaterial(m.doc, materialPreset("ply-4"));
  struct Case {
    const char* material;
    const char* expectMaterial;
    // Null where the choice is accepted and no problem is expected.
    const char* problem;
  } cases[] = {
      {"acr-3", "acr-3", nullptr},
      {"ply-4", "ply-3",
       "«Placa»: PLACA no puede ser de Contrachapado 4 mm: mide 4 mm y el componente esta "
       "calculado para 3 mm"},
      {"nada", "ply-3", "«Placa»: la pieza PLACA pide un material que el documento no tiene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    // Works on a copy, so each case starts with the two registered materials and no plate from the
    // round before.
    Model one = m;
    one.add(
        makeShapeNode("Placa", rect(10, 10))->with("partMaterials", Json{{"pieza", c.material}}));
    // The "pieza" key set above is the part's name within its node, the last piece of its id, not
    // the full path.
    Evaluated e = evaluate(one.doc);
    ASSERT_EQ(e.assembly.parts.size(), 1u);
    EXPECT_EQ(e.assembly.parts[0]->materialId, c.expectMaterial);
    EXPECT_EQ(e.problems,
              c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{});
  }
}

// Follows the counters through a series of evaluations. Five new plates give 5 misses; a repeat
// gives 5 hits; one edited plate gives 1 miss and 4 hits, so 6 and 9 in total; a new kerf gives 5
// more misses, 11 in all.
TEST(Evaluation, CacheRebuildsOnlyWhatChanged) {
  Model m;
  std::vector<std::string> ids;
  // Widths from 30 to 34 make every source different, so the five misses can't depend on how equal
  // sources would be treated.
  for (int i = 0; i < 5; ++i) ids.push_back(m.add(makeShapeNode("P", rect(30 + i, 30))));
  EvaluationCache cache;
  evaluate(m.doc, &cache);
  EXPECT_EQ(cache.misses, 5u);
  EXPECT_EQ(cache.hits, 0u);

  // Labels laid out by an earlier evaluation are the same strokes a fresh one draws.
  Evaluated cold = evaluate(m.doc);
  Evaluated warm = evaluate(m.doc, &cache);
  ASSERT_EQ(warm.assembly.parts.size(), cold.assembly.parts.size());
  for (size_t i = 0; i < cold.assembly.parts.size(); ++i) {
    // Without this check, two empty engravings would also compare as equal.
    EXPECT_FALSE(cold.assembly.parts[i]->engrave.empty());
    EXPECT_EQ(warm.assembly.parts[i]->engrave, cold.assembly.parts[i]->engrave);
  }
  EXPECT_EQ(cache.misses, 5u);

  Document edited =
      updateNode(m.doc, ids[2], [](const NodePtr& n) { return n->with("source", rect(99, 10)); });
  evaluate(edited, &cache);
  EXPECT_EQ(cache.misses, 6u);
  EXPECT_EQ(cache.hits, 9u);

  Json material = materialPreset("ply-3");
  material["kerf"] = 0.2;
  evaluate(edited->withField("material", material), &cache);
  EXPECT_EQ(cache.misses, 11u) << "a kerf change rebuilds every node";

  // Problems of a cached build are reported again on every evaluation.
  Document broken =
      addChild(edited, edited->rootId(),
               makeShapeNode("Caja", Json{{"kind", "box"}, {"params", Json{{"width", 5}}}}));
  EXPECT_EQ(evaluate(broken, &cache).problems.size(), 1u);
  EXPECT_EQ(evaluate(broken, &cache).problems.size(), 1u);
}

// Unlike a broken node, a malformed constraint isn't reported as a problem: it throws and no
// assembly is returned.
TEST(Evaluation, InvalidConstraintsStopTheEvaluation) {
  Model m;
  m.add(makeShapeNode("Placa", rect(10, 10)));
  Document bad = m.doc->withField("constraints", Json::array({Json{{"kind", "angle"}}}));
  try {
    evaluate(bad);
    // Reached only if nothing was thrown. An exception of another type isn't caught here and fails
    // the test too.
    FAIL() << "no error";
  } catch (const SolveError& e) {
    // The constraint has no id, so the message says so in the place where the id would go.
    EXPECT_STREQ(e.what(), "constraint (sin id): tipo o medida invalida");
  }
}

// The driven part moves although its node sits inside a group, and neither the group nor the other
// plate in it follows.
TEST(Evaluation, DistanceConstraintsMoveTheDrivenNodesParts) {
  // A plate hanging in a group 20 mm over a base; the constraint keeps it 5 mm clear of the base's
  // top face, and a plate in the same group stays where it is.
  Model m;
  std::string base = m.add(makeShapeNode("Base", rect(40, 40)));
  std::string group = m.add(makeGroupNode("Grupo", makeFrame({0, 0, 20}, {0, 1, 0}, {0, 0, 1})));
  std::string lid = m.add(makeShapeNode("Tapa", rect(40, 40)), group);
  m.add(makeShapeNode("Otra", rect(10, 10), makeFrame({100, 0, 0}, {1, 0, 0}, {0, 0, 1})), group);
  // A face is named by the node's own id plus the part name, without the group's id, even for the
  // plate inside the group.
  auto face = [](const std::string& node, const char* side) {
    return Json{{"partPath", node + "/pieza"}, {"side", side}};
  };
  Json constraint{{"id", "c:1"},
                  {"kind", "distance"},
                  {"measure", "clear"},
                  {"distance", 5},
                  {"anchor", face(base, "plusN")},
                  {"driven", face(lid, "minusN")}};
  Evaluated e = evaluate(m.doc->withField("constraints", Json::array({constraint})));
  ASSERT_EQ(e.assembly.parts.size(), 3u);
  // The base's top face is at z 3, and 5 mm of clearance puts the driven plate's bottom at 8. Its
  // group stays at 20, as the next check shows through the other plate.
  EXPECT_NEAR(e.assembly.parts[1]->frame.origin.z, 8, 1e-9);
  EXPECT_NEAR(e.assembly.parts[2]->frame.origin.z, 20, 1e-9);

  // The top face of the driven plate looks the same way as the top face of the base. The two don't
  // face each other, so no clear distance between them can be kept and the evaluation throws.
  constraint["driven"] = face(lid, "plusN");
  try {
    evaluate(m.doc->withField("constraints", Json::array({constraint})));
    FAIL() << "no error";
  } catch (const SolveError& e) {
    EXPECT_STREQ(e.what(), "constraint c:1: las caras no son paralelas y enfrentadas");
  }
}

// Warnings about material and fit come first, then those of the nodes in tree order. The list is
// compared whole, so the valid default box at the end must add nothing.
TEST(Evaluation, DocumentWarningsInOrder) {
  Model m;
  Json material = materialPreset("ply-3");
  material["kerf"] = 0;
  m.doc = m.doc->withField("material", material)->withField("fit", Json{{"clearance", 0}});
  m.add(makeShapeNode("Vacio", Json{{"kind", "sketch"}, {"sketch", sketchOf({}, false)}}));
  // One and two points are separate cases because the text changes from singular to plural.
  m.add(makeShapeNode("Uno", Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}}, false)}}));
  m.add(makeShapeNode("Dos",
                      Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {1, 1}}, false)}}));
  m.add(makeShapeNode(
      "Abierto", Json{{"kind", "sketch"}, {"sketch", sketchOf({{0, 0}, {1, 1}, {2, 0}}, false)}}));
  // The limit is 2.5 times the thickness, 7.5 mm for 3 mm material, so 7 falls just short of it.
  m.add(makeShapeNode("Caja", Json{{"kind", "box"}, {"params", Json{{"fingerWidth", 7}}}}));
  m.add(makeShapeNode("Caja ok", Json{{"kind", "box"}, {"params", Json::object()}}));
  EXPECT_EQ(documentWarnings(m.doc),
            (std::vector<std::string>{
                "Kerf en cero: el corte real quita material y las piezas van a quedar flojas.",
                "Juego en cero: encastre a presión, va a necesitar maza de goma.",
                "«Vacio»: la hoja está en blanco. Todavía no hay contorno que cortar.",
                "«Uno»: 1 punto. Todavía no hay contorno que cortar.",
                "«Dos»: 2 puntos. Todavía no hay contorno que cortar.",
                "«Abierto»: el contorno está abierto, así que no encierra área y no sale ninguna "
                "pieza. Cerralo desde el lienzo, o levantá sobre él una Pared curva.",
                "«Caja»: diente de 7 mm con material de 3 mm. Por debajo de unas 2.5 veces el "
                "espesor los dientes se astillan al armar.",
            }));
  // The kerf is still zero, so its warning keeps index 0 and the one about the fit is at 1.
  EXPECT_EQ(documentWarnings(m.doc->withField("fit", Json{{"clearance", 0.35}}))[1],
            "Juego alto: la unión va a quedar suelta y va a depender de la cola.");
}

// A chain of 20000 nested groups, enough to risk exhausting the call stack if the walk used one
// call per level.
TEST(Evaluation, DeepTreesAreWalkedWithoutRecursion) {
  Model m;
  std::string parent = m.doc->rootId();
  // Fills a single copy of the node table directly, so the chain doesn't produce a new document
  // for each node.
  auto table = std::make_shared<NodeTable>(m.doc->nodes());
  std::vector<std::string> chain;
  for (int i = 0; i < 20000; ++i) {
    NodePtr g = makeGroupNode("G", makeFrame({1, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    chain.push_back(g->id());
    table->put(g);
  }
  NodePtr plate = makeShapeNode("Placa", rect(10, 10));
  table->put(plate);
  // Links each group to the next and the last one to the plate. withChildren returns a changed
  // node, so the result must be put back in the table to take effect.
  for (size_t i = 0; i < chain.size(); ++i) {
    const std::string& child = i + 1 < chain.size() ? chain[i + 1] : plate->id();
    table->put((*table->find(chain[i]))->withChildren({child}));
  }
  table->put((*table->find(parent))->withChildren({chain[0]}));
  Document deep = m.doc->withNodes(table);
  Evaluated e = evaluate(deep);
  ASSERT_EQ(e.assembly.parts.size(), 1u);
  // Each group shifts its content 1 mm along x, so the sum tells whether every level was applied
  // exactly once.
  EXPECT_NEAR(e.assembly.parts[0]->frame.origin.x, 20000, 1e-6);
  EXPECT_EQ(e.assembly.parts[0]->id.substr(0, chain[0].size() + 1), chain[0] + "/");
}

// Pins the text that describes what a document's nodes are built with. A fit field that isn't set
// leaves an empty slot, hence the "::" between 0.1 and 12. The extra materials are ordered by id:
// acr-3 comes first although mdf-3 was registered before it.
TEST(Evaluation, ContextKey) {
  Model m;
  Json fit = Json{{"clearance", 0.1}, {"fingerWidth", 12}};
  Document doc =
      registerMaterial(registerMaterial(m.doc->withField("fit", fit), materialPreset("mdf-3")),
                       materialPreset("acr-3"));
  EXPECT_EQ(contextKey(doc), "ply-3|3|0.15|0.1::12|acr-3:3:0.25,mdf-3:3:0.2");
}

}  // namespace
}  // namespace varkel
