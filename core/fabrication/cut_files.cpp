// SVG and DXF serialisation of a laid-out sheet, and the file names of per-sheet exports.
#include "fabrication/cut_files.h"

#include <set>

#include "fabrication/latin_text.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// Three decimals are far below the beam width, and cutting software chokes on long numbers.
double roundTo3(double x) {
  // 12.34567 becomes 12345.67, rounds to 12346 and comes back as 12.346. A tiny negative such as
  // -0.0004 rounds to zero and must not keep its sign.
  double r = jsRound(x * 1000) / 1000;
  return r == 0 ? 0 : r;  // folds -0
}

// SVG takes the short form and DXF a fixed three decimals: 12.5 is written "12.5" in one and
// "12.500" in the other.
std::string svgNumber(double x) { return jsNumber(roundTo3(x)); }
std::string dxfNumber(double x) { return jsToFixed(roundTo3(x), 3); }

// Covers both attribute values and element text, hence the two quote marks. Working byte by byte
// is sound for UTF-8, because the bytes of a multi-byte character are never below 0x80 and so
// cannot match a case.
std::string xmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A ring or polyline as path data; an empty one writes nothing, since a lone "Z" is invalid.
void appendPathData(std::string& d, const std::vector<Vec2>& points, double height, bool closed) {
  if (points.empty()) return;
  for (size_t i = 0; i < points.size(); ++i) {
    d += i == 0 ? 'M' : 'L';
    d += svgNumber(points[i].x);
    d += ',';
    // Sheets have y up and SVG has y down: on a 300 mm high sheet, y 20 is written as 280.
    // Rounding comes after the subtraction, so the written value has at most three decimals.
    d += svgNumber(height - points[i].y);
  }
  // Z draws the edge back to the first point, so a ring needs no repeated end point.
  if (closed) d += 'Z';
}

void appendPathLine(std::string& out, const std::string& d) {
  if (!d.empty()) out += "    <path d=\"" + d + "\"/>\n";
}

// Leaves the group open; the caller writes the closing tag. The id goes in unescaped and must
// already be fit for XML, as the literals passed here are, while the stroke can come from the
// options.
std::string groupOpen(std::string_view id, std::string_view stroke, double strokeWidth) {
  return "  <g id=\"" + std::string(id) + "\" fill=\"none\" stroke=\"" + xmlEscape(stroke) +
         "\" stroke-width=\"" + svgNumber(strokeWidth) + "\">\n";
}

// Looks for a line with points, not just for an entry in the list, so that empty lines alone do
// not produce an empty engraving group.
bool hasEngraving(const SheetRecord& sheet) {
  for (const Placement& item : sheet.items) {
    for (const Polyline& line : item.engrave) {
      if (!line.empty()) return true;
    }
  }
  return false;
}

// Label ids must stay unique in the document even when two part ids fold to the same slug.
std::string uniqueId(const std::string& id, std::set<std::string>& used) {
  std::string candidate = id;
  // The insert both tests and records the name. Two ids "a" give "a" and "a-2"; a later id that is
  // itself "a-2" becomes "a-2-2".
  for (int n = 2; !used.insert(candidate).second; ++n) candidate = id + "-" + jsNumber(n);
  return candidate;
}

// Writes one group per placement holding only a title, so the labels name the parts without adding
// any line a machine could follow.
void appendLabels(std::string& out, const SheetRecord& sheet) {
  out +=
      "  <g id=\"etiquetas\" data-varkelstudio-role=\"reference-labels\" "
      "data-varkelstudio-non-cut=\"true\">\n";
  std::set<std::string> used;
  for (const Placement& item : sheet.items) {
    // A placement without a part gets the fallback slug "pieza" and an empty title; a second one
    // becomes "pieza-2".
    std::string id = item.part ? item.part->id : "";
    std::string label = item.part ? item.part->label : "";
    // Control characters are removed, not escaped, because XML 1.0 forbids most of them even as
    // character references.
    out += "    <g id=\"etiqueta-" + uniqueId(labelSlug(id), used) +
           "\" data-varkelstudio-role=\"reference-label\" data-varkelstudio-non-cut=\"true\">"
           "<title>" +
           xmlEscape(stripControlCharacters(label)) + "</title></g>\n";
  }
  out += "  </g>\n";
}

// DXF is a flat run of such pairs, a group code on one line and its value on the next, so a value
// must never contain a line break.
void appendPair(std::string& out, int code, std::string_view value) {
  out += jsNumber(code);
  out += '\n';
  out += value;
  out += '\n';
}

