// Tests for the SVG and DXF cut files of a sheet, the slugs and the export file names.
//
// The golden files under golden/ hold the exact bytes of two sample sheets. After a deliberate
// change of format, rewrite them with
//   VARKEL_REGENERATE_GOLDEN=1 core_tests --gtest_filter='CutFileGolden*'
// and review the diff. The reader tests hand the same samples to independent programs (xmllint,
// rsvg-convert, Debian's python3-ezdxf) and are skipped, saying why, when one is not installed.
#include "fabrication/cut_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nesting_sets.h"
#include "fabrication/nesting.h"
#include "kernel/geometry.h"
#include "kernel/region_ops.h"
#include "shell.h"
#include "support/js_number.h"
#include "support/json.h"

namespace varkel {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::runShell;

// Checks the SVG and DXF writers, the slugs and the file names against literal strings, golden
// bytes and what outside programs read back. Small builders make sheets from literal geometry, and
// two fixed sheets, a lone square and a two-part sample, feed many of the writer tests. Changing a
// number in the sample therefore touches several expected strings and both golden files at once.
// SVG expectations hold y flipped against the sheet height, while DXF expectations keep y up. The
// reader tests write into a temporary directory, run a shell command on the file and delete the
// directory at the end.
FlatPartPtr part(std::string id, std::string label) {
  auto p = std::make_shared<FlatPart>();
  p->id = std::move(id);
  p->label = std::move(label);
  return p;
}

// The geometry is given in sheet coordinates: the expected strings below use the same numbers,
// apart from rounding and the SVG flip.
Placement item(FlatPartPtr p, std::vector<Region> cut, std::vector<Polyline> openCuts = {},
               std::vector<Polyline> engrave = {}) {
  Placement placement;
  placement.part = std::move(p);
  placement.cut = std::move(cut);
  placement.openCuts = std::move(openCuts);
  placement.engrave = std::move(engrave);
  return placement;
}

// Leaves the index at its default. The material id is the main material of modelDocument, and
// layoutOf overrides both where the file name matters.
SheetRecord sheetOf(double width, double height, std::vector<Placement> items) {
  SheetRecord sheet;
  sheet.sheet = SheetSize{width, height, 5};
  sheet.materialId = "ply-3";
  sheet.items = std::move(items);
  return sheet;
}

// The 10 × 10 square with corners (5,5) and (15,15) on a 600 × 400 sheet.
SheetRecord squareSheet() {
  // rectRing takes width and height first, then the x and y of the corner nearest the origin.
  return sheetOf(600, 400, {item(part("s1/base", "BASE"), {makeRegion(rectRing(10, 10, 5, 5))})});
}

// Two parts: a frame with a hole, an open cut and an engraved line; a plain square beside it.
SheetRecord sampleSheet() {
  // The outer ring spans x 5 to 45 and y 5 to 35. The hole, from (15,15) to (35,25), is listed in
  // the opposite direction to the outer ring.
  Region frame = makeRegion(rectRing(40, 30, 5, 5), {Ring{{15, 15}, {15, 25}, {35, 25}, {35, 15}}});
  // 40.0004 must come out as 40 in SVG and 40.000 in DXF, and the label carries characters that
  // XML needs escaped.
  Placement first = item(part("caja/tapa 1", "TAPA & <ASA>"), {frame}, {{{10, 8}, {40.0004, 8}}},
                         {{{10, 31.5}, {20.25, 31.5}, {20.25, 33}}});
  // The slashes and the space in the id must fold to hyphens in the SVG label id.
  Placement second = item(part("caja/lado/izq 2", "LATERAL I"),
                          {makeRegion(rectRing(20, 20, 55, 5))}, {{{60, 10}, {70, 10}}});
  return sheetOf(100, 80, {first, second});
}

// A final newline adds no empty entry, so the result is the same whether or not the text ends in
// one.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Moves on by one character after a match, so overlapping matches count too.
size_t count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// SVG

TEST(CutFileSvgTest, SquareIsOnePathWithYFlipped) {
  const std::string svg = sheetToSvg(squareSheet());
  // On a sheet 400 high, y 5 becomes 395 and y 15 becomes 385. Z closes the ring, so the first
  // point is not repeated.
  EXPECT_NE(svg.find("    <path d=\"M5,395L15,395L15,385L5,385Z\"/>\n"), std::string::npos) << svg;
  // lines() cannot tell whether the last line ends in a newline, so the ending is checked here; 7
  // is the length of "</svg>\n".
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"400mm\" "
      "viewBox=\"0 0 600 400\">",
      "  <g id=\"corte\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.1\">",
      "    <path d=\"M5,395L15,395L15,385L5,385Z\"/>",
      "  </g>",
      "</svg>"};
  EXPECT_EQ(lines(svg), expected);
}

