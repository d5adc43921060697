// The document store: coalescing, depth, refused edits, named commands and save recovery.
#include "session/history.h"

#include <gtest/gtest.h>

#include "kernel/geometry.h"
#include "kernel/geometry_json.h"
#include "model/model_file.h"
#include "model/tests/fixtures.h"
#include "session/commands.h"
#include "support/errors.h"

namespace varkel {
namespace {

// Captures the name by value, because the store runs the change after this function has returned.
// The change builds on whichever document the store hands it.
DocumentChange renameTo(std::string name) {
  return [name](const Document& d) { return d->withField("name", name); };
}

// All cases use one key, so only time and gesture decide. 300 ms apart merges into one step and
// 700 ms apart makes two, which puts the limit somewhere between them.
TEST(History, RapidEditsOfOneControlMakeOneStep) {
  struct Case {
    const char* name;
    // Milliseconds between the two edits; the first is always applied at 1000, so 700 puts the
    // second at 1700.
    double secondAt;
    bool gesture;
    size_t steps;
  } cases[] = {{"300 ms apart", 300, false, 1},
               {"700 ms apart", 700, false, 2},
               {"gesture, 5 s apart", 5000, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentStore store;
    // The gesture must open before the first edit and close after the second. While it is open,
    // edits under its key merge however far apart they are, here 5000 ms.
    if (c.gesture) store.beginGesture("nombre");
    EXPECT_TRUE(store.apply(renameTo("a"), "nombre", 1000));
    EXPECT_TRUE(store.apply(renameTo("ab"), "nombre", 1000 + c.secondAt));
    if (c.gesture) store.endGesture();
    // A merged step still keeps the latest content: one entry in the past, and the present is
    // already "ab".
    EXPECT_EQ(store.pastSize(), c.steps);
    EXPECT_EQ(store.present()->name(), "ab");
  }
  DocumentStore store;
  // These edits are 100 ms apart, closer than the 300 ms that merges above, so the two steps can
  // only come from the differing keys.
  store.apply(renameTo("a"), "nombre:1", 0);
  store.apply(renameTo("b"), "nombre:2", 100);
  EXPECT_EQ(store.pastSize(), 2u) << "different controls never merge";
}

// The edit and its undo leave the past empty and one entry in the future. That entry is what a
// refused or empty edit must not throw away.
TEST(History, RefusedAndEmptyEditsChangeNothing) {
  DocumentStore store;
  store.apply(renameTo("a"), "x", 0);
  store.undo();
  Document present = store.present();
  uint64_t revision = store.revision();
  // A DocumentError thrown inside a change does not escape apply: it comes back as false and is
  // kept as a warning for takeWarnings.
  EXPECT_FALSE(
      store.apply([](const Document&) -> Document { throw DocumentError("no va"); }, "k", 10000));
  // Returning the same document counts as no edit. Unlike the refusal above it leaves no warning,
  // which is why the list below holds a single entry.
  EXPECT_FALSE(store.apply([](const Document& d) { return d; }, "k", 20000));
  EXPECT_EQ(store.present(), present);
  EXPECT_EQ(store.pastSize(), 0u);
  EXPECT_EQ(store.futureSize(), 1u);
  // The revision has to stay put as well, so a caller comparing revisions sees no change after a
  // refusal.
  EXPECT_EQ(store.revision(), revision);
  EXPECT_EQ(store.takeWarnings(), std::vector<std::string>{"[doc] cambio rechazado: no va"});
}

TEST(History, DepthUndoAndRedo) {
  DocumentStore store;
  Document first = store.present();
  // Edits without a key never merge, even 1 ms apart, so this makes 101 steps. The past holds 100:
  // the starting document drops out and n0 to n99 remain behind the present n100.
  for (int i = 0; i < 101; ++i) store.apply(renameTo("n" + std::to_string(i)), std::nullopt, i);
  EXPECT_EQ(store.pastSize(), 100u);
  // undo returns false once the past is empty, which ends the loop. It stops at n0, the oldest
  // document kept, after 100 steps that all moved to the future.
  while (store.undo()) {
  }
  EXPECT_NE(store.present(), first) << "the first document fell out of the history";
  EXPECT_EQ(store.present()->name(), "n0");
  EXPECT_EQ(store.futureSize(), 100u);
  EXPECT_TRUE(store.redo());
  EXPECT_EQ(store.present()->name(), "n1");
  store.apply(renameTo("otra"), std::nullopt, 1e6);
  EXPECT_FALSE(store.canRedo()) << "a new edit after an undo empties the future";
  // With no argument, reset starts from a new model and also drops the past, so the edit made just
  // before cannot be undone.
  store.reset();
  EXPECT_FALSE(store.canUndo());
  EXPECT_EQ(store.present()->name(), "Modelo nuevo");
}

// reset prepares the document it is given instead of storing it as is: the constraints field goes,
// even as an empty list, and a false autoFinger becomes true.
TEST(History, PreparedDocumentsLoseConstraintsAndGetAutomaticFingers) {
  Document doc = testing::boxModel()
                     .doc->withField("constraints", Json::array())
                     ->withField("autoFinger", false);
  DocumentStore store;
  store.reset(doc);
  // A null pointer means the field is absent, which is stricter than finding it empty.
  EXPECT_EQ(store.present()->field("constraints"), nullptr);
  EXPECT_EQ(*store.present()->field("autoFinger"), true);
  EXPECT_EQ(*newModel()->field("autoFinger"), true);
  EXPECT_EQ((*newModel()->field("material"))["id"], "ply-3");
}

TEST(History, RestoringTheAutomaticSave) {
  Document doc = testing::boxModel().doc;
  std::string good = serializeModel(doc, 0, false);
  // Half of the serialized text is cut off in mid-structure, so it fails to parse as JSON, like a
  // save that was interrupted.
  std::string bad = good.substr(0, good.size() / 2);
  // The first argument is the latest save and the second the backup. Without a latest save nothing
  // is restored, even though the backup is good; the backup serves only when the latest is
  // damaged.
  EXPECT_FALSE(restoreSaved(std::nullopt, good));
  EXPECT_FALSE(restoreSaved(std::string(), good));
  auto plain = restoreSaved(good, std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->doc->toJson(), doc->toJson());
  EXPECT_FALSE(plain->problem);
  auto fromBackup = restoreSaved(bad, good);
  ASSERT_TRUE(fromBackup);
  EXPECT_EQ(fromBackup->doc->toJson(), doc->toJson());
  EXPECT_EQ(fromBackup->problem,
            "el último guardado estaba dañado; se recuperó el respaldo anterior");
  // With both copies damaged the result still has a value: a new model together with the reason. A
  // caller must therefore look at problem, not just at whether something came back.
  auto lost = restoreSaved(bad, bad);
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->doc->name(), "Modelo nuevo");
  EXPECT_EQ(lost->problem, "el archivo no es JSON: puede estar cortado o no ser un modelo");
}

TEST(Commands, NamedEditsThroughTheStore) {
  DocumentStore store;
  std::string root = store.present()->rootId();
  Json added = applyCommand(store, "addNode",
                            Json{{"parentId", root},
                                 {"kind", "shape"},
                                 {"name", "Placa"},
                                 {"source", testing::rectSource(120, 80)}},
                            "agregar", 0);
  ASSERT_EQ(added["changed"], true) << jsonStringify(added);
  // The refusal table further down uses this id, so the plate has to be added first.
  std::string id = added["result"]["id"];
  EXPECT_TRUE(store.present()->findNode(id));

  Json renamed = applyCommand(store, "updateNode",
                              Json{{"id", id}, {"set", Json{{"name", "Base"}}}}, "nombre:" + id, 1);
  EXPECT_EQ(renamed["changed"], true);
  EXPECT_EQ((*store.present()->findNode(id))->name(), "Base");
  EXPECT_EQ(applyCommand(store, "setFit", Json{{"patch", Json{{"clearance", 0.2}}}},
                         "fit:clearance", 2)["changed"],
            true);
  // setFit takes a patch, and the value is read back from the document's fit field, not from the
  // reply.
  EXPECT_EQ((*store.present()->field("fit"))["clearance"], 0.2);

  struct Bad {
    const char* command;
    Json args;
    const char* message;
  } bad[] = {
      {"volar", Json::object(), "orden desconocida: volar"},
      {"updateNode", Json{{"id", id}, {"set", Json{{"id", "otro"}}}},
       "el campo id no se cambia así"},
      {"updateNode", Json{{"id", id}, {"set", Json{{"placement", Json{{"origin", 1}}}}}},
       "la posicion pedida es imposible"},
      {"deleteNode", Json{{"id", root}}, "no se puede borrar la raiz"},
      {"moveNode", Json{{"id", id}, {"parentId", id}}, "un nodo no puede ser su propio padre"},
      {"addNode", Json{{"parentId", id}, {"kind", "group"}, {"name", "G"}},
       "no es un grupo, no puede tener hijos"},
      {"moveNode", Json{{"id", id}}, "falta el dato parentId"},
      {"rename", Json{{"name", 3}}, "el dato name tiene que ser un texto"},
  };
  // Taken after the successful edits, so the loop is measured against a history that already has
  // steps in it.
  size_t past = store.pastSize();
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.command);
    Json reply = applyCommand(store, b.command, b.args, std::nullopt, 10);
    EXPECT_EQ(reply["changed"], false);
    EXPECT_EQ(reply["errorClass"], "DocumentError");
    // The expected text only has to appear somewhere in the message, so a command may add detail
    // around it.
    EXPECT_NE(reply["message"].get<std::string>().find(b.message), std::string::npos)
        << reply["message"];
  }
  EXPECT_EQ(store.pastSize(), past);
  // Each refusal leaves one warning. Warnings were not taken earlier in this test, so an equal
  // count also shows that the accepted edits left none.
  EXPECT_EQ(store.takeWarnings().size(), std::size(bad));
}

