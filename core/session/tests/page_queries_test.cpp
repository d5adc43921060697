// The page's queries: catalogue and forms, bundle files through their own reader, and previews.
#include "session/page_queries.h"

#include <gtest/gtest.h>

#include <regex>

#include "evaluate/tests/eval_fixtures.h"
#include "model/materials.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::Model;
using testing::plywood;
using testing::rect;

TEST(PageQueries, CatalogueEntriesMakeSourcesThatTheirFormsRewrite) {
  Json catalogue = runPageQuery("catalogue", Json::object());
  const Json* box = nullptr;
  for (const Json& e : catalogue["entries"]) {
    if (e["id"] == "caja") box = &e;
  }
  ASSERT_TRUE(box);
  EXPECT_EQ((*box)["name"], "Caja normal");
  EXPECT_EQ((*box)["group"], "estructura");
  ASSERT_TRUE(box->contains("params"));
  EXPECT_EQ(catalogue["groups"][0]["title"], "Componentes");

  Json source = runPageQuery("makeSource", {{"entry", "caja"}});
  EXPECT_EQ(source["kind"], "box");
  Json form = runPageQuery("form", {{"source", source}});
  EXPECT_EQ(form["values"]["height"], 70);
  Json values = form["values"];
  values["height"] = 95;
  Json written = runPageQuery("writeForm", {{"source", source}, {"values", values}});
  EXPECT_EQ(written["params"]["height"], 95);
  EXPECT_EQ(runPageQuery("form", {{"source", written}})["values"]["height"], 95);

  EXPECT_TRUE(runPageQuery("form", {{"source", rect(10, 10)}}).is_null());
  EXPECT_EQ(runPageQuery("materialPresets", Json::object()), Json(materialPresets()));
  Json sizes = runPageQuery("screwCatalogue", Json::object());
  EXPECT_EQ(sizes[0], (Json{{"id", "m3-paso"}, {"name", "M3 paso"}, {"d", 3.2}}));
  EXPECT_EQ(runPageQuery("holeSizeText", {{"d", 6}}), "6 mm");
  EXPECT_THROW(runPageQuery("makeSource", {{"entry", "nada"}}), DocumentError);
  EXPECT_THROW(runPageQuery("nada", Json::object()), DocumentError);
}

TEST(PageQueries, AnExtractedBundleTravelsThroughItsPartFileAndTheLibraryText) {
  Model m;
  std::string box = m.add(makeShapeNode("Caja", runPageQuery("makeSource", {{"entry", "caja"}})));
  Json bundle = runDocumentQuery(m.doc, "extractBundle", {{"id", box}, {"name", "Mi caja"}});
  EXPECT_EQ(bundle["name"], "Mi caja");
  EXPECT_EQ(bundle["metadata"]["kind"], "piece");

  Json file = runPageQuery("partFile", {{"bundle", bundle}, {"nowMs", 0}});
  EXPECT_EQ(file["name"], "Mi caja.varkelpart");
  Json read = runPageQuery("parsePartFile", {{"text", file["text"]}});
  EXPECT_EQ(read["name"], "Mi caja");
  EXPECT_EQ(runPageQuery("bundleCounts", {{"bundle", read}}),
            runPageQuery("bundleCounts", {{"bundle", bundle}}));

  std::string text = runPageQuery("serializeLibrary", {{"bundles", Json::array({read})}});
  Json library = runPageQuery("parseLibrary", {{"text", text}});
  ASSERT_EQ(library.size(), 1u);
  EXPECT_EQ(library[0]["name"], "Mi caja");
  EXPECT_TRUE(runPageQuery("parseLibrary", {{"text", "{roto"}}).empty());

  try {
    runPageQuery("parsePartFile", {{"text", "{}"}});
    FAIL();
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "ese archivo no es una pieza de VoduvaRarari");
  }
}

// Every coordinate of a preview sits inside its 100 x 68 box, written with two decimals.
void expectInsideTheBox(const Json& picture) {
  ASSERT_TRUE(picture.is_object());
  ASSERT_FALSE(picture["faces"].empty());
  std::regex number(R"(-?\d+\.\d\d)");
  for (const Json& face : picture["faces"]) {
    std::string d = face["d"];
    std::vector<double> xs, ys;
    int i = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), number); it != std::sregex_iterator();
         ++it, ++i) {
      (i % 2 ? ys : xs).push_back(std::stod(it->str()));
    }
    for (double x : xs) EXPECT_TRUE(x >= 3.99 && x <= 96.01) << d;
    for (double y : ys) EXPECT_TRUE(y >= -0.01 && y <= 68.01) << d;
    int shade = face["shade"];
    EXPECT_GE(shade, 77);
    EXPECT_LE(shade, 100);
  }
}

TEST(PageQueries, PreviewsFitTheirBoxAndFollowTheMaterial) {
  Json fit = defaultFit();
  Json thin = runPageQuery("preview", {{"entry", "caja"}, {"material", plywood(3)}, {"fit", fit}});
  expectInsideTheBox(thin);
  Json thick = runPageQuery("preview", {{"entry", "caja"}, {"material", plywood(6)}, {"fit", fit}});
  expectInsideTheBox(thick);
  EXPECT_NE(thin, thick);

  // The flex box's wall is bent along its guide: drawn as 72 segments, not as its flat blank.
  Json flex =
      runPageQuery("preview", {{"entry", "caja-flexible"}, {"material", plywood(3)}, {"fit", fit}});
  expectInsideTheBox(flex);
  // Each segment shows its upper edge and one of its faces to a viewer above.
  EXPECT_GE(flex["faces"].size(), 2u * 72u);

  Model m;
  std::string plate = m.add(makeShapeNode("Placa", rect(120, 80)));
  Json bundle = runDocumentQuery(m.doc, "extractBundle", {{"id", plate}});
  Json picture =
      runPageQuery("preview", {{"bundle", bundle}, {"material", plywood(3)}, {"fit", fit}});
  expectInsideTheBox(picture);
  EXPECT_EQ(picture["faces"].size(), 3u) << "a plate seen from above shows its top and two sides";

  Json broken = bundle;
  broken["version"] = 7;
  EXPECT_TRUE(runPageQuery("preview", {{"bundle", broken}, {"material", plywood(3)}, {"fit", fit}})
                  .is_null());
}

}  // namespace
}  // namespace varkel
