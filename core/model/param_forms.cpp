// The form schemas of the generators that share the generic parameter panel, and their adapters.
#include "model/param_forms.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/document.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns a source's stored parameters into form values, and edited form values back into a new
// source. formAdapterFor picks a schema by the source's kind, fills one value per field from the
// stored parameters and pairs them with a writer. The writer gets a fresh copy of the parameters
// and changes only keys the form supplies with the expected type, so partial forms work and
// parameters without a field survive. Several settings are removed instead of stored when they
// equal their automatic value, and then read back as the schema's initial value, so schemas,
// readers and writers must agree on those defaults.
ParamSpec numberField(std::string key, std::string label, double initial, double min, double max,
                      double step, std::vector<ParamCondition> when = {}) {
  // The braces fill ParamSpec in member order, so reordering its members means changing the three
  // initialisers in these helpers too. The empty pair is the option list, which a number has no
  // use for.
  ParamSpec spec{std::move(key), std::move(label), "number", initial, min, max, step, "mm", {},
                 std::move(when)};
  return spec;
}

// A count stays of kind "number", so storedValues and toJson treat it like any other number. The
// step of 1 only describes the input; rounding to whole values happens in the writers.
ParamSpec countField(std::string key, std::string label, double initial, double min, double max,
                     std::vector<ParamCondition> when = {}) {
  ParamSpec spec =
      numberField(std::move(key), std::move(label), initial, min, max, 1, std::move(when));
  spec.unit = "";
  return spec;
}

ParamSpec choiceField(std::string key, std::string label, std::string initial,
                      std::vector<ParamOption> options, std::vector<ParamCondition> when = {}) {
  // The three empty pairs leave min, max and step unset, so toJson omits them for a choice.
  return ParamSpec{
      std::move(key),     std::move(label), "choice", std::move(initial), {}, {}, {}, "",
      std::move(options), std::move(when)};
}

// The initial value is held as a JSON boolean, the type storedValues demands before it accepts a
// stored value for this field.
ParamSpec booleanField(std::string key, std::string label, bool initial,
                       std::vector<ParamCondition> when = {}) {
  return ParamSpec{std::move(key), std::move(label), "boolean", initial, {}, {}, {}, "", {},
                   std::move(when)};
}

// String(value) for a form value; an absent value reads "undefined".
std::string textOf(const Json* value) {
  // No condition in these schemas lists "undefined", so a field that depends on a missing key is
  // hidden.
  if (!value) return "undefined";
  if (value->is_string()) return value->get<std::string>();
  if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
  if (value->is_number()) return jsNumber(value->get<double>());
  if (value->is_null()) return "null";
  return jsonStringify(*value);
}

// Compares contents, exactly and with case, because the left side is a std::string and not a
// pointer.
bool oneOf(const std::string& text, std::initializer_list<const char*> choices) {
  return std::any_of(choices.begin(), choices.end(), [&](const char* c) { return text == c; });
}

