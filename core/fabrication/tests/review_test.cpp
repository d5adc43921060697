// The manufacturability review: per-part checks, model-wide findings, their order and the gate.
#include "fabrication/review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fabrication/tests/part_fixtures.h"
#include "fabrication/toolpath.h"
#include "kernel/frame.h"
#include "kernel/geometry_json.h"
#include "model/tree_ops.h"
#include "support/errors.h"

namespace varkel {
namespace {

using testing::circleRing;
using testing::makePart;

// Drives partChecks and reviewModel with hand-built parts, crossings and layouts, and compares the
// findings by level, title, detail and position. Tests of a single part mostly call partChecks
// with an explicit kerf; model tests fill a Model, whose review() bundles document, assembly,
// evaluation problems and layout into one ReviewInput. Expected texts are spelled out, so a change
// of wording, rounding or order in the review shows up here. In a model that has parts, the kerf
// reminder closes the expected list, after the findings the test is about.
constexpr ProblemLevel kOk = ProblemLevel::kOk;
constexpr ProblemLevel kRevisar = ProblemLevel::kRevisar;
constexpr ProblemLevel kGrave = ProblemLevel::kGrave;

// One finding as a test expects it. A detail of nullopt is a demand, not a wildcard: the actual
// problem must then carry no detail. Part and node ids are not covered here, so tests that care
// about them check them separately.
struct Expected {
  ProblemLevel level;
  std::string title;
  std::optional<std::string> detail;
};

// Compares the two lists position by position, so the order of findings is part of the
// expectation. The size assertion leaves this helper on a mismatch, before the loop could index
// past the shorter list. Levels are compared by name, which makes a failure print the word instead
// of an enum number.
void expectProblems(const std::vector<Problem>& actual, const std::vector<Expected>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(levelName(actual[i].level), std::string(levelName(expected[i].level)));
    EXPECT_EQ(actual[i].title, expected[i].title);
    EXPECT_EQ(actual[i].detail, expected[i].detail);
  }
}

// Reduces findings to their titles, for tests where presence and order matter and the level and
// detail do not.
std::vector<std::string> titles(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(p.title);
  return out;
}

// Searching backwards from position 0 can match at the very start only, so this is a prefix test.
// The first match wins; the result points into the vector passed in and lives no longer than it,
// and nullptr means no title starts that way.
const Problem* findTitle(const std::vector<Problem>& problems, std::string_view prefix) {
  for (const Problem& p : problems) {
    if (p.title.rfind(prefix, 0) == 0) return &p;
  }
  return nullptr;
}

// Builds one crossing record as the assembly stores it. The expectations below read the fields so:
// cut with a kind is a traceable joint, cut without a kind is a slot with no owner, and uncut is
// unresolved unless the mode is "free". A null kind or jointId leaves its key out altogether
// instead of storing a null.
Json crossing(const std::string& a, const std::string& b, bool cut, const char* kind = nullptr,
              const char* mode = "lap", const char* jointId = nullptr) {
  Json c{{"a", a}, {"b", b}, {"mode", mode}, {"cut", cut}};
  if (kind) c["kind"] = kind;
  if (jointId) c["jointId"] = jointId;
  return c;
}

Json rectSource() {
  return Json{{"kind", "polygon"}, {"outer", toJson(rectRing(10, 10))}, {"holes", Json::array()}};
}

// Makes a zigzag of corner nodes 10 mm apart in x, with y alternating between 0 and 5: three
// points give (0, 0), (10, 5), (20, 0). No three neighbours are collinear, and one point gives a
// sketch without any segment.
Json sketchSource(int points, bool closed) {
  Json nodes = Json::array();
  for (int i = 0; i < points; ++i) {
    nodes.push_back(Json{{"at", toJson(Vec2{i * 10.0, (i % 2) * 5.0})}, {"kind", "corner"}});
  }
  return Json{{"kind", "sketch"}, {"sketch", Json{{"nodes", nodes}, {"closed", closed}}}};
}

// A model cut from ply-3 (3 mm, kerf 0.15) with clearance 0.1, and an assembly built by hand.
struct Model {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit(), "Prueba");
  Assembly assembly;
  std::vector<ProblemReport> problems;
  // While this is empty, review() passes a null layout, and the summary then still speaks of one
  // sheet, as the clean model test expects.
  std::optional<SheetLayout> layout;

  // addChild hands back the changed document, so it must be assigned to doc again or the node is
  // lost. The returned id is what tests later compare with a finding's nodeIds.
  std::string addNode(NodePtr node) {
    doc = addChild(doc, doc->rootId(), node);
    return node->id();
  }
  // The part goes into the assembly alone: no node is added to the document for it, so ids such as
  // "a/pieza" have no shape behind them. The returned pointer shares the part with the assembly.
  FlatPartPtr addPart(const std::string& id, Region nominal = makeRegion(rectRing(100, 50))) {
    FlatPartPtr part = makePart(id, std::move(nominal));
    assembly.parts.push_back(part);
    return part;
  }
  // The input points at this Model's own assembly and layout instead of copying them, so it must
  // not outlive the Model; here it lasts just for the call. Each call reads the current state,
  // which lets a test change the model and review it again.
  std::vector<Problem> review() const {
    ReviewInput input;
    input.doc = doc;
    input.assembly = &assembly;
    input.problems = problems;
    input.layout = layout ? &*layout : nullptr;
    return reviewModel(input);
  }
};

