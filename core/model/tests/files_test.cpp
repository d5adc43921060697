// Model files, part files, bundles and the library list: round trips and hostile input.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "model/bundle.h"
#include "model/ids.h"
#include "model/model_file.h"
#include "model/validate.h"
#include "support/errors.h"
#include "support/text.h"

namespace varkel {
namespace {

using testing::boxModel;
using testing::rectSource;

// Milliseconds since the Unix epoch. The value is below 2^53, so the double holds it exactly and
// the .123 survives into the savedAt text that the tests compare.
constexpr double kNow = 1797334409123;  // 2026-12-15T11:33:29.123Z

// Runs f and turns its outcome into text the tests can compare: "Class: message" for a
// VarkelError, an empty string when nothing was thrown. Other exception types are not caught here
// and fail the test that let them out.
template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const VarkelError& e) {
    return e.errorClass() + ": " + e.what();
  }
  return "";
}

// A model file text around a document JSON, written by hand the way foreign files arrive.
std::string fileAround(const Json& doc, Json version = 1) {
  // The version is a Json rather than an int so that callers can also write a text version such as
  // "1", or a zero or negative one.
  return jsonStringify(Json{{"format", "devav-varkel"}, {"version", version}, {"doc", doc}});
}

// Writes, reads and writes again with the same timestamp. Comparing the JSON shows that no field
// was lost, and comparing the text shows that key order, spacing and number format are stable too.
// The name carries quotes, an ñ and an emoji to exercise escaping and multi-byte UTF-8.
TEST(ModelFile, RoundTripsByteForByte) {
  auto m = boxModel();
  Document doc =
      m.doc->withField("name", "Caja \"grande\" ñ 😀")
          ->withField("nestingOptions", Json{{"mode", "quick"}, {"allowRotate", true}, {"gap", 4}});
  for (bool pretty : {true, false}) {
    SCOPED_TRACE(pretty);
    std::string text = serializeModel(doc, kNow, pretty);
    Document back = parseModel(text);
    EXPECT_EQ(back->toJson(), doc->toJson());
    EXPECT_EQ(serializeModel(back, kNow, pretty), text);
  }
  std::string text = serializeModel(doc, kNow);
  // 46 is the length of the expected opening: 2 characters for the brace line, 28 for the format
  // line and 16 for the version line. It pins the key order and the two-space indent, and shows
  // that the pretty form is the default.
  EXPECT_EQ(text.substr(0, 46), "{\n  \"format\": \"devav-varkel\",\n  \"version\": 1,\n");
  EXPECT_NE(text.find("\"savedAt\": \"2026-12-15T11:33:29.123Z\""), std::string::npos);
  EXPECT_EQ(serializeModel(doc, kNow, false).find('\n'), std::string::npos);
}

