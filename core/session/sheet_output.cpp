// Cut files, sheet PDF and on-demand nesting for the layout view.
#include "session/sheet_output.h"

#include <cmath>
#include <memory>
#include <unordered_set>

#include "fabrication/cut_files.h"
#include "fabrication/nesting.h"
#include "fabrication/sheet_pdf.h"
#include "fabrication/toolpath.h"
#include "kernel/geometry_json.h"
#include "model/materials.h"
#include "session/result_json.h"
#include "support/errors.h"

namespace varkel {
namespace {

// Turns what the layout view sends into cut files, a PDF or a new nesting. The file and PDF calls
// both rebuild the sheet with sheetRecordFromJson, which refuses wrong shapes with DocumentError,
// and hand the record to the writers. Nesting starts instead from an evaluated result and options
// already checked by nestingOptionsFromJson. The lookup helpers read a missing value as null or
// empty text, leaving each caller to decide which absences to refuse.
constexpr char kBadSheet[] = "la plancha no tiene la forma esperada";
constexpr char kBadOptions[] = "Configuración de optimización inválida";

const Json& field(const Json& object, const char* key) {
  // One lasting null lets a missing key be returned by reference. Looking inside a non-object also
  // gives null, so lookups can be nested; a found value lives only as long as the object it came
  // from.
  static const Json kNull;
  if (!object.is_object()) return kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

double finiteNumber(const Json& value) {
  if (!value.is_number()) throw DocumentError(kBadSheet);
  double x = value.get<double>();
  if (!std::isfinite(x)) throw DocumentError(kBadSheet);
  return x;
}

std::string text(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

std::vector<Polyline> linesFromJson(const Json& value) {
  std::vector<Polyline> out;
  if (value.is_null()) return out;
  if (!value.is_array()) throw DocumentError(kBadSheet);
  for (const Json& line : value) out.push_back(pointsFromJson(line));
  return out;
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every three bytes, rounded up: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte above 127 would otherwise become negative and
    // spill ones over the other bits.
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(n >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One byte left gives two digits and two signs of padding, two bytes give three and one. The
    // single byte "M" is 77, whose bits split into 19 and 16, giving "TQ==".
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += rest == 2 ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

SheetRecord sheetRecordFromJson(const Json& value) {
  if (!value.is_object()) throw DocumentError(kBadSheet);
  SheetRecord sheet;
  const Json& index = field(value, "index");
  // The index is not worth a refusal: anything but an integer reads as 0. Width and height are
  // required, and a missing margin is 0.
  sheet.index = index.is_number_integer() ? index.get<int>() : 0;
  const Json& size = field(value, "sheet");
  sheet.sheet.width = finiteNumber(field(size, "width"));
  sheet.sheet.height = finiteNumber(field(size, "height"));
  const Json& margin = field(size, "margin");
  sheet.sheet.margin = margin.is_null() ? 0 : finiteNumber(margin);
  sheet.materialId = text(field(value, "materialId"));
  const Json& items = field(value, "items");
  if (!items.is_array()) throw DocumentError(kBadSheet);
  try {
    for (const Json& item : items) {
      Placement placement;
      auto part = std::make_shared<FlatPart>();
      const Json& partJson = field(item, "part");
      // Accepts the part as a bare id, the way layouts are written, or as an object with id and
      // label. A bare id leaves the label empty.
      part->id = partJson.is_string() ? partJson.get<std::string>() : text(field(partJson, "id"));
      part->label = text(field(partJson, "label"));
      part->materialId = sheet.materialId;
      placement.part = std::move(part);
      const Json& cut = field(item, "cut");
      if (!cut.is_null()) placement.cut = regionsFromJson(cut);
      placement.openCuts = linesFromJson(field(item, "openCuts"));
      placement.engrave = linesFromJson(field(item, "engrave"));
      sheet.items.push_back(std::move(placement));
    }
  } catch (const GeometryError&) {
    throw DocumentError(kBadSheet);
  }
  return sheet;
}

Json sheetFileJson(const Json& args) {
  const SheetRecord sheet = sheetRecordFromJson(field(args, "sheet"));
  const std::string format = text(field(args, "format"));
  if (format == "svg") {
    SvgOptions options;
    options.labels = true;
    return Json{{"text", sheetToSvg(sheet, options)}, {"mediaType", "image/svg+xml"}};
  }
  if (format == "dxf") return Json{{"text", sheetToDxf(sheet)}, {"mediaType", "application/dxf"}};
  throw DocumentError("formato de archivo desconocido: «" + format + "»");
}

Json sheetPdfJson(const Json& args) {
  const SheetRecord sheet = sheetRecordFromJson(field(args, "sheet"));
  SheetPdfOptions options;
  options.language = text(field(args, "language"));
  return Json{{"base64", base64(sheetPdf(text(field(args, "modelName")), sheet, options))}};
}

NestingOptions nestingOptionsFromJson(const Json& value) {
  if (!value.is_object()) throw DocumentError(kBadOptions);
  // Absent or null options keep the defaults set by NestingOptions.
  NestingOptions options;
  const Json& mode = field(value, "mode");
  if (!mode.is_null()) {
    // A mode that is not text reads as "", which matches none of the three names and is refused
    // like an unknown one.
    const std::string m = text(mode);
    if (m != "quick" && m != "maximum" && m != "remnant") throw DocumentError(kBadOptions);
    options.mode = m;
  }
  const Json& rotate = field(value, "allowRotate");
  if (!rotate.is_null()) {
    if (!rotate.is_boolean()) throw DocumentError(kBadOptions);
    options.allowRotate = rotate.get<bool>();
  }
  const Json& gap = field(value, "gap");
  if (!gap.is_null()) {
    if (!gap.is_number() || !std::isfinite(gap.get<double>())) throw DocumentError(kBadOptions);
    // Out of range is corrected, not refused: -5 becomes 0 and 45 becomes 30. The finite test
    // comes first because clamping would let NaN through.
    options.gap = std::clamp(gap.get<double>(), 0.0, 30.0);
  }
  return options;
}

Json nestResultJson(const Document& doc, const ViewResult& result, const NestingOptions& options,
                    const NestingControl* control) {
  if (!result.assembly) return toJson(SheetLayout{});
  const std::vector<FlatPartPtr>& parts = result.assembly->parts;
  KerfMemo* kerfs = result.kerfs.get();
  // A part the kerf destroys stays unplaced, as in the evaluation's own layout.
  std::vector<FlatPartPtr> failed;
  // Called for the list of failed parts; the statistics it returns are not used here.
  documentCutStats(doc, parts, &failed, kerfs);
  // Compares records by address, not id, so parts sharing an id are judged separately. It relies
  // on the failed list holding the same records that were passed in.
  std::unordered_set<const FlatPart*> broken;
  for (const FlatPartPtr& p : failed) broken.insert(p.get());
  std::vector<FlatPartPtr> nestable;
  for (const FlatPartPtr& p : parts) {
    if (!broken.count(p.get())) nestable.push_back(p);
  }
  std::vector<MaterialInfo> materials;
  for (const Json* m : materialsInUse(doc)) materials.push_back(readMaterial(*m));
  SheetLayout layout = nestParts(nestable, materials, options, kerfs, control);
  // Added after nesting, so these follow the parts that nestParts itself could not place.
  for (const FlatPartPtr& p : failed) layout.unplaced.push_back(p);
  return toJson(layout);
}

}  // namespace varkel
