// Draws the sheet report with libharu: model name, sheet line, the scaled sheet and a legend.
#include "fabrication/sheet_pdf.h"

#include <algorithm>
#include <cmath>

#include "fabrication/pdf_document.h"
#include "support/js_number.h"

namespace varkel {

namespace {

// Turns one laid-out sheet into a single A4 landscape PDF page with a heading, a sheet line, the
// scaled drawing and a legend. One step builds the Spanish or English texts, another scales the
// sheet geometry into strokes in page millimetres with y down. The entry point at the end runs
// both and passes the results to small drawing helpers, which convert to PDF points and flip y at
// the moment of the libharu call. Colours and line widths are state of the page, so the order of
// the calls decides how a path is painted.
constexpr double kPageWidth = 297;
constexpr double kPageHeight = 210;
// In page millimetres with y down the box spans x 10 to 287 and y 27 to 199. That keeps it below
// the header baselines at 14 and 20 and above the legend baseline at 207.
constexpr double kBoxLeft = 10, kBoxTop = 27, kBoxWidth = 277, kBoxHeight = 172;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kHeadingColour{30, 41, 59};
constexpr Rgb kSheetLineColour{90, 100, 115};
constexpr Rgb kLegendColour{100, 100, 100};
constexpr Rgb kSheetFill{248, 246, 239};
constexpr Rgb kSheetOutline{150, 150, 150};
constexpr Rgb kCutColour{215, 45, 35};
constexpr Rgb kEngraveColour{40, 90, 210};
constexpr double kSheetOutlineWidth = 0.2;  // mm
constexpr double kLineWidth = 0.15;         // mm

HPDF_REAL points(double mm) { return static_cast<HPDF_REAL>(mm * kPointsPerMm); }
HPDF_REAL pageX(double mm) { return points(mm); }
// PDF measures y upwards from the bottom edge; the layout measures down from the top.
HPDF_REAL pageY(double mm) { return points(kPageHeight - mm); }

// Maps 0..255 to the 0..1 range that libharu expects, so 215 becomes about 0.843.
HPDF_REAL channel(int value) { return static_cast<HPDF_REAL>(value / 255.0); }
void setFill(HPDF_Page page, Rgb c) {
  HPDF_Page_SetRGBFill(page, channel(c.r), channel(c.g), channel(c.b));
}
void setStroke(HPDF_Page page, Rgb c) {
  HPDF_Page_SetRGBStroke(page, channel(c.r), channel(c.g), channel(c.b));
}

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Takes the start of the baseline in page millimetres from the top-left corner. The fill colour
// stays set on the page afterwards, so whatever is filled next must set its own.
void writeText(HPDF_Page page, HPDF_Font font, double sizePt, Rgb colour, double x, double y,
               std::string_view utf8) {
  setFill(page, colour);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(sizePt));
  // The encoded string is a temporary that lives until the end of this statement, long enough for
  // libharu to read it.
  HPDF_Page_TextOut(page, pageX(x), pageY(y), pdfText(utf8).c_str());
  HPDF_Page_EndText(page);
}

// All lines of one colour as subpaths of one path stroked once: corners get proper joins and the
// page stays small.
void drawStrokes(HPDF_Page page, const SheetPdfDrawing& drawing, bool engrave, Rgb colour) {
  bool any = std::any_of(drawing.strokes.begin(), drawing.strokes.end(),
                         [&](const PdfStroke& s) { return s.engrave == engrave; });
  // Stroking is valid in libharu only while a path is open, so a colour without lines has to leave
  // before the final call.
  if (!any) return;
  setStroke(page, colour);
  for (const PdfStroke& stroke : drawing.strokes) {
    if (stroke.engrave != engrave) continue;
    // sheetPdfDrawing drops strokes that have no points, so points[0] exists here.
    HPDF_Page_MoveTo(page, pageX(stroke.points[0].x), pageY(stroke.points[0].y));
    for (size_t i = 1; i < stroke.points.size(); ++i) {
      HPDF_Page_LineTo(page, pageX(stroke.points[i].x), pageY(stroke.points[i].y));
    }
    if (stroke.closed) HPDF_Page_ClosePath(page);
  }
  HPDF_Page_Stroke(page);
}

void drawSheet(HPDF_Page page, const SheetPdfDrawing& drawing) {
  if (drawing.scale <= 0) return;
  HPDF_Page_SetLineWidth(page, points(kSheetOutlineWidth));
  setFill(page, kSheetFill);
  setStroke(page, kSheetOutline);
  // A PDF rectangle starts at its lower-left corner, hence top + height, the sheet's bottom edge,
  // before the flip.
  HPDF_Page_Rectangle(page, pageX(drawing.left), pageY(drawing.top + drawing.height),
                      points(drawing.width), points(drawing.height));
  HPDF_Page_FillStroke(page);
  // Must follow the outline, which would otherwise take this thinner width. drawStrokes sets a
  // colour but no width, so both calls below rely on it; engraving comes second and lies on top.
  HPDF_Page_SetLineWidth(page, points(kLineWidth));
  drawStrokes(page, drawing, false, kCutColour);
  drawStrokes(page, drawing, true, kEngraveColour);
}

}  // namespace