// The reminder's explanation does not depend on the configured numbers; those appear in its title,
// so one constant serves models with different clearances.
const char* kKerfReminderDetail =
    "Si no los mediste en TU máquina con TU madera, cortá primero la tira de calibración: es "
    "media hora que evita cortar toda la plancha dos veces.";

// A missing assembly and an assembly with no parts must give the same single finding. The
// evaluation problem and the uncut crossing are there to be swallowed: with nothing to cut,
// neither may be listed.
TEST(ReviewModel, NothingToCutIsTheOnlyFinding) {
  Model m;
  m.problems = {{"«Caja»: no pude armar la pieza"}};
  m.assembly.crossings = {crossing("a", "b", false)};
  const std::vector<Expected> expected = {
      {kGrave, "No hay ninguna pieza que cortar",
       "Dibujá algo en Boceto, o levantá una figura del catálogo."}};
  for (bool withAssembly : {false, true}) {
    SCOPED_TRACE(withAssembly);
    ReviewInput input;
    input.doc = m.doc;
    input.assembly = withAssembly ? &m.assembly : nullptr;
    input.problems = m.problems;
    std::vector<Problem> problems = reviewModel(input);
    expectProblems(problems, expected);
    EXPECT_FALSE(canExport(problems));
  }
}

TEST(ReviewModel, CleanModelIsSummarisedAndMayBeExported) {
  Model m;
  m.addPart("a/pieza");
  std::vector<Problem> problems = m.review();
  expectProblems(problems,
                 {{kOk, "1 pieza en 1 plancha, sin rasgos rechazados", std::nullopt},
                  {kRevisar, "Kerf configurado: 0.15 mm · holgura 0.1 mm", kKerfReminderDetail}});
  // The kerf reminder has level kRevisar, so this also pins that a finding of that level does not
  // block the export.
  EXPECT_TRUE(canExport(problems));
}

TEST(ReviewModel, SummaryCountsPartsSheetsAndTraceableCuts) {
  Model m;
  for (const char* id : {"a/pieza", "b/pieza", "c/pieza"}) m.addPart(id);
  m.layout = SheetLayout{};
  m.layout->sheets.resize(2);
  // Four crossings, three of them cut with a kind, give "3 cortes". The detail names each kind
  // once, so two fingers and a tab read "finger · tab". The uncut "free" crossing counts neither
  // as a joint nor as unresolved.
  m.assembly.crossings = {crossing("a/pieza", "b/pieza", true, "finger"),
                          crossing("b/pieza", "c/pieza", true, "tab", "slot"),
                          crossing("a/pieza", "c/pieza", true, "finger"),
                          crossing("a/pieza", "c/pieza", false, "cross", "free")};
  m.doc = m.doc->withField("fit", Json{{"clearance", 0.25}});
  std::vector<Problem> problems = m.review();
  expectProblems(problems,
                 {{kOk, "3 piezas en 2 planchas, sin rasgos rechazados", std::nullopt},
                  {kOk, "3 cortes de unión trazables", "finger · tab"},
                  {kRevisar, "Kerf configurado: 0.15 mm · holgura 0.25 mm", kKerfReminderDetail}});

  // Keeping the first finger crossing and one sheet turns both counts to 1 and exercises the
  // singular wording, while the three parts stay plural.
  m.assembly.crossings.resize(1);
  m.layout->sheets.resize(1);
  EXPECT_EQ(titles(m.review()),
            (std::vector<std::string>{"3 piezas en 1 plancha, sin rasgos rechazados",
                                      "1 corte de unión trazable",
                                      "Kerf configurado: 0.15 mm · holgura 0.25 mm"}));
}

// ---- Per-part checks -------------------------------------------------------------------------

struct PartCase {
  const char* name;
  FlatPartPtr part;
  double kerf;
  std::vector<Expected> expected;
};

// Walks the outline counter-clockwise, so the fingers are added from right to left, with gaps as
// wide as the fingers. For finger = 4 they start at x = 40, 32, 24, 16 and 8. The width must stay
// below 5: the last finger starts at 40 - 8 * finger, which for 5 is already the left side of the
// strip.
Ring combOutline(double finger) {
  // A 50 mm strip with five fingers `finger` wide standing 10 mm tall on its top edge.
  Ring ring{{0, 0}, {50, 0}, {50, 20}};
  for (int k = 0; k < 5; ++k) {
    const double x0 = 40 - 2 * finger * k;
    ring.insert(ring.end(), {{x0 + finger, 20}, {x0 + finger, 30}, {x0, 30}, {x0, 20}});
  }
  ring.push_back({0, 20});
  return ring;
}

