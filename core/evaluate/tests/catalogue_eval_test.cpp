// Every catalogue entry whose generator is here evaluates into parts without a problem, and the
// parts of the round and flat generators share no volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "evaluate/evaluation.h"
#include "evaluate/tests/eval_fixtures.h"
#include "generators/registry.h"
#include "kernel/region_ops.h"
#include "model/catalogue.h"
#include "part/assembly_check.h"
#include "support/errors.h"
#include "support/text.h"

namespace varkel {
namespace {

using testing::Model;

using testing::Evaluated;

// Puts one source alone in a new document and evaluates it, so every part and problem in the
// result comes from that node. The callers below all keep the default material and clearance.
Evaluated evaluateSource(const std::string& name, const Json& source,
                         const char* material = "ply-3", double clearance = 0.1) {
  Model m;
  m.doc = newDocument(materialPreset(material), Json{{"clearance", clearance}}, "Catálogo");
  m.add(makeShapeNode(name, source));
  return testing::evaluate(m.doc);
}

// Walks the whole catalogue and requires each entry it doesn't skip to give no problem, at least
// one part and a positive area for every part.
TEST(CatalogueEvaluation, EveryBuiltEntryEvaluatesCleanly) {
  int built = 0;
  for (const CatalogueEntry& entry : catalogue()) {
    SCOPED_TRACE(entry.id);
    Json source = entry.make(nullptr);
    // The lookup may find nothing, and such an entry is still evaluated. Only a registered
    // generator with no build function is skipped.
    const GeneratorEntry* generator = findGenerator(source["kind"].get<std::string>());
    if (generator && !generator->build) continue;  // its generator comes later
    Evaluated e = evaluateSource(entry.name, source);
    EXPECT_TRUE(e.problems.empty()) << (e.problems.empty() ? "" : e.problems.front());
    EXPECT_FALSE(e.assembly.parts.empty());
    for (const FlatPartPtr& part : e.assembly.parts) EXPECT_GT(regionArea(part->nominal), 0);
    // Counts the entries really evaluated. Without the floor after the loop, the test would also
    // pass if every entry were skipped.
    ++built;
  }
  // Plates, sketches, gear, wheel, truss, frame and the laminated wheel at least.
  EXPECT_GE(built, 16);
}

// Every entry built in 3 and 6 mm with clearance 0 and 0.2: its parts fill space without sharing
// any of it.
TEST(CatalogueEvaluation, EveryBuiltEntryPassesTheOracle) {
  // Problems aren't collected here, as no handler is passed; the test above checks them. This one
  // looks only at the geometry, in four combinations for each entry.
  for (const CatalogueEntry& entry : catalogue()) {
    Json source = entry.make(nullptr);
    const GeneratorEntry* generator = findGenerator(source["kind"].get<std::string>());
    if (generator && !generator->build) continue;
    for (double thickness : {3.0, 6.0}) {
      for (double clearance : {0.0, 0.2}) {
        SCOPED_TRACE(entry.id + " " + std::to_string(thickness) + " mm, clearance " +
                     std::to_string(clearance));
        Json preset = materialPreset("ply-3");
        // Only the thickness of the preset changes, so the other material values stay the same in
        // both rounds.
        preset["thickness"] = thickness;
        Model m;
        m.doc = newDocument(preset, Json{{"clearance", clearance}}, "Ajuste");
        m.add(makeShapeNode(entry.name, source));
        Assembly assembly = evaluateDocument(m.doc);
        // An empty assembly shares no volume and would satisfy the pair check without proving
        // anything.
        ASSERT_FALSE(assembly.parts.empty());
        AssemblyCheck check = checkAssembly(assembly.parts);
        // Each overlapping pair is reported as its own failure with both part ids and the volume,
        // so one run shows every collision.
        for (const SharedPair& pair : check.shared) {
          ADD_FAILURE() << assembly.parts[pair.a]->id << " and " << assembly.parts[pair.b]->id
                        << " share " << pair.volume << " mm³";
        }
        EXPECT_GT(check.totalVolume, 0);
      }
    }
  }
}

// These entries must give a single part, labelled with the entry's name in capitals.
TEST(CatalogueEvaluation, OnePlateEachNamedAfterTheNode) {
  for (const char* id : {"engranaje", "rueda", "truss", "marco", "disco", "cruz-media"}) {
    SCOPED_TRACE(id);
    const CatalogueEntry* entry = findCatalogueEntry(id);
    Evaluated e = evaluateSource(entry->name, entry->make(nullptr));
    ASSERT_EQ(e.assembly.parts.size(), 1u);
    EXPECT_EQ(e.assembly.parts[0]->label, jsToUpperCase(entry->name));
    // Drops the node id, which differs from node to node, and compares the rest from the first
    // slash on.
    EXPECT_EQ(e.assembly.parts[0]->id.substr(e.assembly.parts[0]->id.find('/')), "/pieza");
  }
  Evaluated gear = evaluateSource("Engranaje", findCatalogueEntry("engranaje")->make(nullptr));
  double outer = 0;
  // The outer radius is taken as the farthest outline point from the part's origin, which works
  // only because the gear is drawn around that origin.
  for (Vec2 p : gear.assembly.parts[0]->nominal.outer) outer = std::max(outer, length2(p));
  EXPECT_NEAR(outer, 36, 1e-4);
  ASSERT_EQ(gear.assembly.parts[0]->nominal.holes.size(), 1u);
}

// Evaluates the laminated wheel and a gear together, then checks the wheel's layers against each
// other.
TEST(CatalogueEvaluation, StacksShareNoVolume) {
  {
    for (double clearance : {0.0, 0.2}) {
      for (double thickness : {3.0, 6.0}) {
        SCOPED_TRACE(std::to_string(thickness) + " mm, clearance " + std::to_string(clearance));
        Json preset = materialPreset("ply-3");
        preset["thickness"] = thickness;
        Model m;
        m.doc = newDocument(preset, Json{{"clearance", clearance}}, "Pila");
        // The wheel goes in first, so its five layers take indexes 0 to 4 and the gear is the
        // sixth part.
        m.add(makeShapeNode("Rueda", findCatalogueEntry("rueda-laminada")->make(nullptr)));
        m.add(makeShapeNode("Engranaje", findCatalogueEntry("engranaje")->make(nullptr)));
        std::vector<std::string> problems;
        EvaluateOptions options;
        options.onProblem = [&](const ProblemReport& p) { problems.push_back(p.text); };
        Assembly assembly = evaluateDocument(m.doc, options);
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        ASSERT_EQ(assembly.parts.size(), 6u);
        // The layers fill the stack exactly: five thicknesses, centred on the wheel's plane.
        EXPECT_NEAR(assembly.size.z, 5 * thickness, 1e-9);
        // Neither node is given a placement, so the gear isn't kept clear of the wheel. Only the
        // five layers go to the oracle.
        std::vector<FlatPartPtr> wheel(assembly.parts.begin(), assembly.parts.begin() + 5);
        EXPECT_TRUE(checkAssembly(wheel).shared.empty());
      }
    }
  }
}

// Params a generator can't work with must come back as one problem that starts with the node's
// name between « and », and must not escape as an exception.
TEST(CatalogueEvaluation, GeneratorRefusalsBecomeProblems) {
  // 7.5 is a finite number but not a whole count of teeth, so the gear is refused and not rounded.
  Evaluated gear = evaluateSource(
      "Piñón", Json{{"kind", "gear"}, {"params", Json{{"teeth", 7.5}, {"module", 2}}}});
  EXPECT_TRUE(gear.assembly.parts.empty());
  ASSERT_EQ(gear.problems.size(), 1u);
  EXPECT_EQ(gear.problems[0], "\u00ABPiñón\u00BB: los dientes van de a uno entero, y llegaron 7.5");
  // Text where a number is expected gets the same message as a measure that isn't finite.
  Evaluated truss =
      evaluateSource("Viga", Json{{"kind", "truss"}, {"params", Json{{"posts", "muchos"}}}});
  ASSERT_EQ(truss.problems.size(), 1u);
  EXPECT_EQ(truss.problems[0], "\u00ABViga\u00BB: el truss necesita medidas finitas");
  Evaluated frame =
      evaluateSource("Marco", Json{{"kind", "frame"}, {"params", Json{{"width", 1}}}});
  ASSERT_EQ(frame.problems.size(), 1u);
  EXPECT_EQ(frame.problems[0],
            "\u00ABMarco\u00BB: el marco tiene que medir algo: al menos dos milimetros de lado");
  // A hostile count is held, not obeyed.
  Evaluated many = evaluateSource(
      "Rueda", Json{{"kind", "wheel"}, {"params", Json{{"lugs", 1e15}, {"spokes", 1e15}}}});
  EXPECT_TRUE(many.problems.empty());
  ASSERT_EQ(many.assembly.parts.size(), 1u);
  // Exactly 480 outline points. Had the requested 1e15 lugs been followed, the outline could not
  // have been built at all.
  EXPECT_EQ(many.assembly.parts[0]->nominal.outer.size(), 8u * 60);
}

}  // namespace
}  // namespace varkel
