// Writes parts, assemblies and view results field by field, optional fields only when present.
#include "session/result_json.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry_json.h"
#include "support/js_number.h"
#include "support/text.h"

namespace varkel {

namespace {

// Turns parts, assemblies, layouts and view results into JSON in two ways: as Json values through
// the toJson overloads, and as text appended straight to a string. The text way runs from
// appendViewResultText through appendParts to appendPart, which takes a part's text from the memo
// or has appendHashedPart write it. Both ways share the helpers for optional fields, guides and
// the fields after the assembly, but they spell out the remaining names and their order
// separately, so a change to one must be made in the other. Only the text way adds hashes, and the
// caller's memo is the only state that outlives a call.
Json polylines(const std::vector<Polyline>& lines) {
  Json out = Json::array();
  for (const Polyline& l : lines) out.push_back(toJson(l));
  return out;
}

Json parts(const std::vector<FlatPartPtr>& list) {
  Json out = Json::array();
  for (const FlatPartPtr& p : list) out.push_back(toJson(*p));
  return out;
}

}  // namespace

namespace {

// Guide curves as lists of world points.
Json guidesJson(const std::vector<std::vector<Vec3>>& curves) {
  Json guides = Json::array();
  for (const std::vector<Vec3>& curve : curves) {
    Json points = Json::array();
    for (const Vec3& p : curve) points.push_back(toJson(p));
    guides.push_back(std::move(points));
  }
  return guides;
}

// The fields of a part after `frame`, present only when the part has them.
Json optionalFields(const FlatPart& part) {
  Json out = Json::object();
  if (part.number) out["number"] = Json{{"n", part.number->n}, {"count", part.number->count}};
  // Tests presence, not content: a part whose active edges are present but empty still gets an
  // empty list.
  if (part.activeEdges) {
    Json spans = Json::array();
    for (const Span& s : *part.activeEdges) spans.push_back(toJson(s));
    out["activeEdges"] = std::move(spans);
  }
  // The pairs hold pointers, so the records are not copied just to be tested; a null record means
  // the part has none and its key is left out.
  for (auto [key, value] : {std::pair<const char*, const Json*>{"lidPivot", &part.lidPivot},
                            {"bend", &part.bend},
                            {"hinge", &part.hinge},
                            {"slide", &part.slide},
                            {"axis", &part.axis}}) {
    if (!value->is_null()) out[key] = *value;
  }
  return out;
}

}  // namespace

Json toJson(const FlatPart& part) {
  Json out = Json::object();
  out["id"] = part.id;
  out["label"] = part.label;
  out["materialId"] = part.materialId;
  out["thickness"] = part.thickness;
  out["nominal"] = toJson(part.nominal);
  out["openCuts"] = polylines(part.openCuts);
  out["engrave"] = polylines(part.engrave);
  out["frame"] = toJson(part.frame);
  Json rest = optionalFields(part);
  for (auto it = rest.begin(); it != rest.end(); ++it) out[it.key()] = std::move(it.value());
  return out;
}

Json toJson(const Assembly& assembly) {
  Json out = Json::object();
  out["id"] = assembly.id;
  out["label"] = assembly.label;
  out["parts"] = parts(assembly.parts);
  out["voids"] = parts(assembly.voids);
  // Written as an empty list here and in appendViewResultText; readers find the key in both forms.
  out["connectors"] = Json::array();
  out["size"] = toJson(assembly.size);
  out["crossings"] = Json(assembly.crossings);
  out["voidPairs"] = Json(assembly.voidPairs);
  if (!assembly.guides.empty()) out["guides"] = guidesJson(assembly.guides);
  return out;
}

Json toJson(const SheetLayout& layout) {
  Json sheets = Json::array();
  for (const SheetRecord& sheet : layout.sheets) {
    Json items = Json::array();
    for (const Placement& item : sheet.items) {
      // A placement may have no part, and its id is then null; appendLayout writes the same.
      items.push_back(Json{{"part", item.part ? Json(item.part->id) : Json(nullptr)},
                           {"cut", toJson(item.cut)},
                           {"openCuts", polylines(item.openCuts)},
                           {"engrave", polylines(item.engrave)},
                           {"x", item.x},
                           {"y", item.y},
                           {"rotation", item.rotation},
                           {"shift", toJson(item.shift)}});
    }
    sheets.push_back(Json{{"index", sheet.index},
                          {"sheet", Json{{"width", sheet.sheet.width},
                                         {"height", sheet.sheet.height},
                                         {"margin", sheet.sheet.margin}}},
                          {"materialId", sheet.materialId},
                          {"items", std::move(items)}});
  }
  Json unplaced = Json::array();
  for (const FlatPartPtr& p : layout.unplaced) unplaced.push_back(p->id);
  return Json{
      {"sheets", std::move(sheets)}, {"unplaced", std::move(unplaced)}, {"usage", layout.usage}};
}

Json toJson(const CutStats& stats) {
  return Json{{"length", stats.length},
              {"area", stats.area},
              {"seconds", stats.seconds},
              {"pieces", stats.pieces}};
}

namespace {

// Every field of a view result but its assembly, in order.
Json fieldsAfterAssembly(const ViewResult& result, bool manufacturing) {
  Json out = Json::object();
  out["warnings"] = Json(result.warnings);
  out["jointProblems"] = Json(problemTexts(result.jointProblems));
  out["error"] = result.error ? Json(*result.error) : Json(nullptr);
  // Without manufacturing the two keys are absent. With it they are there even when nothing was
  // computed, as null, so a reader can tell "not asked for" from "no result".
  if (manufacturing) {
    out["nesting"] = result.nesting ? toJson(*result.nesting) : Json(nullptr);
    out["stats"] = result.stats ? toJson(*result.stats) : Json(nullptr);
  }
  return out;
}

}  // namespace

Json toJson(const ViewResult& result, bool manufacturing) {
  Json out = Json::object();
  out["assembly"] = result.assembly ? toJson(*result.assembly) : Json(nullptr);
  Json rest = fieldsAfterAssembly(result, manufacturing);
  for (auto it = rest.begin(); it != rest.end(); ++it) out[it.key()] = std::move(it.value());
  return out;
}

namespace {

void appendNumber(std::string& out, double x) {
  // JSON has no way to write NaN or infinity, and printing them would make the whole reply
  // unreadable; they become null.
  if (std::isfinite(x)) {
    appendJsNumber(out, x);
  } else {
    out += "null";
  }
}

// Points as toJson writes them, straight into the text: they are most of a part.
void appendPoints(std::string& out, const std::vector<Vec2>& points) {
  out += '[';
  for (size_t i = 0; i < points.size(); ++i) {
    // The separating comma is part of the opening literal from the second point on: (0,0) and
    // (10,5) give [{"x":0,"y":0},{"x":10,"y":5}].
    out += i > 0 ? ",{\"x\":" : "{\"x\":";
    appendNumber(out, points[i].x);
    out += ",\"y\":";
    appendNumber(out, points[i].y);
    out += '}';
  }
  out += ']';
}

void appendLines(std::string& out, const std::vector<std::vector<Vec2>>& lines) {
  out += '[';
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += ',';
    appendPoints(out, lines[i]);
  }
  out += ']';
}

// Appends a part's text with `nominalHash` (of its outline's text) and `contentHash` (of the part's
// text before the hashes) as its last two fields. Everything is written once, in place: the hashes
// read the text where it stands.
void appendHashedPart(std::string& out, const FlatPart& part) {
  // The text may already hold a prefix and earlier parts. Positions are kept as offsets because
  // appending can move the buffer, which would leave pointers into it dangling.
  const size_t start = out.size();
  out += "{\"id\":";
  out += jsonQuote(part.id);
  out += ",\"label\":";
  out += jsonQuote(part.label);
  out += ",\"materialId\":";
  out += jsonQuote(part.materialId);
  out += ",\"thickness\":";
  appendNumber(out, part.thickness);
  out += ",\"nominal\":";
  const size_t nominalStart = out.size();
  out += "{\"outer\":";
  appendPoints(out, part.nominal.outer);
  out += ",\"holes\":";
  appendLines(out, part.nominal.holes);
  out += '}';
  // Taken after the outline's closing brace, so the outline hash covers the outer ring and holes
  // and nothing else. A part with only its label changed keeps its nominalHash and gets a new
  // contentHash.
  const size_t nominalEnd = out.size();
  out += ",\"openCuts\":";
  appendLines(out, part.openCuts);
  out += ",\"engrave\":";
  appendLines(out, part.engrave);
  out += ",\"frame\":";
  out += jsonStringify(toJson(part.frame));
  const std::string rest = jsonStringify(optionalFields(part));
  // An empty object prints as two characters, so a longer text has at least one field. Its outer
  // braces are cut off to continue this object: from the 10 characters of {"bend":1}, the middle 8
  // are appended after the comma.
  if (rest.size() > 2) {
    out += ',';
    out.append(rest, 1, rest.size() - 2);
  }
  out += '}';

  // This view points into the buffer of out, so both hashes must be taken before out is changed
  // again; the appends below may reallocate it.
  const std::string_view text(out);
  const std::string whole = contentHash(text.substr(start));
  const std::string nominal = contentHash(text.substr(nominalStart, nominalEnd - nominalStart));
  // The closing brace belongs to the hashed text, but must go so that the two hashes can follow as
  // fields; the last append puts it back.
  out.pop_back();
  out += ",\"nominalHash\":\"";
  out += nominal;
  out += "\",\"contentHash\":\"";
  out += whole;
  out += "\"}";
}

void appendRegion(std::string& out, const Region& region) {
  out += "{\"outer\":";
  appendPoints(out, region.outer);
  out += ",\"holes\":";
  appendLines(out, region.holes);
  out += '}';
}

// toJson(layout) as text, written in place: a layout repeats every part's cut outline, and building
// it as JSON values first cost more than nesting the sheets.
void appendLayout(std::string& out, const SheetLayout& layout) {
  // Key names and their order follow toJson(SheetLayout) by hand, as the layout has no shared
  // helper. Each item closes with two braces, one for shift and one for the item itself.
  out += "{\"sheets\":[";
  for (size_t s = 0; s < layout.sheets.size(); ++s) {
    const SheetRecord& sheet = layout.sheets[s];
    out += s > 0 ? ",{\"index\":" : "{\"index\":";
    appendNumber(out, sheet.index);
    out += ",\"sheet\":{\"width\":";
    appendNumber(out, sheet.sheet.width);
    out += ",\"height\":";
    appendNumber(out, sheet.sheet.height);
    out += ",\"margin\":";
    appendNumber(out, sheet.sheet.margin);
    out += "},\"materialId\":";
    out += jsonQuote(sheet.materialId);
    out += ",\"items\":[";
    for (size_t i = 0; i < sheet.items.size(); ++i) {
      const Placement& item = sheet.items[i];
      out += i > 0 ? ",{\"part\":" : "{\"part\":";
      out += item.part ? jsonQuote(item.part->id) : std::string("null");
      out += ",\"cut\":[";
      for (size_t r = 0; r < item.cut.size(); ++r) {
        if (r > 0) out += ',';
        appendRegion(out, item.cut[r]);
      }
      out += "],\"openCuts\":";
      appendLines(out, item.openCuts);
      out += ",\"engrave\":";
      appendLines(out, item.engrave);
      out += ",\"x\":";
      appendNumber(out, item.x);
      out += ",\"y\":";
      appendNumber(out, item.y);
      out += ",\"rotation\":";
      appendNumber(out, item.rotation);
      out += ",\"shift\":{\"x\":";
      appendNumber(out, item.shift.x);
      out += ",\"y\":";
      appendNumber(out, item.shift.y);
      out += "}}";
    }
    out += "]}";
  }
  out += "],\"unplaced\":[";
  for (size_t i = 0; i < layout.unplaced.size(); ++i) {
    if (i > 0) out += ',';
    out += jsonQuote(layout.unplaced[i]->id);
  }
  out += "],\"usage\":";
  appendNumber(out, layout.usage);
  out += '}';
}

// Room for a part's text: points are most of it.
size_t estimatedSize(const std::vector<FlatPartPtr>& parts) {
  size_t points = 0;
  for (const FlatPartPtr& p : parts) {
    points += p->nominal.outer.size();
    for (const Ring& h : p->nominal.holes) points += h.size();
    for (const Polyline& l : p->openCuts) points += l.size();
    for (const Polyline& l : p->engrave) points += l.size();
  }
  // Allows 48 characters a point and 400 a part: two parts with 100 points between them reserve
  // 4800 + 800 = 5600. It is only a reservation, so a poor guess costs a reallocation or spare
  // memory, never a wrong text.
  return points * 48 + parts.size() * 400;
}

void appendRaw(std::string& out, const void* data, size_t size) {
  out.append(static_cast<const char*>(data), size);
}

void appendRawPoints(std::string& out, const std::vector<Vec2>& points) {
  // The count goes before the points so that neighbouring lists cannot run together: without it,
  // two points followed by one would give the same bytes as one followed by two.
  const size_t n = points.size();
  appendRaw(out, &n, sizeof n);
  // Copies the points as they lie in memory. This needs Vec2 to stay plain coordinates; padding or
  // a pointer in it would give equal points different bytes.
  appendRaw(out, points.data(), n * sizeof(Vec2));
}

void appendRawLines(std::string& out, const std::vector<std::vector<Vec2>>& lines) {
  const size_t n = lines.size();
  appendRaw(out, &n, sizeof n);
  for (const auto& line : lines) appendRawPoints(out, line);
}

void appendRawText(std::string& out, const std::string& text) {
  const size_t n = text.size();
  appendRaw(out, &n, sizeof n);
  out += text;
}

// Every field of the part as bytes, lengths included: parts with the same bytes have the same text,
// and getting them costs no printing.
std::string rawPart(const FlatPart& part) {
  // This key must cover everything appendHashedPart writes. A field added there but not here would
  // let a part that differs only in that field receive another part's text.
  std::string out;
  appendRawText(out, part.id);
  appendRawText(out, part.label);
  appendRawText(out, part.materialId);
  appendRaw(out, &part.thickness, sizeof part.thickness);
  appendRawPoints(out, part.nominal.outer);
  appendRawLines(out, part.nominal.holes);
  appendRawLines(out, part.openCuts);
  appendRawLines(out, part.engrave);
  appendRaw(out, &part.frame, sizeof part.frame);
  // Repeats the presence tests of optionalFields, so a new optional field needs adding in both
  // places. Most of the saving is for parts with none of them, which skip building and printing
  // JSON; as the block comes last, leaving it out cannot be mistaken for another field.
  const bool records = part.number || part.activeEdges || !part.lidPivot.is_null() ||
                       !part.bend.is_null() || !part.hinge.is_null() || !part.slide.is_null() ||
                       !part.axis.is_null();
  if (records) appendRawText(out, jsonStringify(optionalFields(part)));
  return out;
}

void appendPart(std::string& out, const FlatPartPtr& part, PartTextMemo* memo) {
  if (!memo) {
    appendHashedPart(out, *part);
    return;
  }
  // The cheapest lookup comes first: a record seen before is answered without gathering its bytes.
  // A part's text depends on the part alone, not on where it stands, so it can be appended
  // anywhere.
  if (const PartTextMemo::Text* known = memo->byRecord.find(part)) {
    out += **known;
    return;
  }
  std::string raw = rawPart(*part);
  PartTextMemo::Text text;
  // A part rebuilt as a new record but with identical contents is found here, and its text is
  // shared instead of being printed and hashed again.
  if (auto hit = memo->entries.find(raw); hit != memo->entries.end()) {
    text = hit->second;
    out += *text;
  } else {
    const size_t start = out.size();
    appendHashedPart(out, *part);
    // The limit is 64 << 20, or 67,108,864 bytes, counting keys and texts. When the new entry
    // would pass it, everything is dropped at once and the new entry is then stored, so a single
    // entry larger than the limit is still kept. The text already in out is unaffected.
    if (memo->bytes + raw.size() + (out.size() - start) > PartTextMemo::kMaxBytes) {
      memo->entries.clear();
      // Has to be emptied together with the entries: it shares ownership of the same texts, which
      // would otherwise stay in memory without being counted.
      memo->byRecord.clear();
      memo->bytes = 0;
    }
    // Counted before raw is moved into the map, because its size cannot be relied on afterwards.
    memo->bytes += raw.size() + (out.size() - start);
    // Copies only from this part's start to the end of out, leaving out whatever was written
    // before it.
    text = std::make_shared<const std::string>(out, start);
    memo->entries.emplace(std::move(raw), text);
  }
  // Done for byte matches as well as new texts, so the next evaluation that keeps this record
  // stops at the first lookup.
  memo->byRecord.remember(part, std::move(text));
}

void appendParts(std::string& out, const std::vector<FlatPartPtr>& parts, PartTextMemo* memo) {
  out += '[';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ',';
    appendPart(out, parts[i], memo);
  }
  out += ']';
}

}  // namespace

