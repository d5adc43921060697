// The catalogue's entries and sources, the parameter schemas and the form adapters' rules.
#include "model/catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "kernel/sketch_json.h"
#include "model/param_forms.h"

namespace varkel {
namespace {

// Checks the catalogue's entries, the schemas and the rules by which each adapter reads and
// writes. The adapter tests mostly make a source from a catalogue entry, write a few form values
// over it and compare the resulting parameters; some pass the result to a second adapter to see
// what the form would show next. Each write starts from the source its adapter was made from, so
// chained edits need a new adapter. The lookup helpers throw when a field or adapter is missing,
// which fails the test with a message.
const ParamSpec& specOf(const std::vector<ParamSpec>& specs, const std::string& key) {
  for (const ParamSpec& s : specs) {
    if (s.key == key) return s;
  }
  throw std::runtime_error("no field " + key);
}

// The id must exist, because the lookup result is dereferenced directly. Without values the entry
// makes its default source.
Json entrySource(const char* id, const Json* values = nullptr) {
  return findCatalogueEntry(id)->make(values);
}

// Gives back a copy, so callers can take values or write straight from the returned temporary.
FormAdapter adapterOf(const Json& source) {
  std::optional<FormAdapter> adapter = formAdapterFor(source);
  if (!adapter) throw std::runtime_error("no adapter");
  return *adapter;
}

// Writes the values over the source and returns the new source's parameters.
Json written(const Json& source, const Json& values) {
  return adapterOf(source).write(values)["params"];
}

TEST(Catalogue, EntriesInOrderWithTheirKinds) {
  // The order matters: entries are compared by index, and the group check below relies on the
  // first fifteen being the structures.
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"tubo-paneles", "faceted-tube"},
      {"pasador", "pin"},
      {"rueda-neumatico", "tire-wheel"},
      {"rueda-laminada", "laminated-wheel"},
      {"caja", "box"},
      {"caja-batiente", "box"},
      {"caja-flexible", "flex-box"},
      {"bandeja", "tray"},
      {"estante", "storage-rack"},
      {"cajonera", "drawer-rack"},
      {"tapa-t", "t-lid"},
      {"tapa-escalonada", "stepped-lid"},
      {"tapa-deslizante", "sliding-lid"},
      {"casa", "house"},
      {"rueda", "wheel"},
      {"costilla", "rib"},
      {"placa", "polygon"},
      {"disco", "sketch"},
      {"aro", "sketch"},
      {"media-luna", "sketch"},
      {"poligono", "sketch"},
      {"triangulo", "sketch"},
      {"trapecio", "sketch"},
      {"escuadra", "sketch"},
      {"cruz", "sketch"},
      {"cruz-media", "sketch"},
      {"engranaje", "gear"},
      {"corredera", "sketch"},
      {"truss", "truss"},
      {"marco", "frame"},
  };
  const std::vector<CatalogueEntry>& entries = catalogue();
  // An assertion and not an expectation, since the loop indexes expected by the catalogue's
  // positions.
  ASSERT_EQ(entries.size(), expected.size());
  std::set<std::string> groups;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CatalogueEntry& e = entries[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(e.id, expected[i].first);
    // Compares addresses, so the lookup has to return the entry inside the catalogue's own list
    // and not a copy.
    EXPECT_EQ(findCatalogueEntry(e.id), &e);
    EXPECT_FALSE(e.name.empty());
    EXPECT_FALSE(e.about.empty());
    // Index 14 is "rueda", the last structure; "costilla" at 15 is the first flat piece.
    EXPECT_EQ(e.group, i < 15 ? "estructura" : "plano");
    Json source = e.make(nullptr);
    EXPECT_EQ(source["kind"], expected[i].second);
    // A schema exists exactly where the kind has an adapter, and its fields are the adapter's.
    std::optional<FormAdapter> adapter = formAdapterFor(source);
    EXPECT_EQ(e.params.has_value(), adapter.has_value());
    // The hinged box is left out because its source is a plain "box": the adapter always offers
    // the full boxSchema with the lid choice, so the number of fields is not compared for this
    // entry.
    if (e.params && adapter && e.id != "caja-batiente") {
      EXPECT_EQ(e.params->size(), adapter->specs.size());
    }
    if (source["kind"] == "sketch") {
      // Sketch entries have no form, so their geometry is checked instead: closed, without
      // validation messages, and with exactly one operation where operations are present.
      Sketch sketch = sketchFromJson(source["sketch"]);
      EXPECT_TRUE(sketch.closed);
      EXPECT_TRUE(validateSketch(sketch).empty());
      if (source.contains("ops")) EXPECT_EQ(sketchOpsFromJson(source["ops"]).size(), 1u);
    }
  }
  EXPECT_EQ(findCatalogueEntry("caja")->name, "Caja normal");
  EXPECT_EQ(findCatalogueEntry("rueda-laminada")->name, "Rueda avanzada");
  EXPECT_EQ(findCatalogueEntry("placa")->about,
            "Un rectangulo liso. El punto de partida de casi todo lo demas.");
  EXPECT_EQ(findCatalogueEntry("nada"), nullptr);
  // Three groups are expected, although the entries above use only two of them.
  ASSERT_EQ(catalogueGroups().size(), 3u);
  EXPECT_EQ(catalogueGroups()[1].title, "Piezas planas");
}

