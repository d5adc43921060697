// Joint edits on crossings through the store: finger counts, how a crossing is cut, declared
// crossings, and their refusals, each one undo step that leaves a refused document untouched.
#include "session/joint_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "evaluate/tests/eval_fixtures.h"
#include "model/part_paths.h"
#include "session/commands.h"
#include "session/history.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::Model;
using testing::rect;

// A base, a wall on its edge x = 0 (an automatic finger corner), a plate standing across the base
// and a plate far away.
struct Plates {
  Model m;
  // Node ids. The part cut from each node is addressed by the id followed by "/pieza", the form
  // the joint functions expect.
  std::string base, wall, across, far;
};
Plates plates() {
  Plates p;
  // Automatic fingers must be on, or the corner between base and wall would not appear as a
  // crossing until someone declared it.
  p.m.doc = p.m.doc->withField("autoFinger", true);
  p.base = p.m.add(makeShapeNode("Base", rect(120, 80)));
  p.wall =
      p.m.add(makeShapeNode("Pared", rect(80, 60), makeFrame({0, 0, 0}, {0, 1, 0}, {1, 0, 0})));
  // The plate covers y from 10 to 70 and z from -10 to 30. It passes through the base with 10 mm
  // of base left at either end, so its imprint is a slot that does not split the base.
  p.across =
      p.m.add(makeShapeNode("Cruce", rect(60, 40), makeFrame({60, 10, -10}, {0, 1, 0}, {1, 0, 0})));
  p.far =
      p.m.add(makeShapeNode("Lejos", rect(20, 20), makeFrame({500, 0, 0}, {1, 0, 0}, {0, 0, 1})));
  return p;
}

Assembly evaluate(const Document& doc) { return evaluateDocument(doc); }

// The evaluated crossing between the parts of two nodes.
Json crossingOf(const Document& doc, const std::string& n1, const std::string& n2) {
  // Evaluates the document afresh on each call, so the crossing reflects the joints declared so
  // far. The two nodes match in either order, and the first match is returned as a copy.
  for (const Json& c : evaluate(doc).crossings) {
    std::string a = *ownerNodeOf(c["a"].get<std::string>());
    std::string b = *ownerNodeOf(c["b"].get<std::string>());
    if ((a == n1 && b == n2) || (a == n2 && b == n1)) return c;
  }
  // Becomes a JSON null, which callers can tell from a crossing with is_object.
  return nullptr;
}

// The pointer leads into the document's own joint list, so it is good only while that document is
// alive. A document without the list and a list without the id both give null.
const Json* jointOf(const Document& doc, const std::string& id) {
  const Json* joints = doc->field("joints");
  if (!joints) return nullptr;
  for (const Json& j : *joints)
    if (j["id"] == id) return &j;
  return nullptr;
}