// The second value falls on the leap day of a century year that is divisible by 400. The third is
// one millisecond before the epoch: days and milliseconds must round down, giving day -1 and its
// last millisecond, where division that truncates towards zero would give day 0.
TEST(ModelFile, Timestamps) {
  EXPECT_EQ(isoTimestamp(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(isoTimestamp(951782400000), "2000-02-29T00:00:00.000Z");
  EXPECT_EQ(isoTimestamp(-1), "1969-12-31T23:59:59.999Z");
}

// Some defects are repaired while reading instead of refused: a child repeated inside one group is
// kept once, at its first position, and a missing joints list comes back as an empty one.
TEST(ModelFile, ReadingRepairsDuplicateChildrenAndFillsLists) {
  auto m = boxModel();
  Json doc = m.doc->toJson();
  // front, side, front must be read as front, side. This differs from a child listed by two
  // different groups, which HostileFilesGetTheirMessage expects to be refused.
  doc["nodes"][m.box]["children"] = Json::array({m.front, m.side, m.front});
  doc.erase("joints");
  Document read = parseModel(fileAround(doc));
  EXPECT_EQ(getNode(read, m.box)->children(), (std::vector<std::string>{m.front, m.side}));
  EXPECT_TRUE(read->field("joints")->empty());
  // Numeric versions at or below 1 are all read, even zero and negative ones. The refusals for
  // version 2, text and an absent version are among the hostile cases.
  for (Json version : {Json(0), Json(1), Json(-3)}) {
    SCOPED_TRACE(jsonStringify(version));
    EXPECT_NO_THROW(parseModel(fileAround(m.doc->toJson(), version)));
  }
}

TEST(ModelFile, PlacementsMustBeRealFramesAndShapesMustHaveSources) {
  auto m = boxModel();
  // Replaces the whole placement of the plate in a fresh copy of the document, so that one case
  // does not leak into the next. It takes a Json so that a value that is not a frame at all can be
  // tried.
  auto withPlacement = [&](Json placement) {
    Json doc = m.doc->toJson();
    doc["nodes"][m.plate]["placement"] = placement;
    return fileAround(doc);
  };
  // The u axis is one millionth too long. Frames that went through decimal text are rarely exact,
  // so the check must leave some tolerance, and this amount has to pass.
  Json nearlyUnit = Json{{"origin", Json{{"x", 0}, {"y", 0}, {"z", 0}}},
                         {"u", Json{{"x", 1.000001}, {"y", 0}, {"z", 0}}},
                         {"v", Json{{"x", 0}, {"y", 1}, {"z", 0}}},
                         {"n", Json{{"x", 0}, {"y", 0}, {"z", 1}}}};
  EXPECT_NO_THROW(parseModel(withPlacement(nearlyUnit)));
  Json leftHanded = nearlyUnit;
  // u goes back to exactly 1 so that handedness is the one thing wrong. After the swap v is
  // (0,0,1) and n is (0,1,0), while u × v is (0,-1,0), the opposite of n: the axes are still unit
  // length and perpendicular, yet mirrored.
  leftHanded["u"]["x"] = 1;
  std::swap(leftHanded["v"], leftHanded["n"]);
  EXPECT_EQ(errorOf([&] { parseModel(withPlacement(leftHanded)); }),
            "DocumentError: el nodo «Placa» tiene una posicion imposible");
  EXPECT_EQ(errorOf([&] { parseModel(withPlacement("arriba")); }),
            "DocumentError: el nodo «Placa» tiene una posicion imposible");
  Json noSource = m.doc->toJson();
  noSource["nodes"][m.plate].erase("source");
  // With the name gone the message has to fall back on the node id, which is why the expected text
  // is built from m.plate and not from «Placa».
  noSource["nodes"][m.plate].erase("name");
  EXPECT_EQ(errorOf([&] { parseModel(fileAround(noSource)); }),
            "DocumentError: la pieza «" + m.plate + "» no dice como se hace");
}

// Each case starts from a good document and damages one thing, then expects the exact message for
// it. The cases with an empty message are extreme but valid and must be read.
TEST(ModelFile, HostileFilesGetTheirMessage) {
  auto m = boxModel();
  const Json good = m.doc->toJson();
  auto edited = [&](const std::function<void(Json&)>& edit) {
    Json doc = good;
    edit(doc);
    return fileAround(doc);
  };
  // A chain of 100,000 nested groups: read without recursion, and it is a sound tree.
  Json deep = good;
  {
    // Taking the underlying container allows appending at its end without a search for an existing
    // key, which over 100,000 insertions would cost quadratic time. The ids are all different, so
    // no key is repeated.
    auto& nodes = deep["nodes"].get_ref<Json::object_t&>();
    Json* parent = &deep["nodes"][m.doc->rootId()];
    for (int i = 0; i < 100000; ++i) {
      // The child is listed in its parent before the new node is appended. Appending can move the
      // elements of the container and leave parent dangling, so parent is used first and then
      // pointed at the new last element.
      std::string id = "g" + toBase36(900000 + i);
      (*parent)["children"].push_back(id);
      // Each link is a copy of the box group with its own id. Its children are emptied because the
      // copied ones already belong to the box, and a node listed by two groups is refused.
      Json group = getNode(m.doc, m.box)->toJson();
      group["id"] = id;
      group["children"] = Json::array();
      nodes.emplace_back(id, std::move(group));
      parent = &nodes.back().second;
    }
  }
  // The brackets balance, so this is well-formed JSON. It is turned away for its depth alone, with
  // the same message as broken text, and must not exhaust the call stack.
  std::string nested(100000, '[');
  nested.append(100000, ']');
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // empty: read
  } cases[] = {
      {"not JSON", "esto no es un modelo",
       "el archivo no es JSON: puede estar cortado o no ser un modelo"},
      {"truncated", serializeModel(m.doc, kNow).substr(0, 300),
       "el archivo no es JSON: puede estar cortado o no ser un modelo"},
      {"JSON nested 100,000 deep", nested,
       "el archivo no es JSON: puede estar cortado o no ser un modelo"},
      {"array", "[]", "el archivo esta vacio"},
      {"null", "null", "el archivo esta vacio"},
      {"foreign", "{\"format\":\"otro\"}", "ese archivo no es un modelo de VoduvaRarari"},
      {"version as text", fileAround(good, "1"),
       "el archivo es de la version \"1\" y este programa lee hasta la 1"},
      {"version 2", fileAround(good, 2),
       "el archivo es de la version 2 y este programa lee hasta la 1"},
      {"no version", "{\"format\":\"devav-varkel\",\"doc\":{}}",
       "el archivo es de la version undefined y este programa lee hasta la 1"},
      {"no doc", "{\"format\":\"devav-varkel\",\"version\":1}",
       "el archivo no trae un modelo adentro"},
      {"no root id", edited([](Json& d) { d.erase("rootId"); }),
       "el archivo no trae un modelo adentro"},
      {"missing root", edited([](Json& d) { d["rootId"] = "raiz404"; }),
       "el modelo del archivo no cierra: la raiz raiz404 no existe"},
      {"cycle", edited([&](Json& d) { d["nodes"][m.box]["children"].push_back(m.doc->rootId()); }),
       "el modelo del archivo no cierra: el arbol tiene un ciclo en " + m.doc->rootId()},
      {"child listed by two groups",
       edited([&](Json& d) { d["nodes"][m.box]["children"].push_back(m.plate); }),
       "el modelo del archivo no cierra: el nodo " + m.plate + " figura como hijo de " +
           m.doc->rootId() + " y de " + m.box},
      {"loose node",
       edited([&](Json& d) { d["nodes"][m.box]["children"] = Json::array({m.front}); }),
       "el modelo del archivo no cierra: el nodo " + m.side + " no cuelga de la raiz"},
      {"missing child", edited([&](Json& d) { d["nodes"][m.box]["children"].push_back("s404"); }),
       "el modelo del archivo no cierra: el nodo " + m.box + " apunta a un hijo inexistente: s404"},
      {"key differs from id", edited([&](Json& d) { d["nodes"][m.plate]["id"] = "otro"; }),
       "el modelo del archivo no cierra: el nodo guardado en " + m.plate + " dice llamarse otro"},
      {"thickness as text", edited([](Json& d) { d["material"]["thickness"] = "3"; }),
       "el modelo del archivo no cierra: el material ply-3 tiene un espesor imposible: \"3\""},
      {"negative kerf", edited([](Json& d) { d["material"]["kerf"] = -0.2; }),
       "el modelo del archivo no cierra: el material ply-3 tiene un kerf imposible: -0.2"},
      {"no material", edited([](Json& d) { d.erase("material"); }),
       "el modelo del archivo no cierra: el modelo no trae su material"},
      {"material under another id",
       edited([](Json& d) {
         // The copy keeps its id ply-3 while stored under the key grueso, so key and id disagree,
         // as in the node case above.
         d["materials"]["grueso"] = d["material"];
         d["materials"]["grueso"]["thickness"] = 6;
       }),
       "el modelo del archivo no cierra: el material guardado en grueso dice llamarse ply-3"},
      {"two materials called alike",
       edited([](Json& d) {
         // Here key and id agree, but the changed thickness makes the entry differ from the
         // document's own material of the same id, so ply-3 would mean two things.
         d["materials"]["ply-3"] = d["material"];
         d["materials"]["ply-3"]["thickness"] = 6;
       }),
       "el modelo del archivo no cierra: dos materiales distintos se llaman ply-3"},
      {"node a kilometre and more away",
       edited([&](Json& d) { d["nodes"][m.plate]["placement"]["origin"]["z"] = 1e308; }),
       "el nodo «" + getNode(m.doc, m.plate)->name() + "» tiene una posicion imposible"},
      {"more values than a model holds", "[" + std::string(kMaxJsonValues, ',') + "]",
       "el archivo trae más de 4000000 datos: es más de lo que un modelo puede tener"},
      {"huge id", edited([&](Json& d) { d["id"] = "s" + std::string(20, 'z'); }), ""},
      {"100,000 nested groups", fileAround(deep), ""},
  };
  // The text made of commas is not valid JSON either, since a comma follows the opening bracket
  // directly. It must still get the message about too many values, so that count has to be settled
  // before the syntax is judged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is shared by the whole process, and both earlier cases and accepted files can
    // raise it, so it is read afresh for each case.
    uint64_t before = idCounter();
    std::string error = errorOf([&] { parseModel(c.text); });
    EXPECT_EQ(error, c.message.empty() ? "" : "DocumentError: " + c.message);
    if (!c.message.empty()) EXPECT_EQ(idCounter(), before) << "a refused file raises nothing";
  }
  // The id with twenty z digits stands for 36^20 - 1, about 1.3e31, more than 64 bits can hold.
  // Reading it must neither wrap the counter nor push it to 2^53, the point past which a double no
  // longer holds every integer.
  EXPECT_LT(idCounter(), uint64_t{1} << 53);
}

