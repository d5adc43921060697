// Tree edits, identity preservation, materials, fusing and validation of documents.
#include <gtest/gtest.h>

#include <array>

#include "fixtures.h"
#include "kernel/region_ops.h"
#include "model/document_edits.h"
#include "model/ids.h"
#include "model/part_paths.h"
#include "model/validate.h"
#include "support/errors.h"
#include "support/text.h"

namespace varkel {
namespace {

using testing::boxModel;
using testing::rectSource;
using testing::sketchSource;

// Runs f and hands back the text of the DocumentError it throws, so one EXPECT_EQ checks both that
// the call was refused and the exact wording. An exception of another type is not caught here and
// makes gtest fail the running test.
std::string documentErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DocumentError& e) {
    return e.what();
  }
  return "";
}

// Pins the defaults that a new document starts with. The root is itself a node, a group without
// children, and the fit is compared as serialised text, so a change of key name or number format
// shows up too.
TEST(Document, NewDocumentHasAnEmptyRootGroup) {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit());
  EXPECT_EQ(doc->name(), "Sin titulo");
  NodePtr root = getNode(doc, doc->rootId());
  EXPECT_TRUE(root->isGroup());
  EXPECT_EQ(root->name(), "Modelo");
  EXPECT_TRUE(root->children().empty());
  EXPECT_EQ(doc->field("autoSlots")->get<bool>(), true);
  EXPECT_EQ(doc->id().substr(0, 3), "doc");
  EXPECT_EQ(jsonStringify(doc->toJson()["fit"]), "{\"clearance\":0.1}");
}

// No-op edits must hand back the document they were given, so that a caller can tell by comparing
// documents whether anything changed. The cases cover an identity callback, a value equal to the
// present one, ids that match nothing, and clearing something that was not set.
TEST(Document, EditsThatChangeNothingReturnTheSameDocument) {
  auto m = boxModel();
  const Document& doc = m.doc;
  EXPECT_EQ(updateNode(doc, m.front, [](const NodePtr& n) { return n; }), doc);
  // This depends on the fixture already naming the front "Frente". If the fixture's name changes,
  // the edit becomes a real one and the expectation fails.
  EXPECT_EQ(updateNode(doc, m.front, [](const NodePtr& n) { return n->with("name", "Frente"); }),
            doc);
  EXPECT_EQ(removeJoint(doc, "j:nada"), doc);
  EXPECT_EQ(removeHole(doc, "ag:nada"), doc);
  // Like the rename above, the patch repeats what the fixture's joint j:1 already holds, so
  // merging it in must not produce a new document.
  EXPECT_EQ(updateJoint(doc, "j:1", Json{{"fingers", 3}}), doc);
  // A null material means going back to the inherited one. The front has no material of its own in
  // the fixture, so there is nothing to remove.
  EXPECT_EQ(setNodeMaterial(doc, m.front, nullptr), doc);
  EXPECT_EQ(setPartMaterial(doc, m.front, "pieza", nullptr), doc);
  EXPECT_EQ(registerMaterial(doc, materialPreset("ply-3")), doc);
  EXPECT_EQ(pruneReferences(doc, {"ninguno"}), doc);
}

// An edit builds a new document around the changed node and carries the other records over. The
// front's record and the joints must therefore compare equal before and after the plate is
// renamed.
TEST(Document, EditsShareUntouchedRecords) {
  auto m = boxModel();
  Document renamed =
      updateNode(m.doc, m.plate, [](const NodePtr& n) { return n->with("name", "Base"); });
  ASSERT_NE(renamed, m.doc);
  EXPECT_EQ(*renamed->findNode(m.front), *m.doc->findNode(m.front));
  EXPECT_EQ(renamed->fieldRecord("joints"), m.doc->fieldRecord("joints"));
  EXPECT_EQ(getNode(m.doc, m.plate)->name(), "Placa") << "the input document is untouched";
  // Parents list their children by id, and joints and holes refer to nodes as well, so a callback
  // that swaps the id would leave those references pointing at nothing. updateNode throws instead.
  EXPECT_EQ(documentErrorOf([&] {
              updateNode(m.doc, m.plate, [](const NodePtr& n) { return n->with("id", "otro"); });
            }),
            "un nodo no puede cambiar de id al actualizarse");
}

