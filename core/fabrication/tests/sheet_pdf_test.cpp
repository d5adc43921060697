// Tests for the sheet PDF: page layout, texts, the drawn content and what PDF readers see in it.
//
// The reader tests run qpdf, pdfinfo and pdftotext (packages qpdf and poppler-utils) on a written
// sample and are skipped, saying why, when those programs are missing.
#include "fabrication/sheet_pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fabrication/latin_text.h"
#include "fabrication/pdf_document.h"
#include "kernel/geometry.h"
#include "shell.h"
#include "support/js_number.h"

namespace varkel {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::runShell;

// Only the identity of a part is filled in. The drawn geometry comes from the placement itself, so
// these tests never need a real outline here.
FlatPartPtr part(std::string id) {
  auto p = std::make_shared<FlatPart>();
  p->id = std::move(id);
  p->label = "PIEZA";
  return p;
}

// The coordinates go into the placement unchanged and are read as sheet millimetres with y up, as
// the corner mapping test below relies on.
Placement item(std::vector<Region> cut, std::vector<Polyline> openCuts = {},
               std::vector<Polyline> engrave = {}) {
  Placement placement;
  placement.part = part("p");
  placement.cut = std::move(cut);
  placement.openCuts = std::move(openCuts);
  placement.engrave = std::move(engrave);
  return placement;
}

// The index counts from zero while the texts show it plus one: index 2 becomes "Plancha 3", and
// the default 0 becomes "Sheet 1".
SheetRecord sheetOf(double width, double height, std::vector<Placement> items, int index = 0) {
  SheetRecord sheet;
  sheet.index = index;
  sheet.sheet = SheetSize{width, height, 5};
  sheet.materialId = "ply-3";
  sheet.items = std::move(items);
  return sheet;
}

// A frame with a hole and an open cut; a square with an engraved line.
SheetRecord sampleSheet(bool withEngraving) {
  // The hole spans 15..35 by 15..25, well inside the frame's 5..45 by 5..35, and runs clockwise.
  // Its ring must show up as a separate closed stroke.
  Region frame = makeRegion(rectRing(40, 30, 5, 5), {Ring{{15, 15}, {15, 25}, {35, 25}, {35, 15}}});
  std::vector<Polyline> engrave;
  if (withEngraving) engrave.push_back({{60, 10}, {70, 10}});
  return sheetOf(600, 400,
                 {item({frame}, {{{10, 2}, {40, 2}}}),
                  item({makeRegion(rectRing(20, 20, 55, 5))}, {}, engrave)},
                 2);
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST(SheetPdfLayoutTest, SheetIsScaledIntoTheBoxAndCentred) {
  struct Case {
    double width, height;
    double scale, left, top;
  };
  // The scale is the smaller of 277 / width and 172 / height, the box being 277 × 172 mm with its
  // corner at (10, 27). For 600 × 400 these are 0.4617 and 0.43, so 0.43 wins. The drawing is then
  // 258 mm wide, and half of the 19 mm left over moves it from 10 to 19.5.
  const Case cases[] = {
      {600, 400, 0.43, 19.5, 27},                     // height decides; centred horizontally
      {1000, 100, 0.277, 10, 27 + (172 - 27.7) / 2},  // width decides; centred vertically
      {277, 172, 1, 10, 27},                          // fills the box exactly
      {100, 400, 0.43, 10 + (277 - 43) / 2.0, 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(jsNumber(c.width) + " x " + jsNumber(c.height));
    const SheetPdfDrawing d = sheetPdfDrawing(sheetOf(c.width, c.height, {}));
    EXPECT_NEAR(d.scale, c.scale, 1e-12);
    EXPECT_NEAR(d.left, c.left, 1e-12);
    EXPECT_NEAR(d.top, c.top, 1e-12);
    EXPECT_NEAR(d.width, c.width * c.scale, 1e-9);
    EXPECT_NEAR(d.height, c.height * c.scale, 1e-9);
    // Never outside the drawing box.
    EXPECT_GE(d.left, 10 - 1e-9);
    EXPECT_LE(d.left + d.width, 287 + 1e-9);
    EXPECT_GE(d.top, 27 - 1e-9);
    EXPECT_LE(d.top + d.height, 199 + 1e-9);
  }
  EXPECT_NEAR(sheetPdfDrawing(sheetOf(600, 400, {})).width, 258, 1e-9);
}

TEST(SheetPdfLayoutTest, SheetCornersMapWithYDown) {
  // One open cut along the diagonal is enough to pin both axes. The sheet's y grows upwards and
  // the page's y downwards, so y = 0 lands at 27 + 172 = 199 and y = 400 at 27.
  const SheetRecord sheet = sheetOf(600, 400, {item({}, {{{0, 0}, {600, 400}}})});
  const SheetPdfDrawing d = sheetPdfDrawing(sheet);
  // The size checks must be fatal, because the lines after them index into the vectors.
  ASSERT_EQ(d.strokes.size(), 1u);
  const std::vector<Vec2>& p = d.strokes[0].points;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].x, 19.5, 1e-9);  // lower-left corner of the sheet: bottom of the box
  EXPECT_NEAR(p[0].y, 199, 1e-9);
  EXPECT_NEAR(p[1].x, 277.5, 1e-9);  // upper-right corner: top of the box
  EXPECT_NEAR(p[1].y, 27, 1e-9);
}

// Strokes are grouped by kind across the whole sheet, not item by item: the square's ring comes
// before the open cut that belongs to the frame. This keeps the strokes of one colour together, so
// the file can stroke each colour once, as the file test counts.
TEST(SheetPdfLayoutTest, CutRingsThenOpenCutsThenEngravingWithTheirClosure) {
  const SheetPdfDrawing d = sheetPdfDrawing(sampleSheet(true));
  struct Expected {
    bool engrave, closed;
    // A closed ring holds its four corners without repeating the first one; the closed flag stands
    // for the last edge.
    size_t points;
  };
  // Rings of every item first (frame, its hole, the square), then the open cut, then engraving.
  const Expected expected[] = {
      {false, true, 4}, {false, true, 4}, {false, true, 4}, {false, false, 2}, {true, false, 2}};
  ASSERT_EQ(d.strokes.size(), std::size(expected));
  for (size_t i = 0; i < d.strokes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.strokes[i].engrave, expected[i].engrave);
    EXPECT_EQ(d.strokes[i].closed, expected[i].closed);
    EXPECT_EQ(d.strokes[i].points.size(), expected[i].points);
  }
  const SheetPdfDrawing plain = sheetPdfDrawing(sampleSheet(false));
  EXPECT_TRUE(std::none_of(plain.strokes.begin(), plain.strokes.end(),
                           [](const PdfStroke& s) { return s.engrave; }));
}

