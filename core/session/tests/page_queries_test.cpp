// The page's queries: catalogue and forms, bundle files through their own reader, and previews.
#include "session/page_queries.h"

#include <gtest/gtest.h>

#include <regex>

#include "evaluate/pattern_modules.h"
#include "evaluate/tests/eval_fixtures.h"
#include "kernel/sketch_json.h"
#include "kernel/sketch_shapes.h"
#include "model/materials.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::Model;
using testing::plywood;
using testing::rect;

// Follows one entry round the whole loop: catalogue to source, source to form values, edited
// values back into the source, and that source read again. The last step shows that a form reads
// back what writeForm stored.
TEST(PageQueries, CatalogueEntriesMakeSourcesThatTheirFormsRewrite) {
  Json catalogue = runPageQuery("catalogue", Json::object());
  // Points into `catalogue` itself, so that value has to stay alive and unchanged while `box` is
  // in use. It stays null when no entry has the id "caja", which the ASSERT below turns into a
  // clean stop instead of a null dereference.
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
  // The form is edited on a copy and sent back whole, so writeForm receives the untouched values
  // next to the new height.
  Json values = form["values"];
  values["height"] = 95;
  Json written = runPageQuery("writeForm", {{"source", source}, {"values", values}});
  EXPECT_EQ(written["params"]["height"], 95);
  EXPECT_EQ(runPageQuery("form", {{"source", written}})["values"]["height"], 95);

  // A source without a form, here a plain polygon, is an ordinary answer and gives null. An
  // unknown entry or an unknown query name, at the end of this test, throws DocumentError instead.
  EXPECT_TRUE(runPageQuery("form", {{"source", rect(10, 10)}}).is_null());
  EXPECT_EQ(runPageQuery("materialPresets", Json::object()), Json(materialPresets()));
  Json sizes = runPageQuery("screwCatalogue", Json::object());
  EXPECT_EQ(sizes[0], (Json{{"id", "m3-paso"}, {"name", "M3 paso"}, {"d", 3.2}}));
  EXPECT_EQ(runPageQuery("holeSizeText", {{"d", 6}}), "6 mm");
  EXPECT_THROW(runPageQuery("makeSource", {{"entry", "nada"}}), DocumentError);
  EXPECT_THROW(runPageQuery("nada", Json::object()), DocumentError);
}

// Takes a bundle out of a document and through both text formats. What the part file reader
// returns is what goes into the library, so a loss in the first format would also show in the
// second.
TEST(PageQueries, AnExtractedBundleTravelsThroughItsPartFileAndTheLibraryText) {
  Model m;
  std::string box = m.add(makeShapeNode("Caja", runPageQuery("makeSource", {{"entry", "caja"}})));
  Json bundle = runDocumentQuery(m.doc, "extractBundle", {{"id", box}, {"name", "Mi caja"}});
  EXPECT_EQ(bundle["name"], "Mi caja");
  EXPECT_EQ(bundle["metadata"]["kind"], "piece");

  // The time is an argument of the query, so the test can fix it at 0. The file name is the
  // bundle's name plus the extension.
  Json file = runPageQuery("partFile", {{"bundle", bundle}, {"nowMs", 0}});
  EXPECT_EQ(file["name"], "Mi caja.varkelpart");
  Json read = runPageQuery("parsePartFile", {{"text", file["text"]}});
  EXPECT_EQ(read["name"], "Mi caja");
  // The bundles are compared by their counts and by name, not field by field.
  EXPECT_EQ(runPageQuery("bundleCounts", {{"bundle", read}}),
            runPageQuery("bundleCounts", {{"bundle", bundle}}));

  std::string text = runPageQuery("serializeLibrary", {{"bundles", Json::array({read})}});
  Json library = runPageQuery("parseLibrary", {{"text", text}});
  ASSERT_EQ(library.size(), 1u);
  EXPECT_EQ(library[0]["name"], "Mi caja");
  // Unreadable library text yields an empty list, so a caller sees no bundles rather than an
  // exception. A bad part file, just below, is an error with a message.
  EXPECT_TRUE(runPageQuery("parseLibrary", {{"text", "{roto"}}).empty());

  // Written out instead of EXPECT_THROW because the text of the message is checked too. FAIL
  // covers the case where nothing is thrown.
  try {
    runPageQuery("parsePartFile", {{"text", "{}"}});
    FAIL();
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "ese archivo no es una pieza de VoduvaRarari");
  }
}