// A polyline without points is left out: release 12 readers refuse a POLYLINE with no VERTEX.
void appendPolyline(std::string& out, const std::vector<Vec2>& points, const std::string& layer,
                    bool closed) {
  if (points.empty()) return;
  appendPair(out, 0, "POLYLINE");
  appendPair(out, 8, layer);
  // Code 66 announces that vertices follow, and bit 1 of code 70 makes the reader close the
  // outline itself.
  appendPair(out, 66, "1");
  appendPair(out, 70, closed ? "1" : "0");
  for (const Vec2& p : points) {
    appendPair(out, 0, "VERTEX");
    appendPair(out, 8, layer);
    appendPair(out, 10, dxfNumber(p.x));
    appendPair(out, 20, dxfNumber(p.y));
    appendPair(out, 30, "0.000");
  }
  // Ends the vertex list opened by code 66; without it a reader would take the next entity as part
  // of this polyline.
  appendPair(out, 0, "SEQEND");
  appendPair(out, 8, layer);
}

std::string stringField(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  return value && value->is_string() ? value->get<std::string>() : "";
}

// Gives, for example, "Terciado · 3 mm"; a material without a thickness reads 0 mm.
std::string displayText(const Json& material) {
  return stringField(material, "name") + " \u00B7 " +
         jsNumber(numberOr(member(material, "thickness"), 0)) + " mm";
}

}  // namespace

std::string sheetToSvg(const SheetRecord& sheet, const SvgOptions& options) {
  const double width = sheet.sheet.width;
  const double height = sheet.sheet.height;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The viewBox repeats the size in millimetres, which makes one user unit one millimetre, so
  // coordinates need no scaling.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svgNumber(width) +
         "mm\" height=\"" + svgNumber(height) + "mm\" viewBox=\"0 0 " + svgNumber(width) + " " +
         svgNumber(height) + "\">\n";

  out += groupOpen("corte", options.cutColor, options.strokeWidth);
  for (const Placement& item : sheet.items) {
    for (const Region& region : item.cut) {
      // Outline and holes share one path element, so a region stays a single object in the
      // drawing.
      std::string d;
      appendPathData(d, region.outer, height, true);
      for (const Ring& hole : region.holes) appendPathData(d, hole, height, true);
      appendPathLine(out, d);
    }
  }
  // A second pass keeps open cuts in the cut group but after the closed outlines of the whole
  // sheet.
  for (const Placement& item : sheet.items) {
    for (const Polyline& line : item.openCuts) {
      std::string d;
      appendPathData(d, line, height, false);
      appendPathLine(out, d);
    }
  }
  out += "  </g>\n";

  if (hasEngraving(sheet)) {
    // The engraving colour is fixed, unlike the cut colour, and the group appears only when there
    // is something to engrave.
    out += groupOpen("grabado", "#0000ff", options.strokeWidth);
    for (const Placement& item : sheet.items) {
      for (const Polyline& line : item.engrave) {
        std::string d;
        appendPathData(d, line, height, false);
        appendPathLine(out, d);
      }
    }
    out += "  </g>\n";
  }

  if (options.labels && !sheet.items.empty()) appendLabels(out, sheet);
  out += "</svg>\n";
  return out;
}

// Coordinates go out as they are, because DXF has y up like the sheet. Cuts and engravings are
// told apart by layer, not by group or colour.
std::string sheetToDxf(const SheetRecord& sheet, const DxfOptions& options) {
  std::string out;
  appendPair(out, 0, "SECTION");
  appendPair(out, 2, "HEADER");
  appendPair(out, 9, "$ACADVER");
  appendPair(out, 1, "AC1009");
  appendPair(out, 9, "$INSUNITS");
  appendPair(out, 70, "4");  // millimetres
  appendPair(out, 0, "ENDSEC");
  appendPair(out, 0, "SECTION");
  appendPair(out, 2, "ENTITIES");
  // Entities run part by part, unlike the SVG groups: a reader that cuts in file order finishes
  // one part before it starts the next.
  for (const Placement& item : sheet.items) {
    for (const Region& region : item.cut) {
      appendPolyline(out, region.outer, options.layer, true);
      for (const Ring& hole : region.holes) appendPolyline(out, hole, options.layer, true);
    }
    for (const Polyline& line : item.openCuts) appendPolyline(out, line, options.layer, false);
    for (const Polyline& line : item.engrave) {
      appendPolyline(out, line, options.engraveLayer, false);
    }
  }
  appendPair(out, 0, "ENDSEC");
  appendPair(out, 0, "EOF");
  return out;
}