// Works on a copy, so the part passed in stays flat. The presence of a bend is what matters to the
// review here: it lifts the wall check between slits that lie close together on purpose.
FlatPartPtr withBend(FlatPartPtr part) {
  auto bent = std::make_shared<FlatPart>(*part);
  bent->bend = Json{{"width", 50}};
  return bent;
}

FlatPartPtr thin(const std::string& id, Region nominal, std::vector<Polyline> cuts = {}) {
  // 2 mm material under a 0.1 mm kerf: the reference wall is 1 mm.
  return makePart(id, std::move(nominal), "card-2", 2, std::move(cuts));
}

TEST(ReviewPartChecks, EachCheckFindsItsFault) {
  const Ring plate = rectRing(100, 50);
  // The same pair of slits is used in a flat part and in a bent one, so the bend alone explains
  // why one case has a finding and the other none.
  const Polyline slitA{{20, 10}, {20, 40}}, slitB{{20.4, 10}, {20.4, 40}};
  // An inner cut must be wider than the kerf to survive, so a 0.1 mm slot closes under 0.15 mm.
  // Gaps come from the coordinates: the round hole centred at x = 1.5 with radius 1 leaves 0.50 mm
  // to the edge, and squares at x = 20 and 30.4, each 10 wide, leave 0.40 mm. A gap of zero raises
  // the finding from kRevisar to kGrave. Slits that merely share an end point are one continuing
  // cut and give no finding.
  const std::vector<PartCase> cases = {
      {"clean plate", makePart("p", Region{plate, {circleRing(50, 25, 5)}}), 0.15, {}},
      {"vanishes",
       makePart("p", Region{}),
       0.15,
       {{kGrave, "«PIEZA p»: la pieza desaparece al compensar el kerf",
         "El kerf de 0.15 mm elimina la pieza. Aumentá sus dimensiones o usá un haz más fino."}}},
      {"one slot closes",
       makePart("p", Region{plate, {rectRing(0.1, 20, 40, 15)}}),
       0.15,
       {{kGrave, "«PIEZA p»: el kerf elimina 1 rasgo",
         "Un corte interno es más angosto que el haz. Ensanchá ese rasgo o usá un haz más "
         "fino."}}},
      {"two slots close",
       makePart("p", Region{plate, {rectRing(0.1, 20, 40, 15), rectRing(0.1, 20, 60, 15)}}),
       0.15,
       {{kGrave, "«PIEZA p»: el kerf elimina 2 rasgos",
         "Hay cortes internos más angosto que el haz. Ensanchá esos rasgos o usá un haz más "
         "fino."}}},
      {"hole 0.5 mm from the edge",
       makePart("p", Region{plate, {circleRing(1.5, 25, 1)}}),
       0.15,
       {{kRevisar, "«PIEZA p»: ranura próxima al canto",
         "Quedan 0.50 mm de material; referencia preventiva 1.50 mm. Revisá el material y hacé "
         "una prueba de corte."}}},
      {"hole touching the edge",
       makePart("p", Region{plate, {rectRing(10, 10, 0, 20)}}),
       0.15,
       {{kGrave, "«PIEZA p»: ranura próxima al canto",
         "El corte interno alcanza el contorno y abre la pieza. Separá los cortes antes de "
         "exportar."}}},
      {"holes 0.4 mm apart",
       thin("p", Region{plate, {rectRing(10, 10, 20, 20), rectRing(10, 10, 30.4, 20)}}),
       0.1,
       {{kRevisar, "«PIEZA p»: pared mínima insuficiente entre cortes internos",
         "Quedan 0.40 mm de material entre cortes; referencia preventiva 1.00 mm. Separá los "
         "cortes o verificá con una prueba de corte."}}},
      {"holes sharing a side",
       thin("p", Region{plate, {rectRing(10, 10, 20, 20), rectRing(10, 10, 30, 20)}}),
       0.1,
       {{kGrave, "«PIEZA p»: pared mínima insuficiente entre cortes internos",
         "Los cortes internos se tocan o cruzan: no queda pared entre ellos. Separalos antes de "
         "exportar."},
        {kRevisar, "«PIEZA p»: cortes superpuestos",  // the shared side is cut twice
         "Hay segmentos repetidos: la máquina podría pasar dos veces por el mismo corte. Revisá y "
         "eliminá los trazos duplicados."}}},
      {"slits 0.4 mm apart",
       thin("p", makeRegion(plate), {slitA, slitB}),
       0.1,
       {{kRevisar, "«PIEZA p»: pared mínima insuficiente entre cortes internos",
         "Quedan 0.40 mm de material entre cortes; referencia preventiva 1.00 mm. Separá los "
         "cortes o verificá con una prueba de corte."}}},
      {"living hinge slits 0.4 mm apart",
       withBend(thin("p", makeRegion(plate), {slitA, slitB})),
       0.1,
       {}},
      {"slits meeting end to end",
       thin("p", makeRegion(plate), {{{10, 10}, {30, 10}}, {{30, 10}, {30, 30}}}),
       0.1,
       {}},
      {"comb of 1 mm fingers",
       makePart("p", makeRegion(combOutline(1))),
       0.15,
       {{kRevisar, "«PIEZA p»: diente o cuello estrecho",
         "Hay un tramo entre escalones menor a 1.50 mm. Reducí la cantidad de dientes o aumentá "
         "su ancho; verificá con un corte de prueba."}}},
      {"comb of 4 mm fingers", makePart("p", makeRegion(combOutline(4))), 0.15, {}},
      {"slit drawn twice, once reversed",
       thin("p", makeRegion(plate), {{{10, 10}, {10, 30}}, {{10, 30}, {10, 10}}}),
       0.1,
       {{kRevisar, "«PIEZA p»: cortes superpuestos",
         "Hay segmentos repetidos: la máquina podría pasar dos veces por el mismo corte. Revisá y "
         "eliminá los trazos duplicados."}}},
      {"collinear slits in a row",
       thin("p", makeRegion(plate), {{{10, 10}, {20, 10}}, {{25, 10}, {40, 10}}}),
       0.1,
       {}},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // partChecks adds neither the summary nor the kerf reminder, so an empty expected list means
    // exactly no findings.
    std::vector<Problem> problems = partChecks({c.part}, c.kerf);
    expectProblems(problems, c.expected);
    for (const Problem& p : problems) EXPECT_EQ(p.partIds, std::vector<std::string>{"p"});
  }
}