// Every coordinate of a preview sits inside its 100 x 68 box, written with two decimals.
void expectInsideTheBox(const Json& picture) {
  // A failed ASSERT in here returns from this helper alone; the calling test goes on with its next
  // line.
  ASSERT_TRUE(picture.is_object());
  ASSERT_FALSE(picture["faces"].empty());
  // Matches numbers with two decimals. A coordinate written as a whole number would be skipped and
  // would shift the x and y turns of the loop below.
  std::regex number(R"(-?\d+\.\d\d)");
  for (const Json& face : picture["faces"]) {
    std::string d = face["d"];
    std::vector<double> xs, ys;
    // Counts the numbers of one face's path: even positions are x, odd ones y. This relies on the
    // path giving its coordinates strictly in x, y pairs.
    int i = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), number); it != std::sregex_iterator();
         ++it, ++i) {
      (i % 2 ? ys : xs).push_back(std::stod(it->str()));
    }
    // Across, the drawing keeps a margin of 4 on both sides (4 to 96); in height it may use the
    // full 0 to 68. The extra 0.01 absorbs the rounding to two decimals.
    for (double x : xs) EXPECT_TRUE(x >= 3.99 && x <= 96.01) << d;
    for (double y : ys) EXPECT_TRUE(y >= -0.01 && y <= 68.01) << d;
    int shade = face["shade"];
    EXPECT_GE(shade, 77);
    EXPECT_LE(shade, 100);
  }
}

// Previews are made from a catalogue entry or from a bundle, with material and fit passed in, and
// both ways must meet the same box.
TEST(PageQueries, PreviewsFitTheirBoxAndFollowTheMaterial) {
  Json fit = defaultFit();
  Json thin = runPageQuery("preview", {{"entry", "caja"}, {"material", plywood(3)}, {"fit", fit}});
  expectInsideTheBox(thin);
  Json thick = runPageQuery("preview", {{"entry", "caja"}, {"material", plywood(6)}, {"fit", fit}});
  expectInsideTheBox(thick);
  // Both pictures are scaled into the same box, so this difference shows that the thickness
  // reaches the drawn geometry.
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

  // A bundle whose version is not accepted gives a null preview, not an exception, so one bad
  // bundle need not stop a page that draws several.
  Json broken = bundle;
  broken["version"] = 7;
  EXPECT_TRUE(runPageQuery("preview", {{"bundle", broken}, {"material", plywood(3)}, {"fit", fit}})
                  .is_null());
}

// Wraps a sketch as the source JSON that the page queries and makeShapeNode take.
Json sketchSource(const Sketch& sketch) {
  return Json{{"kind", "sketch"}, {"sketch", toJson(sketch)}};
}