TEST(JointCommands, FingerCountIsRoundedClampedAndDeclaredOverTheAutomaticJoint) {
  Plates p = plates();
  Json corner = crossingOf(p.m.doc, p.base, p.wall);
  ASSERT_TRUE(corner.is_object());
  ASSERT_EQ(corner["kind"], "finger");
  // A crossing carries a jointId only when a declared joint is behind it; its absence marks this
  // corner as automatic.
  ASSERT_FALSE(corner.contains("jointId"));
  // The declared joint's id is made from this pair key, so the test can look it up without reading
  // it from a reply.
  std::string key = pairKey(partPathOf(corner["a"].get<std::string>()),
                            partPathOf(corner["b"].get<std::string>()));
  // Counts are rounded and then held between 1 and 20: 3.6 becomes 4, 25 becomes 20, and both 0
  // and -3 become 1.
  struct Case {
    double n;
    int stored;
  } cases[] = {{0, 1}, {25, 20}, {3.6, 4}, {-3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Each case starts from the original document, so no count carries over from the case before.
    Document doc = setCrossingFingers(p.m.doc, corner, c.n).doc;
    const Json* joint = jointOf(doc, "j:dedos:" + key);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ((*joint)["fingers"], c.stored);
    EXPECT_EQ((*joint)["kind"], "finger");
    EXPECT_EQ((*joint)["owner"], "a");
    // The declared joint replaces the automatic one and the model is cut with its count.
    Json after = crossingOf(doc, p.base, p.wall);
    EXPECT_EQ(after["jointId"], "j:dedos:" + key);
    EXPECT_EQ(after["cut"], true) << after.dump();
    EXPECT_EQ(after["fingers"], c.stored);
    // Setting again on the declared crossing updates it; the reset hands it back.
    Document again = setCrossingFingers(doc, after, 5).doc;
    // The evaluated crossing names its joint, so a second count changes that joint in place and
    // the list stays at one entry.
    EXPECT_EQ(again->field("joints")->size(), 1u);
    EXPECT_EQ((*jointOf(again, "j:dedos:" + key))["fingers"], 5);
    Document reset = resetCrossingFingers(again, after).doc;
    // The reset empties the list but leaves the field in place, and the next evaluation produces
    // the automatic corner again, without a jointId.
    EXPECT_EQ(reset->field("joints")->size(), 0u);
    EXPECT_FALSE(crossingOf(reset, p.base, p.wall).contains("jointId"));
  }
}

TEST(JointCommands, TabCountsLiveUnderThePairAndResetRemovesThem) {
  Plates p = plates();
  // Written by hand, since only the two paths and the kind matter here. The kind "tab" sends the
  // count to the tabFingerCounts map instead of to a declared joint.
  Json tab{{"a", p.base + "/pieza"}, {"b", p.across + "/pieza"}, {"kind", "tab"}, {"cut", true}};
  std::string key = pairKey(p.base + "/pieza", p.across + "/pieza");
  Document set = setCrossingFingers(p.m.doc, tab, 7.4).doc;
  // 7.4 is rounded to 7, as with finger joints, and stored under the key of the pair.
  EXPECT_EQ((*set->field("tabFingerCounts"))[key], 7);
  Document reset = resetCrossingFingers(set, tab).doc;
  // Removing the last count removes the whole map, so the document does not keep an empty field.
  EXPECT_EQ(reset->field("tabFingerCounts"), nullptr);
  // With no count stored the reset returns an equal document, which the store would treat as no
  // edit.
  EXPECT_EQ(resetCrossingFingers(p.m.doc, tab).doc, p.m.doc);
}

TEST(JointCommands, CrossingModesThroughTheStoreAreOneStepEachAndRefusalsChangeNothing) {
  Plates p = plates();
  DocumentStore store;
  store.reset(p.m.doc);
  std::string a = p.base + "/pieza", b = p.across + "/pieza";
  Json crossing{{"a", a}, {"b", b}, {"kind", "cross"}, {"cut", false}};

  // Flat contacts have nothing to pass through.
  Json flat = crossing;
  // The flat contact is the same pair with a mode and a contact point on each side. It accepts
  // "free" but refuses "joint" and "carve".
  flat["mode"] = "free";
  flat["at"] = Json{{"a", Json{{"x", 0}, {"y", 0}}}, {"b", Json{{"x", 0}, {"y", 0}}}};
  struct Refusal {
    Json crossing;
    const char* mode;
    const char* message;
  } refusals[] = {
      {flat, "joint",
       "apoyadas de plano no hay nada que atravesar: para trabarlas, encastralas de canto"},
      {flat, "carve",
       "apoyadas de plano no hay huella que sacar: el recorte es para dos que se atraviesan"},
      {Json{{"a", a}, {"b", p.far + "/pieza"}, {"kind", "finger"}, {"cut", false}}, "joint",
       "no encuentro un borde compartido entre esas dos, o hay más de uno igual de bueno y no "
       "quiero adivinar. Acercalas hasta que se apoyen de canto, o marcá el borde con «Marcar»."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.mode);
    Json reply = applyCommand(store, "setCrossingMode",
                              Json{{"crossing", r.crossing}, {"mode", r.mode}}, "cruce", 0);
    EXPECT_EQ(reply["changed"], false);
    EXPECT_EQ(reply["errorClass"], "DocumentError");
    EXPECT_EQ(reply["message"], r.message);
    // Compared after every refusal, so a partial edit would show up at the row that caused it.
    EXPECT_EQ(store.present(), p.m.doc);
  }
  Json freeFlat = applyCommand(store, "setCrossingMode",
                               Json{{"crossing", flat}, {"mode", "free"}, {"now", 36}}, "c1", 0);
  EXPECT_EQ(freeFlat["changed"], true);
  // The id ends in the now argument written in base 36: 36 gives "10", and the 1000 used below
  // gives "rs", since 27 * 36 + 28 = 1000.
  EXPECT_EQ((*store.present()->field("joints"))[0]["id"], "j:cruz:10");
  // Takes back the flat edit so that the undo count at the end covers only the four presses that
  // follow.
  store.undo();

  // "Recorte" with the standing plate selected: the base receives its imprint (the other way the
  // base would split the plate in two, so it stays uncut); pressed again on the evaluated crossing
  // it swaps sides. Each press is its own step.
  applyCommand(store, "setCrossingMode",
               Json{{"crossing", crossing}, {"mode", "carve"}, {"selected", b}, {"now", 1000}},
               "cruce:" + a + "|" + b, 0);
  const Json* carve = jointOf(store.present(), "j:cruz:rs");
  ASSERT_NE(carve, nullptr);
  EXPECT_EQ((*carve)["mode"], "carve");
  // The selected plate is b, yet the owner is "a": with this mode the first press cuts the part
  // that was not selected.
  EXPECT_EQ((*carve)["owner"], "a");
  Json evaluated = crossingOf(store.present(), p.base, p.across);
  EXPECT_EQ(evaluated["jointId"], "j:cruz:rs");
  EXPECT_EQ(evaluated["cut"], true) << evaluated.dump();
  applyCommand(store, "setCrossingMode",
               Json{{"crossing", evaluated}, {"mode", "carve"}, {"selected", b}}, std::nullopt,
               5000);
  // This press passes no now, because the evaluated crossing already names its joint: the same id
  // stays and only the owner flips to "b".
  EXPECT_EQ(store.present()->field("joints")->size(), 1u);
  EXPECT_EQ((*jointOf(store.present(), "j:cruz:rs"))["owner"], "b");
  EXPECT_EQ(crossingOf(store.present(), p.base, p.across)["cut"], false);

  // "Sin corte" replaces the declared carve; "Encastre" hands the pair back to the automatic work.
  applyCommand(store, "setCrossingMode",
               Json{{"crossing", evaluated}, {"mode", "free"}, {"now", 2000}}, std::nullopt, 9000);
  // The crossing passed in was evaluated before the swap, but it still names a joint present in
  // the document, so that joint is replaced and no second one is added beside it.
  ASSERT_EQ(store.present()->field("joints")->size(), 1u);
  EXPECT_EQ((*store.present()->field("joints"))[0]["mode"], "free");
  EXPECT_EQ(crossingOf(store.present(), p.base, p.across)["cut"], false);
  // Evaluated again because the free joint took the carve's place; the next press needs a crossing
  // that describes the joint now in force.
  Json freed = crossingOf(store.present(), p.base, p.across);
  applyCommand(store, "setCrossingMode", Json{{"crossing", freed}, {"mode", "joint"}}, std::nullopt,
               13000);
  EXPECT_EQ(store.present()->field("joints")->size(), 0u);
  // Four undos for four presses: carve, swap, free and joint. The refusals added no step, so the
  // fourth lands on the starting document.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(store.undo());
  EXPECT_EQ(store.present(), p.m.doc);
}

// A base (x 0..100, y 0..50) and a 50 × 40 wall hovering 2 mm over its edge x = 0, in plywood of
// that thickness with that clearance.
struct Hovering {
  Model m;
  std::string base, wall;
};
// The wall's 50 mm side runs along y from 50 down to 0, the full edge of the base. Its origin at x
// = t with the normal towards -x puts its thickness over the first t mm of the base.
Hovering hovering(double t, double clearance) {
  Hovering h;
  // Starts from the default fit so that only the clearance differs between cases.
  Json fit = defaultFit();
  fit["clearance"] = clearance;
  h.m.doc = h.m.doc->withField("material", testing::plywood(t))->withField("fit", fit);
  h.base = h.m.add(makeShapeNode("Base", rect(100, 50)));
  h.wall =
      h.m.add(makeShapeNode("Pared", rect(50, 40), makeFrame({t, 50, 2}, {0, -1, 0}, {-1, 0, 0})));
  return h;
}

TEST(JoinWithComb, SetsThePartAgainstTheEdgeAndDeclaresOneCombThatCutsWithoutSharedVolume) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      Hovering h = hovering(t, clearance);
      const std::string wall = h.wall + "/pieza", base = h.base + "/pieza";
      JointEdit first = joinWithComb(h.m.doc, wall, base);
      // The message counts bands along the edge while the joint stores fingers: three bands here
      // go with the single finger checked below.
      EXPECT_EQ(first.message, "Unión de 3 bandas sobre 50.0 mm entre «Pared» y «Base».");
      // The wall started 2 mm up; joining lowers it to z = 0, the plane of the base, before the
      // joint is written.
      EXPECT_NEAR(worldFrameOf(first.doc, h.wall).origin.z, 0, 1e-9);
      // Run again on the pair (now touching) it writes the same single joint.
      JointEdit second = joinWithComb(first.doc, wall, std::nullopt);
      // The second run names no partner. It can find the base only because the first run left the
      // two parts touching.
      const Json* joints = second.doc->field("joints");
      ASSERT_NE(joints, nullptr);
      ASSERT_EQ(joints->size(), 1u);
      const Json& joint = (*joints)[0];
      // The id comes from the pair alone, so a repeated join overwrites its own joint instead of
      // piling up a second.
      EXPECT_EQ(joint["id"], "j:" + pairKey(wall, base));
      EXPECT_EQ(joint["kind"], "finger");
      // The part passed first is the one that moves; it becomes side "a" and also the owner.
      EXPECT_EQ(joint["a"]["partPath"], wall);
      EXPECT_EQ(joint["b"]["partPath"], base);
      EXPECT_EQ(joint["fingers"], 1);
      EXPECT_EQ(joint["owner"], "a");
      EXPECT_TRUE(joint["a"].contains("ref"));
      testing::Evaluated e = testing::evaluate(second.doc);
      EXPECT_EQ(e.problems, std::vector<std::string>{});
      // No pair of parts may share volume after the cut. With zero clearance the fingers fit
      // exactly, which leaves the least room for error.
      EXPECT_EQ(testing::sharedPairs(e.assembly.parts), std::vector<std::string>{});
      // One crossing for the pair: the declared comb stands in for the automatic corner instead of
      // being listed next to it.
      ASSERT_EQ(e.assembly.crossings.size(), 1u);
      EXPECT_EQ(e.assembly.crossings[0]["jointId"], joint["id"]);
      EXPECT_EQ(e.assembly.crossings[0]["cut"], true);
    }
  }
}

