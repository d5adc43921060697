// Small documents shared by the evaluation tests and the layers above it, and their evaluation
// through the assembly oracle.
#pragma once

#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "kernel/geometry_json.h"
#include "model/document.h"
#include "model/materials.h"
#include "model/tree_ops.h"
#include "part/assembly_check.h"
#include "part/tests/shared_pairs.h"

namespace varkel::testing {

// Polygon source of one w by h rectangle whose lower corner is at (x0, y0), with no holes. Tests
// that need a hole replace the "holes" array afterwards.
inline Json rect(double w, double h, double x0 = 0, double y0 = 0) {
  return Json{
      {"kind", "polygon"}, {"outer", toJson(rectRing(w, h, x0, y0))}, {"holes", Json::array()}};
}

// Makes every point a corner. Tests that want curves change the "kind" of the nodes in the
// returned JSON. With no points it gives a blank sheet.
inline Json sketchOf(const std::vector<Vec2>& points, bool closed) {
  Json nodes = Json::array();
  for (Vec2 p : points) nodes.push_back(Json{{"at", toJson(p)}, {"kind", "corner"}});
  return Json{{"nodes", nodes}, {"closed", closed}};
}

// Holds the current document. Each add replaces doc with the edited one, so a copy taken earlier
// keeps the state it had.
struct Model {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit(), "Prueba");
  // An empty parent means the root. Returns the new node's id, which tests use to predict part ids
  // or to add children to a group.
  std::string add(NodePtr node, const std::string& parent = "") {
    doc = addChild(doc, parent.empty() ? doc->rootId() : parent, node);
    return node->id();
  }
};

// Plywood of the given thickness, with an id that names it.
inline Json plywood(double thickness) {
  Json m = materialPreset("ply-3");
  // The cast drops the decimals that to_string would print for a double: 6.0 gives "ply-6", not
  // "ply-6.000000".
  m["id"] = "ply-" + std::to_string(static_cast<int>(thickness));
  m["thickness"] = thickness;
  return m;
}

inline Json generatorSource(const char* kind, Json params = Json::object()) {
  return Json{{"kind", kind}, {"params", std::move(params)}};
}

// The assembly together with the problem texts, in the order they were reported.
struct Evaluated {
  Assembly assembly;
  std::vector<std::string> problems;
};

inline Evaluated evaluate(const Document& doc) {
  Evaluated out;
  EvaluateOptions options;
  // The handler writes into out by reference, so it is valid only during the evaluateDocument call
  // below.
  options.onProblem = [&](const ProblemReport& p) { out.problems.push_back(p.text); };
  out.assembly = evaluateDocument(doc, options);
  return out;
}

}  // namespace varkel::testing