TEST(Document, TreeQueries) {
  auto m = boxModel();
  // The order is depth first with parents before children: the box, its two walls, then the plate,
  // which hangs directly from the root. The starting node is left out of its own descendants.
  EXPECT_EQ(descendantsOf(m.doc, m.doc->rootId()),
            (std::vector<std::string>{m.box, m.front, m.side, m.plate}));
  TreeIndex index = indexTree(m.doc);
  // Depth counts from the root at 0, so the box is at 1 and the side at 2. Paths leave the root
  // out, which is why the root's own path is empty.
  EXPECT_EQ(index.depth.at(m.side), 2);
  EXPECT_EQ(index.pathOf(m.side), m.box + "/" + m.side);
  EXPECT_EQ(index.pathOf(m.doc->rootId()), "");
  EXPECT_TRUE(childrenOf(m.doc, m.front).empty());
  EXPECT_EQ(documentErrorOf([&] { getNode(m.doc, "s404"); }), "no existe el nodo s404");
  // The front is a shape, and addChild refuses to hang anything from a node that is not a group.
  EXPECT_EQ(documentErrorOf([&] { addChild(m.doc, m.front, makeGroupNode("x")); }),
            m.front + " no es un grupo, no puede tener hijos");
  Vec3 sideOrigin = worldFrameOf(m.doc, m.side).origin;
  EXPECT_EQ(sideOrigin, (Vec3{100, 0, 0}));
}

// Deletion has two duties: drop whatever refers to the removed nodes, and leave the lists alone
// when nothing in them does.
TEST(Document, DeleteNodePrunesReferencesAndKeepsListsOtherwise) {
  auto m = boxModel();
  Document noRefs = addChild(m.doc, m.doc->rootId(), makeShapeNode("Suelta", rectSource(5, 5)));
  // addChild appends to the parent's children, so the last entry is the id of the shape just
  // added.
  std::string loose = getNode(noRefs, noRefs->rootId())->children().back();
  Document afterLoose = deleteNode(noRefs, loose);
  EXPECT_EQ(afterLoose->fieldRecord("joints"), noRefs->fieldRecord("joints"));
  EXPECT_EQ(afterLoose->fieldRecord("holes"), noRefs->fieldRecord("holes"));
  EXPECT_EQ(afterLoose->field("lugs"), nullptr) << "absent lists stay absent";

  // One key names the plate and the other names nodes that are not in this document. Pruning goes
  // by the deleted ids, not by whether a node exists, so the x/a and y/b entry must survive and
  // the size falls from 2 to 1.
  Document doc = m.doc->withField(
      "tabFingerCounts",
      Json{{pairKey(m.plate + "/pieza", m.front + "/pieza"), 4}, {pairKey("x/a", "y/b"), 2}});
  Document gone = deleteNode(doc, m.plate);
  EXPECT_EQ(gone->field("joints")->size(), 1u);
  EXPECT_EQ((*gone->field("joints"))[0]["id"], "j:1");
  // A list that loses its last entry stays as an empty list. The field is still there to be
  // dereferenced, unlike the lugs above, which were absent from the start.
  EXPECT_TRUE(gone->field("holes")->empty());
  EXPECT_EQ(gone->field("tabFingerCounts")->size(), 1u);
  EXPECT_FALSE(gone->findNode(m.plate));

  // Deleting a group takes its whole subtree, and references to the children are pruned as well as
  // those to the group, which is what empties the joints here.
  Document noBox = deleteNode(m.doc, m.box);
  EXPECT_FALSE(noBox->findNode(m.front));
  EXPECT_FALSE(noBox->findNode(m.side));
  EXPECT_TRUE(noBox->field("joints")->empty());
  EXPECT_EQ(documentErrorOf([&] { deleteNode(m.doc, m.doc->rootId()); }),
            "no se puede borrar la raiz");
}