// New ids come from a counter, so after reading a file it must be past the numbers used there, or
// a new node could take an id that the file already has. The id here sits in a hole record, not in
// a node, so the scan has to reach beyond the node table.
TEST(ModelFile, ReadingRaisesTheIdCounterPastEveryId) {
  Document doc = boxModel().doc->withField(
      "holes", Json::array({Json{{"id", "a" + toBase36(idCounter() + 500)}}}));
  // Counted from the current value, because earlier tests have already moved the counter. No id is
  // made between the hole above and this line, so both refer to the same number.
  uint64_t target = idCounter() + 500;
  std::string text = serializeModel(doc, kNow);
  parseModel(text);
  EXPECT_GE(idCounter(), target);
}

// Characters such as : / and * are dropped, not replaced, so "Caja: 3/4" becomes "Caja 34".
// Accented letters, underscores, hyphens and inner spaces stay, and outer spaces are trimmed. If
// nothing is left, a fixed name is used: modelo for models, pieza for parts.
TEST(ModelFile, FileNames) {
  auto m = boxModel();
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"Caja: 3/4", "Caja 34.varkel"},
               {"  Cajón_ñ-1 ", "Cajón_ñ-1.varkel"},
               {"***", "modelo.varkel"},
               {"", "modelo.varkel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(modelFileName(m.doc->withField("name", c.name)), c.file);
  }
  EXPECT_EQ(partFileName(Json{{"name", "?"}}), "pieza.varkelpart");
}