TEST(Catalogue, SourcesCarryTheListedDefaults) {
  EXPECT_EQ(entrySource("caja")["params"],
            Json::parse(R"({"width":180,"depth":110,"height":70,"lid":true,"lidStyle":"fixed",
                            "fingerWidth":15})"));
  EXPECT_EQ(entrySource("caja-batiente")["params"]["lidStyle"], "hinged");
  EXPECT_EQ(entrySource("engranaje")["params"], Json::parse(R"({"teeth":16,"module":4,"bore":5})"));
  EXPECT_EQ(entrySource("casa")["params"]["door"], Json::parse(R"({"width":26,"height":42})"));
  Json fins = entrySource("costilla")["params"]["fins"];
  ASSERT_EQ(fins.size(), 6u);
  // Six fins spread evenly from angle 0 lie π/3 apart, which puts the last one at 5π/3, about
  // 5.236 radians. The tolerance allows for floating-point rounding.
  EXPECT_NEAR(fins[5]["angle"].get<double>(), 5 * std::numbers::pi / 3, 1e-12);
  Json plate = entrySource("placa");
  ASSERT_EQ(plate["outer"].size(), 4u);
  EXPECT_EQ(plate["outer"][2], Json::parse(R"({"x":120,"y":80})"));
  // The slotted cross holds a 3.1 mm slot: 16 corners.
  EXPECT_EQ(entrySource("cruz-media")["sketch"]["nodes"].size(), 16u);
  // Half of the 3.1 mm slot, so the slot is centred on x = 0.
  EXPECT_EQ(entrySource("cruz-media")["sketch"]["nodes"][7]["at"]["x"], 1.55);

  // Form values go through the adapter where there is one, into the parameters where not.
  Json values{{"lid", "none"}, {"dividersX", 2.6}};
  Json box = entrySource("caja", &values)["params"];
  EXPECT_EQ(box["lid"], false);
  EXPECT_EQ(box["dividersX"], 3);
  Json hinged{{"lidLip", true}};
  // Only the lip is named, so the entry's own "hinged" style has to survive the write.
  Json batiente = entrySource("caja-batiente", &hinged)["params"];
  EXPECT_EQ(batiente["lidStyle"], "hinged");
  EXPECT_EQ(batiente["lidLip"], true);
  // A gear has no adapter, so the value lands in the parameters directly.
  Json teeth{{"teeth", 24}};
  EXPECT_EQ(entrySource("engranaje", &teeth)["params"]["teeth"], 24);
  // The disc does not use the value at all and must come out the same as without it.
  EXPECT_EQ(entrySource("disco", &teeth), entrySource("disco"));
}