// A wall's guide sketch goes with the wall when it is hidden and no other wall was raised from it.
// Either condition failing is enough to keep it, and the table turns on one at a time.
TEST(Document, DeletingAWallTakesItsHiddenGuideUnlessStillNeeded) {
  struct Case {
    const char* name;
    bool guideVisible, secondWall, expectGuideGone;
  } cases[] = {{"hidden and unused", false, false, true},
               {"visible", true, false, false},
               {"used by another wall", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = newDocument(materialPreset("ply-3"), defaultFit());
    NodePtr sketch = makeShapeNode("Curva", sketchSource(3));
    doc = addChild(doc, doc->rootId(), sketch);
    // Raising the wall hides the sketch, so the guide starts out hidden in all three cases and the
    // "visible" case has to switch it back on below.
    CurvedWall wall = raiseCurvedWall(doc, sketch->id(), 40);
    doc = wall.doc;
    // The second wall comes from the same sketch, but wall.wallId still names the first one.
    // Deleting the first must leave the guide in place for the other.
    if (c.secondWall) doc = raiseCurvedWall(doc, sketch->id(), 20).doc;
    if (c.guideVisible) {
      doc =
          updateNode(doc, sketch->id(), [](const NodePtr& n) { return n->with("visible", true); });
    }
    Document after = deleteNode(doc, wall.wallId);
    EXPECT_EQ(after->findNode(sketch->id()) == nullptr, c.expectGuideGone);
    // Whether the guide went or stayed, the result must validate without messages, so no
    // half-removed node may be left in the tree.
    EXPECT_TRUE(validateDocument(after).empty());
  }
}

// An edited node answers every question as the same node read afresh from its JSON.
TEST(Document, EditedNodeReadsLikeAFreshOne) {
  // The base node starts with a source and a child, so the edits that replace or remove them have
  // something to act on.
  const NodePtr base =
      makeShapeNode("Placa", Json{{"kind", "polygon"}})->with("children", Json::array({"a"}));
  const Json moved = toJson(makeFrame({5, 0, 0}, {1, 0, 0}, {0, 0, 1}));
  // Every entry is the base with a single edit. Some values have the wrong type on purpose: a
  // number as source, a string as placement, a 7 among the children. The accessors must treat
  // these after an edit just as they do after parsing.
  const std::vector<NodePtr> edited = {
      base->with("id", "otro"),
      base->with("name", "Base"),
      base->with("kind", "group"),
      base->with("source", Json{{"kind", "sketch"}}),
      base->with("source", 3),
      base->with("visible", false),
      base->with("placement", moved),
      base->with("placement", "no es un marco"),
      base->with("children", Json::array({"b", 7})),
      base->with("materialId", "mdf-3"),
      base->without("source"),
      base->without("placement"),
      base->without("children"),
      base->without("visible"),
  };
  for (const NodePtr& n : edited) {
    const NodePtr fresh = Node::fromJson(n->toJson());
    SCOPED_TRACE(jsonStringify(n->toJson()));
    EXPECT_EQ(n->id(), fresh->id());
    EXPECT_EQ(n->name(), fresh->name());
    EXPECT_EQ(n->kind(), fresh->kind());
    EXPECT_EQ(n->sourceKind(), fresh->sourceKind());
    EXPECT_EQ(n->source() != nullptr, fresh->source() != nullptr);
    EXPECT_EQ(n->visible(), fresh->visible());
    EXPECT_EQ(n->placement().has_value(), fresh->placement().has_value());
    // Presence was compared on the line before, so the origins are read only when both placements
    // exist. A malformed placement must not lead to dereferencing an empty optional.
    if (n->placement() && fresh->placement()) {
      EXPECT_EQ(n->placement()->origin, fresh->placement()->origin);
    }
    EXPECT_EQ(n->children(), fresh->children());
  }
  // The loop shows only that edited and fresh nodes agree, which they would also do if both were
  // wrong. These checks compare with known values. The indices are positions in the list above, so
  // a new entry belongs at its end or the numbers must be moved.
  EXPECT_EQ(edited[6]->placementOr().origin, (Vec3{5, 0, 0}));
  EXPECT_EQ(edited[3]->sourceKind(), "sketch");
  EXPECT_FALSE(edited[5]->visible());
}

// The sketch gets mdf-3 while the document default is ply-3, so the material check on the wall
// proves that it was taken from the sketch and not from the document.
TEST(Document, RaiseCurvedWall) {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit());
  NodePtr sketch = makeShapeNode("Curva", sketchSource(3))->with("materialId", "mdf-3");
  doc = addChild(doc, doc->rootId(), sketch);
  CurvedWall wall = raiseCurvedWall(doc, sketch->id(), 35);
  NodePtr w = getNode(wall.doc, wall.wallId);
  EXPECT_EQ(w->name(), "Pared \u00B7 Curva");
  EXPECT_EQ(w->stringField("guideId"), sketch->id());
  EXPECT_EQ(w->stringField("materialId"), "mdf-3");
  EXPECT_EQ(w->sourceKind(), "flex");
  // The requested height of 35 ends up as the width of the flex panel, and the wall's frame is
  // placed at z = 35, one height above the sketch.
  EXPECT_EQ((*w->source())["params"]["width"], 35);
  EXPECT_EQ((*w->source())["params"]["slitZones"], "curves");
  EXPECT_EQ(w->placementOr().origin, (Vec3{0, 0, 35}));
  EXPECT_TRUE(isOrthonormalFrame(w->placementOr()));
  EXPECT_FALSE(getNode(wall.doc, sketch->id())->visible());
  // The first case passes the wall itself as if it were the sketch, and its flex source is
  // refused. The second passes a valid sketch with height 0, which shows that zero is already too
  // low.
  struct Bad {
    std::string id;
    double height;
    const char* message;
  } bad[] = {{wall.wallId, 10, "una pared curva sale de un boceto"},
             {sketch->id(), 0, "la altura de la pared tiene que ser mayor que cero"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    EXPECT_EQ(documentErrorOf([&] { raiseCurvedWall(wall.doc, b.id, b.height); }), b.message);
  }
  // The height is left out of the call below, so its default applies and the number of points is
  // what makes it fail.
  Document one = addChild(doc, doc->rootId(), makeShapeNode("Punto", sketchSource(1)));
  std::string point = getNode(one, one->rootId())->children().back();
  EXPECT_EQ(documentErrorOf([&] { raiseCurvedWall(one, point); }),
            "el boceto necesita al menos dos puntos");
}

// Placements are relative to the parent, so changing parent means recomputing the local frame to
// keep the world frame. The comparison allows a small tolerance because the new frame comes out of
// floating point arithmetic.
TEST(Document, MoveNodeKeepsWorldPosition) {
  auto m = boxModel();
  Frame before = worldFrameOf(m.doc, m.side);
  Document moved = moveNode(m.doc, m.side, m.doc->rootId());
  EXPECT_TRUE(framesNearlyEqual(worldFrameOf(moved, m.side), before));
  // A moved node goes to the end of its new parent's children and disappears from the old parent's
  // list.
  EXPECT_EQ(getNode(moved, m.doc->rootId())->children().back(), m.side);
  EXPECT_EQ(getNode(moved, m.box)->children(), std::vector<std::string>{m.front});

  // Between groups with identical world frames the node record itself is untouched.
  Document doc = addChild(m.doc, m.doc->rootId(), makeGroupNode("Otro"));
  std::string other = getNode(doc, doc->rootId())->children().back();
  Document same = moveNode(doc, m.plate, other);
  EXPECT_EQ(*same->findNode(m.plate), *doc->findNode(m.plate));

  // The order of checks matters in the third case. The front is both a descendant of the box and
  // not a group, and the expected message is the one about descendants, so that check has to come
  // before the group check, which the fourth case reaches with the plate.
  struct Bad {
    std::string id, target, message;
  } bad[] = {{m.doc->rootId(), m.box, "la raiz no se puede mover"},
             {m.box, m.box, "un nodo no puede ser su propio padre"},
             {m.box, m.front, "no se puede meter un nodo adentro de su propio descendiente"},
             {m.plate, m.front, m.front + " no es un grupo"},
             {m.plate, "g404", "no existe el nodo g404"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    EXPECT_EQ(documentErrorOf([&] { moveNode(m.doc, b.id, b.target); }), b.message);
  }
}

// A material can be set on the document, on a node or on a single part. This follows how the
// levels override each other and when a part's own choice is discarded.
TEST(Document, MaterialsFollowShapesAndParts) {
  auto m = boxModel();
  const Json& mdf = materialPreset("mdf-3");   // same thickness as the default plywood
  const Json& ply4 = materialPreset("ply-4");  // thicker
  const Json& acr = materialPreset("acr-3");
  Document doc = setPartMaterial(m.doc, m.front, "pieza", &acr);
  EXPECT_EQ((*getNode(doc, m.front)->field("partMaterials"))["pieza"], "acr-3");

  // Part materials survive a change of the node's material as long as the thickness stays the
  // same. Moving to ply-4 changes the thickness, so the acr-3 chosen for the part is dropped.
  Document sameThickness = setNodeMaterial(doc, m.front, &mdf);
  EXPECT_EQ(getNode(sameThickness, m.front)->stringField("materialId"), "mdf-3");
  EXPECT_TRUE(getNode(sameThickness, m.front)->field("partMaterials"));
  Document thicker = setNodeMaterial(doc, m.front, &ply4);
  EXPECT_FALSE(getNode(thicker, m.front)->field("partMaterials"));
  Document backToDefault = setNodeMaterial(thicker, m.front, nullptr);
  EXPECT_FALSE(getNode(backToDefault, m.front)->field("materialId"));

  // The front answers with its own material, while the side has none and falls back to the
  // document's ply-3.
  EXPECT_EQ(materialOf(thicker, *getNode(thicker, m.front))["id"], "ply-4");
  EXPECT_EQ(materialOf(thicker, *getNode(thicker, m.side))["id"], "ply-3");
  std::vector<std::string> inUse;
  for (const Json* mat : materialsInUse(sameThickness)) inUse.push_back((*mat)["id"]);
  // The document's default comes first, then the front's material, then that of its part. The
  // acr-3 was assigned before the mdf-3, so the list does not follow the order of assignment.
  EXPECT_EQ(inUse, (std::vector<std::string>{"ply-3", "mdf-3", "acr-3"}));

  Document cleared = setPartMaterial(doc, m.front, "pieza", nullptr);
  EXPECT_FALSE(getNode(cleared, m.front)->field("partMaterials")) << "an empty map is removed";

  auto red = colourOf(colouredVariant(acr, acrylicColours()[1]));
  // The checks after this one dereference red, so the test has to stop here if no colour was
  // found.
  ASSERT_TRUE(red);
  EXPECT_EQ(red->id, "rojo-t");
  // Colouring a sheet that already has a colour replaces the colour instead of stacking a second
  // one: the result is acr-3~negro, with no trace of rojo-t in the id or the name.
  Json variant = colouredVariant(colouredVariant(acr, acrylicColours()[1]), acrylicColours()[9]);
  EXPECT_EQ(variant["id"], "acr-3~negro");
  EXPECT_EQ(variant["name"], "Acrilico 3 mm \u00B7 Negro");
  EXPECT_TRUE(isAcrylic(variant));
  EXPECT_FALSE(isAcrylic(mdf));
  // The margin comes off both sides: 600 - 2 * 5 = 590. For a sheet 8 wide, 8 - 2 * 5 = -2 is held
  // at 0, so a usable area never has a negative width.
  SheetArea area = usableSheetArea({600, 400, 5});
  EXPECT_EQ(area.width, 590);
  EXPECT_EQ(usableSheetArea({8, 400, 5}).width, 0);
}

// A part path is the last two segments of an id and its owner is the segment before the last. An
// id without a slash has no owner at all, which differs from the empty owner of "/b" below.
TEST(Document, PartPathsAndIds) {
  EXPECT_EQ(partPathOf("g1/s2/frente"), "s2/frente");
  EXPECT_EQ(partPathOf("frente"), "frente");
  EXPECT_EQ(ownerNodeOf("g1/s2/frente"), "s2");
  EXPECT_FALSE(ownerNodeOf("frente"));
  // Empty segments count like any other.
  const std::vector<std::array<std::string, 3>> odd{
      {"s2/b", "s2/b", "s2"}, {"/b", "/b", ""}, {"a//b", "/b", ""}, {"a/b/", "b/", "b"}};
  for (const auto& [id, path, owner] : odd) {
    EXPECT_EQ(partPathOf(id), path) << id;
    EXPECT_EQ(ownerNodeOf(id), owner) << id;
  }
  EXPECT_EQ(ancestorPath("g1/s2/frente"), (std::vector<std::string>{"g1", "s2"}));
  // The two paths are sorted before joining, so a pair gives the same key whichever part is named
  // first.
  EXPECT_EQ(pairKey("s2/b", "s1/a"), "s1/a|s2/b");

  // The counter is shared by the whole process and earlier tests may have advanced it, so the
  // checks compare against values read here instead of fixed ones.
  uint64_t before = idCounter();
  bumpIdCounter("j:abc");
  // Twenty z digits in base 36 are 36^20 - 1, far beyond 64 bits. Such an id is ignored rather
  // than wrapped to some arbitrary count, as is the one with a colon above.
  bumpIdCounter("s" + std::string(20, 'z'));
  EXPECT_EQ(idCounter(), before);
  bumpIdCounter("s1a");
  // After the prefix, "1a" in base 36 is 1 * 36 + 10 = 46. The check is "at least" because the
  // counter may already have been higher.
  EXPECT_GE(idCounter(), 46u);
  bumpIdCounter("RAIZ" + toBase36(idCounter() + 10));
  uint64_t raised = idCounter();
  // The number in "s1" is 1, and the counter is at least 46 by now, so an older id read late must
  // not pull it back and cause repeated ids.
  bumpIdCounter("s1");
  EXPECT_EQ(idCounter(), raised) << "never lowered";
  EXPECT_EQ(newId("g"), "g" + toBase36(raised + 1));
}

// Builds a flat part directly, without going through a document: a rectangle w by 10 with one
// corner at the frame's origin and no holes.
FlatPartPtr plate(const std::string& id, Frame frame, double w = 10, double thickness = 3,
                  const char* material = "ply-3") {
  auto p = std::make_shared<FlatPart>();
  p->id = id;
  p->frame = frame;
  p->thickness = thickness;
  p->materialId = material;
  p->nominal = {{{0, 0}, {w, 0}, {w, 10}, {0, 10}}, {}};
  return p;
}

TEST(Document, FusePartsRefusesWhatCannotBeOneCut) {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit());
  NodePtr a = makeShapeNode("A", rectSource(10, 10));
  NodePtr b = makeShapeNode("B", rectSource(10, 10));
  NodePtr g = makeGroupNode("G");
  doc = addChild(addChild(addChild(doc, doc->rootId(), a), doc->rootId(), b), doc->rootId(), g);
  Frame here = IDENTITY_FRAME;
  // Shifted by 10 along x, exactly the default width, so the two plates share the edge at x = 10
  // and can become one piece.
  Frame beside = makeFrame({10, 0, 0}, {1, 0, 0}, {0, 0, 1});
  std::string pa = a->id() + "/pieza", pb = b->id() + "/pieza", pg = g->id() + "/x/pieza";
  Json pivot = Json{{"width", 5}, {"reach", 5}, {"armDepth", 2}, {"offset", 0}};
  // Copies the part before adding the pivot, so the shared object passed in stays as it was.
  auto withPivot = [&](FlatPartPtr p) {
    auto copy = std::make_shared<FlatPart>(*p);
    copy->lidPivot = pivot;
    return FlatPartPtr(copy);
  };
  // Each case fails for the reason in its name. The last one puts the second plate at x = 30 while
  // the first ends at x = 10, leaving a gap of 20 in the same plane.
  struct Case {
    const char* name;
    std::vector<FlatPartPtr> parts;
    std::string idA, idB;
    const char* message;
  } cases[] = {
      {"same", {plate(pa, here)}, a->id(), a->id(), "Elegí dos piezas distintas."},
      {"no part",
       {plate(pa, here)},
       a->id(),
       b->id(),
       "Alguna de las dos no llega a ser una pieza."},
      {"two pivots",
       {withPivot(plate(pa, here)), withPivot(plate(pb, beside))},
       a->id(),
       b->id(),
       "No se pueden fundir dos tapas con ejes independientes."},
      {"group",
       {plate(pg, here), plate(pb, beside)},
       g->id(),
       b->id(),
       "Sólo se funden figuras, no grupos."},
      {"tilted",
       {plate(pa, here), plate(pb, makeFrame({10, 0, 0}, {1, 0, 0}, {0, 1, 0}))},
       a->id(),
       b->id(),
       "No están en el mismo plano: cortadas de un solo trozo saldrían planas."},
      {"apart",
       {plate(pa, here), plate(pb, makeFrame({10, 0, 0.1}, {1, 0, 0}, {0, 0, 1}))},
       a->id(),
       b->id(),
       "Están en planos paralelos pero separados: acercalas hasta que se toquen."},
      {"material",
       {plate(pa, here), plate(pb, beside, 10, 3, "mdf-3")},
       a->id(),
       b->id(),
       "Son de materiales o espesores distintos: no salen del mismo trozo."},
      {"not touching",
       {plate(pa, here), plate(pb, makeFrame({30, 0, 0}, {1, 0, 0}, {0, 0, 1}))},
       a->id(),
       b->id(),
       "No se tocan: fundirlas dejaría dos piezas sueltas, que es lo que ya son."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FuseResult r = fuseParts(doc, c.parts, c.idA, c.idB);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
    // A refusal is a returned message and not an exception, and the result still carries the input
    // document, so a caller may take r.doc in either case.
    EXPECT_EQ(r.doc, doc);
  }

  FuseResult fused = fuseParts(doc, {plate(pa, here), plate(pb, beside)}, a->id(), b->id());
  ASSERT_TRUE(fused.ok);
  EXPECT_EQ(fused.keptId, a->id());
  EXPECT_FALSE(fused.doc->findNode(b->id()));
  NodePtr kept = getNode(fused.doc, a->id());
  Region merged{pointsFromJson((*kept->source())["outer"]), {}};
  // Two 10 by 10 squares that meet along an edge give 200, so the merged outline neither loses
  // area nor counts any twice.
  EXPECT_NEAR(regionArea(merged), 200, 1e-9);

  // The part with the pivot is kept, whichever way round the user picked them.
  FuseResult swapped =
      fuseParts(doc, {plate(pa, here), withPivot(plate(pb, beside))}, a->id(), b->id());
  ASSERT_TRUE(swapped.ok);
  EXPECT_EQ(swapped.keptId, b->id());
  NodePtr lid = getNode(swapped.doc, b->id());
  // The pivot lived on the computed part and must now be stored in the kept node's source,
  // together with the part's own name, "pieza", without the node id in front.
  EXPECT_EQ((*lid->source())["lidPivot"], pivot);
  EXPECT_EQ((*lid->source())["lidPartId"], "pieza");
}

TEST(Document, ValidationReportsInOrder) {
  auto m = boxModel();
  EXPECT_TRUE(validateDocument(m.doc).empty());

  Json badMaterial = materialPreset("ply-3");
  badMaterial["finish"] = Json{{"faceA", Json{{"kind", "raw"}, {"color", "#fff"}}}};
  // The material is broken here as well, yet one message is expected: without a root, validation
  // reports that and goes no further.
  Document noRoot = m.doc->withField("material", badMaterial)->withField("rootId", "g404");
  EXPECT_EQ(validateDocument(noRoot), std::vector<std::string>{"la raiz g404 no existe"});

  // Four fields are wrong at once and each gives one message, in a fixed order. The count of 1.5
  // lies between 1 and 20 but is not an integer.
  Document bad =
      m.doc->withField("material", badMaterial)
          ->withField("edgeTabSupports", "si")
          ->withField("nestingOptions", Json{{"mode", "quick"}, {"allowRotate", true}, {"gap", 31}})
          ->withField("tabFingerCounts", Json{{"a|b", 1.5}});
  EXPECT_EQ(validateDocument(bad),
            (std::vector<std::string>{
                "acabado de material inválido", "edgeTabSupports debe ser booleano",
                "Configuración de optimización inválida",
                "la cantidad manual de lengüetas debe ser un entero entre 1 y 20"}));

  // The pairs mark the limits. A distance of -10000 passes and 10001 does not, so the sign is free
  // and the size is bounded; a duration of 30 passes and 0.1 is too short. An unknown kind fails
  // even with good numbers.
  struct MotionCase {
    Json motion;
    bool valid;
  } motions[] = {
      {Json{{"kind", "slide"}, {"axis", "x"}, {"distance", 100}, {"duration", 2}}, true},
      {Json{{"kind", "lift"}, {"axis", "z"}, {"distance", -10000}, {"duration", 30}}, true},
      {Json{{"kind", "slide"}, {"axis", "x"}, {"distance", 100}, {"duration", 0.1}}, false},
      {Json{{"kind", "slide"}, {"axis", "x"}, {"distance", 10001}, {"duration", 2}}, false},
      {Json{{"kind", "spin"}, {"axis", "x"}, {"distance", 1}, {"duration", 2}}, false},
  };
  for (const MotionCase& c : motions) {
    SCOPED_TRACE(jsonStringify(c.motion));
    Document d =
        updateNode(m.doc, m.plate, [&](const NodePtr& n) { return n->with("motion", c.motion); });
    EXPECT_EQ(validateDocument(d).empty(), c.valid);
  }

  // A node listed by two groups, and one hanging from nowhere.
  Document twice = updateNode(m.doc, m.box, [&](const NodePtr& n) {
    return n->withChildren({m.front, m.side, m.plate});
  });
  EXPECT_EQ(validateDocument(twice),
            std::vector<std::string>{"el nodo " + m.plate + " figura como hijo de " +
                                     m.doc->rootId() + " y de " + m.box});
  // The side drops out of the box's children but its record stays in the document, which is how a
  // node ends up unreachable from the root.
  Document loose =
      updateNode(m.doc, m.box, [&](const NodePtr& n) { return n->withChildren({m.front}); });
  EXPECT_EQ(validateDocument(loose),
            std::vector<std::string>{"el nodo " + m.side + " no cuelga de la raiz"});
  // The box now has two parents, the root and itself, but the cycle is the only thing reported.
  Document cycle = updateNode(m.doc, m.box, [&](const NodePtr& n) {
    return n->withChildren({m.front, m.side, m.box});
  });
  EXPECT_EQ(validateDocument(cycle),
            std::vector<std::string>{"el arbol tiene un ciclo en " + m.box});
}

TEST(Document, ConstraintValidation) {
  auto m = boxModel();
  auto face = [](const std::string& node, const char* side = "plusN") {
    return Json{{"partPath", node + "/pieza"}, {"side", side}};
  };
  // The distance is a Json with a valid default, so a case can replace it with a bad value without
  // spelling out the remaining fields.
  auto constraint = [&](const char* id, Json anchor, Json driven, Json distance = 2) {
    return Json{{"id", id},           {"kind", "distance"},
                {"measure", "clear"}, {"distance", distance},
                {"anchor", anchor},   {"driven", driven}};
  };
  // The loop noted at c:4 runs through c:1, c:3 and c:4. Its side to plate step is c:3, the entry
  // with the negative distance, so changing what c:3 drives would break that loop.
  Json list = Json::array({
      constraint("c:1", face(m.front), face(m.side)),
      constraint("c:2", face(m.plate), face(m.side)),  // side already driven by c:1
      constraint("c:3", face(m.side), face(m.plate), -1),
      constraint("c:4", face(m.plate), face(m.front)),  // front → side → plate → front
      constraint("c:5", face(m.front), face("s404")),
      constraint("c:6", face(m.box), face(m.plate)),
      constraint("c:7", face(m.front), face(m.front, "up")),
      constraint("c:8", face(m.front), face(m.front)),
      Json{{"id", "c:9"}, {"kind", "angle"}},
      Json(3),
  });
  // A faulty entry gives one message, even c:7, which has a bad side and also the same node at
  // both ends. The cycle belongs to the list as a whole, so it comes last and names no constraint,
  // and the bare 3 has no id to show.
  EXPECT_EQ(validateConstraints(m.doc->withField("constraints", list)),
            (std::vector<std::string>{
                "constraint c:2: conflicto, el nodo ya esta controlado por c:1",
                "constraint c:3: distancia invalida",
                "constraint c:5: referencia una pieza inexistente",
                "constraint c:6: la referencia no pertenece a una pieza",
                "constraint c:7: referencia de cara invalida",
                "constraint c:8: anchor y driven pertenecen al mismo nodo",
                "constraint c:9: tipo o medida invalida",
                "constraint invalido",
                "los constraints tienen un ciclo",
            }));
  // The field is optional: a document without constraints is valid, but one that holds something
  // other than a list is not, even when it is empty.
  EXPECT_EQ(validateConstraints(m.doc->withField("constraints", Json::object())),
            std::vector<std::string>{"constraints debe ser una lista"});
  EXPECT_TRUE(validateConstraints(m.doc).empty());
}

}  // namespace
}  // namespace varkel