TEST(ReviewPartChecks, HoleCrossingTheOutlineOpensThePart) {
  // The hole's corners lie well away from the outline while its sides run across it.
  FlatPartPtr part = makePart("p", Region{rectRing(100, 50), {rectRing(120, 10, -10, 20)}});
  // The hole spans x from -10 to 110 and y from 20 to 30, leaving a strip 20 mm high below it and
  // another above. Its corners are 10 mm from the outline, so measuring from corners alone would
  // miss the contact; the distance has to be zero where sides cross.
  std::vector<Problem> problems = partChecks({part}, 0.15);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].title, "«PIEZA p»: la pieza se divide al compensar el kerf");
  EXPECT_EQ(problems[1].title, "«PIEZA p»: ranura próxima al canto");
  EXPECT_EQ(problems[1].level, kGrave);
}

TEST(ReviewPartChecks, OverlappingSlitsAreBothTooCloseAndTracedTwice) {
  // The slits share the stretch from x = 15 to 20. Unlike slits that meet at an end point, they
  // run over each other, so both the wall check and the duplicate check must speak.
  FlatPartPtr part =
      thin("p", makeRegion(rectRing(100, 50)), {{{10, 10}, {20, 10}}, {{15, 10}, {30, 10}}});
  EXPECT_EQ(titles(partChecks({part}, 0.1)),
            (std::vector<std::string>{"«PIEZA p»: pared mínima insuficiente entre cortes internos",
                                      "«PIEZA p»: cortes superpuestos"}));
}

TEST(ReviewPartChecks, HoleDrawnTwiceIsTracedTwice) {
  // Cut once, the hole loses nothing to the kerf: what the review says is that it is traced twice
  // and that no wall is left between its copies.
  Ring hole = rectRing(10, 10, 20, 20);
  FlatPartPtr part = makePart("p", Region{rectRing(100, 50), {hole, hole}});
  EXPECT_EQ(titles(partChecks({part}, 0.15)),
            (std::vector<std::string>{"«PIEZA p»: pared mínima insuficiente entre cortes internos",
                                      "«PIEZA p»: cortes superpuestos"}));
}

TEST(ReviewPartChecks, AnOutlineTheRegionOperationsCannotTakeIsGrave) {
  // The rectangle starts at x = 2e9, beyond what the region operations accept. The failure must
  // come back as a finding carrying the coordinate instead of leaving partChecks as an exception.
  FlatPartPtr part = makePart("p", makeRegion(rectRing(100, 50, 2e9, 0)));
  std::vector<Problem> problems = partChecks({part}, 0.15);
  // Only the first finding is pinned; others may follow it, but there must be one before it is
  // indexed.
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].title,
            "«PIEZA p»: coordenada no válida para operar con regiones: 2000000000");
  EXPECT_EQ(problems[0].level, kGrave);
}

