// The layout view's requests: cut files and PDF of a sheet as the page holds it, and nesting on
// demand that a progress report can stop.
#include "session/sheet_output.h"

#include <gtest/gtest.h>

#include "evaluate/tests/eval_fixtures.h"
#include "fabrication/cut_files.h"
#include "session/page_session.h"
#include "session/result_json.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::Model;
using testing::rect;

// The sheet JSON of a manufacturing result as the page sends it back: each item's part as
// {id, label}.
Json pageSheet(const ViewResult& result, size_t index) {
  // The core's JSON gives each item's part as a bare id, which is looked up among the assembly's
  // parts to find its label.
  Json sheet = toJson(*result.nesting)["sheets"][index];
  for (Json& item : sheet["items"]) {
    for (const FlatPartPtr& part : result.assembly->parts) {
      // Once replaced, the part is an object and no longer equals any id, so the remaining passes
      // leave it alone.
      if (part->id == item["part"]) item["part"] = Json{{"id", part->id}, {"label", part->label}};
    }
  }
  return sheet;
}

TEST(SheetOutput, PageSheetWritesTheSameFilesAsTheCore) {
  Model m;
  m.add(makeShapeNode("Placa", rect(120, 80)));
  m.add(makeShapeNode("Otra & más", rect(60, 40)));
  ViewEvaluator view;
  ViewResultPtr result = view.evaluateForView(m.doc, {}, true);
  ASSERT_TRUE(result->nesting);
  const Json sheet = pageSheet(*result, 0);
  for (auto [format, cut] :
       {std::pair{"svg", CutFormat::kSvg}, std::pair{"dxf", CutFormat::kDxf}}) {
    SCOPED_TRACE(format);
    Json file = sheetFileJson(Json{{"format", format}, {"sheet", sheet}});
    auto expected = sheetCutFile(m.doc, *result->nesting, 0, cut);
    // The result is empty when no file could be made, so it is checked before being dereferenced.
    ASSERT_TRUE(expected);
    EXPECT_EQ(file["text"], expected->text);
    EXPECT_EQ(file["mediaType"], expected->mediaType);
  }
  Json pdf = sheetPdfJson(Json{{"modelName", "Caja"}, {"sheet", sheet}, {"language", "es"}});
  // Eight base64 characters decode to exactly six bytes, so the comparison covers whole groups and
  // needs no decoding.
  EXPECT_EQ(pdf["base64"].get<std::string>().substr(0, 8), "JVBERi0x");  // "%PDF-1"
}

TEST(SheetOutput, PlacedSquareIsWrittenFlipped) {
  Json square = Json::array({Json{{"x", 5}, {"y", 5}}, Json{{"x", 15}, {"y", 5}},
                             Json{{"x", 15}, {"y", 15}}, Json{{"x", 5}, {"y", 15}}});
  Json sheet = {
      {"index", 0},
      {"sheet", {{"width", 600}, {"height", 400}, {"margin", 5}}},
      {"materialId", "m"},
      {"items", Json::array({Json{
                    {"part", {{"id", "a/b"}, {"label", "A"}}},
                    {"cut", Json::array({Json{{"outer", square}, {"holes", Json::array()}}})}}})}};
  std::string svg = sheetFileJson(Json{{"format", "svg"}, {"sheet", sheet}})["text"];
  // The sheet is 400 high and y is written as 400 - y: the corner at y 5 becomes 395 and the one
  // at y 15 becomes 385, while x is unchanged.
  EXPECT_NE(svg.find("M5,395L15,395L15,385L5,385Z"), std::string::npos);
  // The slash of the part id "a/b" is written as a hyphen in the label's id.
  EXPECT_NE(svg.find("etiqueta-a-b"), std::string::npos);
}

TEST(SheetOutput, BadRequestsAreRefusedWithAMessage) {
  // This sheet is well formed, so the png case below can only fail because of its format.
  Json sheet = {{"sheet", {{"width", 600}, {"height", 400}}}, {"items", Json::array()}};
  EXPECT_THROW(sheetFileJson(Json{{"format", "png"}, {"sheet", sheet}}), DocumentError);
  EXPECT_THROW(sheetFileJson(Json{{"format", "svg"}, {"sheet", 3}}), DocumentError);
  Json badItem = sheet;
  badItem["items"] = Json::array({Json{{"cut", "no"}}});
  EXPECT_THROW(sheetFileJson(Json{{"format", "dxf"}, {"sheet", badItem}}), DocumentError);
  // An unknown mode, a number for a boolean, a string for a number and a null in place of the
  // object share one message.
  for (const Json& options :
       {Json{{"mode", "fast"}}, Json{{"allowRotate", 1}}, Json{{"gap", "4"}}, Json(nullptr)}) {
    SCOPED_TRACE(options.dump());
    try {
      nestingOptionsFromJson(options);
      ADD_FAILURE() << "accepted";
    } catch (const DocumentError& e) {
      EXPECT_STREQ(e.what(), "Configuración de optimización inválida");
    }
  }
  // A gap of the right type but out of range is not refused: 45 is brought down to 30.
  EXPECT_EQ(nestingOptionsFromJson(Json{{"gap", 45}}).gap, 30);
}

TEST(SheetOutput, AStoppedSearchAnswersWithItsBestLayout) {
  Model m;
  for (int i = 0; i < 24; ++i) {
    // The remainders by 5 and by 7 repeat together only after 35 steps, so the 24 rectangles all
    // have different pairs of sides.
    m.add(makeShapeNode("P" + std::to_string(i), rect(40 + (i % 5) * 17, 30 + (i % 7) * 11)));
  }
  PageEvaluator evaluator;
  evaluator.load(m.doc->toJson());
  double now = 0;
  int reports = 0;
  NestingControl control;
  // Time advances only when the search asks for it, so the test does not depend on the speed of
  // the machine.
  control.clock = [&] { return now += 0.05; };  // each look at the clock costs 50 ms
  control.progress = [&](const NestingProgress& p) {
    ++reports;
    EXPECT_GE(p.fraction, 0);
    EXPECT_LE(p.fraction, 1);
    // Answering false asks the search to stop, and the count of reports shows that it did so at
    // once.
    return false;
  };
  Json layout = evaluator.nest({}, Json{{"mode", "maximum"}, {"gap", 4}}, &control);
  EXPECT_EQ(reports, 1) << "the search stops at the first report answered false";
  size_t placed = 0;
  for (const Json& sheet : layout["sheets"]) placed += sheet["items"].size();
  // Stopping early may cost quality but not pieces: all 24 must still be on some sheet.
  EXPECT_EQ(placed, 24u);
  EXPECT_TRUE(layout["unplaced"].empty());
  EXPECT_GT(layout["usage"].get<double>(), 0);

  // Rotations forbidden: every item keeps its turn.
  Json upright = evaluator.nest({}, Json{{"mode", "quick"}, {"allowRotate", false}}, nullptr);
  // This run passes no control, so it also covers nesting without a clock or progress callback.
  for (const Json& sheet : upright["sheets"]) {
    for (const Json& item : sheet["items"]) EXPECT_EQ(item["rotation"], 0);
  }
}

}  // namespace
}  // namespace varkel