// A joint is kept when both of its ends lie inside the extracted branch. From the box that holds
// for j:1 (front to side) and fails for j:2 (front to plate).
TEST(Bundle, ExtractKeepsInsideJointsAndShortensPaths) {
  auto m = boxModel();
  Json bundle = extractBundle(m.doc, m.box);
  EXPECT_EQ(bundle["name"], "Caja");
  EXPECT_EQ(bundle["metadata"]["kind"], "structure");
  EXPECT_EQ(bundle["rootId"], m.box);
  EXPECT_EQ(bundle["nodes"].size(), 3u);
  ASSERT_EQ(bundle["joints"].size(), 1u) << "the joint to the outside plate is dropped";
  EXPECT_EQ(bundle["joints"][0]["id"], "j:1");
  // The single hole is on the plate, outside the box. With no holes to carry, the key is left out
  // altogether, not written as an empty list.
  EXPECT_FALSE(bundle.contains("holes"));
  EXPECT_EQ(bundleCounts(bundle).nodes, 3u);

  // A given label replaces the node's own name, and the extra metadata is merged after the kind.
  // Comparing the text and not the Json value pins that order. The kind is piece here because the
  // top node is a shape, and structure above because it is a group.
  std::string label = "Tapa";
  Json piece = extractBundle(m.doc, m.plate, &label, Json{{"author", "Ana"}});
  EXPECT_EQ(piece["name"], "Tapa");
  EXPECT_EQ(jsonStringify(piece["metadata"]), "{\"kind\":\"piece\",\"author\":\"Ana\"}");
  EXPECT_EQ(piece["holes"].size(), 1u);
}