TEST(ReviewPartChecks, ClosestPairOfHolesIsFoundWhereverItLies) {
  // A 12 × 12 grid of 5 mm windows 10 mm apart, plus one window 0.4 mm (or 0.3 mm on both axes)
  // beside a chosen grid window, listed forwards and backwards.
  struct Case {
    const char* name;
    int row, column;
    Vec2 offset;  // of the extra window from the chosen one
    const char* gap;
  };
  // Windows are 5 mm wide, so an offset of 5.4 leaves 0.4 mm. The diagonal offset of 5.3 on both
  // axes leaves 0.3 mm each way, and the corner distance is hypot(0.3, 0.3) = 0.42. On the far
  // side the extra window keeps more than 4 mm from the next one, so a single pair lies under the
  // 1 mm reference.
  const std::vector<Case> cases = {
      {"right of the first", 0, 0, {5.4, 0}, "0.40"},
      {"below a middle one", 6, 5, {0, -5.4}, "0.40"},
      {"above the last", 11, 11, {0, 5.4}, "0.40"},
      {"diagonal in the middle", 4, 7, {5.3, 5.3}, "0.42"},
      {"left of a middle one", 8, 3, {-5.4, 0}, "0.40"},
  };
  // Or a long slot across the plate above the grid, with a window 0.4 mm below its left end: the
  // slot reaches far to the right of its only close neighbour.
  const Ring longSlot = rectRing(180, 2, 20, 200), window = rectRing(5, 5, 20, 194.6);
  for (const Case& c : cases) {
    // Variant 0 lists the grid first, 1 reverses the list and 2 adds the slot with its window. The
    // slotted variant ignores the chosen grid window, so it expects 0.40 even in the diagonal
    // case.
    for (int variant = 0; variant < 3; ++variant) {
      const bool reversed = variant == 1, slotted = variant == 2;
      SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : slotted ? " slotted" : ""));
      std::vector<Ring> holes;
      for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 12; ++column) {
          holes.push_back(rectRing(5, 5, 20 + 15.0 * column, 20 + 15.0 * row));
        }
      }
      if (slotted) {
        holes.insert(holes.end(), {longSlot, window});
      } else {
        holes.push_back(
            rectRing(5, 5, 20 + 15.0 * c.column + c.offset.x, 20 + 15.0 * c.row + c.offset.y));
      }
      if (reversed) std::reverse(holes.begin(), holes.end());
      FlatPartPtr part = thin("p", Region{rectRing(220, 220), holes});
      std::vector<Problem> problems = partChecks({part}, 0.1);
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(*problems[0].detail,
                std::string("Quedan ") + (slotted ? "0.40" : c.gap) +
                    " mm de material entre cortes; referencia preventiva 1.00 mm. Separá los "
                    "cortes o verificá con una prueba de corte.");
    }
  }
}

