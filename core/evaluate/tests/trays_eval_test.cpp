// Trays, racks, drawer units and houses evaluated in a document: placed parts that pass the
// assembly oracle, and the notices, failures and warnings the evaluation reports for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/tests/eval_fixtures.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "part/assembly_check.h"

namespace varkel {
namespace {

using testing::evaluate;
using testing::Evaluated;
using testing::generatorSource;
using testing::Model;
using testing::plywood;
using testing::sharedPairs;

// Runs the same document at four combinations of sheet thickness and clearance, 3 or 6 mm with 0
// or 0.2, since both feed the joints that the four generators cut. The trace names the failing
// combination.
TEST(TraysEvaluation, PlacedGeneratorsPassTheOracle) {
  for (double t : {3.0, 6.0}) {
    for (double clearance : {0.0, 0.2}) {
      SCOPED_TRACE(std::to_string(t) + " mm, clearance " + std::to_string(clearance));
      Model m;
      // The group's x axis is world +y and its z stays up, so its own y runs along world -x. The
      // offsets 0, 200, 400 and 600 below therefore land at x 900, 700, 500 and 300.
      m.doc = newDocument(plywood(t), Json{{"clearance", clearance}}, "Depósito");
      // All four side by side in a group turned a quarter about z.
      std::string group =
          m.add(makeGroupNode("Depósito", makeFrame({900, 20, 10}, {0, 1, 0}, {0, 0, 1})));
      std::string tray = m.add(makeShapeNode("Bandeja", generatorSource("tray")), group);
      m.add(makeShapeNode("Estante", generatorSource("storage-rack"),
                          makeFrame({0, 200, 0}, {1, 0, 0}, {0, 0, 1})),
            group);
      m.add(makeShapeNode("Cajonera", generatorSource("drawer-rack"),
                          makeFrame({0, 400, 0}, {1, 0, 0}, {0, 0, 1})),
            group);
      m.add(makeShapeNode("Casa", generatorSource("house"),
                          makeFrame({0, 600, 0}, {1, 0, 0}, {0, 0, 1})),
            group);
      Evaluated e = evaluate(m.doc);
      // Comparing with an empty list, not just testing for emptiness, makes a failure print the
      // problems themselves.
      EXPECT_EQ(e.problems, std::vector<std::string>{});
      // Parts come in the order the shapes were added: 10 for the tray, 6 for the rack, 21 for the
      // drawer unit, 7 for the house. This is an ASSERT because the fixed indexes below would run
      // past a shorter list.
      ASSERT_EQ(e.assembly.parts.size(), 10u + 6 + 21 + 7);
      // A part id is the path of node ids from the group down, followed by the generator's own
      // name for the part.
      EXPECT_EQ(e.assembly.parts[5]->id, group + "/" + tray + "/marco");
      EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
      // The drawers keep their way out; turned with the group, out is now along +x.
      const FlatPart& drawerBase = *e.assembly.parts[10 + 6 + 6 + 4];
      // Index 26 skips the tray's 10 parts, the rack's 6 and the drawer unit's first 6, then takes
      // the fifth part of the first drawer. The name check catches a change in that order before
      // the slide is judged.
      EXPECT_EQ(drawerBase.id.substr(drawerBase.id.rfind('/')), "/cajon-1-base");
      ASSERT_TRUE(drawerBase.slide.is_object());
      // The slide holds only a distance; its direction is the base's own v axis, which turns with
      // the group. An 84 mm way out thus shows up whole in x.
      const Vec3 out = scale3(drawerBase.frame.v, drawerBase.slide["distance"].get<double>());
      EXPECT_NEAR(out.x, 84, 1e-9);
    }
  }
}

// Each case puts one shape in a fresh document. The part count separates the two kinds of problem:
// a notice still yields parts, as when a 60 mm rim is cut back to 49 and the tray keeps its 10,
// while a failure yields 0.
TEST(TraysEvaluation, NoticesAndFailures) {
  struct Case {
    Json source;
    size_t parts;
    std::vector<std::string> problems;
  };
  for (const Case& c : std::vector<Case>{
           {generatorSource("tray", Json{{"rimWidth", 60}}),
            10,
            {"«Pieza»: el borde va de 9 a 49.0 mm en esta bandeja: quedó en 49.0"}},
           {generatorSource("tray", Json{{"height", 5}}),
            0,
            {"«Pieza»: un alto de 5 mm no deja bandeja"}},
           {generatorSource("tray", Json{{"fingerWidth", 0}}),
            0,
            {"«Pieza»: el ancho de diente debe ser mayor que cero"}},
           {generatorSource("storage-rack", Json{{"levels", 12}, {"depth", 40}}),
            15,
            {"«Pieza»: 879 mm de alto con 40 de fondo no para en pie: sin trasera, el fondo es lo "
             "unico que lo sostiene"}},
           {generatorSource("storage-rack", Json{{"levels", 0}}),
            0,
            {"«Pieza»: un estante necesita al menos un nivel, y en numero entero"}},
           {generatorSource("drawer-rack", Json{{"drawers", 12}, {"drawerDepth", 40}}),
            2 + 13 + 60,
            {"«Pieza»: 837 mm de alto con 40 de fondo no para en pie: sin trasera, el fondo es lo "
             "unico que lo sostiene"}},
           {generatorSource("drawer-rack", Json{{"sideClearance", 6}}),
            0,
            {"«Pieza»: 6 mm de holgura por lado no es un ajuste: el cajon baila"}},
           {generatorSource("house", Json{{"roofRise", 6}}),
            0,
            {"«Pieza»: la cumbrera sube muy poco (6); el techo queda casi plano y las lengüetas no "
             "agarran"}},
       }) {
    SCOPED_TRACE(c.source.dump());
    Model m;
    m.add(makeShapeNode("Pieza", c.source));
    Evaluated e = evaluate(m.doc);
    EXPECT_EQ(e.problems, c.problems);
    EXPECT_EQ(e.assembly.parts.size(), c.parts);
    // This matters for the cases that still build parts: an adjusted or tippy piece must fit
    // together as well as a default one.
    EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
  }
}

TEST(TraysEvaluation, FlatRoofsWarn) {
  Model m;
  m.add(makeShapeNode("Casa", generatorSource("house")));
  m.add(makeShapeNode("Galpón", generatorSource("house", Json{{"width", 300}, {"roofRise", 30}})));
  // These warnings are read from the document itself, with no evaluation run first.
  const std::vector<std::string> warnings = documentWarnings(m.doc);
  // The default house's pitch is 32.7°; 30 over 150 is 11.3°.
  EXPECT_EQ(warnings.back(),
            "«Galpón»: pendiente de 11°. Con el techo tan chato las lengüetas quedan casi "
            "paralelas al faldón y agarran poco.");
  // The count proves that the default house stays silent about its pitch, while leaving room for
  // warnings on other subjects.
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& w) { return w.find("pendiente") != w.npos; }),
            1);
}

}  // namespace
}  // namespace varkel
