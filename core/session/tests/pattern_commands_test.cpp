// Pattern modules made through the store: each one edit, undone in one step.
#include <gtest/gtest.h>

#include "model/tests/fixtures.h"
#include "model/tree_ops.h"
#include "session/commands.h"
#include "session/history.h"
#include "support/errors.h"

namespace varkel {
namespace {

// Runs the module commands through applyCommand on one DocumentStore, checking each reply together
// with the length of the undo history. The sketch and plate added first are the raw material, and
// the baseline is recorded after them, so undoing the four later commands must end at a document
// that still holds both. The last part sends requests that must come back as replies with changed
// false and a message, not as exceptions.
Json openCurve() {
  Json nodes = Json::array();
  for (double x : {0.0, 200.0, 400.0}) {
    nodes.push_back(Json{{"at", {{"x", x}, {"y", x / 4}}}, {"kind", "corner"}});
  }
  return Json{{"kind", "sketch"}, {"sketch", {{"nodes", nodes}, {"closed", false}}}};
}

TEST(PatternCommands, EachModuleIsOneStep) {
  DocumentStore store;
  const std::string root = store.present()->rootId();
  auto add = [&](const char* name, Json source) {
    Json reply = applyCommand(
        store, "addNode",
        Json{{"parentId", root}, {"kind", "shape"}, {"name", name}, {"source", source}}, name, 0);
    return reply["result"]["id"].get<std::string>();
  };
  const std::string curve = add("Curva", openCurve());
  const std::string plate = add("Placa", testing::rectSource(30, 50));
  const size_t before = store.pastSize();
  const Document start = store.present();

  Json plates = applyCommand(store, "createPlatesOnPath",
                             Json{{"guideId", curve}, {"ancho", 25}, {"total", 4}}, "placas", 10);
  // ASSERT stops the test here, because the ids read next exist only in a successful reply.
  ASSERT_EQ(plates["changed"], true) << jsonStringify(plates);
  const std::string pattern = plates["result"]["id"];
  const std::string made = plates["result"]["plateId"];
  EXPECT_EQ((*getNode(store.present(), pattern)->source())["params"]["count"], 4);
  EXPECT_EQ(store.pastSize(), before + 1);

  Json resized =
      applyCommand(store, "resizePathPlates", Json{{"id", pattern}, {"width", 35}, {"height", 45}},
                   "trace-plate", 20);
  EXPECT_EQ(resized["changed"], true) << jsonStringify(resized);
  EXPECT_EQ((*getNode(store.present(), pattern)->source())["params"]["moduleTrace"]["width"], 35);

  Json arc = applyCommand(store, "createArcModule", Json{{"id", plate}}, "arco", 30);
  ASSERT_EQ(arc["changed"], true) << jsonStringify(arc);
  Json path =
      applyCommand(store, "createPathModule",
                   Json{{"moduleId", plate}, {"guideId", curve}, {"count", 3}}, "trazo", 40);
  ASSERT_EQ(path["changed"], true) << jsonStringify(path);
  // One entry each for the plates, the resize, the arc module and the path module.
  EXPECT_EQ(store.pastSize(), before + 4);
  for (int k = 0; k < 4; ++k) store.undo();
  // Documents are shared records, so this compares identity: undo must hand back the very record
  // saved in start, not an equal copy.
  EXPECT_EQ(store.present(), start);
  EXPECT_FALSE(store.present()->findNode(made));

  Json refused = applyCommand(store, "createPathModule",
                              Json{{"moduleId", plate}, {"guideId", curve}, {"count", "tres"}},
                              std::nullopt, 50);
  EXPECT_EQ(refused["changed"], false);
  EXPECT_EQ(refused["message"], "el dato count tiene que ser un número");
  // The plate stands in as its own guide and count is left out, so the refusal concerns the guide.
  refused = applyCommand(store, "createPathModule", Json{{"moduleId", plate}, {"guideId", plate}},
                         std::nullopt, 60);
  EXPECT_EQ(refused["errorClass"], "DocumentError");
  EXPECT_EQ(refused["message"], "Elegí un boceto con al menos dos puntos como trazo.");
}

}  // namespace
}  // namespace varkel