// The same bundle goes in twice, so nothing may keep its old id: nodes, joints and the paths
// inside the joints have to be renamed together for each copy.
TEST(Bundle, PastingTwiceGivesIndependentCopies) {
  auto m = boxModel();
  Json bundle = extractBundle(m.doc, m.box);
  PasteResult first = pasteBundle(m.doc, m.doc->rootId(), bundle);
  PasteResult second = pasteBundle(first.doc, first.doc->rootId(), bundle);
  EXPECT_NE(first.rootId, second.rootId);
  EXPECT_TRUE(validateDocument(second.doc).empty());
  const Json& joints = *second.doc->field("joints");
  // The document starts with j:1 and j:2, and each paste appends the bundle's one joint, so the
  // copies sit at indexes 2 and 3.
  ASSERT_EQ(joints.size(), 4u);
  for (const auto& [index, top] : {std::pair{2, first.rootId}, std::pair{3, second.rootId}}) {
    std::vector<std::string> children = getNode(second.doc, top)->children();
    ASSERT_EQ(children.size(), 2u);
    // The first segment of the path becomes the id of the copied panel, while the /pieza suffix
    // stays. Children keep their order, so children[0] is the copied front and children[1] the
    // copied side.
    EXPECT_EQ(joints[index]["a"]["partPath"], children[0] + "/pieza");
    EXPECT_EQ(joints[index]["b"]["partPath"], children[1] + "/pieza");
    EXPECT_EQ(joints[index]["id"].get<std::string>().substr(0, 2), "j:");
  }
  EXPECT_NE(joints[2]["id"], joints[3]["id"]);
  // Renaming leaves the geometry alone: the pasted top keeps the origin that the fixture gave the
  // box.
  EXPECT_EQ(getNode(second.doc, first.rootId)->placement()->origin, (Vec3{100, 0, 0}));
}

// Joints are not the only place that names a node. This group refers to its own members through
// voidSkip, guideId, params.of, moduleTrace.guide and linkedSketchId, and each of these must point
// to the copy after pasting. One left out would tie the copy to the original.
TEST(Bundle, PastingFollowsEveryNodeReference) {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit());
  NodePtr group = makeGroupNode("Modulo");
  NodePtr guide = makeShapeNode("Guia", testing::sketchSource(3))->with("visible", false);
  // The list mixes a node id with the plain word "frente". Only entries that name a node of the
  // bundle are renamed, and the word must come through unchanged.
  NodePtr plate = makeShapeNode("Placa", rectSource(10, 10))
                      ->with("voidSkip", Json::array({guide->id(), "frente"}));
  NodePtr pattern =
      makeShapeNode(
          "Trazo",
          Json{{"kind", "pattern"},
               {"params", Json{{"of", plate->id()},
                               {"mode", "trazo"},
                               {"moduleTrace", Json{{"guide", guide->id()}, {"plate", true}}}}}})
          ->with("guideId", guide->id());
  NodePtr image = makeShapeNode(
      "Foto", Json{{"kind", "image"}, {"params", Json{{"linkedSketchId", guide->id()}}}});
  doc = addChild(doc, doc->rootId(), group);
  // The insertion order fixes the indexes used below: ids[0] is the guide, ids[1] the plate,
  // ids[2] the pattern and ids[3] the image.
  for (const NodePtr& n : {guide, plate, pattern, image}) doc = addChild(doc, group->id(), n);
  Json bundle = extractBundle(doc, group->id());
  // A counting id source makes the pasted ids predictable and shows that pasteBundle takes its
  // node ids from the caller's function.
  int counter = 0;
  PasteResult pasted =
      pasteBundle(doc, doc->rootId(), bundle, [&] { return "p" + std::to_string(++counter); });
  std::vector<std::string> ids = getNode(pasted.doc, pasted.rootId)->children();
  ASSERT_EQ(ids.size(), 4u);
  const std::string& newGuide = ids[0];
  EXPECT_EQ(*getNode(pasted.doc, ids[1])->field("voidSkip"), Json::array({newGuide, "frente"}));
  NodePtr newPattern = getNode(pasted.doc, ids[2]);
  EXPECT_EQ(newPattern->stringField("guideId"), newGuide);
  EXPECT_EQ((*newPattern->source())["params"]["of"], ids[1]);
  EXPECT_EQ((*newPattern->source())["params"]["moduleTrace"]["guide"], newGuide);
  EXPECT_EQ((*getNode(pasted.doc, ids[3])->source())["params"]["linkedSketchId"], newGuide);
}

