// Reading and writing model files.
#include "model/model_file.h"

#include <cmath>
#include <unordered_set>

#include "model/ids.h"
#include "model/validate.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian), after Howard Hinnant.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Moves day 0 to 1 March of year 0, so the leap day falls at the end of a counted year. Day 0 of
  // 1970 becomes 719468: era 4, day 135080 of the era, year 369 of it, day 306 of the year, which
  // comes out as 1 January.
  z += 719468;
  // Integer division truncates toward zero, so negative days are shifted first to round down.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the counted year that began the previous March, so the civil
  // year is one higher.
  y += m <= 2;
}

// Drops the sign, which the caller writes itself, and never shortens a number wider than `width`.
std::string pad(int64_t value, int width) {
  std::string s = std::to_string(value < 0 ? -value : value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Follows JavaScript's idea of a falsy value: missing, null, false, "" and 0 count as lacking,
// while an empty object or array does not.
bool lacks(const Json& object, const char* key) {
  const Json* v = member(object, key);
  return !v || v->is_null() || (v->is_boolean() && !v->get<bool>()) ||
         (v->is_string() && v->get<std::string>().empty()) ||
         (v->is_number() && v->get<double>() == 0);
}

// Farthest a node may sit from its parent on any axis: a kilometre, far beyond any model, and
// near enough that placements composed down a deep tree stay finite.
constexpr double kMaxPlacementMm = 1e6;

// NaN fails these comparisons, so a coordinate that is not a number is out of reach as well.
bool withinReach(const Vec3& origin) {
  return std::abs(origin.x) <= kMaxPlacementMm && std::abs(origin.y) <= kMaxPlacementMm &&
         std::abs(origin.z) <= kMaxPlacementMm;
}

// Entries without a string id are passed over, and a missing list gives no ids.
std::vector<std::string> listIds(const Json* list) {
  std::vector<std::string> ids;
  if (!list || !list->is_array()) return ids;
  for (const Json& r : *list) {
    const Json* id = member(r, "id");
    if (id && id->is_string()) ids.push_back(id->get<std::string>());
  }
  return ids;
}

}  // namespace

std::string isoTimestamp(double unixMs) {
  auto ms = static_cast<int64_t>(std::floor(unixMs));
  // Rounds down for times before 1970, so that `rest` is never negative: -1 ms gives day -1 and
  // rest 86399999, which prints as 1969-12-31T23:59:59.999Z.
  int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int64_t rest = ms - days * 86400000;
  int64_t y;
  unsigned mo, d;
  civilFromDays(days, y, mo, d);
  // Years outside 0 to 9999 take a sign and at least six digits, as toISOString does.
  std::string year = y >= 0 && y <= 9999 ? pad(y, 4) : (y < 0 ? "-" : "+") + pad(y, 6);
  return year + "-" + pad(mo, 2) + "-" + pad(d, 2) + "T" + pad(rest / 3600000, 2) + ":" +
         pad(rest / 60000 % 60, 2) + ":" + pad(rest / 1000 % 60, 2) + "." + pad(rest % 1000, 3) +
         "Z";
}

// The time comes from the caller, so the same document and time give the same text. `parseModel`
// does not read `savedAt` back.
std::string serializeModel(const Document& doc, double nowMs, bool pretty) {
  Json file = Json::object();
  file["format"] = kModelFormat;
  file["version"] = kModelVersion;
  file["savedAt"] = isoTimestamp(nowMs);
  file["doc"] = doc->toJson();
  return jsonStringify(file, pretty ? 2 : 0);
}

Document dropRepeatedChildren(const Document& doc) {
  std::shared_ptr<NodeTable> table;
  for (const NodePtr& n : doc->nodes().ordered()) {
    if (!n->isGroup()) continue;
    std::vector<std::string> unique;
    std::unordered_set<std::string> seen;
    for (const std::string& c : n->children()) {
      if (seen.insert(c).second) unique.push_back(c);
    }
    if (unique.size() == n->children().size()) continue;
    // The table is copied only at the first group with repeats; a document without any is returned
    // as it is. The loop walks the original table, so changing the copy does not disturb it.
    if (!table) table = std::make_shared<NodeTable>(doc->nodes());
    table->put(n->id(), n->withChildren(unique));
  }
  return table ? doc->withNodes(std::move(table)) : doc;
}

void checkNodesBuildable(const NodeTable& nodes) {
  for (const NodePtr& n : nodes.ordered()) {
    const std::optional<Frame>& p = n->placement();
    // A missing placement is refused just like a skewed or distant one, for groups too; only the
    // source test below spares groups.
    if (!p || !isOrthonormalFrame(*p, 1e-6) || !withinReach(p->origin)) {
      throw DocumentError("el nodo \u00AB" + n->displayName() +
                          "\u00BB tiene una posicion imposible");
    }
    if (!n->isGroup() && !n->source()) {
      throw DocumentError("la pieza \u00AB" + n->displayName() + "\u00BB no dice como se hace");
    }
  }
}

Document parseModel(std::string_view text) {
  // Counting comes before parsing, so an oversized file is turned away before its tree is built in
  // memory.
  if (jsonValueCount(text, kMaxJsonValues) > kMaxJsonValues) {
    throw DocumentError("el archivo trae más de " + jsNumber(kMaxJsonValues) +
                        " datos: es más de lo que un modelo puede tener");
  }
  std::optional<Json> parsed = parseJson(text);
  if (!parsed) {
    throw DocumentError("el archivo no es JSON: puede estar cortado o no ser un modelo");
  }
  Json& file = *parsed;
  if (!file.is_object()) throw DocumentError("el archivo esta vacio");
  const Json* format = member(file, "format");
  if (!format || *format != kModelFormat) {
    throw DocumentError("ese archivo no es un modelo de VoduvaRarari");
  }
  const Json* version = member(file, "version");
  // Any number up to the current version is accepted; a missing or non-numeric version is refused.
  if (!version || !version->is_number() || version->get<double>() > kModelVersion) {
    throw DocumentError("el archivo es de la version " + versionText(version) +
                        " y este programa lee hasta la 1");
  }
  const Json* docJson = member(file, "doc");
  if (!docJson || !docJson->is_object() || lacks(*docJson, "nodes") || lacks(*docJson, "rootId")) {
    throw DocumentError("el archivo no trae un modelo adentro");
  }

  // Moved, not copied: a large file is held once.
  Document doc = DocumentData::fromJson(std::move(file["doc"]));
  // Missing or null `joints` and `holes` become empty lists before the document is validated;
  // other absent lists stay absent.
  for (const char* list : {"joints", "holes"}) {
    const Json* v = doc->field(list);
    if (!v || v->is_null()) doc = doc->withField(list, Json::array());
  }
  // Repeated children are repaired before validation, so they are mended and not left for it to
  // judge. Of the problems validation finds, only the first is reported.
  doc = dropRepeatedChildren(doc);
  std::vector<std::string> problems = validateDocument(doc);
  if (!problems.empty()) {
    throw DocumentError("el modelo del archivo no cierra: " + problems.front());
  }
  checkNodesBuildable(doc->nodes());

  // The counter is raised only once the checks have passed, so a refused file does not move it
  // here. It has to happen before the caller adds anything, or a new id could match one from the
  // file.
  bumpIdCounter(doc->nodes().keys());
  for (const char* list : {"joints", "constraints", "holes", "lugs"}) {
    bumpIdCounter(listIds(doc->field(list)));
  }
  bumpIdCounter(doc->id());
  bumpIdCounter(doc->rootId());
  return doc;
}

std::string safeFileStem(std::string_view name, std::string_view fallback) {
  // File systems refuse names past 255 bytes; 80 characters of three bytes each and the extension
  // stay inside.
  constexpr size_t kMaxStemChars = 80;
  std::u32string kept;
  // Works on code points, so a letter of several bytes is kept or dropped whole. "Caja 1/2"
  // becomes "Caja 12".
  for (char32_t c : toCodePoints(name)) {
    if (isLetterOrDigit(c) || c == ' ' || c == '_' || c == '-') kept += c;
  }
  std::string stem = jsTrim(fromCodePoints(kept));
  if (std::u32string points = toCodePoints(stem); points.size() > kMaxStemChars) {
    // Trimmed again because the cut can land right after a space.
    stem = jsTrim(fromCodePoints(points.substr(0, kMaxStemChars)));
  }
  return stem.empty() ? std::string(fallback) : stem;
}

std::string modelFileName(const Document& doc) {
  // A name with no usable characters gives "modelo.varkel".
  return safeFileStem(doc->name(), "modelo") + ".varkel";
}

}  // namespace varkel