TEST(PageQueries, PatternReadoutsFollowTheLayouts) {
  Model m;
  std::string plate = m.add(makeShapeNode("Placa", rect(30, 50)));
  MadeModule arc = createArcModule(m.doc, plate);
  Json readout = runDocumentQuery(arc.doc, "patternReadout", {{"id", arc.id}});
  // Eight modules over a full turn: 45° apart on the circle whose chords are the modules.
  EXPECT_NEAR(readout["stepDegrees"].get<double>(), 45, 1e-9);
  // The distance from the centre to the middle of a side in a regular octagon of side 30: half a
  // step is 22.5°, and 15 / tan 22.5° is about 36.21.
  EXPECT_NEAR(readout["radius"].get<double>(), 30 / (2 * std::tan(M_PI / 8)), 1e-9);
  EXPECT_TRUE(runDocumentQuery(arc.doc, "patternReadout", {{"id", plate}}).is_null());

  // A plain half turn of 8 with both ends: every 180/7 degrees and no radius; a row has neither.
  struct Case {
    // `step` is the expected angle in degrees; a negative value means that the readout must have
    // no stepDegrees at all.
    Json params;
    double step;
  };
  // With both ends included, 8 copies leave 7 gaps: 180 / 7, about 25.71°. Without includeEnd the
  // same half turn is split in 8: 22.5°.
  const Case repetitions[] = {
      {{{"of", plate}, {"mode", "circular"}, {"count", 8}, {"angle", M_PI}, {"includeEnd", true}},
       180.0 / 7},
      {{{"of", plate}, {"mode", "circular"}, {"count", 8}, {"angle", M_PI}}, 22.5},
      {{{"of", plate}, {"mode", "linear"}, {"count", 4}}, -1},
  };
  for (const Case& c : repetitions) {
    // A copy for each case, so the repetitions do not pile up and `m` still holds just the plate
    // when the curve is added below.
    Model copy = m;
    std::string id =
        copy.add(makeShapeNode("Repetición", {{"kind", "pattern"}, {"params", c.params}}));
    Json read = runDocumentQuery(copy.doc, "patternReadout", {{"id", id}});
    EXPECT_FALSE(read.contains("radius"));
    if (c.step < 0) {
      EXPECT_FALSE(read.contains("stepDegrees"));
    } else {
      EXPECT_NEAR(read["stepDegrees"].get<double>(), c.step, 1e-9);
    }
  }

  // A curve 100 long takes three modules 30 wide, not five.
  std::string curve = m.add(makeShapeNode(
      "Curva", {{"kind", "sketch"}, {"sketch", testing::sketchOf({{0, 0}, {100, 0}}, false)}}));
  // 100 / 30 leaves room for 3 whole modules. The readout keeps the 5 asked for beside the 3
  // placed, so the page can show both.
  MadeModule path = createPathModule(m.doc, plate, curve, false, 5);
  Json tight = runDocumentQuery(path.doc, "patternReadout", {{"id", path.id}});
  EXPECT_EQ(tight["requested"], 5);
  EXPECT_EQ(tight["placed"], 3);
  MadeModule fits = createPathModule(m.doc, plate, curve, false, 3);
  Json loose = runDocumentQuery(fits.doc, "patternReadout", {{"id", fits.id}});
  EXPECT_EQ(loose["placed"], 3);
  // The modules take 3 × 30 = 90 mm, and the 10 mm left over are shared by two gaps of 5.
  EXPECT_NEAR(loose["gap"].get<double>(), 5, 1e-6) << "three modules and two gaps fill 100 mm";
  EXPECT_EQ(loose["guideGone"], false);
  // Checked only if the module node outlives the deletion of its guide; in that case the readout
  // must report the guide as gone.
  Document lost = deleteNode(fits.doc, curve);
  if (lost->findNode(fits.id)) {
    EXPECT_EQ(runDocumentQuery(lost, "patternReadout", {{"id", fits.id}})["guideGone"], true);
  }
}

TEST(PageQueries, ModuleBoundsAndPathCandidates) {
  Model m;
  std::string group = m.add(makeGroupNode("Grupo"));
  Frame turned;  // a quarter turn about z
  turned.u = {0, 1, 0};
  turned.v = {-1, 0, 0};
  std::string plate = m.add(makeShapeNode("Placa", rect(120, 80), turned), group);
  // Two sets of axes in one answer: min and max are in the plate's own, where it is 120 wide,
  // while extent is in those of the `axesOf` node, where the quarter turn swaps the sides to 80 ×
  // 120.
  Json box = runDocumentQuery(m.doc, "moduleBounds", {{"id", plate}, {"axesOf", m.doc->rootId()}});
  EXPECT_NEAR(box["max"]["x"].get<double>() - box["min"]["x"].get<double>(), 120, 1e-9);
  EXPECT_NEAR(box["extent"]["x"].get<double>(), 80, 1e-9) << "the root sees the plate turned";
  EXPECT_NEAR(box["extent"]["y"].get<double>(), 120, 1e-9);
  // Nothing to measure here is reported as a refusal text inside the result, not thrown.
  EXPECT_EQ(runDocumentQuery(m.doc, "moduleBounds", {{"id", m.doc->rootId()}})["refusal"],
            "Seleccioná una pieza o grupo con geometría.");

  std::string open = m.add(makeShapeNode(
      "Curva", {{"kind", "sketch"}, {"sketch", testing::sketchOf({{0, 0}, {100, 0}}, false)}}));
  std::string closed = m.add(makeShapeNode("Aro", sketchSource(circleSketch({0, 0}, 40))));
  // The closed ring is left out of the list although it is a sketch too: without keepId, open
  // curves alone are offered as guides.
  Json listed = runDocumentQuery(m.doc, "pathCandidates", {{"excludeId", plate}});
  ASSERT_EQ(listed.size(), 1u) << listed;
  EXPECT_EQ(listed[0]["id"], open);
  EXPECT_EQ(listed[0]["label"], "Curva");
  Json kept = runDocumentQuery(m.doc, "pathCandidates", {{"excludeId", open}, {"keepId", closed}});
  ASSERT_EQ(kept.size(), 1u) << "the chosen closed guide stays listed, the module does not";
  EXPECT_EQ(kept[0]["id"], closed);
}