TEST(ParamForms, VisibilityFollowsTheLidAndTheLock) {
  std::vector<ParamSpec> specs = boxSchema();
  // These are references into specs, which therefore must not change or go away while they are
  // used.
  const ParamSpec &drop = specOf(specs, "lidDrop"), &lock = specOf(specs, "lidLock"),
                  &tab = specOf(specs, "lockHeight"), &ears = specOf(specs, "lidEars"),
                  &skirt = specOf(specs, "lidSkirt"), &width = specOf(specs, "width");
  struct Case {
    Json values;
    bool drop, lock, tab, ears, skirt;
  };
  // The fifth case keeps a "candado" from an earlier pivot lid under a "fixed" one; the tab height
  // must stay hidden, although its lock condition alone would hold.
  const std::vector<Case> cases = {
      {{{"lid", "fixed"}}, false, false, false, false, false},
      {{{"lid", "pivot"}, {"lidLock", "no"}}, true, true, false, false, false},
      {{{"lid", "pivot"}, {"lidLock", "pestana"}}, true, true, true, false, false},
      {{{"lid", "pivot"}, {"lidLock", "candado"}}, true, true, true, false, false},
      {{{"lid", "fixed"}, {"lidLock", "candado"}}, false, false, false, false, false},
      {{{"lid", "hinged"}}, false, false, false, true, false},
      {{{"lid", "tray"}}, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.dump());
    EXPECT_EQ(isFieldVisible(drop, c.values), c.drop);
    EXPECT_EQ(isFieldVisible(lock, c.values), c.lock);
    EXPECT_EQ(isFieldVisible(tab, c.values), c.tab);
    EXPECT_EQ(isFieldVisible(ears, c.values), c.ears);
    EXPECT_EQ(isFieldVisible(skirt, c.values), c.skirt);
    // The width has no conditions, so no lid can hide it.
    EXPECT_TRUE(isFieldVisible(width, c.values));
  }
  // Conditions compare the value's text form.
  ParamSpec flag = width;
  // A copy of an ordinary field gets a condition on a boolean, which none of the box fields has.
  // The stored true must match the text "true", and a missing key must not.
  flag.when = {{"lidLip", {"true"}}};
  EXPECT_TRUE(isFieldVisible(flag, Json{{"lidLip", true}}));
  EXPECT_FALSE(isFieldVisible(flag, Json::object()));
  EXPECT_EQ(specOf(specs, "dividersX").unit, "");
  EXPECT_EQ(specOf(specs, "dividerHeight").unit, "mm");
  // Leaving out the lid choice drops that single field and none of those that depend on it.
  EXPECT_EQ(boxSchema(false).size(), specs.size() - 1);
}

TEST(ParamForms, ReadNumberTakesOnlyFiniteNumbers) {
  // One key for each way to fail: text that looks like a number, null, NaN and a boolean; the loop
  // adds a key that is absent.
  Json values{{"a", 2.5}, {"b", "3"}, {"c", nullptr}, {"d", std::nan("")}, {"e", true}};
  EXPECT_EQ(readNumber(values, "a", 7), 2.5);
  for (const char* key : {"b", "c", "d", "e", "missing"}) EXPECT_EQ(readNumber(values, key, 7), 7);
  // A NaN fallback must not replace a value that is present and finite.
  EXPECT_EQ(readNumber(values, "a", std::numeric_limits<double>::quiet_NaN()), 2.5);
}

TEST(ParamForms, BoxAdapterReadsAndWritesTheLid) {
  Json source = entrySource("caja");
  EXPECT_EQ(adapterOf(source).values["lid"], "fixed");
  EXPECT_EQ(adapterOf(source).values["lidLock"], "no");
  EXPECT_EQ(adapterOf(source).values["dividersX"], 0);

  // "none" keeps the style in place; the form reads "none"; a new lid writes its own style.
  source["params"]["lidStyle"] = "tray";
  Json none = adapterOf(source).write(Json{{"lid", "none"}});
  EXPECT_EQ(none["params"]["lid"], false);
  EXPECT_EQ(none["params"]["lidStyle"], "tray");
  EXPECT_EQ(adapterOf(none).values["lid"], "none");
  EXPECT_EQ(written(none, Json{{"lid", "pivot"}})["lidStyle"], "pivot");
  EXPECT_EQ(written(none, Json{{"lid", "pivot"}})["lid"], true);
  // An unknown lid still switches the lid on, but with the plain "fixed" style.
  EXPECT_EQ(written(none, Json{{"lid", "nuevo"}})["lidStyle"], "fixed");

  // A box stored without a lid field reads as having its lid; without a style, "fixed".
  Json bare{{"kind", "box"}, {"params", Json{{"width", 100}}}};
  EXPECT_EQ(adapterOf(bare).values["lid"], "fixed");
  EXPECT_EQ(adapterOf(bare).values["height"], 70);
  EXPECT_EQ(adapterOf(bare).values["width"], 100);
}