TEST(JoinWithComb, JointOnAnUncutFingerCrossingJoinsTheSelectedPartInOneStep) {
  Hovering h = hovering(3, 0.1);
  DocumentStore store;
  store.reset(h.m.doc);
  const Document start = store.present();
  const std::string wall = h.wall + "/pieza", base = h.base + "/pieza";
  // The crossing lists the base first, but the selected part is the wall. The joint's id below
  // starts from the wall, so the selection and not the order in the crossing decides which part
  // moves.
  Json crossing{{"a", base}, {"b", wall}, {"kind", "finger"}, {"cut", false}};
  Json reply =
      applyCommand(store, "setCrossingMode",
                   Json{{"crossing", crossing}, {"mode", "joint"}, {"selected", wall}}, "cruce", 0);
  EXPECT_EQ(reply["changed"], true);
  EXPECT_EQ(reply["result"]["message"], "Unión de 3 bandas sobre 50.0 mm entre «Pared» y «Base».");
  Json after = crossingOf(store.present(), h.base, h.wall);
  EXPECT_EQ(after["jointId"], "j:" + pairKey(wall, base));
  EXPECT_EQ(after["cut"], true);
  // Moving the wall and declaring the joint are one edit, so a single undo takes back both.
  EXPECT_TRUE(store.undo());
  EXPECT_EQ(store.present(), start);
}