TEST(SheetPdfLayoutTest, SheetWithoutSizeDrawsNothing) {
  // NaN is listed apart from zero and negatives because every ordered comparison with it is false,
  // so a plain "width <= 0" test would let it through.
  for (double width : {0.0, -5.0, std::nan("")}) {
    SCOPED_TRACE(width);
    // The sheet carries a real item, so an empty stroke list shows that drawing was skipped and
    // not that there was nothing to draw.
    const SheetPdfDrawing d =
        sheetPdfDrawing(sheetOf(width, 400, {item({makeRegion(rectRing(1, 1))})}));
    EXPECT_EQ(d.scale, 0);
    EXPECT_TRUE(d.strokes.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

TEST(SheetPdfTextTest, TextsInSpanishAndEnglish) {
  const SheetRecord sheet = sampleSheet(true);
  const SheetPdfTexts es = sheetPdfTexts("Caja", sheet);
  EXPECT_EQ(es.title, "Corte - Caja");
  EXPECT_EQ(es.heading, "Caja");
  // The piece count is the number of placements on the sheet, and whole sizes are written without
  // decimals. Spanish is what default options give.
  EXPECT_EQ(es.sheetLine, "Plancha 3 · 600 × 400 mm · 2 piezas");
  EXPECT_EQ(es.legend, "Rojo: corte · Azul: grabado · Medidas reales conservadas en SVG/DXF");

  SheetPdfOptions english;
  english.language = "en";
  // A fractional width must keep its decimals, and a sheet without items still gets a count, "0
  // parts".
  const SheetPdfTexts en = sheetPdfTexts("Caja", sheetOf(600.5, 300, {}), english);
  EXPECT_EQ(en.title, "Cut - Caja");
  EXPECT_EQ(en.sheetLine, "Sheet 1 · 600.5 × 300 mm · 0 parts");
  EXPECT_EQ(en.legend, "Red: cut · Blue: engrave · Real measurements kept in SVG/DXF");
}

TEST(SheetPdfTextTest, Windows1252KeepsWhatItCanAndFoldsTheRest) {
  // Expected bytes in octal where a hex escape would swallow the next letter.
  const std::pair<const char*, const char*> cases[] = {
      {"Caja Ñandú", "Caja \321and\372"},
      {"600 × 400 · 2 €", "600 \xD7 400 \xB7 2 \x80"},
      {"“Šárka” – Œuvre", "\x93\x8A\xE1rka\x94 \x96 \x8Cuvre"},
      {"Cafe\xCC\x81 n\xCC\x83", "Caf\xE9 \xF1"},  // decomposed accents are composed
      {"o\xCC\x8B x\xCC\x81", "o x"},              // accents without a composed form drop
      {"Łódź Ő ḁ", "?\363dz O a"},                 // Latin letters lose accents they lack
      {"Дом 家 😀", "??? ? ?"},                     // one '?' per character
      {"A\tB\nC\x01\x7F\302\205D", "ABCD"},        // controls go
      {"(a) \\ b", "(a) \\ b"}};                   // PDF escaping is libharu's job
  // Two rows are easy to misread. "Ł" has no accent that can be split off, so it becomes '?' while
  // "ź" falls back to "z". The bytes 302 205 are the control character U+0085, which must vanish
  // and not come out as byte 0x85, an ellipsis in Windows-1252.
  for (const auto& [utf8, cp1252] : cases) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(toWindows1252(utf8), cp1252);
  }
}

// ---------------------------------------------------------------------------------------------
// The file

// Operators of the page's content stream with their operands, strings skipped.
struct Op {
  std::string name;
  std::vector<double> operands;
};

// PDF operators follow their operands, so numbers are collected until an operator word arrives and
// takes them. Names starting with '/' are dropped, which leaves a font selection such as "/X 17
// Tf" as Tf with the single operand 17.
std::vector<Op> contentOps(const std::string& pdf) {
  // Pages are written uncompressed: the only stream is the page content.
  size_t begin = pdf.find("stream");
  size_t end = pdf.find("endstream");
  EXPECT_NE(begin, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  // The checks above don't stop the function, and fatal ones can't be used in a function that
  // returns a value. Without this return, begin + 6 would wrap around when the marker is absent.
  if (begin == std::string::npos || end == std::string::npos) return {};
  const std::string content = pdf.substr(begin + 6, end - begin - 6);
  std::vector<Op> ops;
  std::vector<double> operands;
  for (size_t i = 0; i < content.size();) {
    char c = content[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(') {  // a string operand: skip it, escapes and nesting included
      // The loop starts on the opening parenthesis itself, so depth becomes 1 at once. For
      // "(a(b)c)" it goes 1, 2, 1, 0 and stops at the last one.
      int depth = 0;
      for (; i < content.size(); ++i) {
        if (content[i] == '\\') {
          // Together with the loop's own step this passes over the escaped character, so "\)"
          // doesn't end the string.
          ++i;
        } else if (content[i] == '(') {
          ++depth;
        } else if (content[i] == ')' && --depth == 0) {
          // The break skips the loop's increment, so the closing parenthesis is stepped over here.
          ++i;
          break;
        }
      }
    } else {
      size_t j = i;
      while (j < content.size() && !std::isspace(static_cast<unsigned char>(content[j]))) ++j;
      const std::string token = content.substr(i, j - i);
      i = j;
      char* rest = nullptr;
      double value = std::strtod(token.c_str(), &rest);
      // A token is a number only if strtod consumed all of it.
      if (rest && *rest == '\0' && !token.empty() && token[0] != '/') {
        operands.push_back(value);
      } else if (token[0] != '/') {
        ops.push_back({token, operands});
        // Operands belong to one operator only; left in place they would be counted again for the
        // next.
        operands.clear();
      }
    }
  }
  return ops;
}

// Names are compared whole and by case, so "m" doesn't count "cm", nor "S" "s".
size_t countOps(const std::vector<Op>& ops, const std::string& name) {
  return std::count_if(ops.begin(), ops.end(), [&](const Op& op) { return op.name == name; });
}

// PDF writes colour channels as rounded decimals from 0 to 1. The tolerance of 1e-4 absorbs the
// rounding and is still far below one step of 1 / 255, about 0.0039. "rg" sets the fill colour and
// "RG" the stroke colour.
bool hasColour(const std::vector<Op>& ops, const std::string& name, int r, int g, int b) {
  return std::any_of(ops.begin(), ops.end(), [&](const Op& op) {
    return op.name == name && op.operands.size() == 3 &&
           std::fabs(op.operands[0] - r / 255.0) < 1e-4 &&
           std::fabs(op.operands[1] - g / 255.0) < 1e-4 &&
           std::fabs(op.operands[2] - b / 255.0) < 1e-4;
  });
}

// Points per millimetre: 72 points to an inch of 25.4 mm.
constexpr double kPt = 72 / 25.4;

TEST(SheetPdfFileTest, DrawsTheSheetRectangleAndEveryLine) {
  const std::string pdf = sheetPdf("Caja", sampleSheet(true));
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  const std::vector<Op> ops = contentOps(pdf);

  // The sheet: 258 × 172 mm at (19.5, 27) from the top-left, filled and outlined.
  auto rect = std::find_if(ops.begin(), ops.end(), [](const Op& op) { return op.name == "re"; });
  ASSERT_NE(rect, ops.end());
  ASSERT_EQ(rect->operands.size(), 4u);
  EXPECT_NEAR(rect->operands[0], 19.5 * kPt, 1e-3);
  // PDF measures y from the bottom of the page, so the sheet's lower edge at 199 mm from the top
  // of a 210 mm page lies 11 mm up.
  EXPECT_NEAR(rect->operands[1], (210 - 199) * kPt, 1e-3);
  EXPECT_NEAR(rect->operands[2], 258 * kPt, 1e-3);
  EXPECT_NEAR(rect->operands[3], 172 * kPt, 1e-3);
  EXPECT_TRUE(hasColour(ops, "rg", 248, 246, 239));
  // "B" fills and strokes in one go, and "re" starts its own subpath. The sheet therefore adds
  // nothing to the "S", "m" and "l" counts below, which cover the part lines alone.
  EXPECT_EQ(countOps(ops, "B"), 1u);

  // Five lines: every one starts a subpath; the three rings are closed, the two others are not.
  EXPECT_EQ(countOps(ops, "m"), 5u);
  // A ring of four points takes one "m" and three "l", with "h" drawing the fourth edge; each
  // two-point line takes one "l". That makes 11.
  EXPECT_EQ(countOps(ops, "l"), 3 * 3 + 1 + 1u);
  EXPECT_EQ(countOps(ops, "h"), 3u);
  EXPECT_EQ(countOps(ops, "S"), 2u);  // red once, blue once
  EXPECT_TRUE(hasColour(ops, "RG", 215, 45, 35));
  EXPECT_TRUE(hasColour(ops, "RG", 40, 90, 210));
  auto width = std::find_if(ops.begin(), ops.end(), [](const Op& op) {
    return op.name == "w" && std::fabs(op.operands[0] - 0.15 * kPt) < 1e-4;
  });
  EXPECT_NE(width, ops.end());

  // Three texts at their places, fonts at their sizes.
  EXPECT_EQ(countOps(ops, "Tj"), 3u);
  EXPECT_TRUE(hasColour(ops, "rg", 30, 41, 59));
  EXPECT_TRUE(hasColour(ops, "rg", 90, 100, 115));
  EXPECT_TRUE(hasColour(ops, "rg", 100, 100, 100));
  std::vector<double> sizes;
  for (const Op& op : ops) {
    // The size is the last operand of "Tf". Comparing the whole list also fixes the order and the
    // number of font changes.
    if (op.name == "Tf") sizes.push_back(op.operands.back());
  }
  EXPECT_EQ(sizes, (std::vector<double>{17, 9, 7}));
}

TEST(SheetPdfFileTest, NoBlueWithoutEngravingButTheLegendStays) {
  const std::vector<Op> ops = contentOps(sheetPdf("Caja", sampleSheet(false)));
  EXPECT_FALSE(hasColour(ops, "RG", 40, 90, 210));
  EXPECT_EQ(countOps(ops, "S"), 1u);
  EXPECT_EQ(countOps(ops, "Tj"), 3u);
}

TEST(SheetPdfFileTest, SameInputWritesTheSameBytes) {
  EXPECT_EQ(sheetPdf("Caja", sampleSheet(true)), sheetPdf("Caja", sampleSheet(true)));
  const std::string pdf = sheetPdf("Caja", sampleSheet(true));
  // Equal bytes alone wouldn't prove this: two calls within the same second could carry the same
  // timestamp.
  EXPECT_EQ(pdf.find("CreationDate"), std::string::npos);
  EXPECT_EQ(pdf.find("Haru"), std::string::npos);
}

TEST(SheetPdfFileTest, LibharuErrorsSurfaceAsPdfError) {
  PdfDocument pdf;
  try {
    pdf.standardFont("Comic-Sans");
    FAIL() << "an unknown font was accepted";
  } catch (const PdfError& e) {
    EXPECT_EQ(e.errorClass(), "PdfError");
    EXPECT_NE(std::string(e.what()).find("libharu"), std::string::npos) << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// Independent readers

bool available(const std::string& tool) { return runShell("command -v " + tool).status == 0; }

// The value of one "Key:   value" line of pdfinfo.
std::string infoField(const std::string& info, const std::string& key) {
  const size_t at = info.find(key + ":");
  if (at == std::string::npos) return "";
  // The values are padded with spaces. For an empty value this stops at the newline, and the
  // result is an empty string.
  size_t start = info.find_first_not_of(' ', at + key.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

TEST(SheetPdfReaderTest, QpdfAndPopplerAcceptThePage) {
  if (!available("qpdf") || !available("pdfinfo") || !available("pdftotext")) {
    GTEST_SKIP() << "qpdf, pdfinfo or pdftotext missing (packages qpdf, poppler-utils)";
  }
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("varkel_sheet_pdf_" + jsNumber(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "sheet.pdf";
  // The name mixes accents, parentheses and a backslash that need escaping in a PDF string, the
  // euro sign, a character outside Windows-1252 and a control. The readers must show the first
  // ones intact, '?' for the character and nothing for the tab.
  const std::string name = "Caja Ñandú (v2) \\ 50 € 家\t";
  {
    // The inner block closes the stream, so the whole file is on disk before the programs open it.
    std::ofstream out(file, std::ios::binary);
    out << sheetPdf(name, sampleSheet(true));
  }
  const std::string path = "'" + file.string() + "'";

  const CommandResult check = runShell("qpdf --check " + path);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
      << check.output;

  const CommandResult info = runShell("pdfinfo -enc UTF-8 " + path);
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_EQ(infoField(info.output, "Title"), "Corte - Caja Ñandú (v2) \\ 50 € ?");
  EXPECT_EQ(infoField(info.output, "Author"), "VoduvaRarari");
  EXPECT_EQ(infoField(info.output, "Producer"), "VoduvaRarari");
  EXPECT_EQ(infoField(info.output, "Pages"), "1");
  // 297 × 210 mm in points. The page is landscape by its own size, which is why the rotation below
  // has to stay 0.
  EXPECT_EQ(infoField(info.output, "Page size"), "841.89 x 595.276 pts (A4)");
  EXPECT_EQ(infoField(info.output, "Page rot"), "0");

  // The final "-" sends the text to standard output, where runShell can collect it.
  const CommandResult text = runShell("pdftotext -enc UTF-8 -layout " + path + " -");
  ASSERT_EQ(text.status, 0) << text.output;
  for (const char* expected :
       {"Caja Ñandú (v2) \\ 50 € ?", "Plancha 3 · 600 × 400 mm · 2 piezas",
        "Rojo: corte · Azul: grabado · Medidas reales conservadas en SVG/DXF"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(text.output.find(expected), std::string::npos) << text.output;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace varkel