TEST(CutFileSvgTest, NumbersAreRoundedToThreeDecimalsWithoutTrailingZeros) {
  struct Case {
    double x;
    const char* svg;
    const char* dxf;
  };
  // Halves round upwards, so 0.0005 gives 0.001 but -0.0005 gives 0. A value that rounds to zero
  // loses its minus sign in both formats. SVG drops trailing zeros, while DXF keeps three
  // decimals.
  const Case cases[] = {{-0.0004, "0", "0.000"},       {1.23456, "1.235", "1.235"},
                        {12.5, "12.5", "12.500"},      {600, "600", "600.000"},
                        {-0.25, "-0.25", "-0.250"},    {0.0005, "0.001", "0.001"},
                        {-0.0005, "0", "0.000"},       {1e-7, "0", "0.000"},
                        {-3.0006, "-3.001", "-3.001"}, {123456.7894, "123456.789", "123456.789"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // A one-point open cut puts x in both files; y = 100 on a 100 high sheet writes 0 in SVG.
    const SheetRecord sheet = sheetOf(200, 100, {item(part("p", "P"), {}, {{{c.x, 100}}})});
    // The M before the number and the comma after it pin the whole value, so "-0" or extra digits
    // would not match.
    EXPECT_NE(sheetToSvg(sheet).find(std::string("<path d=\"M") + c.svg + ",0\"/>"),
              std::string::npos);
    EXPECT_NE(sheetToDxf(sheet).find(std::string("10\n") + c.dxf + "\n20\n100.000\n"),
              std::string::npos);
  }
}

TEST(CutFileSvgTest, HolesFollowTheirOuterRingAndOpenCutsFollowAllRegions) {
  const SheetRecord sheet = sampleSheet();
  const std::vector<std::string> body = lines(sheetToSvg(sheet));
  // An assert and not an expectation, because the indexing below would otherwise read past the end
  // of a short file.
  ASSERT_GE(body.size(), 8u);
  // Region of the first item with its hole in one path, then the second item's region, then the
  // open cuts of both items in item order, the first one unclosed.
  EXPECT_EQ(body[3], "    <path d=\"M5,75L45,75L45,45L5,45ZM15,65L15,55L35,55L35,65Z\"/>");
  // The second item's region comes before the first item's open cut: the SVG groups by kind over
  // the whole sheet, unlike the DXF, which goes item by item.
  EXPECT_EQ(body[4], "    <path d=\"M55,75L75,75L75,55L55,55Z\"/>");
  EXPECT_EQ(body[5], "    <path d=\"M10,72L40,72\"/>");
  EXPECT_EQ(body[6], "    <path d=\"M60,70L70,70\"/>");
  // The group closes here, so the engraved line of the first item is not among the cuts.
  EXPECT_EQ(body[7], "  </g>");
}

TEST(CutFileSvgTest, EngravingGroupOnlyWhenThereIsEngravingAndAfterTheCutGroup) {
  const std::string plain = sheetToSvg(squareSheet());
  EXPECT_EQ(plain.find("grabado"), std::string::npos);

  const std::string engraved = sheetToSvg(sampleSheet());
  const size_t cutGroup = engraved.find("<g id=\"corte\"");
  const size_t engraveGroup = engraved.find(
      "  <g id=\"grabado\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"0.1\">\n"
      "    <path d=\"M10,48.5L20.25,48.5L20.25,47\"/>\n  </g>\n");
  // npos is the largest size_t, so without this assert a missing engraving group would pass the
  // order check. A missing cut group needs no assert of its own, as it makes that check fail.
  ASSERT_NE(engraveGroup, std::string::npos) << engraved;
  EXPECT_LT(cutGroup, engraveGroup);
}

// The cut colour must reach the cut group alone: the engraving stays blue while the new width
// applies to both.
TEST(CutFileSvgTest, OptionsSetCutColourAndStrokeWidthOfBothGroups) {
  SvgOptions options;
  options.cutColor = "#00ff00";
  options.strokeWidth = 0.25;
  const std::string svg = sheetToSvg(sampleSheet(), options);
  EXPECT_NE(svg.find("<g id=\"corte\" fill=\"none\" stroke=\"#00ff00\" stroke-width=\"0.25\">"),
            std::string::npos);
  EXPECT_NE(svg.find("<g id=\"grabado\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"0.25\">"),
            std::string::npos);
}

TEST(CutFileSvgTest, LabelsOnlyWhenAskedAndTheSheetHasItems) {
  SvgOptions withLabels;
  withLabels.labels = true;
  // Labels are off by default. The next line asks for them on a sheet without items, where the
  // group must be left out as well.
  EXPECT_EQ(sheetToSvg(sampleSheet()).find("etiquetas"), std::string::npos);
  EXPECT_EQ(sheetToSvg(sheetOf(600, 400, {}), withLabels).find("etiquetas"), std::string::npos);

  const std::string svg = sheetToSvg(sampleSheet(), withLabels);
  const size_t group = svg.find(
      "  <g id=\"etiquetas\" data-varkelstudio-role=\"reference-labels\" "
      "data-varkelstudio-non-cut=\"true\">\n");
  ASSERT_NE(group, std::string::npos);
  EXPECT_LT(svg.find("<g id=\"grabado\""), group);
  // Each label here is a group with a title and no path, so it names the part without adding a
  // line to cut.
  EXPECT_NE(svg.find("    <g id=\"etiqueta-caja-lado-izq-2\" data-varkelstudio-role=\"reference-"
                     "label\" data-varkelstudio-non-cut=\"true\"><title>LATERAL I</title></g>\n"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>TAPA &amp; &lt;ASA&gt;</title>"), std::string::npos);
}

TEST(CutFileSvgTest, LabelTextsAreEscapedAndStrippedOfControlCharacters) {
  struct Case {
    const char* label;
    const char* title;
  };
  // Control characters vanish without leaving a space, so "FRENTE\n2" closes up to "FRENTE2".
  // \302\205 is the UTF-8 form of U+0085 and \177 is DEL; both go too. The byte FF cannot occur in
  // UTF-8 and turns into U+FFFD, written EF BF BD.
  const Case cases[] = {{"A&B", "A&amp;B"},
                        {"<\"'>", "&lt;&quot;&apos;&gt;"},
                        {"FRENTE\n2\t\x01", "FRENTE2"},
                        {"TAPA \302\205\177ÑANDÚ", "TAPA ÑANDÚ"},
                        {"MAL \xFF", "MAL \xEF\xBF\xBD"}};
  SvgOptions options;
  options.labels = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The item has no geometry at all: a placement alone is enough to get a label.
    const std::string svg = sheetToSvg(sheetOf(600, 400, {item(part("p", c.label), {})}), options);
    EXPECT_NE(svg.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << svg;
  }
}

TEST(CutFileSvgTest, PartsWhoseIdsFoldToOneSlugKeepDistinctLabelIds) {
  SvgOptions options;
  options.labels = true;
  // In item order, "a/b" takes a-b, "a b" finds it used and takes a-b-2, "a-b-2" finds its own
  // slug used and takes a-b-2-2, and "a.b" goes on to a-b-3. Numbering each slug without looking
  // at the ids already given out would produce a-b-2 twice.
  const SheetRecord sheet = sheetOf(600, 400,
                                    {item(part("a/b", "X"), {}), item(part("a b", "Y"), {}),
                                     item(part("a-b-2", "Z"), {}), item(part("a.b", "W"), {})});
  const std::string svg = sheetToSvg(sheet, options);
  // The closing quote in each id keeps a-b from also matching a-b-2.
  for (const char* id :
       {"etiqueta-a-b\"", "etiqueta-a-b-2\"", "etiqueta-a-b-2-2\"", "etiqueta-a-b-3\""}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(count(svg, std::string("id=\"") + id), 1u);
  }
}

TEST(CutFileSvgTest, EmptySheetHasAnEmptyCutGroup) {
  // The cut group is written even without paths, and a fractional width appears unrounded in both
  // the width and the viewBox.
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300.5mm\" height=\"200mm\" "
      "viewBox=\"0 0 300.5 200\">",
      "  <g id=\"corte\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.1\">", "  </g>",
      "</svg>"};
  EXPECT_EQ(lines(sheetToSvg(sheetOf(300.5, 200, {}))), expected);
}

TEST(CutFileSvgTest, RingsWithoutPointsWriteNothing) {
  Region empty;
  // {{}} is a list with one polyline that has no points, not an empty list. An engraving list of
  // that kind must not open a group.
  const SheetRecord sheet = sheetOf(600, 400, {item(part("p", "P"), {empty}, {{}}, {{}})});
  const std::string svg = sheetToSvg(sheet);
  EXPECT_EQ(svg.find("<path"), std::string::npos);
  EXPECT_EQ(svg.find("grabado"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Slugs and file names

TEST(CutFileSlugTest, LabelSlugKeepsAsciiWordCharacters) {
  // Characters other than ASCII letters, digits, "_" and "-" turn into hyphens, and hyphens at
  // either end are trimmed. In "a-/b" the hyphen is kept and the slash adds another, giving
  // "a--b". Case survives, accented letters do not, and an id with nothing left falls back to
  // "pieza".
  const std::pair<const char*, const char*> cases[] = {{"lado/izq 2", "lado-izq-2"},
                                                       {"s1/frente#3", "s1-frente-3"},
                                                       {"--a__b--", "a__b"},
                                                       {"///", "pieza"},
                                                       {"", "pieza"},
                                                       {"Ñandú", "and"},
                                                       {"a-/b", "a--b"},
                                                       {"MiPieza_2", "MiPieza_2"}};
  for (const auto& [id, slug] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(labelSlug(id), slug);
  }
}

TEST(CutFileSlugTest, FileSlugLowerCasesAndRemovesAccents) {
  // Unlike labelSlug, this keeps the base letter of an accented one, lowers the case, treats "_"
  // as a separator and folds a whole run of separators into one hyphen, so " · " gives a single
  // "-". Text with no usable letter or digit falls back to "modelo".
  const std::pair<const char*, const char*> cases[] = {
      {"Caja Ñandú", "caja-nandu"},
      {"!!!", "modelo"},
      {"", "modelo"},
      {"  Caja  ", "caja"},
      {"Contrachapado 3 mm · 3 mm", "contrachapado-3-mm-3-mm"},
      {"Cañón Ÿ Ŕ ḁ ẙ", "canon-y-r-a-y"},
      {"Cafe\xCC\x81 n\xCC\x83u", "cafe-nu"},            // decomposed accents
      {"a \xCC\x81 b", "a-b"},                           // a stray accent does not split the run
      {"Straße Øre Łódź", "stra-e-re-odz"},              // letters without a decomposition
      {"İzmir \xE2\x84\xAA \xE2\x84\xAB", "izmir-k-a"},  // dotted I, Kelvin and Ångström signs
      {"Σπίτι Дом 家", "modelo"},
      {"--x--", "x"},
      {"MDF_5", "mdf-5"}};
  for (const auto& [text, slug] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(fileSlug(text), slug);
  }
}

// ply-3 is the main material and is absent from the materials map, while acr-2~rojo is found only
// there, so both ways of looking up a material are used. The main name already contains its
// thickness, which is why "3-mm" appears twice in the file names.
Document modelDocument(const std::string& name) {
  Json doc = {
      {"format", "devav-varkel"},
      {"name", name},
      {"material", {{"id", "ply-3"}, {"name", "Contrachapado 3 mm"}, {"thickness", 3}}},
      {"materials",
       {{"acr-2~rojo", {{"id", "acr-2~rojo"}, {"name", "Acrílico · Rojo"}, {"thickness", 2.5}}}}}};
  return DocumentData::fromJson(doc);
}

// Gives each sheet its position as index, starting at 0, and no items.
SheetLayout layoutOf(std::vector<std::string> materialIds) {
  SheetLayout layout;
  for (size_t i = 0; i < materialIds.size(); ++i) {
    SheetRecord sheet = sheetOf(600, 400, {});
    sheet.index = static_cast<int>(i);
    sheet.materialId = materialIds[i];
    layout.sheets.push_back(sheet);
  }
  return layout;
}

TEST(CutFileNameTest, NamesJoinModelMaterialAndSheetNumber) {
  const Document doc = modelDocument("Caja Ñandú");
  const SheetLayout layout = layoutOf({"ply-3", "acr-2~rojo", "mdf-9"});
  struct Case {
    int index;
    const char* ext;
    const char* name;
  };
  // The number in the name is the index plus one. The thickness is part of the material text, and
  // the dot in "2.5 mm" folds to a hyphen, giving "2-5-mm".
  const Case cases[] = {
      {0, "svg", "caja-nandu-contrachapado-3-mm-3-mm-plancha-1.svg"},
      {1, "dxf", "caja-nandu-acrilico-rojo-2-5-mm-plancha-2.dxf"},
      {2, "pdf", "caja-nandu-mdf-9-plancha-3.pdf"},  // a material the document does not hold
      {5, "svg", "caja-nandu-contrachapado-3-mm-3-mm-plancha-6.svg"}};  // no sheet: main material
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(sheetFileName(doc, layout, c.index, c.ext), c.name);
  }
  EXPECT_EQ(sheetFileName(modelDocument("!!!"), layout, 0, "svg"),
            "modelo-contrachapado-3-mm-3-mm-plancha-1.svg");
  // This is the text behind the acrylic file name above. For an unknown material there is none,
  // and the file name uses the bare id instead.
  EXPECT_EQ(materialDisplayText(doc, "acr-2~rojo"), "Acrílico · Rojo · 2.5 mm");
  EXPECT_EQ(materialDisplayText(doc, "mdf-9"), std::nullopt);
}

TEST(CutFileExportTest, ExportWritesTheCurrentSheetWithLabelsInSvg) {
  const Document doc = modelDocument("Caja");
  SheetLayout layout = layoutOf({"ply-3", "acr-2~rojo"});
  // Replaces the items alone, so the sheet keeps index 1 and the acrylic material that the file
  // names below depend on.
  layout.sheets[1].items = sampleSheet().items;

  const std::optional<CutFile> svg = sheetCutFile(doc, layout, 1, CutFormat::kSvg);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->fileName, "caja-acrilico-rojo-2-5-mm-plancha-2.svg");
  EXPECT_EQ(svg->mediaType, "image/svg+xml");
  SvgOptions labels;
  labels.labels = true;
  // The export turns labels on by itself, although the writer's own default leaves them off.
  EXPECT_EQ(svg->text, sheetToSvg(layout.sheets[1], labels));

  const std::optional<CutFile> dxf = sheetCutFile(doc, layout, 1, CutFormat::kDxf);
  ASSERT_TRUE(dxf);
  EXPECT_EQ(dxf->fileName, "caja-acrilico-rojo-2-5-mm-plancha-2.dxf");
  EXPECT_EQ(dxf->mediaType, "application/dxf");
  EXPECT_EQ(dxf->text, sheetToDxf(layout.sheets[1]));

  // The layout holds two sheets, so 2 is the first index past the end. Here that gives no file,
  // whereas sheetFileName still builds a name for such an index.
  EXPECT_FALSE(sheetCutFile(doc, layout, 2, CutFormat::kSvg));
  EXPECT_FALSE(sheetCutFile(doc, layout, -1, CutFormat::kDxf));
  EXPECT_FALSE(sheetCutFile(doc, SheetLayout{}, 0, CutFormat::kSvg));
}

// ---------------------------------------------------------------------------------------------
// DXF

TEST(CutFileDxfTest, SquareIsOneClosedPolylineOfFourVertices) {
  // DXF is a sequence of line pairs, a group code and then its value. The header states the format
  // version and the drawing unit, and the golden and reader tests depend on both.
  const std::string header =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n";
  // Group 66 announces that vertices follow and group 70 holds the flags, where 1 means closed. A
  // closed polyline therefore lists four vertices for a square and does not repeat the first.
  std::string polyline = "0\nPOLYLINE\n8\nCORTE\n66\n1\n70\n1\n";
  for (const char* xy :
       {"5.000\n20\n5.000", "15.000\n20\n5.000", "15.000\n20\n15.000", "5.000\n20\n15.000"}) {
    // Groups 10, 20 and 30 are x, y and z; z is written as zero for each vertex.
    polyline += std::string("0\nVERTEX\n8\nCORTE\n10\n") + xy + "\n30\n0.000\n";
  }
  polyline += "0\nSEQEND\n8\nCORTE\n";
  EXPECT_EQ(sheetToDxf(squareSheet()), header + polyline + "0\nENDSEC\n0\nEOF\n");
}

TEST(CutFileDxfTest, EmptySheetHasAnEmptyEntitiesSection) {
  // Both sections and the end marker are written even when there is nothing to draw.
  EXPECT_EQ(sheetToDxf(sheetOf(600, 400, {})),
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
}

// The POLYLINE headers in file order as "layer flag".
std::vector<std::string> polylineHeaders(const std::string& dxf) {
  std::vector<std::string> out;
  const std::vector<std::string> l = lines(dxf);
  // Stepping by two keeps i on the group code lines, so a value that happens to be "0" is not
  // taken for a code. From the start of a POLYLINE the layer value lies 3 lines on and the flag 7,
  // and the loop bound keeps that last read inside the file.
  for (size_t i = 0; i + 7 < l.size(); i += 2) {
    if (l[i] == "0" && l[i + 1] == "POLYLINE") out.push_back(l[i + 3] + " " + l[i + 7]);
  }
  return out;
}

TEST(CutFileDxfTest, EachItemKeepsItsGeometryTogetherOnTheNamedLayers) {
  // In order: the frame's outer ring, its hole, its open cut and its engraving, then the second
  // part's ring and open cut. The flag is 1 for rings and 0 for open lines.
  const std::vector<std::string> defaults = {"CORTE 1",   "CORTE 1", "CORTE 0",
                                             "GRABADO 0", "CORTE 1", "CORTE 0"};
  EXPECT_EQ(polylineHeaders(sheetToDxf(sampleSheet())), defaults);

  DxfOptions options;
  options.layer = "CUT";
  options.engraveLayer = "MARK";
  const std::string dxf = sheetToDxf(sampleSheet(), options);
  const std::vector<std::string> named = {"CUT 1", "CUT 1", "CUT 0", "MARK 0", "CUT 1", "CUT 0"};
  EXPECT_EQ(polylineHeaders(dxf), named);
  // Vertices and the closing SEQEND carry the polyline's layer too.
  EXPECT_EQ(count(dxf, "0\nVERTEX\n8\nMARK\n"), 3u);
  EXPECT_EQ(count(dxf, "0\nSEQEND\n8\nMARK\n"), 1u);
  // Five cut polylines: outer ring, hole and open cut of the first part, ring and open cut of the
  // second.
  EXPECT_EQ(count(dxf, "0\nSEQEND\n8\nCUT\n"), 5u);
  // Coordinates stay y up, as they are on the sheet.
  EXPECT_NE(dxf.find("10\n40.000\n20\n8.000\n30\n0.000\n"), std::string::npos);
}

TEST(CutFileDxfTest, RingsWithoutPointsWriteNoPolyline) {
  // The outer ring stays empty while the hole has points. The hole is still written as a closed
  // polyline, and the empty ring and the empty lines leave no trace.
  Region onlyHole;
  onlyHole.holes.push_back(rectRing(1, 1, 2, 2));
  const SheetRecord sheet = sheetOf(600, 400, {item(part("p", "P"), {onlyHole}, {{}}, {{}})});
  EXPECT_EQ(polylineHeaders(sheetToDxf(sheet)), std::vector<std::string>{"CORTE 1"});
}

// ---------------------------------------------------------------------------------------------
// Golden files

fs::path testDir() { return fs::path(__FILE__).parent_path(); }

// Binary mode keeps the line endings as they are, which a byte comparison needs. A file that
// cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces an existing file. The directory has to exist already.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Regeneration depends on the variable being set, whatever its value, and ends in a skip so that a
// rewriting run does not count as a pass. The skip and the assert return from this helper but not
// from the test that called it, so the call should stay the last statement of a test.
void expectGolden(const std::string& name, const std::string& actual) {
  const fs::path path = testDir() / "golden" / name;
  if (std::getenv("VARKEL_REGENERATE_GOLDEN")) {
    writeFile(path, actual);
    GTEST_SKIP() << "rewrote " << path;
  }
  ASSERT_TRUE(fs::exists(path)) << path << " is missing; set VARKEL_REGENERATE_GOLDEN=1";
  EXPECT_EQ(actual, readFile(path)) << "differs from " << path;
}

TEST(CutFileGoldenTest, SampleSheetSvgWithLabels) {
  SvgOptions options;
  options.labels = true;
  // With labels on, the golden file covers the cut, engraving and label groups together.
  expectGolden("sample_sheet.svg", sheetToSvg(sampleSheet(), options));
}

TEST(CutFileGoldenTest, SampleSheetDxf) {
  expectGolden("sample_sheet.dxf", sheetToDxf(sampleSheet()));
}

// ---------------------------------------------------------------------------------------------
// Independent readers

bool available(const std::string& probe) { return runShell(probe).status == 0; }

// The process id keeps test processes that run at the same time apart. Tests within one process
// share the directory name, so each removes the directory when it is done.
fs::path sampleDir() {
  fs::path dir = fs::temp_directory_path() / ("varkel_cut_files_" + jsNumber(getpid()));
  fs::create_directories(dir);
  return dir;
}

TEST(CutFileReaderTest, XmllintAndRsvgAcceptTheSvg) {
  // "command -v" exits with a non-zero status when the shell cannot find the program. The skip
  // returns before any file is written.
  if (!available("command -v xmllint") || !available("command -v rsvg-convert")) {
    GTEST_SKIP() << "xmllint or rsvg-convert missing (packages libxml2-utils, librsvg2-bin)";
  }
  SvgOptions options;
  options.labels = true;
  const fs::path dir = sampleDir();
  const fs::path svg = dir / "sample.svg";
  const fs::path png = dir / "sample.png";
  writeFile(svg, sheetToSvg(sampleSheet(), options));

  // The single quotes keep a path with spaces as one argument.
  const CommandResult lint = runShell("xmllint --noout '" + svg.string() + "'");
  EXPECT_EQ(lint.status, 0) << lint.output;
  const CommandResult render =
      runShell("rsvg-convert -o '" + png.string() + "' '" + svg.string() + "'");
  EXPECT_EQ(render.status, 0) << render.output;
  // A 100 × 80 mm sheet at rsvg's 96 pixels per inch (377.95 × 302.36, rounded up to whole
  // pixels): the size proves the millimetre units.
  const std::string image = readFile(png);
  // A PNG starts with an 8-byte signature, then the IHDR chunk with 4 bytes of length and 4 of
  // type. The width therefore lies at byte 16 and the height at 20, and 24 bytes are enough to
  // read both.
  ASSERT_GE(image.size(), 24u);
  auto be32 = [&](size_t at) {
    // PNG stores numbers with the highest byte first. The casts matter where char is signed: a
    // byte of 0x80 or more would extend its sign over the higher bytes.
    return (static_cast<unsigned char>(image[at]) << 24) |
           (static_cast<unsigned char>(image[at + 1]) << 16) |
           (static_cast<unsigned char>(image[at + 2]) << 8) |
           static_cast<unsigned char>(image[at + 3]);
  };
  EXPECT_NEAR(be32(16), 100 / 25.4 * 96, 1);
  EXPECT_NEAR(be32(20), 80 / 25.4 * 96, 1);
  fs::remove_all(dir);
}

TEST(CutFileReaderTest, EzdxfReadsLayersClosedFlagsAndVertices) {
  if (!available("/usr/bin/python3 -c 'import ezdxf'")) {
    GTEST_SKIP() << "Debian's python3-ezdxf is not installed for /usr/bin/python3";
  }
  const fs::path dir = sampleDir();
  const fs::path dxf = dir / "sample.dxf";
  const SheetRecord sheet = sampleSheet();
  writeFile(dxf, sheetToDxf(sheet));
  const CommandResult reader = runShell(
      "/usr/bin/python3 '" + (testDir() / "read_dxf.py").string() + "' '" + dxf.string() + "'");
  // Asserts, because the output can be parsed and compared only if the script ran through.
  ASSERT_EQ(reader.status, 0) << reader.output;
  const std::optional<Json> report = parseJson(reader.output);
  ASSERT_TRUE(report) << reader.output;

  EXPECT_EQ((*report)["version"], "AC1009");
  EXPECT_EQ((*report)["insunits"], 4);
  EXPECT_EQ((*report)["auditErrors"], 0) << reader.output;
  EXPECT_EQ((*report)["auditFixes"], Json::array()) << reader.output;
  // What the reader found, polyline by polyline, against what the sheet holds.
  Json expected = Json::array();
  auto add = [&](const std::vector<Vec2>& points, const char* layer, bool closed) {
    Json vertices = Json::array();
    // The file holds thousandths, so the sheet's 40.0004 has to be compared as 40. The y values of
    // the sample have at most one decimal and need no rounding.
    for (const Vec2& p : points) vertices.push_back({jsRound(p.x * 1000) / 1000, p.y});
    expected.push_back({{"layer", layer}, {"closed", closed}, {"vertices", vertices}});
  };
  // Walks the sheet in the order the DXF writer uses, item by item, since the arrays are compared
  // element by element.
  for (const Placement& placed : sheet.items) {
    for (const Region& region : placed.cut) {
      add(region.outer, "CORTE", true);
      for (const Ring& hole : region.holes) add(hole, "CORTE", true);
    }
    for (const Polyline& line : placed.openCuts) add(line, "CORTE", false);
    for (const Polyline& line : placed.engrave) add(line, "GRABADO", false);
  }
  EXPECT_EQ((*report)["polylines"], expected) << reader.output;
  fs::remove_all(dir);
}

// The nested benchmark sets as a cutter receives them: every sheet's DXF, read back by ezdxf and
// rebuilt into parts from its closed cut outlines, is checked without the nester's own records.
// Outlines lie inside the margin frame, share no area and keep the spacing (less the rounding of
// coordinates to thousandths in the file).
double ringDistance(const Ring& a, const Ring& b) {
  // The modulo joins the last point to the first, so the closing edge is measured too. If either
  // ring is empty the result stays infinite. A ring lying wholly inside the other still gets a
  // positive distance, so containment has to be caught by other means.
  double best = INFINITY;
  for (size_t i = 0; i < a.size(); ++i) {
    const Vec2 p = a[i], q = a[(i + 1) % a.size()];
    for (size_t j = 0; j < b.size(); ++j) {
      const Vec2 c = b[j], d = b[(j + 1) % b.size()];
      if (segmentIntersection(p, q, c, d, 0)) return 0;
      // Two segments that do not meet are closest at an end point of one of them, so these four
      // distances are enough once crossing has been ruled out.
      best = std::min({best, closestOnSegment(p, c, d).d, closestOnSegment(q, c, d).d,
                       closestOnSegment(c, p, q).d, closestOnSegment(d, p, q).d});
    }
  }
  return best;
}

TEST(CutFileReaderTest, NestedBenchmarkSheetsReadBackByEzdxfKeepPartsApart) {
  if (!available("/usr/bin/python3 -c 'import ezdxf'")) {
    GTEST_SKIP() << "Debian's python3-ezdxf is not installed for /usr/bin/python3";
  }
  const fs::path dir = sampleDir();
  for (const bench::NestingSet& set : bench::nestingSets()) {
    // Keeps the run short by leaving out sets of more than 100 parts.
    if (set.parts.size() > 100) continue;
    SCOPED_TRACE(set.name);
    NestingOptions opts;
    opts.mode = "maximum";
    opts.budget = 4;
    double now = 0;
    NestingControl control;
    // Each reading moves this clock on by 0.02, so the time seen by the nester depends on how
    // often it looks and not on the speed of the machine. 200 readings add up to the budget of 4.
    control.clock = [&now] { return now += 0.02; };
    const SheetLayout layout = nestParts(set.parts, {set.material}, opts, nullptr, &control);
    const double s = nestingSpacing(set.material, opts);
    const SheetSize& sz = set.material.sheet;
    // Rounding to thousandths moves a coordinate by up to 0.0005. Two points can thus come closer
    // by 0.001 on each axis, about 0.0014 in all, which stays below this allowance.
    constexpr double kFileRounding = 2e-3;
    for (const SheetRecord& sheet : layout.sheets) {
      SCOPED_TRACE("sheet " + std::to_string(sheet.index));
      // The name depends on the sheet index alone, so the next set writes over the files of the
      // previous one.
      const fs::path dxf = dir / ("sheet" + std::to_string(sheet.index) + ".dxf");
      writeFile(dxf, sheetToDxf(sheet));
      const CommandResult reader = runShell(
          "/usr/bin/python3 '" + (testDir() / "read_dxf.py").string() + "' '" + dxf.string() + "'");
      ASSERT_EQ(reader.status, 0) << reader.output;
      const std::optional<Json> report = parseJson(reader.output);
      ASSERT_TRUE(report);
      std::vector<Ring> rings;
      for (const Json& line : (*report)["polylines"]) {
        // Open cuts and engraving do not bound a part. What remains is outer rings and holes, with
        // no mark in the file that tells them apart.
        if (line["layer"] != "CORTE" || !line["closed"].get<bool>()) continue;
        Ring ring;
        for (const Json& v : line["vertices"])
          ring.push_back({v[0].get<double>(), v[1].get<double>()});
        for (Vec2 p : ring) {
          EXPECT_GE(p.x, sz.margin - kFileRounding);
          EXPECT_GE(p.y, sz.margin - kFileRounding);
          EXPECT_LE(p.x, sz.width - sz.margin + kFileRounding);
          EXPECT_LE(p.y, sz.height - sz.margin + kFileRounding);
        }
        rings.push_back(std::move(ring));
      }
      // Sorts the loose rings back into regions with their holes. The test expects one region per
      // placement, so two outlines that merged would show up as a lower count.
      const std::vector<Region> parts = regionsFromPaths(rings);
      EXPECT_EQ(parts.size(), sheet.items.size());
      std::vector<Bounds2> boxes;
      for (const Region& r : parts) boxes.push_back(ringBounds(r.outer));
      for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
          const Bounds2 &a = boxes[i], &b = boxes[j];
          // Boxes more than the spacing apart on one axis cannot hold outlines closer than that,
          // so such pairs skip the costly checks.
          if (a.minX > b.maxX + s || b.minX > a.maxX + s || a.minY > b.maxY + s ||
              b.minY > a.maxY + s) {
            continue;
          }
          double shared = 0;
          // Catches a part lying on or wholly inside the material of another, which the outline
          // distance alone would miss. A part placed in another's hole shares no area and passes.
          // The small limit allows for rounding in the area sums.
          for (const Region& r : intersection({parts[i]}, {parts[j]})) shared += regionArea(r);
          EXPECT_LE(shared, 1e-6);
          double apart = INFINITY;
          // The other part's holes count as well, because a part nested in a hole must keep its
          // distance from the rim of that hole.
          for (const Ring* ra : {&parts[i].outer}) {
            apart = std::min(apart, ringDistance(*ra, parts[j].outer));
            for (const Ring& h : parts[j].holes) apart = std::min(apart, ringDistance(*ra, h));
          }
          // The mirrored case, with part j inside a hole of part i. Hole against hole needs no
          // check: the way from one to the other crosses an outer ring, which is nearer.
          for (const Ring& h : parts[i].holes)
            apart = std::min(apart, ringDistance(h, parts[j].outer));
          // The nester kept the spacing before the coordinates were rounded for the file, so the
          // check gives that rounding back.
          EXPECT_GE(apart, s - kFileRounding);
        }
      }
    }
  }
  // A failed assert returns before this line, so the files of a failing sheet stay in the
  // directory.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace varkel