TEST(ParamForms, BoxAdapterStoresOnlyWhatIsNotAutomatic) {
  Json source = entrySource("caja");
  struct Case {
    const char* key;
    Json value;
    Json stored;  // null: the field is removed
  };
  // Each row writes one field. The counts cover rounding up (2.6 to 3), rounding down (1.4 to 1),
  // zero and a negative number, and the last two of these must remove the key.
  const std::vector<Case> cases = {
      {"dividersX", 2.6, 3},
      {"dividersX", 0, nullptr},
      {"dividersY", -2, nullptr},
      {"dividersY", 1.4, 1},
      {"dividerHeight", 30, 30},
      {"dividerHeight", 0, nullptr},
      {"lidDrop", 4.5, 4.5},
      {"lidDrop", 0, nullptr},
      {"lockHeight", 0, nullptr},
      {"lidPlay", 0.3, 0.3},
      {"lidSkirt", 0, nullptr},
      {"lidLock", "pestana", "pestana"},
      {"lidLock", "candado", "candado"},
      {"lidLock", "no", nullptr},
      {"lidEars", "atras", "atras"},
      {"lidEars", "arriba", nullptr},
      {"lidLip", true, true},
      {"lidLip", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    // From a source that already stores something else, so removal is seen.
    Json start = source;
    // The starting value has the type its field expects: 7 for numbers, a listed text for choices,
    // true for the lip. Without it, a removal could not be told from a key that was never there.
    start["params"][c.key] = c.key == std::string("lidLock")   ? Json("candado")
                             : c.key == std::string("lidEars") ? Json("atras")
                             : c.key == std::string("lidLip")  ? Json(true)
                                                               : Json(7);
    Json params = written(start, Json{{c.key, c.value}});
    if (c.stored.is_null()) {
      EXPECT_FALSE(params.contains(c.key));
    } else {
      EXPECT_EQ(params[c.key], c.stored);
    }
    // Reading it back shows the value the form would show.
    Json back = adapterOf(Json{{"kind", "box"}, {"params", params}}).values;
    // A removed key must show the schema's initial value again. The schema is a temporary here and
    // specOf returns a reference into it, so the value has to be used within this one statement.
    if (c.stored.is_null()) EXPECT_EQ(back[c.key], specOf(boxSchema(), c.key).initial);
  }
  // dividerHeight set once can be brought back to "up to the top".
  Json high = adapterOf(source).write(Json{{"dividerHeight", 40}});
  EXPECT_FALSE(written(high, Json{{"dividerHeight", 0}}).contains("dividerHeight"));

  // A value that is not a finite number leaves the stored number as it was.
  for (Json empty : {Json(""), Json(nullptr), Json(std::nan(""))}) {
    // The box stores a width but neither a lid drop nor dividers, so this covers both halves of
    // the rule: stored numbers stay, and missing ones are not created.
    Json params = written(source, Json{{"width", empty}, {"lidDrop", empty}, {"dividersX", empty}});
    EXPECT_EQ(params["width"], 180);
    EXPECT_FALSE(params.contains("lidDrop"));
    EXPECT_FALSE(params.contains("dividersX"));
  }
  // Keys the form does not know stay as stored.
  Json kept = source;
  // No form field has this key, so it can only survive if the writer starts from the stored
  // parameters.
  kept["params"]["pivotReach"] = 9;
  EXPECT_EQ(written(kept, Json{{"width", 200}})["pivotReach"], 9);
  EXPECT_EQ(written(kept, Json{{"width", 200}})["width"], 200);
}

TEST(ParamForms, OtherAdaptersKeepTheirFieldsMinimal) {
  Json tray = entrySource("bandeja");
  EXPECT_EQ(adapterOf(tray).values["innerWalls"], true);
  Json noWalls = adapterOf(tray).write(Json{{"innerWalls", false}, {"bottom", false}});
  EXPECT_EQ(noWalls["params"]["innerWalls"], false);
  EXPECT_EQ(noWalls["params"]["bottom"], false);
  EXPECT_EQ(adapterOf(noWalls).values["innerWalls"], false);
  // True is expressed by the missing key, so switching the walls back on must remove the stored
  // false.
  EXPECT_FALSE(written(noWalls, Json{{"innerWalls", true}}).contains("innerWalls"));

  Json rack = entrySource("estante");
  // 0.2 rounds to 0 and is raised to the one level a rack must have; 4.5 rounds up to 5.
  EXPECT_EQ(written(rack, Json{{"levels", 0.2}})["levels"], 1);
  EXPECT_EQ(written(rack, Json{{"levels", 4.5}})["levels"], 5);
  Json drawers = entrySource("cajonera");
  EXPECT_EQ(written(drawers, Json{{"drawers", -3}})["drawers"], 1);
  // Negative clearance becomes 0 and is stored, since 0 is a real setting for this field.
  EXPECT_EQ(written(drawers, Json{{"sideClearance", -1}})["sideClearance"], 0);

  Json lid = entrySource("tapa-t");
  // The 3 comes from the schema: the next check shows that the source itself stores no arm depth,
  // since writing 0 is ignored and adds none.
  EXPECT_EQ(adapterOf(lid).values["armDepth"], 3);
  EXPECT_FALSE(written(lid, Json{{"armDepth", 0}}).contains("armDepth"));
  EXPECT_EQ(written(lid, Json{{"armDepth", 4.5}})["armDepth"], 4.5);

  Json sliding = entrySource("tapa-deslizante");
  Json values = adapterOf(sliding).values;
  EXPECT_EQ(values["slidePlay"], 0.3);
  EXPECT_EQ(values["upperGuide"], true);
  Json changed = adapterOf(sliding).write(
      Json{{"rail", "sides"}, {"slidePlay", 0.5}, {"guideWidth", 6}, {"upperGuide", false}});
  EXPECT_EQ(changed["params"]["rail"], "sides");
  EXPECT_EQ(changed["params"]["slidePlay"], 0.5);
  EXPECT_EQ(changed["params"]["guideWidth"], 6);
  EXPECT_EQ(changed["params"]["upperGuide"], false);
  // Mixes an invalid choice with valid resets: "diagonal" must keep "sides", while the other two
  // keys return to automatic and disappear.
  Json back = written(changed, Json{{"rail", "diagonal"}, {"guideWidth", 0}, {"upperGuide", true}});
  EXPECT_EQ(back["rail"], "sides");
  EXPECT_FALSE(back.contains("guideWidth"));
  EXPECT_FALSE(back.contains("upperGuide"));

  Json truss = entrySource("truss");
  EXPECT_EQ(written(truss, Json{{"posts", 9.6}})["posts"], 10);
  // An unknown truss pattern is ignored, so the entry's "pratt" remains.
  EXPECT_EQ(written(truss, Json{{"pattern", "zigzag"}})["pattern"], "pratt");
  EXPECT_EQ(written(truss, Json{{"pattern", "x"}})["pattern"], "x");

  for (const char* kind : {"gear", "house", "sketch", "wheel", "polygon"}) {
    EXPECT_FALSE(formAdapterFor(Json{{"kind", kind}, {"params", Json::object()}})) << kind;
  }
  // A source without a kind gets no adapter, and neither does a real sketch entry.
  EXPECT_FALSE(formAdapterFor(Json::object()));
  EXPECT_FALSE(formAdapterFor(entrySource("disco")));
}

TEST(ParamForms, FlexBoxPatternFromTheHingeFields) {
  Json box = entrySource("caja-flexible");
  Json values = adapterOf(box).values;
  EXPECT_EQ(values["hingeFamily"], "recta");
  EXPECT_EQ(values["hingePitch"], 4);
  EXPECT_EQ(values["hingeCutWidth"], 1.5);
  EXPECT_EQ(values["lid"], "fixed");

  // Writing the defaults back stores no pattern at all.
  EXPECT_FALSE(written(box, values).contains("pattern"));
  // Another pitch does.
  Json pitched = adapterOf(box).write(Json{{"hingePitch", 5}, {"hingeSlits", 2.4}});
  EXPECT_EQ(pitched["params"]["pattern"],
            Json::parse(R"({"family":"recta","pitch":5,"bridge":3,"slits":2,"margin":4})"));
  // The wave family replaces the whole pattern, whatever the other fields say.
  Json wave =
      written(pitched, Json{{"hingeFamily", "onda"}, {"hingePitch", 9}, {"hingeAmplitude", 2}});
  // The preset's pitch 4 and amplitude 0.8 win over the 9 and 2 sent with the change of family.
  EXPECT_EQ(wave["pattern"], *hingePatternPreset("onda"));
  // Within the same family the fields apply, the cut width only where the family has one.
  Json diamond = adapterOf(box).write(Json{{"hingeFamily", "rombo"}});
  EXPECT_EQ(adapterOf(diamond).values["hingeCutWidth"], 1.5);
  EXPECT_EQ(adapterOf(diamond).values["hingePitch"], 2.2);
  // Naming the family the source already has is no change, so the cut width is applied; the
  // amplitude belongs to "onda" and must not be stored.
  Json wider = written(
      diamond, Json{{"hingeFamily", "rombo"}, {"hingeCutWidth", 2.5}, {"hingeAmplitude", 2}});
  EXPECT_EQ(wider["pattern"]["cutWidth"], 2.5);
  EXPECT_FALSE(wider["pattern"].contains("amplitude"));
  Json ellipse = adapterOf(box).write(Json{{"hingeFamily", "elipse"}});
  EXPECT_EQ(adapterOf(ellipse).values["hingeCutWidth"], 2);
  // An unknown family changes nothing of the pattern's family.
  EXPECT_EQ(written(diamond, Json{{"hingeFamily", "espiral"}})["pattern"]["family"], "rombo");
  // The lid is "fixed" or "none"; anything else keeps it.
  EXPECT_EQ(written(box, Json{{"lid", "none"}})["lid"], false);
  // "sliding" is a lid for the ordinary box but not for this one, so the stored true stays.
  EXPECT_EQ(written(box, Json{{"lid", "sliding"}})["lid"], true);
}

TEST(ParamForms, EveryFormReadsBackWhatItWrote) {
  for (const CatalogueEntry& entry : catalogue()) {
    if (!entry.params) continue;
    SCOPED_TRACE(entry.id);
    Json source = entry.make(nullptr);
    FormAdapter adapter = adapterOf(source);
    // One value per field and nothing more: a reader that adds a key without a field, or skips
    // one, fails here.
    ASSERT_EQ(adapter.values.size(), adapter.specs.size());
    // Every field set to a value of its own, away from the initial one where possible.
    Json values = adapter.values;
    for (const ParamSpec& spec : adapter.specs) {
      if (spec.kind == "number") {
        // Every number field must have a maximum. All of them are above 0, and those of the counts
        // are whole, so neither removal nor rounding changes them on the way.
        values[spec.key] = *spec.max;
      } else if (spec.kind == "boolean") {
        values[spec.key] = !spec.initial.get<bool>();
      } else {
        // The last option is never the initial one, except for the flex box lid, whose last option
        // is "fixed". For the flex box's family it is "serpentina", which triggers the change to
        // that preset.
        values[spec.key] = spec.options.back().value;
      }
    }
    Json rewritten = adapter.write(values);
    Json again = adapterOf(rewritten).values;
    for (const ParamSpec& spec : adapter.specs) {
      // A flex box switched to another family takes that family's preset whole.
      if (entry.id == "caja-flexible" && spec.key.rfind("hinge", 0) == 0) continue;
      EXPECT_EQ(again[spec.key], values[spec.key]) << spec.key;
    }
  }
}

}  // namespace
}  // namespace varkel
