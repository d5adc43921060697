// Small documents shared by the evaluation tests and the layers above it.
#pragma once

#include <string>
#include <vector>

#include "kernel/geometry_json.h"
#include "model/document.h"
#include "model/materials.h"
#include "model/tree_ops.h"

namespace varkel::testing {

inline Json rect(double w, double h, double x0 = 0, double y0 = 0) {
  return Json{
      {"kind", "polygon"}, {"outer", toJson(rectRing(w, h, x0, y0))}, {"holes", Json::array()}};
}

inline Json sketchOf(const std::vector<Vec2>& points, bool closed) {
  Json nodes = Json::array();
  for (Vec2 p : points) nodes.push_back(Json{{"at", toJson(p)}, {"kind", "corner"}});
  return Json{{"nodes", nodes}, {"closed", closed}};
}

struct Model {
  Document doc = newDocument(materialPreset("ply-3"), defaultFit(), "Prueba");
  std::string add(NodePtr node, const std::string& parent = "") {
    doc = addChild(doc, parent.empty() ? doc->rootId() : parent, node);
    return node->id();
  }
};

}  // namespace varkel::testing