TEST(JoinWithComb, RefusalsSayWhyAndChangeNothing) {
  Plates p = plates();
  const std::string far = p.far + "/pieza", base = p.base + "/pieza";
  struct Case {
    std::string moving;
    // Without a partner the function looks for a part that already touches along an edge, and a
    // failed search has its own message.
    std::optional<std::string> partner;
    const char* message;
  } cases[] = {
      {far, base,
       "no encuentro un borde compartido entre esas dos, o hay más de uno igual de bueno y no "
       "quiero adivinar. Acercalas hasta que se apoyen de canto, o marcá el borde con «Marcar»."},
      {far, std::nullopt,
       "esas dos todavía no se tocan de canto: no encuentro un borde compartido que caiga sobre el "
       "contorno de las dos. Elegí las dos piezas con Ctrl para decirme cuál, o acercalas hasta "
       "que se apoyen."},
      {"n-no-existe/pieza", base, "Las piezas del encastre ya no están."},
      {far, "n-no-existe/pieza", "Las piezas del encastre ya no están."},
      {far, far, "Las piezas del encastre ya no están."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      // Called directly and not through a command, so the DocumentError reaches the test instead
      // of becoming a reply. Passing the same part twice gets the message for missing parts.
      joinWithComb(p.m.doc, c.moving, c.partner);
      ADD_FAILURE() << "joined";
    } catch (const DocumentError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(JointCommands, DeclareCrossKeepsOnlyCrossingsThatCut) {
  Plates p = plates();
  DocumentStore store;
  store.reset(p.m.doc);
  // This command takes node ids, not part paths. The now of 35 is a single base 36 digit, hence
  // the "z" in the joint's id.
  Json ok = applyCommand(store, "declareCross", Json{{"a", p.base}, {"b", p.across}, {"now", 35}},
                         std::nullopt, 0);
  EXPECT_EQ(ok["changed"], true);
  EXPECT_EQ(ok["result"]["message"],
            "cruce entre «Base» y «Cruce»: seleccioná ambas piezas para editarlo en el visor");
  const Json* joint = jointOf(store.present(), "j:cruz:z");
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ((*joint)["kind"], "cross");
  // A cross declared this way has no mode, unlike the "carve" and "free" joints written by
  // setCrossingMode.
  EXPECT_FALSE(joint->contains("mode"));
  EXPECT_EQ(crossingOf(store.present(), p.base, p.across)["cut"], true);
  store.undo();

  // Only the far plate is hidden. The same pair is refused for not crossing when visible and for
  // visibility when hidden, so visibility is checked first.
  Document hidden =
      updateNode(p.m.doc, p.far, [](const NodePtr& n) { return n->with("visible", false); });
  struct Case {
    Document doc;
    std::string a, b;
    const char* message;
  } cases[] = {
      {p.m.doc, p.base, p.far,
       "esas dos no se atraviesan. Si se apoyan de canto, el encastre aparece automáticamente."},
      {hidden, p.base, p.far, "las dos piezas tienen que estar visibles para poder unirlas"},
      {p.m.doc, p.base, "n-no-existe",
       "las dos piezas tienen que estar visibles para poder unirlas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case loads its own document, and the reset also clears the history left by the case
    // before.
    store.reset(c.doc);
    Json reply = applyCommand(store, "declareCross", Json{{"a", c.a}, {"b", c.b}}, std::nullopt, 0);
    EXPECT_EQ(reply["changed"], false);
    EXPECT_EQ(reply["message"], c.message);
    EXPECT_EQ(store.present(), c.doc);
  }
}

}  // namespace
}  // namespace varkel
