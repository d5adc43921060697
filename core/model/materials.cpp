// Material presets, the acrylic colour catalogue and material assignment to shapes and parts.
#include "model/materials.h"

#include <algorithm>
#include <unordered_set>

#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {

namespace {

// Works on material records kept as JSON and decides which one applies to a shape. A document
// holds its default under `material` and further records by id under `materials`; shapes and their
// parts store only ids, in `materialId` and `partMaterials`. The setters register a record before
// storing its id, and drop the id where it would merely repeat what already applies. Lookups fall
// back to the default when an id has no record. An acrylic colour is part of the material id
// itself, written after a "~".
std::string stringMember(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Presets differ only in these arguments; the sheet and `bendK` are the same for each, and
// `hingeTwist` is left out, so `readMaterial` gives 0 for it.
Json preset(const char* id, const char* name, double thickness, double kerf, double cutSpeed) {
  Json m = Json::object();
  m["id"] = id;
  m["name"] = name;
  m["thickness"] = thickness;
  m["kerf"] = kerf;
  m["sheet"] = defaultSheet();
  m["bendK"] = 0.5;
  m["cutSpeed"] = cutSpeed;
  return m;
}

// Gives the whole text when the separator is absent, so an uncoloured id such as "acr-3" passes
// through unchanged.
std::string beforeFirst(const std::string& text, std::string_view separator) {
  size_t at = text.find(separator);
  return at == std::string::npos ? text : text.substr(0, at);
}

}  // namespace

// A number missing from the record reads as 0, not as the 600, 400 and 5 that a fresh SheetSize
// starts with.
SheetSize readSheet(const Json& sheet) {
  SheetSize s;
  s.width = numberOr(member(sheet, "width"), 0);
  s.height = numberOr(member(sheet, "height"), 0);
  s.margin = numberOr(member(sheet, "margin"), 0);
  return s;
}

MaterialInfo readMaterial(const Json& material) {
  MaterialInfo m;
  m.id = stringMember(material, "id");
  m.name = stringMember(material, "name");
  m.thickness = numberOr(member(material, "thickness"), 0);
  m.kerf = numberOr(member(material, "kerf"), 0);
  m.bendK = numberOr(member(material, "bendK"), 0);
  m.cutSpeed = numberOr(member(material, "cutSpeed"), 0);
  m.hingeTwist = numberOr(member(material, "hingeTwist"), 0);
  // Without a `sheet` member the struct's own defaults stay, unlike a sheet that is present but
  // incomplete.
  if (const Json* s = member(material, "sheet")) m.sheet = readSheet(*s);
  return m;
}

Json defaultSheet() { return Json{{"width", 600}, {"height", 400}, {"margin", 5}}; }

Json defaultFit() { return Json{{"clearance", 0.1}}; }

const std::vector<Json>& materialPresets() {
  // Built once on first use and kept for the run, so the references `materialPreset` returns stay
  // valid.
  static const std::vector<Json> presets = {
      preset("ply-3", "Contrachapado 3 mm", 3, 0.15, 20),
      preset("ply-4", "Contrachapado 4 mm", 4, 0.18, 14),
      preset("mdf-3", "MDF 3 mm", 3, 0.2, 18),
      preset("acr-3", "Acrilico 3 mm", 3, 0.25, 12),
      preset("card-2", "Carton gris 2 mm", 2, 0.1, 40),
  };
  return presets;
}

const Json& materialPreset(std::string_view id) {
  for (const Json& m : materialPresets()) {
    if (m["id"] == id) return m;
  }
  throw DocumentError("no existe el material " + std::string(id));
}

const std::vector<AcrylicKind>& acrylicKinds() {
  static const std::vector<AcrylicKind> kinds = {
      {"transparente", "Transparente"}, {"opal", "Opal"},     {"solido", "Sólido"},
      {"ahumado", "Ahumado"},           {"espejo", "Espejo"}, {"fluor", "Fluorescente"},
  };
  return kinds;
}

const std::vector<AcrylicColour>& acrylicColours() {
  // The first field is what follows "~" in a coloured material's id, and the third matches an id
  // in `acrylicKinds`. Renaming a colour id would leave saved materials that carry it without a
  // colour.
  static const std::vector<AcrylicColour> colours = {
      {"incoloro", "Incoloro", "transparente", "#cfeef6", 0.3},
      {"rojo-t", "Rojo transparente", "transparente", "#e0303a", 0.55},
      {"azul-t", "Azul transparente", "transparente", "#2f6fe0", 0.55},
      {"verde-t", "Verde transparente", "transparente", "#27a85a", 0.55},
      {"amarillo-t", "Amarillo transparente", "transparente", "#f2c318", 0.55},
      {"naranja-t", "Naranja transparente", "transparente", "#f07a1a", 0.55},
      {"rosa-t", "Rosa transparente", "transparente", "#e85a9c", 0.55},
      {"ambar-t", "Ámbar transparente", "transparente", "#d9901c", 0.55},
      {"opal", "Blanco opal", "opal", "#f4f2ec", 0.85},
      {"negro", "Negro", "solido", "#1d1d1f", 1},
      {"blanco", "Blanco", "solido", "#f7f7f5", 1},
      {"rojo", "Rojo", "solido", "#c8202a", 1},
      {"azul", "Azul", "solido", "#1f4fb8", 1},
      {"verde", "Verde", "solido", "#1e8a47", 1},
      {"amarillo", "Amarillo", "solido", "#f0c020", 1},
      {"humo", "Gris humo", "ahumado", "#4a4d52", 0.6},
      {"bronce", "Bronce", "ahumado", "#7a5a38", 0.6},
      {"espejo-plata", "Espejo plata", "espejo", "#d9dde2", 1},
      {"espejo-oro", "Espejo dorado", "espejo", "#d4af37", 1},
      {"fluor-verde", "Fluorescente verde", "fluor", "#62f23a", 0.7},
      {"fluor-naranja", "Fluorescente naranja", "fluor", "#ff7a1c", 0.7},
      {"fluor-rosa", "Fluorescente rosa", "fluor", "#ff3d9a", 0.7},
  };
  return colours;
}

bool isAcrylic(const Json& material) {
  // A search limited to position 0 is a prefix test, so "acr-3" and "acr-3~humo" both count.
  return beforeFirst(stringMember(material, "id"), "~").rfind("acr", 0) == 0;
}

// Gives nothing for an id without "~" or with a colour the catalogue lacks. The part before "~" is
// not examined.
std::optional<AcrylicColour> colourOf(const Json& material) {
  std::string id = stringMember(material, "id");
  size_t tilde = id.find('~');
  if (tilde == std::string::npos) return std::nullopt;
  std::string colourId = id.substr(tilde + 1);
  for (const AcrylicColour& c : acrylicColours()) {
    if (c.id == colourId) return c;
  }
  return std::nullopt;
}

Json colouredVariant(const Json& material, const AcrylicColour& colour) {
  Json copy = material;
  // Cuts any earlier colour before adding the new one, so recolouring does not pile up suffixes:
  // "acr-3~rojo" with azul becomes "acr-3~azul". The name is treated the same way, and thickness,
  // kerf and the rest carry over.
  copy["id"] = beforeFirst(stringMember(material, "id"), "~") + "~" + colour.id;
  copy["name"] =
      beforeFirst(stringMember(material, "name"), " \u00B7 ") + " \u00B7 " + colour.nombre;
  return copy;
}

// Returns a reference into the document, or to a static empty object when there is no default, so
// the document must outlive its use.
const Json& materialOf(const Document& doc, const Node& node) {
  static const Json kNone = Json::object();
  const Json* fallback = doc->field("material");
  const Json& base = fallback ? *fallback : kNone;
  std::optional<std::string> id = node.isShape() ? node.stringField("materialId") : std::nullopt;
  // A shape naming the default's id gets the default record itself, without a look in `materials`.
  if (!id || *id == stringMember(base, "id")) return base;
  const Json* materials = doc->field("materials");
  const Json* entry = materials ? member(*materials, *id) : nullptr;
  return entry ? *entry : base;
}

// The pointers lead into the document's own records and last only as long as it does. Without a
// default material the list is empty, whatever the shapes name.
std::vector<const Json*> materialsInUse(const Document& doc) {
  std::vector<const Json*> out;
  const Json* base = doc->field("material");
  if (!base) return out;
  out.push_back(base);
  // The default's id counts as seen from the start, so a shape that names it adds no second entry.
  std::unordered_set<std::string> seen{stringMember(*base, "id")};
  const Json* materials = doc->field("materials");
  auto use = [&](const std::string& id) {
    // An id is marked before its record is looked up, so one without a record is skipped and not
    // searched again.
    if (!seen.insert(id).second) return;
    const Json* entry = materials ? member(*materials, id) : nullptr;
    if (entry) out.push_back(entry);
  };
  for (const NodePtr& n : doc->nodes().ordered()) {
    if (!n->isShape()) continue;
    if (auto id = n->stringField("materialId")) use(*id);
    if (const Json* parts = n->field("partMaterials"); parts && parts->is_object()) {
      for (const Json& id : *parts) {
        if (id.is_string()) use(id.get<std::string>());
      }
    }
  }
  return out;
}

Document registerMaterial(const Document& doc, const Json& material) {
  std::string id = stringMember(material, "id");
  const Json* base = doc->field("material");
  // The first record under an id wins: registering a different record with an id already held, by
  // the default or in `materials`, returns the document unchanged.
  if (base && stringMember(*base, "id") == id) return doc;
  const Json* materials = doc->field("materials");
  if (materials && member(*materials, id)) return doc;
  Json updated = materials && materials->is_object() ? *materials : Json::object();
  updated[id] = material;
  return doc->withField("materials", std::move(updated));
}

Document setNodeMaterial(const Document& doc, std::string_view id, const Json* material) {
  NodePtr node = getNode(doc, id);
  // A null `material` means a return to the default. Registration comes before the shape test, so
  // calling this on a group still adds the record to the document.
  Document out = material ? registerMaterial(doc, *material) : doc;
  if (!node->isShape()) return out;
  const Json& base = *doc->field("material");
  const Json& current = materialOf(doc, *node);
  const Json& next = material ? *material : base;
  // Part overrides survive only a change of equal thickness: going from ply-3 to mdf-3 keeps them,
  // going to ply-4 clears them.
  bool keepParts =
      numberOr(member(next, "thickness"), 0) == numberOr(member(current, "thickness"), 0);
  std::string nextId = stringMember(next, "id");
  // The default is expressed by having no `materialId`, so choosing it removes the field.
  bool namesOther = material && nextId != stringMember(base, "id");
  NodePtr changed = keepParts ? node : node->without("partMaterials");
  changed = namesOther ? changed->with("materialId", nextId) : changed->without("materialId");
  return out->withNode(changed);
}

Document setPartMaterial(const Document& doc, std::string_view id, std::string_view localPartId,
                         const Json* material) {
  NodePtr node = getNode(doc, id);
  Document out = material ? registerMaterial(doc, *material) : doc;
  if (!node->isShape()) return out;
  const Json* existing = node->field("partMaterials");
  Json parts = existing && existing->is_object() ? *existing : Json::object();
  std::string key(localPartId);
  // An override equal to the material the node already resolves to is redundant, so it is erased
  // just like a null `material`.
  bool sameAsNode =
      material && stringMember(*material, "id") == stringMember(materialOf(doc, *node), "id");
  if (!material || sameAsNode) {
    parts.erase(key);
  } else {
    parts[key] = stringMember(*material, "id");
  }
  // An empty map is removed altogether, so a shape without overrides carries no `partMaterials`
  // field.
  NodePtr changed = parts.empty() ? node->without("partMaterials")
                                  : node->with("partMaterials", std::move(parts));
  return out->withNode(changed);
}

// The margin is taken off both sides: 600 by 400 with margin 5 leaves 590 by 390. A margin that
// eats the whole sheet gives 0, not a negative size.
SheetArea usableSheetArea(const SheetSize& sheet) {
  return {std::max(0.0, sheet.width - 2 * sheet.margin),
          std::max(0.0, sheet.height - 2 * sheet.margin)};
}

}  // namespace varkel