// Each refusal is a LibraryError, unlike the DocumentError that the file readers give. The stuck
// source keeps returning an id that is already in the document, so pasting has to give up after a
// bounded number of tries instead of looping for ever.
TEST(Bundle, PasteRefusals) {
  auto m = boxModel();
  Json bundle = extractBundle(m.doc, m.box);
  Json v2 = bundle;
  v2["version"] = 2;
  Json headless = bundle;
  headless["rootId"] = "g404";
  Json dangling = bundle;
  dangling["nodes"][m.box]["children"].push_back("s404");
  struct Case {
    const char* name;
    Json bundle;
    std::string target;
    IdSource ids;
    const char* message;
  } cases[] = {
      {"version", v2, m.doc->rootId(), randomNodeId,
       "LibraryError: el paquete es de la version 2 y esta es la 1"},
      {"target", bundle, m.plate, randomNodeId,
       "LibraryError: solo se puede pegar adentro de un grupo"},
      {"no top", headless, m.doc->rootId(), randomNodeId,
       "LibraryError: el paquete no tiene su propia raiz"},
      {"dangling", dangling, m.doc->rootId(), randomNodeId,
       "LibraryError: el paquete referencia un nodo que no trae: s404"},
      {"stuck id source", bundle, m.doc->rootId(), [&] { return m.plate; },
       "LibraryError: el generador no produce ningun identificador libre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf([&] { pasteBundle(m.doc, c.target, c.bundle, c.ids); }), c.message);
  }
}

// A bundle already in order passes through unchanged, both as a value and as text. The second half
// sends an untidy one through writing and reading together, so it does not say which of the two
// does the tidying.
TEST(PartFile, RoundTripAndCleaning) {
  auto m = boxModel();
  Json bundle = extractBundle(m.doc, m.box);
  std::string text = serializePartFile(bundle, kNow);
  Json read = parsePartFile(text);
  EXPECT_EQ(read, bundle);
  EXPECT_EQ(serializePartFile(read, kNow), text);

  Json messy = bundle;
  messy.erase("version");
  messy.erase("joints");
  // The outer spaces go first and then the 150 letters are cut to 100. Were the cut made first,
  // two of those places would be lost to spaces.
  messy["name"] = "  " + std::string(150, 'x') + " ";
  // An unknown kind is replaced by the one that fits the top node, a blank author is dropped, the
  // release is cut from 40 to 30 characters and the license passes as it is.
  messy["metadata"] = Json{
      {"kind", "otra"}, {"author", "   "}, {"release", std::string(40, '1')}, {"license", "MIT"}};
  Json cleaned = parsePartFile(serializePartFile(messy, kNow));
  EXPECT_EQ(cleaned["version"], 1);
  EXPECT_TRUE(cleaned["joints"].empty());
  EXPECT_EQ(cleaned["name"], std::string(100, 'x'));
  EXPECT_EQ(
      jsonStringify(cleaned["metadata"]),
      "{\"kind\":\"structure\",\"release\":\"" + std::string(30, '1') + "\",\"license\":\"MIT\"}");
}

TEST(PartFile, HostileFilesGetTheirMessage) {
  auto m = boxModel();
  Json bundle = extractBundle(m.doc, m.box);
  auto file = [](const Json& b, Json version = 1) {
    return jsonStringify(
        Json{{"format", "devav-varkel-pieza"}, {"version", version}, {"bundle", b}});
  };
  auto edited = [&](const std::function<void(Json&)>& edit) {
    Json b = bundle;
    edit(b);
    return file(b);
  };
  // The box, its two panels and 5000 copies of the plate make 5003 nodes, over the limit of 5000.
  // Every copy is also listed as a child of the box, so the size is the one thing wrong with the
  // tree.
  Json big = bundle;
  for (int i = 0; i < 5000; ++i) {
    std::string id = "s" + toBase36(700000 + i);
    big["nodes"][id] = getNode(m.doc, m.plate)->toJson();
    big["nodes"][id]["id"] = id;
    big["nodes"][m.box]["children"].push_back(id);
  }
  std::string oversize = file(bundle);
  // Trailing spaces are legal in JSON, so the text stays a valid part file and can be refused for
  // its length alone: 20,000,001 characters, one over the limit.
  oversize.resize(20000001, ' ');
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"over 20,000,000 characters", oversize, "la pieza supera el límite de 20 MB"},
      {"not JSON", "{", "el archivo no es JSON: puede estar cortado o no ser una pieza"},
      {"not an object", "[1]", "ese archivo no es una pieza de VoduvaRarari"},
      {"a model", serializeModel(m.doc, kNow), "ese archivo no es una pieza de VoduvaRarari"},
      {"version 2", file(bundle, 2), "la pieza es de la version 2 y este programa lee hasta la 1"},
      {"no bundle", "{\"format\":\"devav-varkel-pieza\",\"version\":1}",
       "el archivo no trae una pieza adentro"},
      {"no top node", edited([](Json& b) { b["rootId"] = "g404"; }),
       "la pieza no trae su propia raiz"},
      {"5001 nodes", file(big), "la pieza supera el límite de 5000 nodos"},
      {"cycle", edited([&](Json& b) {
         // front becomes a group so that it can hold children, and then lists the box that holds
         // it: box, front, box.
         b["nodes"][m.front]["kind"] = "group";
         b["nodes"][m.front]["children"] = Json::array({m.box});
       }),
       "la pieza contiene un ciclo"},
      {"listed twice", edited([&](Json& b) { b["nodes"][m.box]["children"].push_back(m.front); }),
       "el nodo «" + m.front + "» aparece más de una vez"},
      {"missing node", edited([&](Json& b) { b["nodes"][m.box]["children"].push_back("s404"); }),
       "la pieza referencia un nodo inexistente: s404"},
      {"loose nodes",
       edited([&](Json& b) { b["nodes"][m.box]["children"] = Json::array({m.front}); }),
       "la pieza contiene nodos sueltos"},
      {"bad placement", edited([&](Json& b) { b["nodes"][m.front]["placement"]["u"]["x"] = 2; }),
       "el nodo «Frente» tiene una posicion imposible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf([&] { parsePartFile(c.text); }), "DocumentError: " + c.message);
  }
}