// An empty result tells the writers to leave the stored parameter alone. Text is not parsed, so
// "3" counts as no number at all.
std::optional<double> finiteNumber(const Json& values, std::string_view key) {
  const Json* value = member(values, key);
  if (!value || !value->is_number()) return std::nullopt;
  const double x = value->get<double>();
  // NaN and infinity can sit in a Json value in memory, but JSON text has no number for them, so
  // they must not reach the stored parameters.
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

std::optional<std::string> textValue(const Json& values, std::string_view key) {
  const Json* value = member(values, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Only a real boolean counts; 0, 1 or "true" give an empty result and so change nothing.
std::optional<bool> booleanValue(const Json& values, std::string_view key) {
  const Json* value = member(values, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

// Does nothing when the key is missing, so writers can remove a field without checking whether the
// source stored it.
void erase(Json& params, std::string_view key) {
  auto it = params.find(key);
  if (it != params.end()) params.erase(it);
}

// Takes the form's number as it is; anything but a finite number keeps the stored one.
void takeNumbers(Json& params, const Json& values, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    // The schema's min and max are not consulted; the number is stored exactly as the form gives
    // it.
    if (std::optional<double> x = finiteNumber(values, key)) params[key] = *x;
  }
}

// Automatic fields: stored when positive, removed at 0 (and below).
void takePositiveOrRemove(Json& params, const Json& values,
                          std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    std::optional<double> x = finiteNumber(values, key);
    // No number means "not edited" and keeps the stored value, unlike an explicit 0, which removes
    // it.
    if (!x) continue;
    if (*x > 0) {
      params[key] = *x;
    } else {
      // Every field handled this way has 0 as its initial value in the schema, so the removed key
      // still shows as 0 when the form is read again.
      erase(params, key);
    }
  }
}

// A count rounded and kept at least `least`.
void takeCount(Json& params, const Json& values, const char* key, double least) {
  if (std::optional<double> x = finiteNumber(values, key)) {
    // Rounding comes first, then the lower limit: with a least of 1, 0.2 rounds to 0 and is raised
    // to 1, while 4.5 becomes 5.
    params[key] = std::max(least, jsRound(*x));
  }
}

// Returns a copy in both cases, so a writer can change it freely. Missing or malformed params
// become an empty object, which makes the readers fall back to initial values.
Json paramsOf(const Json& source) {
  const Json* params = member(source, "params");
  return params && params->is_object() ? *params : Json::object();
}

// Copies the whole source first, so its kind and everything else beside "params" carries over
// unchanged.
Json withParams(const Json& source, Json params) {
  Json out = source;
  out["params"] = std::move(params);
  return out;
}

// Each field's stored value when it has the field's type, else its initial value.
Json storedValues(const std::vector<ParamSpec>& specs, const Json& params) {
  Json values = Json::object();
  for (const ParamSpec& spec : specs) {
    const Json* stored = member(params, spec.key);
    // Only the type is tested. A stored text outside the option list is still passed on, while a
    // width stored as the text "200" is replaced by the initial number.
    bool fits = stored && ((spec.kind == "number" && stored->is_number()) ||
                           (spec.kind == "choice" && stored->is_string()) ||
                           (spec.kind == "boolean" && stored->is_boolean()));
    values[spec.key] = fits ? *stored : spec.initial;
  }
  return values;
}

using Writer = Json (*)(Json params, const Json& values);

// The reader has already run by now: the adapter holds its finished values and only the writer is
// called later.
FormAdapter adapterOf(const Json& source, std::vector<ParamSpec> specs, Json values,
                      Writer writer) {
  FormAdapter adapter;
  adapter.specs = std::move(specs);
  adapter.values = std::move(values);
  // The source is captured by value, so the adapter may outlive the argument. Every call starts
  // again from that captured source, so two writes do not add up; to chain edits, build a new
  // adapter from the first result.
  adapter.write = [source, writer](const Json& form) {
    return withParams(source, writer(paramsOf(source), form));
  };
  return adapter;
}

// Box ---------------------------------------------------------------------------------------

Json readBox(const std::vector<ParamSpec>& specs, const Json& params) {
  Json values = storedValues(specs, params);
  const Json* style = member(params, "lidStyle");
  // Two stored parameters, the boolean lid and the text lidStyle, fold into one choice.
  // storedValues cannot do this, since a boolean does not fit a choice field. For example, lid
  // false with lidStyle "tray" reads "none", and a box with neither reads "fixed".
  values["lid"] = boolOr(member(params, "lid"), true)
                      ? (style && style->is_string() ? style->get<std::string>() : "fixed")
                      : "none";
  return values;
}

// Fields are written whether or not their conditions currently show them, so a pivot setting
// present in the form is stored even while another lid is selected.
Json writeBox(Json p, const Json& v) {
  takeNumbers(p, v, {"width", "depth", "height", "fingerWidth"});
  if (std::optional<std::string> lid = textValue(v, "lid")) {
    if (*lid == "none") {
      // lidStyle stays as it was; readBox ignores it while lid is false.
      p["lid"] = false;
    } else {
      p["lid"] = true;
      // Any unlisted text, "fixed" included, ends as "fixed". A new lid style therefore has to be
      // added here as well as to the options in boxSchema.
      p["lidStyle"] = oneOf(*lid, {"sliding", "hinged", "tray", "pivot"}) ? *lid : "fixed";
    }
  }
  // dividerHeight goes back to "up to the top" at 0 like every other automatic field.
  takePositiveOrRemove(p, v, {"lidDrop", "lockHeight", "lidPlay", "lidSkirt", "dividerHeight"});
  if (std::optional<std::string> lock = textValue(v, "lidLock")) {
    // "no" is never stored: it and any unknown text remove the key, and the schema's initial "no"
    // shows again.
    if (oneOf(*lock, {"pestana", "candado"})) {
      p["lidLock"] = *lock;
    } else {
      erase(p, "lidLock");
    }
  }
  if (std::optional<std::string> ears = textValue(v, "lidEars")) {
    // "arriba" is the initial value, so only the other position is worth storing.
    if (*ears == "atras") {
      p["lidEars"] = "atras";
    } else {
      erase(p, "lidEars");
    }
  }
  if (std::optional<bool> lip = booleanValue(v, "lidLip")) {
    if (*lip) {
      p["lidLip"] = true;
    } else {
      erase(p, "lidLip");
    }
  }
  for (const char* key : {"dividersX", "dividersY"}) {
    std::optional<double> x = finiteNumber(v, key);
    if (!x) continue;
    // Rounded before the test against 0, so 2.6 stores 3, while 0.4 and -2 both end at 0 and
    // remove the key.
    const double n = std::max(0.0, jsRound(*x));
    if (n > 0) {
      p[key] = n;
    } else {
      erase(p, key);
    }
  }
  return p;
}

// Tray, racks, lids ---------------------------------------------------------------------------

Json writeTray(Json p, const Json& v) {
  takeNumbers(p, v, {"width", "depth", "height", "rimWidth", "fingerWidth"});
  // Stored for true and false alike, unlike innerWalls below, where true is the initial value and
  // is expressed by leaving the key out.
  if (std::optional<bool> bottom = booleanValue(v, "bottom")) p["bottom"] = *bottom;
  if (std::optional<bool> inner = booleanValue(v, "innerWalls")) {
    if (*inner) {
      erase(p, "innerWalls");
    } else {
      p["innerWalls"] = false;
    }
  }
  return p;
}

Json writeStorageRack(Json p, const Json& v) {
  takeNumbers(p, v, {"innerWidth", "depth", "levelHeight", "fingerWidth"});
  // A rack keeps at least one level, matching the field's minimum in storageRackSchema.
  takeCount(p, v, "levels", 1);
  return p;
}

Json writeDrawerRack(Json p, const Json& v) {
  takeNumbers(p, v, {"drawerWidth", "drawerDepth", "drawerHeight", "fingerWidth"});
  takeCount(p, v, "drawers", 1);
  if (std::optional<double> x = finiteNumber(v, "sideClearance")) {
    // Here 0 is a real setting and not "automatic", because the initial value is 0.5. It is
    // therefore stored, and negative input is raised to 0.
    p["sideClearance"] = std::max(0.0, *x);
  }
  return p;
}

Json writeTLid(Json p, const Json& v) {
  takeNumbers(p, v, {"width", "depth", "armReach"});
  // Zero or less is ignored and not treated as a removal, so an earlier positive arm depth stays
  // in place.
  if (std::optional<double> x = finiteNumber(v, "armDepth"); x && *x > 0) p["armDepth"] = *x;
  return p;
}

Json writeSlidingLid(Json p, const Json& v) {
  takeNumbers(p, v, {"openingWidth", "openingDepth", "slidePlay"});
  // An unknown rail keeps the stored one, in contrast to the box lid, where unknown text falls
  // back to "fixed".
  if (std::optional<std::string> rail = textValue(v, "rail");
      rail && oneOf(*rail, {"u", "sides"})) {
    p["rail"] = *rail;
  }
  takePositiveOrRemove(p, v, {"guideWidth", "lidOverhang"});
  if (std::optional<bool> upper = booleanValue(v, "upperGuide")) {
    // Only false is stored; a missing key reads as true through the schema's initial value.
    if (*upper) {
      erase(p, "upperGuide");
    } else {
      p["upperGuide"] = false;
    }
  }
  return p;
}

Json writeTruss(Json p, const Json& v) {
  takeNumbers(p, v, {"length", "height", "chord", "member"});
  // Rounded like the other counts, so 9.6 becomes 10.
  if (std::optional<double> x = finiteNumber(v, "posts")) p["posts"] = jsRound(*x);
  if (std::optional<std::string> pattern = textValue(v, "pattern");
      pattern && oneOf(*pattern, {"pratt", "howe", "warren", "x"})) {
    p["pattern"] = *pattern;
  }
  return p;
}

// Flex box ----------------------------------------------------------------------------------

std::string familyOf(const Json& pattern) {
  const Json* family = member(pattern, "family");
  return family && family->is_string() ? family->get<std::string>() : "recta";
}

// Gives the flex code a whole pattern object to work on even when the source stores none. The
// dereference relies on hingePatternPreset knowing "recta".
Json storedPattern(const Json& params) {
  const Json* pattern = member(params, "pattern");
  return pattern && pattern->is_object() ? *pattern : *hingePatternPreset("recta");
}

// Fallback for a pattern stored without a cutWidth. The numbers equal those in the "rombo" and
// "elipse" presets and should move together with them.
double defaultCutWidth(const std::string& family) { return family == "elipse" ? 2 : 1.5; }

// The hinge fields are flat in the form but live in the nested "pattern" object, so storedValues
// only seeds them and the lines below overwrite each one.
Json readFlexBox(const std::vector<ParamSpec>& specs, const Json& params) {
  Json values = storedValues(specs, params);
  values["lid"] = boolOr(member(params, "lid"), true) ? "fixed" : "none";
  const Json pattern = storedPattern(params);
  const std::string family = familyOf(pattern);
  values["hingeFamily"] = family;
  // The other families have no cut width. They get the schema's initial 1.5, so the hidden field
  // still has a value.
  values["hingeCutWidth"] = family == "rombo" || family == "elipse"
                                ? numberOr(member(pattern, "cutWidth"), defaultCutWidth(family))
                                : 1.5;
  // The fallbacks repeat the schema's initial values: pitch, bridge and slits also match the
  // "recta" preset, amplitude and wavelength the "onda" preset.
  values["hingePitch"] = numberOr(member(pattern, "pitch"), 4);
  values["hingeBridge"] = numberOr(member(pattern, "bridge"), 3);
  values["hingeSlits"] = numberOr(member(pattern, "slits"), 3);
  values["hingeAmplitude"] = numberOr(member(pattern, "amplitude"), 0.8);
  values["hingeWavelength"] = numberOr(member(pattern, "wavelength"), 5);
  return values;
}

// True for the pattern a source without one would get. The -1 fallbacks make a missing number
// count as different from the default. The margin needs no test, because writeFlexBox only uses
// the answer when the pattern came from a preset.
bool isDefaultPattern(const Json& pattern) {
  return familyOf(pattern) == "recta" && !member(pattern, "cutWidth") &&
         numberOr(member(pattern, "pitch"), -1) == 4 &&
         numberOr(member(pattern, "bridge"), -1) == 3 &&
         numberOr(member(pattern, "slits"), -1) == 3;
}

Json writeFlexBox(Json p, const Json& v) {
  takeNumbers(p, v, {"width", "depth", "height", "radius"});
  if (std::optional<std::string> lid = textValue(v, "lid")) {
    // Two separate tests instead of an else, so any other text leaves the stored lid untouched.
    if (*lid == "none") p["lid"] = false;
    if (*lid == "fixed") p["lid"] = true;
  }
  // Taken before anything is written to p. The member test comes first because indexing a missing
  // key on a non-const Json would insert a null there.
  const bool hadPattern = member(p, "pattern") && p["pattern"].is_object();
  Json pattern = storedPattern(p);
  const std::string family = familyOf(pattern);
  std::optional<std::string> chosen = textValue(v, "hingeFamily");
  std::optional<Json> preset = chosen ? hingePatternPreset(*chosen) : std::nullopt;
  // A change of family takes the new preset whole and ignores the hinge numbers sent along, which
  // were set for the old family. Going from "recta" to "onda" with hingePitch 9 gives pitch 4. An
  // unknown family has no preset, so it lands in the other branch and keeps the stored family.
  if (chosen && *chosen != family && preset) {
    pattern = *preset;
  } else {
    if (std::optional<double> x = finiteNumber(v, "hingePitch")) pattern["pitch"] = *x;
    if (std::optional<double> x = finiteNumber(v, "hingeBridge")) pattern["bridge"] = *x;
    if (std::optional<double> x = finiteNumber(v, "hingeSlits")) {
      pattern["slits"] = std::max(1.0, jsRound(*x));
    }
    // Only these two families use a cut width; writing it for "recta" would also make
    // isDefaultPattern fail and force a pattern into the source.
    if (family == "rombo" || family == "elipse") {
      if (std::optional<double> x = finiteNumber(v, "hingeCutWidth")) pattern["cutWidth"] = *x;
    }
    if (family == "onda") {
      if (std::optional<double> x = finiteNumber(v, "hingeAmplitude")) pattern["amplitude"] = *x;
      if (std::optional<double> x = finiteNumber(v, "hingeWavelength")) pattern["wavelength"] = *x;
    }
  }
  // Saving an untouched form must not add a pattern to a source that had none. A pattern that was
  // already stored stays explicit, even when edits bring it back to the default numbers.
  if (!hadPattern && isDefaultPattern(pattern)) {
    erase(p, "pattern");
  } else {
    p["pattern"] = std::move(pattern);
  }
  return p;
}

}  // namespace

// All conditions must hold, while the values inside one condition are alternatives; without
// conditions the field is shown. Only the field's own conditions count, not those of the field it
// depends on. That is why lockHeight names the lid as well as the lock: a leftover "candado" under
// a "fixed" lid must not show it.
bool isFieldVisible(const ParamSpec& spec, const Json& values) {
  for (const ParamCondition& condition : spec.when) {
    const std::string text = textOf(member(values, condition.key));
    if (std::find(condition.values.begin(), condition.values.end(), text) ==
        condition.values.end()) {
      return false;
    }
  }
  return true;
}

// The fallback is returned as given, so it may itself be NaN.
double readNumber(const Json& values, std::string_view key, double fallback) {
  return finiteNumber(values, key).value_or(fallback);
}

// Without the lid choice only that one field is dropped. The fields that depend on "lid" remain,
// so the values passed to isFieldVisible must still carry it for them to show.
std::vector<ParamSpec> boxSchema(bool withLidChoice) {
  const std::vector<ParamCondition> pivot = {{"lid", {"pivot"}}};
  const std::vector<ParamCondition> hinged = {{"lid", {"hinged"}}};
  const std::vector<ParamCondition> tray = {{"lid", {"tray"}}};
  std::vector<ParamSpec> specs = {
      numberField("width", "Ancho", 180, 40, 600, 1),
      numberField("depth", "Fondo", 110, 40, 600, 1),
      numberField("height", "Alto", 70, 20, 400, 1),
  };
  if (withLidChoice) {
    specs.push_back(choiceField("lid", "Tapa", "fixed",
                                {{"none", "Sin tapa"},
                                 {"fixed", "Con tapa"},
                                 {"sliding", "Deslizante"},
                                 {"hinged", "Batiente"},
                                 {"tray", "Bandeja"},
                                 {"pivot", "Pivotante"}}));
  }
  // Kept apart so that the lid choice can go between the dimensions and the fields that depend on
  // it. The initial 0, "no", "arriba" and false stand for keys writeBox leaves out.
  std::vector<ParamSpec> rest = {
      numberField("lidDrop", "Rebaje de la tapa pivotante (0 = automático)", 0, 0, 60, 0.5, pivot),
      choiceField("lidLock", "Seguro de la tapa pivotante", "no",
                  {{"no", "Sin seguro"}, {"pestana", "Pestaña"}, {"candado", "Para candado"}},
                  pivot),
      numberField("lockHeight", "Alto de la pestaña sobre la tapa (0 = automático)", 0, 0, 60, 0.5,
                  {{"lid", {"pivot"}}, {"lidLock", {"pestana", "candado"}}}),
      choiceField("lidEars", "Oreja del eje", "arriba", {{"arriba", "Arriba"}, {"atras", "Atrás"}},
                  hinged),
      booleanField("lidLip", "Labio de la tapa", false, hinged),
      numberField("lidSkirt", "Faldón de la tapa bandeja", 0, 0, 200, 1, tray),
      numberField("lidPlay", "Holgura de la tapa (0 = automática)", 0, 0, 3, 0.1, tray),
      numberField("fingerWidth", "Diente objetivo", 15, 5, 40, 1),
      countField("dividersX", "Divisiones a lo ancho", 0, 0, 8),
      countField("dividersY", "Divisiones a lo largo", 0, 0, 8),
      numberField("dividerHeight", "Alto de divisiones (0 = hasta arriba)", 0, 0, 400, 1),
  };
  specs.insert(specs.end(), rest.begin(), rest.end());
  return specs;
}

// innerWalls has to start as true, because writeTray removes the key for true.
std::vector<ParamSpec> traySchema() {
  return {
      numberField("width", "Ancho", 180, 40, 800, 1),
      numberField("depth", "Largo", 110, 40, 800, 1),
      numberField("height", "Alto", 35, 10, 300, 1),
      numberField("rimWidth", "Ancho del borde", 18, 3, 120, 1),
      booleanField("bottom", "Con fondo", true),
      booleanField("innerWalls", "Laterales interiores", true),
      numberField("fingerWidth", "Diente objetivo", 15, 5, 40, 1),
  };
}

std::vector<ParamSpec> storageRackSchema() {
  return {
      numberField("innerWidth", "Ancho interior", 160, 40, 800, 1),
      numberField("depth", "Profundidad", 120, 40, 600, 1),
      countField("levels", "Niveles", 3, 1, 12),
      numberField("levelHeight", "Altura de nivel", 70, 20, 400, 1),
      numberField("fingerWidth", "Diente objetivo", 15, 5, 40, 1),
  };
}

std::vector<ParamSpec> drawerRackSchema() {
  return {
      numberField("drawerWidth", "Ancho del cajón", 150, 40, 800, 1),
      numberField("drawerDepth", "Profundidad", 120, 40, 600, 1),
      countField("drawers", "Cajones", 3, 1, 12),
      numberField("drawerHeight", "Alto del cajón", 60, 20, 400, 1),
      numberField("sideClearance", "Holgura por lado", 0.5, 0, 3, 0.1),
      numberField("fingerWidth", "Diente objetivo", 15, 5, 40, 1),
  };
}

// Shows an arm depth of 3 for a source that stores none.
std::vector<ParamSpec> tLidSchema() {
  return {
      numberField("width", "Ancho", 180, 30, 600, 1),
      numberField("depth", "Fondo", 110, 30, 600, 1),
      numberField("armReach", "Largo de brazo", 16, 3, 60, 1),
      numberField("armDepth", "Ancho de brazo", 3, 2, 20, 0.5),
  };
}

std::vector<ParamSpec> slidingLidSchema() {
  return {
      numberField("openingWidth", "Ancho de apertura", 150, 20, 800, 1),
      numberField("openingDepth", "Fondo de apertura", 100, 20, 800, 1),
      choiceField("rail", "Carril", "u",
                  {{"u", "En U (laterales + fondo)"}, {"sides", "Solo laterales"}}),
      numberField("slidePlay", "Holgura de deslizamiento", 0.3, 0.2, 6, 0.05),
      numberField("guideWidth", "Ancho de carril (0 = auto)", 0, 0, 60, 0.5),
      numberField("lidOverhang", "Frente sobresaliente (0 = al ras)", 0, 0, 50, 0.5),
      booleanField("upperGuide", "Guía superior", true),
  };
}

// The hinge defaults are also spelled out in hingePatternPreset, readFlexBox and isDefaultPattern;
// a change in one place has to be made in all of them. Slits are hidden for "serpentina" only.
std::vector<ParamSpec> flexBoxSchema() {
  return {
      numberField("width", "Largo", 180, 60, 580, 1),
      numberField("depth", "Ancho", 110, 40, 380, 1),
      numberField("height", "Alto", 70, 20, 380, 1),
      numberField("radius", "Radio de esquinas", 25, 9, 150, 1),
      choiceField("lid", "Tapa", "fixed", {{"none", "Sin tapa"}, {"fixed", "Con tapa"}}),
      choiceField("hingeFamily", "Patrón", "recta",
                  {{"recta", "Línea recta"},
                   {"rombo", "Rombo"},
                   {"elipse", "Elipse apuntada"},
                   {"onda", "Onda"},
                   {"serpentina", "Serpentina"}}),
      numberField("hingeCutWidth", "Ancho del corte", 1.5, 0.5, 6, 0.1,
                  {{"hingeFamily", {"rombo", "elipse"}}}),
      numberField("hingePitch", "Paso entre columnas", 4, 1.5, 15, 0.1),
      numberField("hingeBridge", "Ligamento", 3, 1, 10, 0.5),
      countField("hingeSlits", "Hendiduras por columna", 3, 1, 8,
                 {{"hingeFamily", {"recta", "rombo", "elipse", "onda"}}}),
      numberField("hingeAmplitude", "Amplitud de la onda", 0.8, 0.2, 3, 0.1,
                  {{"hingeFamily", {"onda"}}}),
      numberField("hingeWavelength", "Largo de onda", 5, 2, 20, 0.5, {{"hingeFamily", {"onda"}}}),
  };
}

// Each pattern offered here must also be in writeTruss's list, or choosing it would have no
// effect.
std::vector<ParamSpec> trussSchema() {
  return {
      numberField("length", "Largo", 300, 60, 1200, 1),
      numberField("height", "Alto", 60, 20, 400, 1),
      countField("posts", "Parantes", 7, 2, 40),
      choiceField("pattern", "Diagonales", "pratt",
                  {{"pratt", "Pratt"}, {"howe", "Howe"}, {"warren", "Warren"}, {"x", "Cruz"}}),
      numberField("chord", "Ancho de cordón", 8, 2, 60, 0.5),
      numberField("member", "Ancho de barras", 5, 2, 40, 0.5),
  };
}

std::optional<FormAdapter> formAdapterFor(const Json& source) {
  const Json* kindValue = member(source, "kind");
  if (!kindValue || !kindValue->is_string()) return std::nullopt;
  const std::string& kind = kindValue->get_ref<const std::string&>();
  const Json params = paramsOf(source);
  auto plain = [&](std::vector<ParamSpec> specs, Writer writer) {
    // Read before specs is moved into the adapter, since the reader needs the fields; the box and
    // flex-box branches keep the same order.
    Json values = storedValues(specs, params);
    return adapterOf(source, std::move(specs), std::move(values), writer);
  };
  // Box and flex-box have readers of their own because their form values do not map one to one
  // onto stored parameters.
  if (kind == "box") {
    std::vector<ParamSpec> specs = boxSchema();
    Json values = readBox(specs, params);
    return adapterOf(source, std::move(specs), std::move(values), writeBox);
  }
  if (kind == "flex-box") {
    std::vector<ParamSpec> specs = flexBoxSchema();
    Json values = readFlexBox(specs, params);
    return adapterOf(source, std::move(specs), std::move(values), writeFlexBox);
  }
  if (kind == "tray") return plain(traySchema(), writeTray);
  if (kind == "storage-rack") return plain(storageRackSchema(), writeStorageRack);
  if (kind == "drawer-rack") return plain(drawerRackSchema(), writeDrawerRack);
  if (kind == "t-lid") return plain(tLidSchema(), writeTLid);
  if (kind == "sliding-lid") return plain(slidingLidSchema(), writeSlidingLid);
  if (kind == "truss") return plain(trussSchema(), writeTruss);
  return std::nullopt;
}

Json toJson(const ParamSpec& spec) {
  Json out{
      {"key", spec.key}, {"label", spec.label}, {"kind", spec.kind}, {"initial", spec.initial}};
  if (spec.min) out["min"] = *spec.min;
  if (spec.max) out["max"] = *spec.max;
  if (spec.step) out["step"] = *spec.step;
  // Depends on the kind and not on the text, so counts carry an empty unit while choices and
  // booleans have no unit key.
  if (spec.kind == "number") out["unit"] = spec.unit;
  if (!spec.options.empty()) {
    Json options = Json::array();
    for (const ParamOption& o : spec.options) {
      options.push_back(Json{{"value", o.value}, {"label", o.label}});
    }
    out["options"] = std::move(options);
  }
  if (!spec.when.empty()) {
    Json when = Json::array();
    for (const ParamCondition& c : spec.when)
      when.push_back(Json{{"key", c.key}, {"values", c.values}});
    out["when"] = std::move(when);
  }
  return out;
}

std::optional<Json> hingePatternPreset(std::string_view family) {
  // Builds the part all families share, with a margin of 4; families with extra numbers add them
  // to the result.
  auto preset = [&](double pitch, double bridge, double slits) {
    return Json{
        {"family", family}, {"pitch", pitch}, {"bridge", bridge}, {"slits", slits}, {"margin", 4}};
  };
  if (family == "recta") return preset(4, 3, 3);
  if (family == "rombo") {
    Json p = preset(2.2, 4, 3);
    p["cutWidth"] = 1.5;
    return p;
  }
  if (family == "elipse") {
    Json p = preset(3, 4, 3);
    p["cutWidth"] = 2;
    return p;
  }
  if (family == "onda") {
    Json p = preset(4, 3, 3);
    p["amplitude"] = 0.8;
    p["wavelength"] = 5;
    return p;
  }
  if (family == "serpentina") return preset(3, 3.5, 1);
  return std::nullopt;
}

}  // namespace varkel
