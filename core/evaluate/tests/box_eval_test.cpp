// Boxes and sliding lids evaluated in a document: placed parts that pass the assembly oracle,
// and the notices and failures the evaluation reports for them.
#include <gtest/gtest.h>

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
using testing::Model;
using testing::plywood;
using testing::sharedPairs;

// Shorthand for a box node's source. Both tests below pass only the params they care about, so an
// empty object asks for a box with the generator's own values, as the second box of the first test
// does.
Json boxSource(Json params) { return testing::generatorSource("box", std::move(params)); }

// Runs 24 combinations: six lids, two thicknesses and two clearances. The turned box has five
// dividers and the lid of the round; its neighbour keeps the default params throughout.
TEST(BoxEvaluation, PlacedBoxesPassTheOracle) {
  for (const char* lid : {"none", "fixed", "tray", "sliding", "hinged", "pivot"}) {
    for (double t : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        // Names the combination in a failure message, because the loops would otherwise leave no
        // hint of which round failed.
        SCOPED_TRACE(std::string(lid) + " " + std::to_string(t) + " mm, clearance " +
                     std::to_string(clearance));
        Model m;
        m.doc = newDocument(plywood(t), Json{{"clearance", clearance}}, "Cajas");
        // A box turned a quarter about z inside a group, and a second one beside it.
        std::string group =
            m.add(makeGroupNode("Estante", makeFrame({500, 20, 10}, {0, 1, 0}, {0, 0, 1})));
        Json params{{"dividersX", 2}, {"dividersY", 3}};
        // Having no lid is a separate boolean param, not a lid style, so "none" can't be passed
        // through lidStyle like the other five names.
        if (std::string(lid) == "none") {
          params["lid"] = false;
        } else {
          params["lidStyle"] = lid;
        }
        // The turned box is added to the group first, so its parts come first in the assembly. The
        // fixed indexes 0 and 4 below depend on this order.
        std::string turned = m.add(makeShapeNode("Caja", boxSource(params)), group);
        m.add(makeShapeNode("Otra", boxSource(Json::object()),
                            makeFrame({0, 200, 0}, {1, 0, 0}, {0, 0, 1})),
              group);
        Evaluated e = evaluate(m.doc);
        EXPECT_EQ(e.problems, std::vector<std::string>{});
        // Only a floor that holds for every lid, since the number of parts varies with the style.
        // It has to be an ASSERT because parts[0] and parts[4] are read next.
        ASSERT_GE(e.assembly.parts.size(), 11u);
        // A part id is the path of node ids from the outermost group down, ending in the
        // generator's own part name.
        EXPECT_EQ(e.assembly.parts[0]->id, group + "/" + turned + "/frente");
        EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
        // The turned box spans its depth along x and its width along y.
        const FlatPart& base = *e.assembly.parts[4];
        EXPECT_EQ(base.id, group + "/" + turned + "/base");
        // The group's frame sends x to world y, so the base's u axis must lie along y. The
        // absolute value accepts either direction.
        EXPECT_NEAR(std::abs(base.frame.u.y), 1, 1e-12);
      }
    }
  }
}

// Each case pins the exact messages and their order. A notice leaves the box built with an
// adjusted value, while a refusal gives a message and zero parts. For example, a divider height of
// 60 under a hinged lid still yields 7 parts, but a height of 5 yields none.
TEST(BoxEvaluation, NoticesAndFailures) {
  struct Case {
    Json source;
    // Parts expected from the single node; 0 marks a source the generator refuses outright.
    size_t parts;
    std::vector<std::string> problems;
  };
  for (const Case& c : std::vector<Case>{
           {boxSource(Json{{"lidStyle", "hinged"}, {"lidLip", true}}), 7, {}},
           {boxSource(Json{{"lidStyle", "hinged"}, {"dividersX", 1}, {"dividerHeight", 60}}),
            7,
            {"«Caja»: las divisiones llegan hasta 54.1 mm con esta tapa; pediste 60 mm"}},
           // Under a pivoting lid the dividers stay below the swing of its tail.
           {boxSource(Json{{"lidStyle", "pivot"}, {"dividersY", 1}, {"dividerHeight", 65}}),
            7,
            {"«Caja»: las divisiones llegan hasta 52.9 mm con esta tapa; pediste 65 mm"}},
           {boxSource(Json{{"lidStyle", "pivot"},
                           {"lidDrop", 100},
                           {"lidLock", "candado"},
                           {"lockHeight", 5}}),
            6,
            {"«Caja»: el rebaje de la tapa va de 4.4 a 61.0 mm en esta caja: quedó en 61.0",
             "«Caja»: para candado la pestaña asoma al menos 13 mm: quedó en 13"}},
           {boxSource(Json{{"dividersX", 1}, {"dividerHeight", 64}}), 7, {}},
           {boxSource(Json{{"lidStyle", "sliding"}, {"dividersX", 2}, {"dividerHeight", 100}}),
            10,
            {"«Caja»: las divisiones llegan hasta 60.7 mm con esta tapa; pediste 100 mm"}},
           {boxSource(Json{{"dividersX", 1}, {"dividerHeight", 5}}),
            0,
            {"«Caja»: las divisiones de 5 mm no tienen donde sujetarse: pedí al menos 6 mm"}},
           {Json{{"kind", "sliding-lid"}, {"params", Json{{"rail", "sides"}}}}, 5, {}},
           {Json{{"kind", "sliding-lid"}, {"params", Json{{"openingWidth", 0}}}},
            0,
            {"«Caja»: el ancho de apertura tiene que ser mayor que cero; los carriles tapan la "
             "apertura: no queda paso"}},
       }) {
    // Dumps the source as JSON, so a failing case can be recognised by its params.
    SCOPED_TRACE(c.source.dump());
    Model m;
    std::string id = m.add(makeShapeNode("Caja", c.source));
    Evaluated e = evaluate(m.doc);
    EXPECT_EQ(e.problems, c.problems);
    EXPECT_EQ(e.assembly.parts.size(), c.parts);
    EXPECT_EQ(sharedPairs(e.assembly.parts), std::vector<std::string>{});
    // The guard is needed because refused cases have no first part to read. An rfind from position
    // 0 that returns 0 means the id starts with the node's id.
    if (!e.assembly.parts.empty()) EXPECT_EQ(e.assembly.parts[0]->id.rfind(id + "/", 0), 0u);
  }
}

}  // namespace
}  // namespace varkel