TEST(PageQueries, CornerInfoOfAnLShapedPlate) {
  // Sides 60, 8, 40, 42, 20, 50; the corner at (20, 8) is the only concave one.
  Json plate{{"kind", "polygon"},
             {"outer", toJson(Ring{{0, 0}, {60, 0}, {60, 8}, {20, 8}, {20, 50}, {0, 50}})},
             {"holes", Json::array()}};
  Json plain = runPageQuery("cornerInfo", {{"source", plate}});
  ASSERT_EQ(plain["corners"].size(), 6u);
  EXPECT_EQ(plain["convex"], 5);
  // The plate declares no corner treatment yet, so there is nothing for a corner to be too small
  // for.
  EXPECT_EQ(plain["sharp"], 0);
  int concave = 0;
  // Starts below zero so that a first corner at position 0 passes the strict comparison.
  double previous = -1;
  for (const Json& c : plain["corners"]) {
    concave += c["convex"].get<bool>() ? 0 : 1;
    EXPECT_GT(c["at"].get<double>(), previous) << "corners listed along the ring";
    previous = c["at"].get<double>();
    // 25 is half the 50 mm side, the shorter of the two that meet at (0, 0), the corner with the
    // most room. The same halving gives 4 at the ends of the 8 mm side.
    EXPECT_LE(c["bevel"].get<double>(), 25.0);
  }
  EXPECT_EQ(concave, 1);

  // A 5 mm bevel leaves the two corners of the 8 mm side sharp: each takes at most 4.
  Json bevelled = plate;
  bevelled["corner"] = {{"kind", "chamfer"}, {"size", 5}};
  Json info = runPageQuery("cornerInfo", {{"source", bevelled}});
  EXPECT_EQ(info["sharp"], 2);
  int limitedToFour = 0;
  for (const Json& c : info["corners"]) limitedToFour += c["bevel"] == 4 ? 1 : 0;
  EXPECT_EQ(limitedToFour, 2);
  // An exception small enough for one of them spares it.
  Json spared = bevelled;
  // An exception finds its corner by the `at` position that cornerInfo reported. Size 3 fits
  // within the limit of 4, so the sharp count falls from 2 to 1.
  spared["corner"]["except"] = Json::array({{{"at", info["corners"][1]["at"]}, {"size", 3}}});
  EXPECT_EQ(runPageQuery("cornerInfo", {{"source", spared}})["sharp"], 1);

  EXPECT_TRUE(runPageQuery("cornerInfo", {{"source", {{"kind", "gear"}}}}).is_null());

  // Straight stretches of at least max(3t, 8): in 3 mm the 8 mm side falls short of 9; in 7 mm
  // the 20 mm side falls short of 21 too.
  EXPECT_EQ(runPageQuery("straightSpans", {{"source", plate}, {"thickness", 3}}).size(), 5u);
  // max(21, 8) = 21 drops the 8 and 20 mm sides; 60, 40, 42 and 50 remain.
  EXPECT_EQ(runPageQuery("straightSpans", {{"source", plate}, {"thickness", 7}}).size(), 4u);
}