TEST(ReviewPartChecks, ReferenceWallFollowsKerfAndThickness) {
  // Two holes 1.6 mm apart: too thin only where the reference wall exceeds 1.6 mm.
  struct Case {
    double thickness, kerf;
    const char* wall;  // empty when no problem is expected
  };
  // The expected walls equal the larger of half the thickness and twice the kerf. 4 mm gives 2.00
  // and 6 mm gives 3.00, both above the 1.6 mm gap. At 3 mm the half is 1.50, which passes, until
  // a kerf of 0.9 raises the reference to 1.80.
  const std::vector<Case> cases = {
      {3, 0.15, ""}, {4, 0.15, "2.00"}, {3, 0.9, "1.80"}, {2, 0.1, ""}, {6, 0.2, "3.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.thickness) + " mm, kerf " +
                 ::testing::PrintToString(c.kerf));
    // The first hole ends at x = 30 and the second starts at 31.6, while the plate edge is at
    // least 20 mm from both, so only the wall between the holes can be reported.
    FlatPartPtr part = makePart(
        "p", Region{rectRing(100, 50), {rectRing(10, 10, 20, 20), rectRing(10, 10, 31.6, 20)}},
        "ply-3", c.thickness);
    std::vector<Problem> problems = partChecks({part}, c.kerf);
    if (std::string(c.wall).empty()) {
      EXPECT_TRUE(problems.empty());
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(*problems[0].detail, std::string("Quedan 1.60 mm de material entre cortes; "
                                               "referencia preventiva ") +
                                       c.wall +
                                       " mm. Separá los cortes o verificá con una prueba de "
                                       "corte.");
  }
}

TEST(ReviewModel, EachPartIsMeasuredWithTheKerfItIsCutWith) {
  // Main material ply-3 (kerf 0.15); a shape cut from acr-3 (kerf 0.25). A 0.2 mm slot survives
  // the first beam and closes under the second.
  Model m;
  m.doc = registerMaterial(m.doc, materialPreset("acr-3"));
  Json source{{"kind", "polygon"}, {"outer", toJson(rectRing(40, 40))}, {"holes", Json::array()}};
  // Gives acr-3 a user in the document, since the loop below visits the materials that
  // materialsInUse returns.
  m.addNode(makeShapeNode("Tapa", source)->with("materialId", "acr-3"));
  const Region slotted{rectRing(100, 50), {rectRing(0.2, 20, 40, 15)}};
  FlatPartPtr ply = makePart("a/pieza", slotted, "ply-3");
  FlatPartPtr acrylic = makePart("b/pieza", slotted, "acr-3");
  m.assembly.parts = {ply, acrylic};

  std::vector<Problem> problems = m.review();
  // Both parts have the same geometry, so the material alone decides: 0.2 mm exceeds the 0.15 mm
  // kerf and falls short of 0.25. The reminder still quotes the kerf of the main material.
  EXPECT_EQ(titles(problems),
            (std::vector<std::string>{"«PIEZA b/pieza»: el kerf elimina 1 rasgo",
                                      "Kerf configurado: 0.15 mm · holgura 0.1 mm"}));
  EXPECT_EQ(problems[0].partIds, std::vector<std::string>{"b/pieza"});

  // The review refuses exactly the parts that compensation refuses.
  for (const Json* record : materialsInUse(m.doc)) {
    MaterialInfo material = readMaterial(*record);
    for (const FlatPartPtr& part : m.assembly.parts) {
      if (part->materialId != material.id) continue;
      SCOPED_TRACE(part->id);
      bool refused = false;
      // Only ToolpathError counts as a refusal; any other exception leaves the loop and fails the
      // test.
      try {
        compensatePart(part, material);
      } catch (const ToolpathError&) {
        refused = true;
      }
      // This overload takes the document in place of a kerf and must look up the one belonging to
      // the part's material. The equality works both ways: a review that blocks a part
      // compensation accepts fails as surely as one that lets a refused part through.
      EXPECT_EQ(refused, !canExport(partChecks({part}, m.doc)));
    }
  }
}

// ---- Model-wide findings ---------------------------------------------------------------------

TEST(ReviewModel, ObliqueJointsShowASquareEdge) {
  struct Case {
    double degrees;
    const char* kind;
    std::optional<std::string> title, detail;
  };
  const std::string tip = "El láser no bisela: una punta sobresale hasta ";
  const std::string check = " mm. Verificá esa terminación antes de cortar.";
  // The parts are 3 mm thick, and the tip follows thickness times |cos(angle)|: 3 * 0.5 = 1.50 at
  // 60° and at 120°, 3 * 0.087 = 0.26 at 85°. By the same formula parallel plates would give the
  // full 3 mm, so 0° and 180° have to be excluded separately. A "cross" joint is not reported even
  // at 60°.
  const std::vector<Case> cases = {
      {90, "finger", std::nullopt, std::nullopt},
      {60, "finger", "Unión oblicua a 60°: canto cuadrado visible", tip + "1.50" + check},
      {120, "tab", "Unión oblicua a 120°: canto cuadrado visible", tip + "1.50" + check},
      {85, "finger", "Unión oblicua a 85°: canto cuadrado visible", tip + "0.26" + check},
      {87, "finger", std::nullopt, std::nullopt},  // 0.16 mm sticks out: within tolerance
      {0, "finger", std::nullopt, std::nullopt},   // parallel plates have no angle
      {180, "tab", std::nullopt, std::nullopt},
      {60, "cross", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.degrees) + "° " + c.kind);
    Model m;
    m.addPart("a/pieza");
    const double t = c.degrees * std::numbers::pi / 180;
    auto tilted = std::make_shared<FlatPart>(*makePart("b/pieza", makeRegion(rectRing(100, 50))));
    // The last vector turns in the x-z plane, from (0, 0, 1) at 0° to (1, 0, 0) at 90°, and stays
    // perpendicular to (0, 1, 0) at any angle. The other part keeps its default frame, so t is the
    // angle between the two.
    tilted->frame = makeFrame({0, 0, 0}, {0, 1, 0}, {std::sin(t), 0, std::cos(t)});
    m.assembly.parts.push_back(tilted);
    m.assembly.crossings = {crossing("a/pieza", "b/pieza", true, c.kind)};
    std::vector<Problem> problems = m.review();
    const Problem* oblique = findTitle(problems, "Unión oblicua");
    // Checks presence first, in both directions, so the early continue below is reached only where
    // no finding was expected.
    ASSERT_EQ(oblique != nullptr, c.title.has_value());
    if (!oblique) continue;
    EXPECT_EQ(oblique->level, kRevisar);
    EXPECT_EQ(oblique->title, *c.title);
    EXPECT_EQ(oblique->detail, c.detail);
    EXPECT_EQ(oblique->partIds, (std::vector<std::string>{"a/pieza", "b/pieza"}));
    EXPECT_TRUE(canExport(problems));
  }
}

