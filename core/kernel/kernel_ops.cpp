// Name-to-operation table over the region algebra and the perimeter parameterisation.
#include "kernel/kernel_ops.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "kernel/bend_surface.h"
#include "kernel/geometry_json.h"
#include "kernel/region_ops.h"
#include "support/errors.h"

namespace varkel {

namespace {

// Looks a geometry operation up by name in a table built on first use and runs it on a JSON object
// of arguments. Each entry fetches its arguments by key, converts them with the readers of
// geometry_json, calls the kernel function and converts the result back to JSON. Missing or
// mistyped arguments surface as GeometryError from these lookups or from the readers.
double number(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) {
    throw GeometryError(std::string("falta el número ") + key);
  }
  return it->get<double>();
}

const Json& member(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) throw GeometryError(std::string("falta el argumento ") + key);
  return *it;
}

using Op = std::function<Json(const Json&)>;

// Adapts a function of two region lists into a table entry that reads them from the arguments "a"
// and "b".
template <typename F>
Op booleanOp(F f) {
  return [f](const Json& a) {
    return toJson(f(regionsFromJson(member(a, "a")), regionsFromJson(member(a, "b"))));
  };
}

// Local points of a flat part (x, y and the depth z) carried through the part's bend, one walk of
// the surface per depth.
Json bentPoints(const Json& a) {
  BendSpec bend;
  try {
    bend = bendFromJson(member(a, "bend"));
  } catch (const VarkelError& e) {
    // A bend that is not one is refused like any other argument of a geometry operation.
    throw GeometryError(e.what());
  }
  const Json& list = member(a, "points");
  if (!list.is_array()) throw GeometryError("los puntos deben ser una lista");
  std::map<double, std::vector<size_t>> byDepth;
  std::vector<Vec3> local;
  local.reserve(list.size());
  for (const Json& p : list) {
    const Vec3 v = vec3FromJson(p);
    // The check has to come before the map insertion: a NaN key has no place in the map's ordering
    // and would corrupt the grouping.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      throw GeometryError("un punto no es finito");
    }
    // The index is taken before the push, so it is the position the point is about to occupy.
    // Depths are grouped by exact value.
    byDepth[v.z].push_back(local.size());
    local.push_back(v);
  }
  std::vector<Vec3> out(local.size());
  for (const auto& [depth, indices] : byDepth) {
    std::vector<Vec2> flat;
    flat.reserve(indices.size());
    for (size_t i : indices) flat.push_back({local[i].x, local[i].y});
    const std::vector<Vec3> bent = bendPoints(bend, flat, depth);
    // Scatters each group back to the input order. Depths 5, 2, 5 form the groups 2: [1] and 5:
    // [0, 2], so two surface walks fill slots 1, then 0 and 2.
    for (size_t k = 0; k < indices.size(); ++k) out[indices[k]] = bent[k];
  }
  Json reply = Json::array();
  for (const Vec3& p : out) reply.push_back(toJson(p));
  return reply;
}

// The transparent comparator lets runKernelOp search with a string_view without building a string.
const std::map<std::string, Op, std::less<>>& table() {
  static const std::map<std::string, Op, std::less<>> ops = {
      {"union", booleanOp(union_)},
      {"difference", booleanOp(difference)},
      {"intersection", booleanOp(intersection)},
      {"exclusiveOr", booleanOp(exclusiveOr)},
      {"offsetRegion",
       [](const Json& a) {
         return toJson(offsetRegion(regionFromJson(member(a, "region")), number(a, "delta")));
       }},
      {"kerfOffset",
       [](const Json& a) {
         return toJson(kerfOffset(regionFromJson(member(a, "region")), number(a, "kerf")));
       }},
      {"strokePolyline",
       [](const Json& a) {
         return toJson(strokePolyline(pointsFromJson(member(a, "points")), number(a, "halfWidth")));
       }},
      {"bentPoints", bentPoints},
      {"regionArea",
       [](const Json& a) { return Json(regionArea(regionFromJson(member(a, "region")))); }},
      {"pointAtParameter",
       [](const Json& a) {
         return toJson(pointAtParameter(pointsFromJson(member(a, "ring")), number(a, "t")));
       }},
      {"straightRuns",
       [](const Json& a) {
         // Options that are left out keep the defaults of StraightRunOptions; one that is present
         // but not a number is refused.
         StraightRunOptions options;
         if (a.contains("minLength")) options.minLength = number(a, "minLength");
         if (a.contains("tolerance")) options.tolerance = number(a, "tolerance");
         Json out = Json::array();
         for (const Span& s : straightRuns(pointsFromJson(member(a, "ring")), options)) {
           out.push_back(toJson(s));
         }
         return out;
       }},
  };
  return ops;
}

}  // namespace

Json runKernelOp(std::string_view op, const Json& args) {
  auto it = table().find(op);
  if (it == table().end()) {
    throw GeometryError("operación de geometría desconocida: " + std::string(op));
  }
  // Checked once here, so every operation can look its arguments up by key.
  if (!args.is_object()) throw GeometryError("los argumentos deben ser un objeto JSON");
  return it->second(args);
}

}  // namespace varkel
