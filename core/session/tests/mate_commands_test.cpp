// Moving a node's plate against another through the store: resting it on a face ("Apoyar") and
// snapping it edge to edge, each one undo step, every refusal leaving document and history alone.
#include "session/mate_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "evaluate/tests/eval_fixtures.h"
#include "model/part_paths.h"
#include "session/commands.h"
#include "session/history.h"

namespace varkel {
namespace {

using testing::Model;
using testing::rect;

// A base lying on z = 0..3 (x 0..120, y 0..80) and plates placed around it.
struct Scene {
  Model m;
  std::string base;
  std::string add(const char* name, double w, double h, const Frame& frame) {
    return m.add(makeShapeNode(name, rect(w, h), frame));
  }
};
Scene scene() {
  Scene s;
  s.base = s.m.add(makeShapeNode("Base", rect(120, 80)));
  return s;
}

// Standing across the base at x, its bottom edge at height z.
Frame standing(double x, double z) { return makeFrame({x, 0, z}, {0, 1, 0}, {1, 0, 0}); }

Json apply(DocumentStore& store, const char* command, Json args) {
  return applyCommand(store, command, args, std::nullopt, 0);
}

TEST(RestOn, SlidesThePlateOntoTheNearerFaceAndRecordsAFreeCrossing) {
  Scene s = scene();
  std::string board = s.add("Tabla", 80, 40, standing(30, 10));
  DocumentStore store;
  store.reset(s.m.doc);
  const Document start = store.present();
  Json reply = apply(store, "restOn", Json{{"id", board}, {"against", s.base}});
  EXPECT_EQ(reply["changed"], true);
  EXPECT_EQ(reply["result"]["ok"], true);
  EXPECT_EQ(reply["result"]["message"], "Apoyada · se corrió 7 mm");
  Document rested = store.present();
  EXPECT_NEAR(getNode(rested, board)->placementOr().origin.z, 3, 1e-12);
  std::string key = pairKey(s.base + "/pieza", board + "/pieza");
  const Json& joints = *rested->field("joints");
  ASSERT_EQ(joints.size(), 1u);
  EXPECT_EQ(joints[0]["id"], "apoyo:" + key);
  EXPECT_EQ(joints[0]["kind"], "cross");
  EXPECT_EQ(joints[0]["mode"], "free");
  // The evaluated pair is a free crossing: nothing cut, nothing shared.
  testing::Evaluated e = testing::evaluate(rested);
  EXPECT_EQ(testing::sharedPairs(e.assembly.parts), std::vector<std::string>{});
  // Resting it again says so and changes nothing.
  Json again = apply(store, "restOn", Json{{"id", board}, {"against", s.base}});
  EXPECT_EQ(again["changed"], false);
  EXPECT_EQ(again["result"]["message"], "Ya estaba apoyada");
  EXPECT_TRUE(store.undo());
  EXPECT_EQ(store.present(), start);
  EXPECT_FALSE(store.canUndo());

  // From below it rises to the bottom face, and replaces any joint the pair had.
  Scene below = scene();
  std::string hanging = below.add("Colgante", 80, 40, standing(30, -45));
  below.m.doc = addJoint(below.m.doc, Json{{"id", "j:cruz:1"},
                                           {"kind", "cross"},
                                           {"a", Json{{"partPath", hanging + "/pieza"}}},
                                           {"b", Json{{"partPath", below.base + "/pieza"}}}});
  MateEdit up = restOn(below.m.doc, placedRawParts(below.m.doc), hanging, below.base);
  EXPECT_TRUE(up.ok);
  EXPECT_EQ(up.message, "Apoyada · se corrió 5 mm");
  // A shift that is not a round number reads without float noise (5.299999999999997 here).
  Scene noisy = scene();
  std::string lower = noisy.add("Más abajo", 80, 40, standing(30, -45.3));
  EXPECT_EQ(restOn(noisy.m.doc, placedRawParts(noisy.m.doc), lower, noisy.base).message,
            "Apoyada · se corrió 5.3 mm");
  EXPECT_NEAR(getNode(up.doc, hanging)->placementOr().origin.z, -40, 1e-12);
  ASSERT_EQ(up.doc->field("joints")->size(), 1u);
  EXPECT_EQ((*up.doc->field("joints"))[0]["id"],
            "apoyo:" + pairKey(below.base + "/pieza", hanging + "/pieza"));
}

TEST(RestOn, RefusalsNameWhatIsWrongAndChangeNothing) {
  Scene s = scene();
  std::string flat = s.add("Plana", 20, 20, makeFrame({0, 0, 10}, {1, 0, 0}, {0, 0, 1}));
  std::string through = s.add("Cruzada", 80, 40, standing(60, -20));
  std::string midway = s.add("Medio", 80, 7, standing(90, -2));
  std::string beside = s.add("Al lado", 80, 40, standing(200, 10));
  const std::string pick = "Elegí dos piezas: una queda fija y la otra se apoya contra ella.";
  struct Case {
    std::string id, against;
    std::string message;
  } cases[] = {
      {flat, s.base,
       "Esas dos están de plano, una sobre la otra: no hay canto que apoyar. Parala primero."},
      {through, s.base,
       "Esta pieza atraviesa la otra: eso no se apoya, se recorta. Usá «Recorte»."},
      {midway, s.base,
       "Las dos caras están a 5 mm: no adivino contra cuál. Correla un poco hacia la que "
       "quieras."},
      {beside, s.base,
       "El canto no cae sobre la otra pieza: quedaría en el plano pero al lado. Alineala "
       "primero."},
      {s.base, s.base, pick},
      {"n-no-existe", s.base, pick},
      {beside, "n-no-existe", pick},
  };
  DocumentStore store;
  store.reset(s.m.doc);
  const Document start = store.present();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Json reply = apply(store, "restOn", Json{{"id", c.id}, {"against", c.against}});
    EXPECT_EQ(reply["changed"], false);
    EXPECT_EQ(reply["result"]["ok"], false);
    EXPECT_EQ(reply["result"]["message"], c.message);
    EXPECT_EQ(store.present(), start);
    EXPECT_FALSE(store.canUndo());
  }
  // A hidden base is not there to rest on.
  Json hidden = apply(store, "restOn",
                      Json{{"id", beside}, {"against", s.base}, {"hidden", Json::array({s.base})}});
  EXPECT_EQ(hidden["result"]["message"], pick);
  // Arguments of the wrong kind are refused by the table.
  Json bad = apply(store, "restOn", Json{{"id", beside}, {"against", 3}});
  EXPECT_EQ(bad["errorClass"], "DocumentError");
  Json badHidden =
      apply(store, "restOn", Json{{"id", beside}, {"against", s.base}, {"hidden", "x"}});
  EXPECT_EQ(badHidden["errorClass"], "DocumentError");
  EXPECT_EQ(store.present(), start);
}

TEST(SnapToEdge, SetsThePlateOnTheCornerLineWithoutDeclaringAJoint) {
  Scene s = scene();
  s.m.doc = s.m.doc->withField("autoFinger", true);
  // A wall inside a group turned a quarter about z, hovering 4 mm over the base's edge x = 0: in
  // world its material runs from x = 3 back to x = 0, its bottom edge along -y.
  std::string group = s.m.add(makeGroupNode("Grupo", makeFrame({0, 0, 0}, {0, 1, 0}, {0, 0, 1})));
  Frame inGroup = makeFrame({80, -3, 4}, {-1, 0, 0}, {0, 1, 0});
  std::string wall = s.m.add(makeShapeNode("Pared", rect(80, 60), inGroup), group);
  DocumentStore store;
  store.reset(s.m.doc);
  const Document start = store.present();
  Json reply = apply(store, "snapToEdge", Json{{"id", wall}, {"against", s.base}});
  EXPECT_EQ(reply["changed"], true);
  EXPECT_EQ(reply["result"]["message"], "Encastrado. Solape de 80.0 mm.");
  Document snapped = store.present();
  EXPECT_EQ(snapped->field("joints"), start->field("joints"));
  Frame world = worldFrameOf(snapped, wall);
  EXPECT_NEAR(world.origin.x, 3, 1e-9);
  EXPECT_NEAR(world.origin.y, 80, 1e-9);
  EXPECT_NEAR(world.origin.z, 0, 1e-9);
  // The automatic comb joins them, without shared volume.
  testing::Evaluated e = testing::evaluate(snapped);
  EXPECT_EQ(testing::sharedPairs(e.assembly.parts), std::vector<std::string>{});
  ASSERT_EQ(e.assembly.crossings.size(), 1u);
  EXPECT_EQ(e.assembly.crossings[0]["kind"], "finger");
  EXPECT_EQ(e.assembly.crossings[0]["cut"], true);
  store.undo();
  EXPECT_EQ(store.present(), start);

  Json aligned =
      apply(store, "snapToEdge", Json{{"id", wall}, {"makeJoint", false}, {"strictTie", true}});
  EXPECT_EQ(aligned["result"]["message"], "Alineado.");
}

TEST(SnapToEdge, RefusalsChangeNothing) {
  Scene s = scene();
  std::string far = s.add("Lejos", 40, 40, standing(300, 0));
  std::string empty = s.m.add(makeGroupNode("Vacio"));
  Scene lonely;
  std::string alone = lonely.add("Sola", 40, 40, IDENTITY_FRAME);
  struct Case {
    Document doc;
    Json args;
    std::string message;
  } cases[] = {
      {s.m.doc, Json{{"id", far}},
       "Nada a menos de 30 mm con bordes paralelos. Acercalo más con las posiciones."},
      {s.m.doc, Json{{"id", far}, {"radius", 6}, {"against", s.base}},
       "Nada a menos de 6 mm con bordes paralelos. Acercalo más con las posiciones."},
      {s.m.doc, Json{{"id", far}, {"against", empty}},
       "La otra pieza no tiene bordes visibles para encastrar."},
      {s.m.doc, Json{{"id", empty}}, "Ese nodo no tiene piezas visibles para encastrar."},
      {s.m.doc, Json{{"id", far}, {"hidden", Json::array({far})}},
       "Ese nodo no tiene piezas visibles para encastrar."},
      {lonely.m.doc, Json{{"id", alone}}, "No hay nada más contra lo que encastrar."},
  };
  DocumentStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    store.reset(c.doc);
    const Document start = store.present();
    Json reply = apply(store, "snapToEdge", c.args);
    EXPECT_EQ(reply["changed"], false);
    EXPECT_EQ(reply["result"]["ok"], false);
    EXPECT_EQ(reply["result"]["message"], c.message);
    EXPECT_EQ(store.present(), start);
  }
  store.reset(s.m.doc);
  EXPECT_EQ(apply(store, "snapToEdge", Json{{"id", far}, {"strictTie", 1}})["errorClass"],
            "DocumentError");
}