TEST(ReviewModel, EvaluationProblemsNameTheirJointOrTheirNodes) {
  Model m;
  const std::string front = m.addNode(makeShapeNode("Frente", rectSource()));
  const std::string side = m.addNode(makeShapeNode("Lateral", rectSource()));
  const std::string tapa = m.addNode(makeShapeNode("Tapa", rectSource()));
  m.addPart("a/pieza");
  // What a problem is about comes with it; its text is never searched for names or ids.
  m.problems = {{"«Frente»: la ranura no entra en «Lateral»", {front, side}},
                {"no hay lugar para el encastre (j:7)", {front}, "j:7"},
                {"nodo \"Caja\" (s9): falló"},
                {"«Tapa»: sin encuentro (j:8)", {tapa}, "j:8"}};
  // The crossing with joint j:7 is already explained by the second report, so it lends that
  // finding its two parts and is not counted again as unresolved. That is why the count below is 1
  // and names x/pieza and z/pieza only.
  m.assembly.crossings = {crossing("x/pieza", "y/pieza", false, "finger", "lap", "j:7"),
                          crossing("x/pieza", "z/pieza", false, "cross", "lap")};
  std::vector<Problem> problems = m.review();
  const std::string missing = "Ese rasgo NO está en la pieza. Si cortás así, sale sin él.";
  expectProblems(
      problems,
      {{kGrave, m.problems[0].text, missing},
       {kGrave, m.problems[1].text, missing},
       {kGrave, m.problems[2].text, missing},
       {kGrave, m.problems[3].text, missing},
       {kGrave, "1 encuentro sin resolver",
        "Las piezas se cruzan y no hay ranura: en la madera no entran. Elegí encastre, recorte o "
        "libre en la barra del visor."},
       {kRevisar, "Kerf configurado: 0.15 mm · holgura 0.1 mm", kKerfReminderDetail}});
  EXPECT_EQ(problems[0].nodeIds, (std::vector<std::string>{front, side}));
  EXPECT_TRUE(problems[0].partIds.empty());
  EXPECT_EQ(problems[1].partIds, (std::vector<std::string>{"x/pieza", "y/pieza"}));
  EXPECT_TRUE(problems[1].nodeIds.empty());
  EXPECT_TRUE(problems[2].nodeIds.empty());
  // A joint that met no unresolved crossing leaves the problem with its nodes.
  EXPECT_EQ(problems[3].nodeIds, (std::vector<std::string>{tapa}));
  EXPECT_TRUE(problems[3].partIds.empty());
  EXPECT_EQ(problems[4].partIds, (std::vector<std::string>{"x/pieza", "z/pieza"}));
  EXPECT_FALSE(canExport(problems));
}

TEST(ReviewModel, OpenOutlinesThatAreNotGuides) {
  Model m;
  m.addPart("a/pieza");
  // The one sketch that must be reported: visible, open, with more than one point, and guiding
  // nothing. Each of the others breaks one of these conditions.
  const std::string open = m.addNode(makeShapeNode("Abierto", sketchSource(3, false)));
  m.addNode(makeShapeNode("Cerrado", sketchSource(4, true)));
  m.addNode(makeShapeNode("Punto", sketchSource(1, false)));
  m.addNode(makeShapeNode("Oculto", sketchSource(3, false))->with("visible", false));
  // A sketch may serve as a guide in two ways, and both must exempt it: through the guideId field
  // of another node, as here, or through moduleTrace.guide inside a pattern's parameters, as the
  // next one.
  const std::string wallGuide = m.addNode(makeShapeNode("Guía", sketchSource(2, false)));
  m.addNode(makeShapeNode("Pared", Json{{"kind", "flex"}})->with("guideId", wallGuide));
  const std::string pathGuide = m.addNode(makeShapeNode("Trazo", sketchSource(5, false)));
  Json pattern{
      {"kind", "pattern"},
      {"params",
       Json{{"of", "s0"}, {"mode", "trazo"}, {"moduleTrace", Json{{"guide", pathGuide}}}}}};
  m.addNode(makeShapeNode("Módulos", pattern));
  std::vector<Problem> problems = m.review();
  expectProblems(problems,
                 {{kGrave, "«Abierto»: contorno abierto",
                   "Cerralo en Boceto o eliminá ese trazo antes de exportar."},
                  {kRevisar, "Kerf configurado: 0.15 mm · holgura 0.1 mm", kKerfReminderDetail}});
  EXPECT_EQ(problems[0].nodeIds, std::vector<std::string>{open});
}