std::string viewResultText(const ViewResult& result, bool manufacturing, PartTextMemo* memo) {
  std::string out;
  appendViewResultText(out, result, manufacturing, memo);
  return out;
}

void appendViewResultText(std::string& out, const ViewResult& result, bool manufacturing,
                          PartTextMemo* memo) {
  out += "{\"assembly\":";
  if (const auto& a = result.assembly) {
    // Added to the current size because out may already hold the caller's prefix. One reservation
    // for parts and voids avoids repeated copying while a large text grows.
    out.reserve(out.size() + estimatedSize(a->parts) + estimatedSize(a->voids));
    out += "{\"id\":" + jsonQuote(a->id) + ",\"label\":" + jsonQuote(a->label);
    out += ",\"parts\":";
    appendParts(out, a->parts, memo);
    out += ",\"voids\":";
    appendParts(out, a->voids, memo);
    out += ",\"connectors\":[],\"size\":" + jsonStringify(toJson(a->size));
    out += ",\"crossings\":" + jsonStringify(Json(a->crossings));
    out += ",\"voidPairs\":" + jsonStringify(Json(a->voidPairs));
    if (!a->guides.empty()) out += ",\"guides\":" + jsonStringify(guidesJson(a->guides));
    out += '}';
  } else {
    out += "null";
  }
  // The fields every result has, then the manufacturing ones, the layout written in place.
  const std::string rest = jsonStringify(fieldsAfterAssembly(result, false));
  out += ',';
  // Strips the braces to continue the open object. The warnings, joint problems and error are
  // written for every result, so this slice is never empty and the comma before it always has a
  // field after it.
  out.append(rest, 1, rest.size() - 2);
  if (manufacturing) {
    out += ",\"nesting\":";
    if (result.nesting) {
      appendLayout(out, *result.nesting);
    } else {
      out += "null";
    }
    out += ",\"stats\":";
    out += result.stats ? jsonStringify(toJson(*result.stats)) : std::string("null");
  }
  out += '}';
}

}  // namespace varkel
