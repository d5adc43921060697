// Conversion of geometry records to and from JSON values.
#include "kernel/geometry_json.h"

#include "support/errors.h"

namespace varkel {

namespace {

// Turns points, vectors, rings, regions, frames and spans into JSON and reads all but spans back.
// Writers build larger records out of the point and vector writers; readers work the other way,
// each pulling members out through two checked lookups and handing them to the reader of the
// smaller record. The lookups throw with the Spanish name of the record they were reading, so the
// message tells which kind of value was malformed. Readers check shape alone, not point counts,
// orientation or finiteness.
double numberField(const Json& value, const char* key, const char* what) {
  if (!value.is_object()) throw GeometryError(std::string("se esperaba ") + what);
  auto it = value.find(key);
  if (it == value.end() || !it->is_number()) {
    throw GeometryError(std::string("falta el número ") + key + " de " + what);
  }
  return it->get<double>();
}

// Returns a reference into `value`, which must outlive its use. A member that is present but null
// passes here and is refused by the reader that receives it.
const Json& field(const Json& value, const char* key, const char* what) {
  if (!value.is_object()) throw GeometryError(std::string("se esperaba ") + what);
  auto it = value.find(key);
  if (it == value.end()) throw GeometryError(std::string("falta ") + key + " de " + what);
  return *it;
}

}  // namespace

Json toJson(const Vec2& p) { return Json{{"x", p.x}, {"y", p.y}}; }

Json toJson(const Vec3& p) { return Json{{"x", p.x}, {"y", p.y}, {"z", p.z}}; }

Json toJson(const std::vector<Vec2>& points) {
  Json out = Json::array();
  for (const Vec2& p : points) out.push_back(toJson(p));
  return out;
}

Json toJson(const Region& region) {
  Json holes = Json::array();
  for (const Ring& hole : region.holes) holes.push_back(toJson(hole));
  return Json{{"outer", toJson(region.outer)}, {"holes", std::move(holes)}};
}

Json toJson(const std::vector<Region>& regions) {
  Json out = Json::array();
  for (const Region& r : regions) out.push_back(toJson(r));
  return out;
}

Json toJson(const Frame& f) {
  return Json{
      {"origin", toJson(f.origin)}, {"u", toJson(f.u)}, {"v", toJson(f.v)}, {"n", toJson(f.n)}};
}

Json toJson(const Span& span) { return Json{{"from", span.from}, {"to", span.to}}; }

Vec2 vec2FromJson(const Json& value) {
  return Vec2{numberField(value, "x", "un punto"), numberField(value, "y", "un punto")};
}

Vec3 vec3FromJson(const Json& value) {
  return Vec3{numberField(value, "x", "un vector"), numberField(value, "y", "un vector"),
              numberField(value, "z", "un vector")};
}

// An empty list is accepted and gives no points; one malformed point makes the whole read throw.
std::vector<Vec2> pointsFromJson(const Json& value) {
  if (!value.is_array()) throw GeometryError("se esperaba una lista de puntos");
  std::vector<Vec2> points;
  points.reserve(value.size());
  for (const Json& p : value) points.push_back(vec2FromJson(p));
  return points;
}

Region regionFromJson(const Json& value) {
  Region region;
  region.outer = pointsFromJson(field(value, "outer", "una región"));
  // The member may be left out, which leaves the region without holes. A null one counts as
  // present and is refused below, since it is not a list.
  if (value.contains("holes")) {
    const Json& holes = value["holes"];
    if (!holes.is_array()) throw GeometryError("los agujeros de una región deben ser una lista");
    for (const Json& h : holes) region.holes.push_back(pointsFromJson(h));
  }
  // The rings keep the order and direction they were read in; normalizeRegion is not applied.
  return region;
}

std::vector<Region> regionsFromJson(const Json& value) {
  if (!value.is_array()) throw GeometryError("se esperaba una lista de regiones");
  std::vector<Region> regions;
  for (const Json& r : value) regions.push_back(regionFromJson(r));
  return regions;
}

Frame frameFromJson(const Json& value) {
  const char* what = "un marco";
  return Frame{vec3FromJson(field(value, "origin", what)), vec3FromJson(field(value, "u", what)),
               vec3FromJson(field(value, "v", what)), vec3FromJson(field(value, "n", what))};
}

}  // namespace varkel