TEST(ReviewModel, UnresolvedCrossingsAndOrphanSlotsAreCounted) {
  struct Case {
    std::vector<Json> crossings;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> partIds;
  };
  // Uncut crossings in "lap" or "carve" mode count as unresolved, "free" does not. Each part is
  // named once per finding, even when two crossings share it: a-b and c-b give a, b, c. The line
  // about traceable cuts names no parts.
  const std::vector<Case> cases = {
      {{crossing("a", "b", false), crossing("b", "c", false, "cross", "carve"),
        crossing("a", "c", false, "cross", "free")},
       {"2 encuentros sin resolver"},
       {{"a", "b", "c"}}},
      {{crossing("a", "b", true)}, {"1 ranura sin dueño"}, {{"a", "b"}}},
      {{crossing("a", "b", true), crossing("c", "b", true), crossing("a", "c", true, "tab")},
       {"2 ranuras sin dueño", "1 corte de unión trazable"},
       {{"a", "b", "c"}, {}}},
      {{crossing("a", "b", false), crossing("a", "b", true)},
       {"1 encuentro sin resolver", "1 ranura sin dueño"},
       {{"a", "b"}, {"a", "b"}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Model m;
    for (const char* id : {"a", "b", "c"}) m.addPart(id);
    m.assembly.crossings = cases[i].crossings;
    std::vector<Problem> problems = m.review();
    // The extra entry is the kerf reminder at the end; the summary is absent because the model has
    // findings.
    ASSERT_EQ(problems.size(), cases[i].titles.size() + 1);
    for (size_t k = 0; k < cases[i].titles.size(); ++k) {
      EXPECT_EQ(problems[k].title, cases[i].titles[k]);
      EXPECT_EQ(problems[k].partIds, cases[i].partIds[k]);
    }
    EXPECT_FALSE(canExport(problems));
  }
}

TEST(ReviewModel, UnplacedPartsStartWithTheFirstLabel) {
  for (size_t count : {1u, 2u}) {
    SCOPED_TRACE(count);
    Model m;
    FlatPartPtr a = m.addPart("a/pieza");
    FlatPartPtr b = m.addPart("b/pieza");
    m.layout = SheetLayout{};
    m.layout->sheets.resize(1);
    // Listed against the assembly's order, so the label in the detail is shown to come from the
    // first unplaced part and not from the first part of the model. The resize then keeps b alone
    // in the first round.
    m.layout->unplaced = {b, a};
    m.layout->unplaced.resize(count);
    std::vector<Problem> problems = m.review();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].title,
              count == 1 ? "1 pieza no entra en la plancha" : "2 piezas no entran en la plancha");
    EXPECT_EQ(problems[0].detail,
              "Empezando por «PIEZA b/pieza». Achicala o usá una chapa más grande.");
    EXPECT_EQ(problems[0].partIds.size(), count);
    EXPECT_EQ(problems[0].partIds[0], "b/pieza");
  }
}

// Sets up one finding of each kind in a single model. The oblique joint, a kRevisar, is expected
// ahead of grave findings, so the order follows the checks and not the severity.
TEST(ReviewModel, FindingsKeepTheirOrder) {
  Model m;
  m.addNode(makeShapeNode("Abierto", sketchSource(3, false)));
  m.addPart("a/pieza", Region{rectRing(100, 50), {rectRing(0.1, 20, 40, 15)}});
  auto tilted = std::make_shared<FlatPart>(*makePart("b/pieza", makeRegion(rectRing(100, 50))));
  // The vector is (sin 60°, 0, cos 60°), which yields the 60° in the expected title.
  tilted->frame = makeFrame({0, 0, 0}, {0, 1, 0}, {std::sqrt(0.75), 0, 0.5});
  m.assembly.parts.push_back(tilted);
  m.problems = {{"«Abierto»: el contorno no cierra"}};
  // Between the same two parts, the first crossing is both the oblique and the traceable joint,
  // the second is unresolved, and the third, cut without a kind, is the slot with no owner.
  m.assembly.crossings = {crossing("a/pieza", "b/pieza", true, "finger"),
                          crossing("a/pieza", "b/pieza", false),
                          crossing("b/pieza", "a/pieza", true)};
  m.layout = SheetLayout{};
  m.layout->sheets.resize(1);
  m.layout->unplaced = {tilted};
  EXPECT_EQ(
      titles(m.review()),
      (std::vector<std::string>{
          "«PIEZA a/pieza»: el kerf elimina 1 rasgo", "Unión oblicua a 60°: canto cuadrado visible",
          "«Abierto»: el contorno no cierra", "«Abierto»: contorno abierto",
          "1 encuentro sin resolver", "1 ranura sin dueño", "1 corte de unión trazable",
          "1 pieza no entra en la plancha", "Kerf configurado: 0.15 mm · holgura 0.1 mm"}));
}

TEST(ReviewModel, ProblemsAsJsonLeaveOutWhatIsAbsent) {
  // With no detail and both id lists empty, those keys must disappear from the JSON, not appear as
  // null or []. The strings also fix the order of the keys.
  Problem summary{kOk, "1 pieza en 1 plancha, sin rasgos rechazados", std::nullopt, {}, {}};
  EXPECT_EQ(jsonStringify(problemToJson(summary)),
            R"({"level":"ok","title":"1 pieza en 1 plancha, sin rasgos rechazados"})");
  Problem part{kGrave, "t", "d", {"a/pieza"}, {"s1"}};
  EXPECT_EQ(jsonStringify(problemToJson(part)),
            R"({"level":"grave","title":"t","detail":"d","partIds":["a/pieza"],"nodeIds":["s1"]})");
  EXPECT_EQ(levelName(kRevisar), std::string("revisar"));
}

}  // namespace
}  // namespace varkel