// Works on bytes, so an accented letter counts as a run to replace: "cajón/base" becomes
// "caj-n-base".
std::string labelSlug(std::string_view partId) {
  std::string out;
  bool pendingHyphen = false;
  for (char c : partId) {
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_' || c == '-';
    if (!kept) {
      pendingHyphen = true;
      continue;
    }
    // The hyphen waits for the next kept character, so a run at the end writes nothing. A hyphen
    // already in the id is not merged with it: "a -b" gives "a--b".
    if (pendingHyphen) out += '-';
    pendingHyphen = false;
    out += c;
  }
  size_t first = out.find_first_not_of('-');
  if (first == std::string::npos) return "pieza";
  size_t last = out.find_last_not_of('-');
  return out.substr(first, last - first + 1);
}

constexpr size_t kMaxSlugChars = 80;

std::string fileSlug(std::string_view text) {
  std::string out;
  for (char32_t c : toCodePoints(text)) {
    // Accents are removed before runs are joined, so a stray accent never splits a word.
    if (isCombiningMark(c)) continue;
    // A character with no base letter comes back as zero, fails the test below and acts as a
    // separator, as the middle dot in a material's text does.
    char letter = c < 0x80 ? static_cast<char>(c) : latinBaseLetter(c);
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    bool kept = (letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9');
    if (kept) {
      out += letter;
    } else if (out.empty() || out.back() != '-') {
      out += '-';
    }
  }
  if (!out.empty() && out.front() == '-') out.erase(0, 1);
  // File systems refuse names past 255 bytes: two slugs and the sheet's suffix stay well inside.
  if (out.size() > kMaxSlugChars) out.resize(kMaxSlugChars);
  // Trimmed after the cut, since shortening to 80 can leave a hyphen at the end.
  if (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "modelo" : out;
}

std::optional<std::string> materialDisplayText(const Document& doc, std::string_view materialId) {
  // The main material is tried first, so it wins if a further material is stored under the same
  // id.
  const Json* main = doc->field("material");
  if (main && stringField(*main, "id") == materialId) {
    return displayText(*main);
  }
  const Json* further = doc->field("materials");
  const Json* entry = further ? member(*further, materialId) : nullptr;
  if (entry && entry->is_object()) return displayText(*entry);
  return std::nullopt;
}

std::string sheetFileName(const Document& doc, const SheetLayout& layout, int sheetIndex,
                          std::string_view ext) {
  std::string materialId;
  // The sign is checked before the cast, which would turn a negative index into a huge one.
  if (sheetIndex >= 0 && static_cast<size_t>(sheetIndex) < layout.sheets.size()) {
    materialId = layout.sheets[sheetIndex].materialId;
  } else if (const Json* main = doc->field("material")) {
    materialId = stringField(*main, "id");
  }
  // An id the document does not hold is used as the name itself, so the file can still be told
  // apart by material.
  std::string material = materialDisplayText(doc, materialId).value_or(materialId);
  // Model "Depósito" with "Terciado · 3 mm" at index 0 gives
  // "deposito-terciado-3-mm-plancha-1.svg"; the number counts from 1.
  return fileSlug(doc->name()) + "-" + fileSlug(material) + "-plancha-" + jsNumber(sheetIndex + 1) +
         "." + std::string(ext);
}

// Checks the index first, so the name built below always takes its material from the sheet being
// written.
std::optional<CutFile> sheetCutFile(const Document& doc, const SheetLayout& layout, int sheetIndex,
                                    CutFormat format) {
  if (sheetIndex < 0 || static_cast<size_t>(sheetIndex) >= layout.sheets.size()) {
    return std::nullopt;
  }
  const SheetRecord& sheet = layout.sheets[sheetIndex];
  if (format == CutFormat::kSvg) {
    SvgOptions options;
    options.labels = true;
    return CutFile{sheetFileName(doc, layout, sheetIndex, "svg"), "image/svg+xml",
                   sheetToSvg(sheet, options)};
  }
  return CutFile{sheetFileName(doc, layout, sheetIndex, "dxf"), "application/dxf",
                 sheetToDxf(sheet)};
}

}  // namespace varkel