TEST(PageQueries, FlexReadoutsOfACylinder) {
  Model m;
  Json surface{{"kind", "cylinder"}, {"radius", 30}, {"angle", M_PI}};
  std::string flex = m.add(makeShapeNode(
      "Flex", testing::generatorSource("flex", {{"surface", surface}, {"width", 60}})));
  Json read = runDocumentQuery(m.doc, "flexReadout", {{"id", flex}});
  // Half a turn at the neutral fibre, half the 3 mm thickness out from the radius.
  EXPECT_NEAR(read["developed"].get<double>(), M_PI * 31.5, 1e-6) << read;
  EXPECT_NEAR(read["neutral"].get<double>(), 1.5, 1e-9);
  EXPECT_NEAR(read["outerRadius"].get<double>(), 33, 1e-9);
  ASSERT_TRUE(read.contains("hinge")) << read;
  EXPECT_GT(read["hinge"]["columns"].get<int>(), 10);
  // More slits than columns: on average a column is cut by more than one slit.
  EXPECT_GT(read["hinge"]["slits"].get<int>(), read["hinge"]["columns"].get<int>());
  EXPECT_TRUE(read["warnings"].is_array());

  // The same surface marked solid still has a developed length but no hinge, so readers must check
  // for `hinge` before using it.
  std::string plain = m.add(makeShapeNode(
      "Lisa",
      testing::generatorSource("flex", {{"surface", surface}, {"width", 60}, {"solid", true}})));
  Json solid = runDocumentQuery(m.doc, "flexReadout", {{"id", plain}});
  EXPECT_TRUE(solid.contains("developed"));
  EXPECT_FALSE(solid.contains("hinge"));
  EXPECT_TRUE(runDocumentQuery(m.doc, "flexReadout", {{"id", m.doc->rootId()}}).is_null());
}

TEST(PageQueries, FiguresAreRecognisedAndRebuilt) {
  struct Case {
    Json source;
    const char* name;
    // Just the sizes to change, by key; rebuildFigure is given no others.
    Json sizes;
  };
  // The trapezoid has two equal bases of 80 and is expected as "Rectángulo": the name follows the
  // geometry, not the function that drew it.
  const Case straight[] = {
      {sketchSource(triangleSketch(80, 50)), "Triángulo", {{"a", 90}}},
      {sketchSource(trapezoidSketch(80, 80, 30)), "Rectángulo", {{"c", 45}}},
      {sketchSource(bracketSketch(60, 40, 10)), "Escuadra", {{"c", 12}}},
  };
  for (const Case& c : straight) {
    Json figure = runPageQuery("sketchFigure", {{"source", c.source}});
    ASSERT_FALSE(figure.is_null()) << c.name;
    EXPECT_EQ(figure["name"], c.name);
    EXPECT_EQ(figure["round"], false);
    Json rebuilt = runPageQuery("rebuildFigure", {{"source", c.source}, {"sizes", c.sizes}});
    Json again = runPageQuery("sketchFigure", {{"source", rebuilt}});
    // The rebuilt sketch is recognised afresh, so the sizes compared are measured from its new
    // outline. Those that were not asked for are left unchecked.
    for (const Json& size : again["sizes"]) {
      if (c.sizes.contains(size["key"].get<std::string>())) {
        EXPECT_NEAR(size["value"].get<double>(),
                    c.sizes[size["key"].get<std::string>()].get<double>(), 1e-9)
            << c.name;
      }
    }
  }

  Json disc = runPageQuery("sketchFigure", {{"source", sketchSource(circleSketch({0, 0}, 40))}});
  EXPECT_EQ(disc["kind"], "disc");
  EXPECT_NEAR(disc["r"].get<double>(), 40, 1e-9);
  Json hexagon = sketchSource(regularPolygonSketch({0, 0}, 30, 6));
  // Changing `points` from 6 to 8 alters the number of sides, not just a length, and the result
  // must still be recognised as a regular polygon.
  Json octagon = runPageQuery("rebuildFigure", {{"source", hexagon}, {"sizes", {{"points", 8}}}});
  Json read = runPageQuery("sketchFigure", {{"source", octagon}});
  EXPECT_EQ(read["kind"], "poly");
  EXPECT_EQ(read["points"], 8);
  // A closed outline of five irregular points matches no known figure and gives null.
  Json free{{"kind", "sketch"},
            {"sketch", testing::sketchOf({{0, 0}, {50, 3}, {20, 40}, {-7, 12}, {3, 1}}, true)}};
  EXPECT_TRUE(runPageQuery("sketchFigure", {{"source", free}}).is_null());
}

}  // namespace
}  // namespace varkel
