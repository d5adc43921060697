// Small documents shared by the model tests.
#pragma once

#include <string>

#include "kernel/geometry_json.h"
#include "model/document.h"
#include "model/materials.h"
#include "model/tree_ops.h"

namespace varkel::testing {

// Four corners from the origin, counter-clockwise when y points up. The ring is not closed by
// repeating the first corner.
inline Json rectSource(double w, double h) {
  return Json{{"kind", "polygon"},
              {"outer", toJson(Ring{{0, 0}, {w, 0}, {w, h}, {0, h}})},
              {"holes", Json::array()}};
}

// An open zigzag of smooth points: with 3 points they are (0,0), (10,5) and (20,0).
inline Json sketchSource(int points) {
  Json nodes = Json::array();
  for (int i = 0; i < points; ++i) {
    nodes.push_back(Json{{"at", toJson(Vec2{i * 10.0, (i % 2) * 5.0})}, {"kind", "smooth"}});
  }
  return Json{{"kind", "sketch"}, {"sketch", Json{{"nodes", nodes}, {"closed", false}}}};
}

// Both ends use the same segment from (0,0) to (10,0), whatever the panels measure. a and b are
// part paths such as the node id followed by /pieza.
inline Json fingerJoint(const std::string& id, const std::string& a, const std::string& b) {
  return Json{
      {"id", id},
      {"kind", "finger"},
      {"a", Json{{"partPath", a}, {"from", toJson(Vec2{0, 0})}, {"to", toJson(Vec2{10, 0})}}},
      {"b", Json{{"partPath", b}, {"from", toJson(Vec2{0, 0})}, {"to", toJson(Vec2{10, 0})}}},
      {"fingers", 3},
      {"margin", 0},
      {"owner", "a"}};
}

// A root with a group "caja" holding two panels joined by a finger joint, and a loose plate
// joined to one panel; plus a hole on the plate.
struct BoxModel {
  // The ids are generated on each call, so tests must take them from here and cannot write them
  // down.
  Document doc;
  std::string box, front, side, plate;
};

inline BoxModel boxModel() {
  BoxModel m;
  m.doc = newDocument(materialPreset("ply-3"), defaultFit(), "Caja");
  NodePtr box = makeGroupNode("Caja", makeFrame({100, 0, 0}, {1, 0, 0}, {0, 0, 1}));
  NodePtr front = makeShapeNode("Frente", rectSource(100, 50));
  NodePtr side =
      makeShapeNode("Lateral", rectSource(80, 50), makeFrame({0, 0, 0}, {0, 1, 0}, {1, 0, 0}));
  NodePtr plate = makeShapeNode("Placa", rectSource(40, 40));
  m.box = box->id();
  m.front = front->id();
  m.side = side->id();
  m.plate = plate->id();
  // The box goes in before its panels because addChild throws when the parent is not yet in the
  // document.
  m.doc = addChild(m.doc, m.doc->rootId(), box);
  m.doc = addChild(m.doc, m.box, front);
  m.doc = addChild(m.doc, m.box, side);
  m.doc = addChild(m.doc, m.doc->rootId(), plate);
  // j:1 stays inside the box and j:2 crosses its border, which lets the bundle tests see one joint
  // kept and one dropped.
  m.doc = addJoint(m.doc, fingerJoint("j:1", m.front + "/pieza", m.side + "/pieza"));
  m.doc = addJoint(m.doc, fingerJoint("j:2", m.front + "/pieza", m.plate + "/pieza"));
  m.doc = addHole(m.doc, Json{{"id", "ag:1"},
                              {"partPath", m.plate + "/pieza"},
                              {"at", toJson(Vec2{20, 20})},
                              {"d", 3}});
  return m;
}

}  // namespace varkel::testing
