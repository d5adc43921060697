// Cut files of one laid-out sheet: SVG and DXF writers, and the names of per-sheet exports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fabrication/fabrication_types.h"
#include "model/document.h"

namespace varkel {

struct SvgOptions {
  std::string cutColor = "#ff0000";
  double strokeWidth = 0.1;
  bool labels = false;  // non-cutting reference groups naming the parts on the sheet
};

struct DxfOptions {
  std::string layer = "CORTE";
  std::string engraveLayer = "GRABADO";
};

// The sheet as an SVG in millimetres, y flipped to point down; only M, L and Z path commands.
std::string sheetToSvg(const SheetRecord& sheet, const SvgOptions& options = {});

// The sheet as an ASCII DXF of release 12: closed and open POLYLINE entities, y up.
std::string sheetToDxf(const SheetRecord& sheet, const DxfOptions& options = {});

// A part id made fit for an SVG id: runs of characters other than ASCII letters, digits, '_' and
// '-' become one '-', hyphens at both ends go, and "pieza" stands in for nothing.
std::string labelSlug(std::string_view partId);

// Text made fit for a file name: lower case, accents removed, runs of characters other than a-z
// and 0-9 become one '-', one hyphen trimmed at each end; "modelo" when nothing is left.
std::string fileSlug(std::string_view text);

// "{name} · {thickness} mm" of the document's main material or further material with this id;
// nothing when the document holds neither.
std::optional<std::string> materialDisplayText(const Document& doc, std::string_view materialId);

// "{model}-{material}-plancha-{n}.{ext}" for the sheet at `sheetIndex` of the layout; when the
// layout has no such sheet the material is the document's main material.
std::string sheetFileName(const Document& doc, const SheetLayout& layout, int sheetIndex,
                          std::string_view ext);

enum class CutFormat { kSvg, kDxf };

struct CutFile {
  std::string fileName;
  std::string mediaType;  // "image/svg+xml" or "application/dxf"
  std::string text;
};

// What exporting the sheet at `sheetIndex` saves: labels on in SVG, defaults otherwise. Nothing
// when the layout has no sheet at that index.
std::optional<CutFile> sheetCutFile(const Document& doc, const SheetLayout& layout, int sheetIndex,
                                    CutFormat format);

}  // namespace varkel