TEST(Commands, HoleEditsUnderOneKeyAreOneUndoStep) {
  DocumentStore store;
  Json hole{{"id", "ag:1"},
            {"partPath", "s1/pieza"},
            {"at", Json{{"x", 10}, {"y", 10}}},
            {"d", 3.2},
            {"kind", "cut"}};
  ASSERT_EQ(applyCommand(store, "addHole", Json{{"hole", hole}}, std::nullopt, 0)["changed"], true);
  Document before = store.present();
  // The five moves come at 1100 to 1500 under one key, 100 ms apart, and become one step. The last
  // puts x at 10 + 100 * 5 = 510.
  for (int i = 1; i <= 5; ++i) {
    Json moved = applyCommand(
        store, "updateHole",
        Json{{"id", "ag:1"}, {"fields", Json{{"at", Json{{"x", 10 + 100 * i}, {"y", 10}}}}}},
        "agujero:ag:1", 1000 + 100 * i);
    EXPECT_EQ(moved["changed"], true);
  }
  EXPECT_EQ((*store.present()->field("holes"))[0]["at"]["x"], 510);
  // The fields argument is a patch: the moves sent only the position, and the kind given at
  // creation survives.
  EXPECT_EQ((*store.present()->field("holes"))[0]["kind"], "cut");
  ASSERT_TRUE(store.undo());
  EXPECT_EQ(store.present(), before);
  // Writing the diameter the hole already has gives an equal document, so it is reported as
  // unchanged.
  EXPECT_EQ(applyCommand(store, "updateHole", Json{{"id", "ag:1"}, {"fields", Json{{"d", 3.2}}}},
                         std::nullopt, 5000)["changed"],
            false);
}