// The index counts from 0, so the first sheet of 600 × 400 mm with two placements reads "Plancha 1
// · 600 × 400 mm · 2 piezas".
SheetPdfTexts sheetPdfTexts(std::string_view modelName, const SheetRecord& sheet,
                            const SheetPdfOptions& options) {
  const bool english = options.language == "en";
  const std::string name(modelName);
  const std::string size =
      jsNumber(sheet.sheet.width) + " \u00D7 " + jsNumber(sheet.sheet.height) + " mm";
  const std::string n = jsNumber(sheet.index + 1);
  const std::string count = jsNumber(static_cast<double>(sheet.items.size()));
  SheetPdfTexts texts;
  texts.heading = name;
  if (english) {
    texts.title = "Cut - " + name;
    texts.sheetLine = "Sheet " + n + " \u00B7 " + size + " \u00B7 " + count + " parts";
    texts.legend = "Red: cut \u00B7 Blue: engrave \u00B7 Real measurements kept in SVG/DXF";
  } else {
    texts.title = "Corte - " + name;
    texts.sheetLine = "Plancha " + n + " \u00B7 " + size + " \u00B7 " + count + " piezas";
    texts.legend = "Rojo: corte \u00B7 Azul: grabado \u00B7 Medidas reales conservadas en SVG/DXF";
  }
  return texts;
}

SheetPdfDrawing sheetPdfDrawing(const SheetRecord& sheet) {
  SheetPdfDrawing drawing;
  const double w = sheet.sheet.width;
  const double h = sheet.sheet.height;
  // Written as a negated test so that NaN, which fails every comparison, also returns the empty
  // drawing with scale 0.
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return drawing;
  // The smaller ratio makes both sides fit. A 600 × 400 sheet takes min(277/600, 172/400) = 0.43,
  // so it is drawn 258 × 172 at left 19.5, top 27.
  const double s = std::min(kBoxWidth / w, kBoxHeight / h);
  drawing.scale = s;
  drawing.width = w * s;
  drawing.height = h * s;
  drawing.left = kBoxLeft + (kBoxWidth - drawing.width) / 2;
  drawing.top = kBoxTop + (kBoxHeight - drawing.height) / 2;

  // Sheet coordinates run y up and the drawing y down, hence h - p.y: with scale 0.43, point (5,
  // 5) of a 600 × 400 sheet lands at (21.65, 196.85). Lists left without points are dropped.
  auto add = [&](const std::vector<Vec2>& points, bool engrave, bool closed) {
    PdfStroke stroke{engrave, closed, {}};
    for (const Vec2& p : points) {
      // A broken coordinate would reach libharu's number writer as undefined behaviour.
      if (finite(p)) stroke.points.push_back({drawing.left + p.x * s, drawing.top + (h - p.y) * s});
    }
    if (!stroke.points.empty()) drawing.strokes.push_back(std::move(stroke));
  };
  // Separate passes over the items keep the strokes grouped by kind across the whole sheet, not
  // item by item.
  for (const Placement& item : sheet.items) {
    for (const Region& region : item.cut) {
      add(region.outer, false, true);
      for (const Ring& hole : region.holes) add(hole, false, true);
    }
  }
  for (const Placement& item : sheet.items) {
    for (const Polyline& line : item.openCuts) add(line, false, false);
  }
  for (const Placement& item : sheet.items) {
    for (const Polyline& line : item.engrave) add(line, true, false);
  }
  return drawing;
}

std::string sheetPdf(std::string_view modelName, const SheetRecord& sheet,
                     const SheetPdfOptions& options) {
  const SheetPdfTexts texts = sheetPdfTexts(modelName, sheet, options);
  PdfDocument pdf;
  pdf.setInfo(HPDF_INFO_TITLE, texts.title);
  pdf.setInfo(HPDF_INFO_AUTHOR, "VoduvaRarari");
  HPDF_Page page = pdf.addPage(kPageWidth, kPageHeight);
  HPDF_Font regular = pdf.standardFont("Helvetica");
  HPDF_Font bold = pdf.standardFont("Helvetica-Bold");

  writeText(page, bold, 17, kHeadingColour, 10, 14, texts.heading);
  writeText(page, regular, 9, kSheetLineColour, 10, 20, texts.sheetLine);
  // For a sheet without a usable size this draws nothing, and the page still carries its texts.
  drawSheet(page, sheetPdfDrawing(sheet));
  writeText(page, regular, 7, kLegendColour, 10, 207, texts.legend);
  return pdf.bytes();
}

}  // namespace varkel