// The library list is read with tolerance: unreadable text or a value that is not an array gives
// an empty list, and bad entries are skipped one by one without losing the rest. Names act as keys
// for putting and removing.
TEST(Library, TolerantReadingAndReplacementByName) {
  EXPECT_TRUE(parseLibrary("no es json").empty());
  EXPECT_TRUE(parseLibrary("{\"a\":1}").empty());
  auto m = boxModel();
  Json box = extractBundle(m.doc, m.box);
  // The number is not an object and the second entry's name is not text, so of the three entries
  // only the box remains.
  std::vector<Json> library = parseLibrary("[1, {\"name\": 3}, " + jsonStringify(box) + "]");
  ASSERT_EQ(library.size(), 1u);
  Json renamed = box;
  renamed["metadata"]["author"] = "Ana";
  // renamed still has the name Caja and differs only in its author, so it takes the place of the
  // stored entry. The plate put in afterwards has another name and is added.
  library = libraryPut(library, renamed);
  ASSERT_EQ(library.size(), 1u);
  EXPECT_EQ(library[0]["metadata"]["author"], "Ana");
  library = libraryPut(library, extractBundle(m.doc, m.plate));
  EXPECT_EQ(library.size(), 2u);
  EXPECT_EQ(parseLibrary(serializeLibrary(library)), library);
  EXPECT_EQ(libraryRemove(library, "Caja").size(), 1u);

  // Entries kept in the library hold ids too, so reading it raises the counter as reading a model
  // does. The id appears only as a key of nodes, and the counter ends on that very number, not one
  // past it.
  uint64_t before = idCounter();
  parseLibrary("[{\"name\":\"x\",\"nodes\":{\"s" + toBase36(before + 77) + "\":{}}}]");
  EXPECT_EQ(idCounter(), before + 77);
}

}  // namespace
}  // namespace varkel