// Two 120 × 80 plates side by side fuse into one 240 × 80 node in one step; a refusal keeps the
// history as it was and answers the reason.
TEST(Commands, FusingTwoPlatesIsOneStepAndARefusalChangesNothing) {
  DocumentStore store;
  const std::string root = store.present()->rootId();
  auto plate = [&](const char* name, double x, double z) {
    Json placement{{"origin", Json{{"x", x}, {"y", 0}, {"z", z}}},
                   {"u", Json{{"x", 1}, {"y", 0}, {"z", 0}}},
                   {"v", Json{{"x", 0}, {"y", 1}, {"z", 0}}},
                   {"n", Json{{"x", 0}, {"y", 0}, {"z", 1}}}};
    Json reply = applyCommand(store, "addNode",
                              Json{{"parentId", root},
                                   {"kind", "shape"},
                                   {"name", name},
                                   {"source", testing::rectSource(120, 80)},
                                   {"placement", placement}},
                              std::nullopt, 0);
    return reply["result"]["id"].get<std::string>();
  };
  // B starts at x = 120, where A's 120 mm width ends, so the two share an edge. C lies 10 mm
  // higher, in a parallel plane, which is what makes its fusion fail.
  const std::string a = plate("A", 0, 0), b = plate("B", 120, 0), high = plate("C", 300, 10);
  const Document before = store.present();

  Json refused = applyCommand(store, "fuseParts", Json{{"a", a}, {"b", high}}, "fundir:" + a, 10);
  EXPECT_EQ(refused["changed"], false);
  EXPECT_EQ(refused["message"],
            "Están en planos paralelos pero separados: acercalas hasta que se toquen.");
  EXPECT_EQ(store.present(), before);

  Json fused = applyCommand(store, "fuseParts", Json{{"a", a}, {"b", b}}, "fundir:" + a, 20);
  ASSERT_EQ(fused["changed"], true) << fused;
  // The first part keeps its id and takes the merged outline, while the second node disappears, so
  // references to b no longer resolve.
  EXPECT_EQ(fused["result"]["keptId"], a);
  EXPECT_FALSE(store.present()->findNode(b));
  const Json& source = *(*store.present()->findNode(a))->source();
  // The area is 240 * 80 = 19200, both plates with nothing lost or counted twice. Only the outer
  // outline is measured; the hole list passed here is empty.
  EXPECT_NEAR(regionArea(Region{pointsFromJson(source["outer"]), {}}), 240 * 80, 1e-6);
  ASSERT_TRUE(store.undo());
  EXPECT_EQ(store.present(), before);
}

TEST(Commands, TableDescribesEveryCommand) {
  Json table = commandTable();
  // Comparing the whole text also fixes the order of the arguments and the null result of a
  // command that returns nothing.
  EXPECT_EQ(jsonStringify(table["moveNode"]),
            R"({"args":[{"name":"id","type":"string"},{"name":"parentId","type":"string"}],)"
            R"("result":null})");
  EXPECT_EQ(jsonStringify(table["raiseCurvedWall"]["result"]),
            R"([{"name":"wallId","type":"string"}])");
  EXPECT_EQ(table["setNodeMaterial"]["args"][1]["nullable"], true);
  // Each listed command runs: an unknown name would be refused before its arguments are read.
  DocumentStore store;
  // Empty arguments make many commands refuse, which is fine here: only the unknown-command
  // message counts as a failure. The store is shared, so a command that accepts them changes the
  // document for the next.
  for (auto it = table.begin(); it != table.end(); ++it) {
    Json reply = applyCommand(store, it.key(), Json::object(), std::nullopt, 0);
    EXPECT_NE(reply["message"], "orden desconocida: " + it.key());
  }
}

}  // namespace
}  // namespace varkel
