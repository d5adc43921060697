// The view evaluator: memo per document and hidden set, both modes, errors, and the page's text.
#include "session/view_evaluator.h"

#include <gtest/gtest.h>

#include "evaluate/tests/eval_fixtures.h"
#include "session/result_json.h"
#include "support/errors.h"
#include "support/text.h"

namespace varkel {
namespace {

using testing::Model;
using testing::rect;
using testing::sketchOf;

TEST(ViewEvaluator, AnErrorLeavesNoAssembly) {
  Model m;
  m.add(makeShapeNode("Placa", rect(10, 10)));
  Document bad = m.doc->withField("constraints", Json::array({Json{{"kind", "angle"}}}));
  ViewEvaluator view;
  ViewResultPtr result = view.evaluateForView(bad, {}, false);
  EXPECT_FALSE(result->assembly);
  EXPECT_EQ(result->error, "constraint (sin id): tipo o medida invalida");
}

TEST(ViewEvaluator, ViewResultsAreMemoisedPerDocumentAndHiddenSet) {
  Model m;
  std::string plate = m.add(makeShapeNode("Placa", rect(10, 10)));
  ViewEvaluator view;
  ViewResultPtr first = view.evaluateForView(m.doc, {}, false);
  EXPECT_EQ(view.evaluateForView(m.doc, {}, false), first);
  EXPECT_EQ(view.evaluations(), 1u);
  ViewResultPtr manufacturing = view.evaluateForView(m.doc, {}, true);
  EXPECT_EQ(view.evaluations(), 1u) << "both modes share the base evaluation";
  EXPECT_EQ(manufacturing->assembly->parts.size(), 1u);
  ASSERT_TRUE(manufacturing->nesting);
  EXPECT_EQ(manufacturing->nesting->sheets.size(), 1u);
  ASSERT_TRUE(manufacturing->stats);
  EXPECT_EQ(manufacturing->stats->pieces, 1);
  EXPECT_FALSE(first->nesting) << "assembly mode has no layout";
  ViewResultPtr hidden = view.evaluateForView(m.doc, {plate}, false);
  EXPECT_NE(hidden, first);
  EXPECT_TRUE(hidden->assembly->parts.empty());
  EXPECT_TRUE(hidden->warnings.empty());

  Model empty;
  ViewResultPtr none = view.evaluateForView(empty.doc, {}, true);
  EXPECT_TRUE(none->assembly->parts.empty());
  EXPECT_TRUE(none->warnings.empty());
  EXPECT_FALSE(none->nesting);
  EXPECT_FALSE(none->stats);
}

// A bought rod is part of the assembly but is not cut: no sheet place, no cutting time, and the
// review counts the parts that are cut.
TEST(ViewEvaluator, BoughtRodStaysOffTheSheets) {
  Model m;
  m.add(makeShapeNode("Eje", Json{{"kind", "axle"}, {"params", Json{{"cut", false}}}}));
  ViewEvaluator view;
  ViewResultPtr result = view.evaluateForView(m.doc, {}, true);
  ASSERT_EQ(result->assembly->parts.size(), 3u);  // the rod and its two stops
  ASSERT_TRUE(result->nesting && result->stats);
  size_t placed = 0;
  for (const SheetRecord& sheet : result->nesting->sheets) {
    for (const Placement& item : sheet.items) {
      EXPECT_NE(item.part->label, "EJE (comprado)");
      ++placed;
    }
  }
  EXPECT_EQ(placed, 2u);
  EXPECT_TRUE(result->nesting->unplaced.empty());
  EXPECT_EQ(result->stats->pieces, 2);
  EXPECT_EQ(reviewJson(m.doc, *result)[0]["title"], "2 piezas en 1 plancha, sin rasgos rechazados");
}

// The hashes as a reader would compute them from the JSON form: of each part's text, and of its
// outline's text.
void addContentHashes(Json& viewResult) {
  Json& assembly = viewResult["assembly"];
  if (!assembly.is_object()) return;
  for (const char* list : {"parts", "voids"}) {
    for (Json& part : assembly[list]) {
      const std::string whole = jsonStringify(part);
      part["nominalHash"] = contentHash(jsonStringify(part["nominal"]));
      part["contentHash"] = contentHash(whole);
    }
  }
}

TEST(ViewEvaluator, ContentHashesFollowWhatChanged) {
  Model m;
  std::string a = m.add(makeShapeNode("A", rect(40, 30)));
  std::string b = m.add(makeShapeNode("B", rect(20, 30)));
  auto hashes = [](const Document& doc) {
    ViewEvaluator view;
    Json result = toJson(*view.evaluateForView(doc, {}, false), false);
    addContentHashes(result);
    std::vector<std::pair<std::string, std::string>> out;
    for (const Json& part : result["assembly"]["parts"]) {
      out.emplace_back(part["contentHash"].get<std::string>(),
                       part["nominalHash"].get<std::string>());
    }
    return out;
  };
  auto before = hashes(m.doc);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_NE(before[0].first, before[1].first);
  // A copy read back from JSON is a different record with the same content.
  EXPECT_EQ(hashes(DocumentData::fromJson(m.doc->toJson())), before);

  Document moved = updateNode(m.doc, b, [](const NodePtr& n) {
    return n->with("placement", toJson(makeFrame({0, 50, 0}, {1, 0, 0}, {0, 0, 1})));
  });
  auto after = hashes(moved);
  EXPECT_EQ(after[0], before[0]) << a << " did not change";
  EXPECT_NE(after[1].first, before[1].first) << "moving a part changes the part";
  EXPECT_EQ(after[1].second, before[1].second) << "but not its outline";

  // The page's text is that JSON, written in one pass, in both modes, with voids, guides and
  // without parts.
  Document withVoid = addChild(moved, moved->rootId(),
                               makeShapeNode("Hueco", rect(5, 5, 2, 2))->with("role", "void"));
  // An open sketch adds a guide curve for the 3D view.
  Document withGuide = addChild(
      withVoid, withVoid->rootId(),
      makeShapeNode("Guía", Json{{"kind", "sketch"},
                                 {"sketch", sketchOf({{0, 0}, {50, 0}, {50, 30}}, false)}}));
  ASSERT_EQ(
      toJson(*ViewEvaluator().evaluateForView(withGuide, {}, false), false)["assembly"]["guides"]
          .size(),
      1u);
  // A part larger than any sheet is left unplaced by the layout.
  Document withHuge =
      addChild(withGuide, withGuide->rootId(), makeShapeNode("Enorme", rect(0, 0, 5000, 5000)));
  ASSERT_EQ(ViewEvaluator().evaluateForView(withHuge, {}, true)->nesting->unplaced.size(), 1u);
  PartTextMemo memo;
  for (const Document& doc : {m.doc, moved, withVoid, withGuide, withHuge, Model().doc}) {
    for (bool manufacturing : {false, true}) {
      ViewEvaluator view;
      ViewResultPtr result = view.evaluateForView(doc, {}, manufacturing);
      Json expected = toJson(*result, manufacturing);
      addContentHashes(expected);
      EXPECT_EQ(viewResultText(*result, manufacturing), jsonStringify(expected));
      // Remembered part texts give the same text, also for parts met again after an edit.
      EXPECT_EQ(viewResultText(*result, manufacturing, &memo), jsonStringify(expected));
      EXPECT_EQ(viewResultText(*result, manufacturing, &memo), jsonStringify(expected));
    }
  }
  ViewResult failed;
  failed.error = "sin piezas";
  for (bool manufacturing : {false, true}) {
    EXPECT_EQ(viewResultText(failed, manufacturing), jsonStringify(toJson(failed, manufacturing)));
  }
}

TEST(ViewEvaluator, ReviewReadsTheProblemsThenTheError) {
  Model m;
  ViewResult result;
  result.jointProblems = {{"«A»: uno", {"s1"}}, {"«B»: dos", {"s2"}}};
  result.error = "nodo \"C\" (s3): tres";
  ReviewInput input = reviewInputOf(m.doc, result);
  EXPECT_EQ(problemTexts(input.problems),
            (std::vector<std::string>{"«A»: uno", "«B»: dos", "nodo \"C\" (s3): tres"}));
  EXPECT_EQ(input.problems[0].nodeIds, std::vector<std::string>{"s1"});
  EXPECT_EQ(input.assembly, nullptr);
  Json items = reviewJson(m.doc, result);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["title"], "No hay ninguna pieza que cortar");

  result.error.reset();
  m.add(makeShapeNode("Placa", rect(10, 10)));
  ViewEvaluator view;
  result.assembly = view.evaluateForView(m.doc, {}, false)->assembly;
  input = reviewInputOf(m.doc, result);
  EXPECT_EQ(input.assembly, &*result.assembly);
  EXPECT_EQ(input.problems.size(), 2u);
}

}  // namespace
}  // namespace varkel