TEST(AlignOldJoints, JoinedPlatesThatDriftedApartAreSnappedBack) {
  // A wall whose declared comb with the base was made when it stood on the base's edge x = 0,
  // now lifted by `lift`; its material runs from x = 3 back to x = 0.
  struct Case {
    double lift;
    int count;
  } cases[] = {{2, 1}, {0, 0}, {10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lift);
    Scene s = scene();
    std::string wall = s.add("Pared", 80, 60, makeFrame({3, 80, c.lift}, {0, -1, 0}, {-1, 0, 0}));
    s.m.doc = addJoint(s.m.doc, Json{{"id", "j:viejo"},
                                     {"kind", "finger"},
                                     {"a", Json{{"partPath", s.base + "/pieza"}}},
                                     {"b", Json{{"partPath", wall + "/pieza"}}},
                                     {"fingers", 2},
                                     {"margin", 0},
                                     {"owner", "a"}});
    AlignedJoints aligned = alignOldJoints(s.m.doc);
    EXPECT_EQ(aligned.count, c.count);
    EXPECT_NEAR(worldFrameOf(aligned.doc, wall).origin.z, c.count ? 0 : c.lift, 1e-9);
    if (c.count == 0) EXPECT_EQ(aligned.doc, s.m.doc);
    // As the page runs it after opening a model: one step, undone at once.
    DocumentStore store;
    store.reset(s.m.doc);
    Json reply = apply(store, "alignOldJoints", Json::object());
    EXPECT_EQ(reply["result"]["count"], c.count);
    EXPECT_EQ(reply["changed"], c.count > 0);
    EXPECT_EQ(store.canUndo(), c.count > 0);
  }
}

}  // namespace
}  // namespace varkel
