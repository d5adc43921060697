// The one-page PDF report of a laid-out sheet: header lines and a scaled drawing of the sheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fabrication/fabrication_types.h"

namespace varkel {

struct SheetPdfOptions {
  std::string language = "es";  // "en" writes the English texts; anything else Spanish
};

// The texts printed on the page and the title property, before encoding.
struct SheetPdfTexts {
  std::string title;      // "Corte - {name}"
  std::string heading;    // the model name
  std::string sheetLine;  // "Plancha {n} · {width} × {height} mm · {count} piezas"
  std::string legend;
};
SheetPdfTexts sheetPdfTexts(std::string_view modelName, const SheetRecord& sheet,
                            const SheetPdfOptions& options = {});

// One drawn line in page millimetres, measured from the page's top-left corner with y down.
struct PdfStroke {
  bool engrave = false;  // blue engraving; otherwise a red cut line
  bool closed = false;   // the last point joins the first
  std::vector<Vec2> points;
};

// The sheet scaled into the drawing box of the A4 landscape page and centred in it.
struct SheetPdfDrawing {
  double scale = 0;  // 0 when the sheet has no positive finite size: nothing is drawn
  double left = 0, top = 0, width = 0, height = 0;  // the sheet rectangle, mm
  std::vector<PdfStroke> strokes;  // every cut ring, then every open cut, then the engraving
};
SheetPdfDrawing sheetPdfDrawing(const SheetRecord& sheet);

// The PDF file: A4 landscape, standard Helvetica in WinAnsi encoding (characters outside it
// folded or replaced by '?'), title and author properties. Throws PdfError when libharu fails.
std::string sheetPdf(std::string_view modelName, const SheetRecord& sheet,
                     const SheetPdfOptions& options = {});

}  // namespace varkel
